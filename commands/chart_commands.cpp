#include "chart_commands.h"

#include "chart/TMDIChild.h"
#include "chart/reopen.h"
#include "chart_windows.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/shell_open.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "studies/TMyKeyReversalDay.h"
#include "study_commands.h"
#include "ui/application.h"
#include "ui/custom_colors.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <filesystem>

namespace commands
{

namespace
{
void Add(const char *name, std::vector<std::string> menus, std::vector<std::string> buttons,
         std::function<void(TMainForm &)> run)
{
    InstallCommand({name, std::move(menus), std::move(buttons), std::move(run)});
}

std::string SettingsPath(const TMainForm &main)
{
    return ProgramFile(main.SettingsIniName);
}

// Shift held: the colour of the marks for every chart; otherwise the marks on or off in the
// chart in front. The marks are computed whenever the bars are drawn, so switching on only
// makes the object.
void KeyReversalDay(TMainForm &main)
{
    if (IsKeyDown(HeldKey::Shift)) {
        try {
            TIniFile ini(SettingsPath(main));
            main.KrdColor = ini.ReadInteger("COLORS", "KRDColor", 255);
        } catch (const std::exception &) {
            main.KrdColor = 255;
        }
        int colour = main.KrdColor;
        if (ChooseColor(colour)) {
            main.KrdColor = colour;
            try {
                TIniFile ini(SettingsPath(main));
                ini.WriteInteger("COLORS", "KRDColor", colour);
            } catch (const std::exception &) {
                // The colour holds for this session; the next start reads the stored one.
            }
        }
        // Cancelled or not, every chart is drawn again with the colour in force.
        ForEveryChart(main, [](TMDIChild &c) {
            c.Chart1->Repaint();
            c.UpdateChartTitles();
        });
        return;
    }
    if (ChartCount(main) == 0)
        return;
    TMDIChild *c = ActiveChart(main);
    if (!c)
        return;
    c->KeyReversalDayOn = !c->KeyReversalDayOn;
    if (c->KeyReversalDayOn) {
        c->MyKeyReversalDay = MakeKind<TMyKeyReversalDay>(c);
    } else {
        if (c->MyKeyReversalDay)
            c->MyKeyReversalDay->Clear();
        c->MyKeyReversalDay.reset();
    }
    UpdateMenus(main);
    c->Chart1->Repaint();
}

// The chart in front reopened with everything of its current period erased: its per-period
// chart INI is written anew with only its period, while the period-free file and the files of
// its other periods stay.
void ClearStudies(TMainForm &main)
{
    if (ChartCount(main) == 0)
        return;
    TMDIChild *c = ActiveChart(main);
    if (!c)
        return;
    if (MessageBox("This will erase all of your studies", "Clear Chart",
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    const std::string section = c->IniSection;
    const bool flags[6] = {c->IntraDay, c->Daily, c->Weekly, c->Monthly, c->Quarterly, c->Yearly};
    const std::string path = c->ChartFilePath(c->SymbolFile, c->PeriodSuffix);
    // The chart writes its files while it closes; the per-period one is replaced after that,
    // before the chart opens again. A chart that would not close (Escape held, a save that
    // failed) keeps its files.
    chart::ReopenRequest request;
    request.afterClose = [&] {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        try {
            TMemIniFile ini(path);
            static const char *const keys[6] = {"IntraDay", "Daily",     "Weekly",
                                                "Monthly",  "Quarterly", "Yearly"};
            for (int k = 0; k < 6; ++k)
                ini.WriteBool(section, keys[k], flags[k]);
            ini.UpdateFile();
        } catch (const std::exception &e) {
            ShowException(e);
        }
    };
    chart::ReopenChart(main, *c, request);
}

// The ReadMe in a window of the program's own, for a machine where no viewer takes a text
// file (the desktop's handler ended with a failure); one such window at a time.
void ShowReadMeHere(TMainForm &main, const std::string &path)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        MessageBox("Error loading ReadMe file", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    auto *window = main.findChild<QDialog *>(QStringLiteral("ReadMeWindow"));
    if (!window) {
        window = new QDialog(&main);
        window->setObjectName(QStringLiteral("ReadMeWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("ReadMe File"));
        auto *column = new QVBoxLayout(window);
        auto *view = new QPlainTextEdit(window);
        view->setObjectName(QStringLiteral("ReadMeText"));
        view->setReadOnly(true);
        // The text is laid out in lines of its own, lists indented under their first line:
        // shown as written, in a fixed-pitch font, unwrapped, and the window wide enough for
        // its lines.
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        column->addWidget(view);
        auto *close = new QDialogButtonBox(QDialogButtonBox::Close, window);
        QObject::connect(close, &QDialogButtonBox::rejected, window, &QDialog::close);
        column->addWidget(close);
        const QFontMetrics metrics(view->font());
        window->resize(metrics.horizontalAdvance(QString(102, QLatin1Char('0'))) + 40,
                       metrics.lineSpacing() * 36);
    }
    // The build writes the file from the README, in UTF-8.
    window->findChild<QPlainTextEdit *>(QStringLiteral("ReadMeText"))
        ->setPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    window->show();
    window->raise();
    window->activateWindow();
}

void ReadMeFile(TMainForm &main)
{
    const std::string path = ProgramFile("ReadMe.txt");
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        MessageBox("Error loading ReadMe file", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    QPointer<TMainForm> guard(&main);
    auto here = [guard, path] {
        if (guard)
            ShowReadMeHere(*guard, path);
    };
    if (!ShellOpen(path, here))
        here();
}

// While the item list is dropped down the live data's messages wait; the main window lets them
// through again when the list closes up.
void SelectCharts(TMainForm &main)
{
    main.ComboBox1->showPopup();
    main.LiveUpdates = false;
}

// Every chart closed (each saves itself), single-chart mode off, then one chart per line of
// the item list, in the order of the lines.
void OpenAllCharts(TMainForm &main)
{
    std::vector<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow *w : main.MDIChildren())
        windows.emplace_back(w);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it)
            (*it)->close();
        ProcessMessages();
    }
    main.Menu("SingleCharts1")->SetChecked(false);
    main.SingleChartButton->SetDown(false);
    QComboBox *combo = main.ComboBox1;
    for (int i = 0; i < combo->count(); ++i) {
        combo->setCurrentIndex(i);
        main.ComboBox1Click();
        ProcessMessages();
    }
}

} // namespace

void InstallChartCommands()
{
    Add("KeyReversalDay1Click", {"KeyReversalDay1", "KeyReversalDay2"}, {}, KeyReversalDay);
    Add("ClearStudies1Click", {"ClearStudies1"}, {}, ClearStudies);
    Add("ReadMeFile1Click", {"ReadMeFile1"}, {}, ReadMeFile);
    Add("SelectCharts1Click", {"SelectCharts1"}, {}, SelectCharts);
    Add("OvcSpeedButton44Click", {"OpenAllCharts1"}, {}, OpenAllCharts);
}

} // namespace commands
