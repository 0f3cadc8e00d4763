#include "portfolios.h"

#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "chart/reopen.h"
#include "chart_windows.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/mdi.h"
#include "ui/messagebox.h"
#include "ui/mru.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace commands
{

namespace
{
// The file names of a portfolio; the empty name is the default portfolio.
void SetPortfolio(TMainForm &main, const std::string &name)
{
    main.PortfolioName = name;
    main.SettingsIniName = name.empty() ? "ZV175.ini" : name + ".ini";
    main.ItemListFile = name.empty() ? "list.txt" : name + ".txt";
}

// The close half of a switch: the current portfolio's settings, item list and charts are
// saved and its charts closed. False when the close refused (a chart that could not be saved
// stays open, or a download runs): the switch then stops with the current portfolio in place.
bool CloseCurrent(TMainForm &main)
{
    bool canClose = true;
    main.FormCloseQuery(canClose);
    if (!canClose)
        return false;
    main.FormDestroy();
    return true;
}

// The start half: the portfolio of the current names is read and its charts reopened (the
// reopening runs after the command has returned). A step that fails is reported as at a
// program start, and the next step still runs.
void OpenCurrent(TMainForm &main)
{
    for (void (TMainForm::*step)() :
         {&TMainForm::FormCreate, &TMainForm::FormShow, &TMainForm::FormActivate}) {
        try {
            (main.*step)();
        } catch (const std::exception &e) {
            main.ApplicationEvents1Exception(e);
        }
    }
}

void NewPortfolio1Click(TMainForm &main)
{
    QInputDialog ask(&main);
    ask.setWindowTitle(QStringLiteral("Input Portfolio"));
    ask.setLabelText(QStringLiteral("Portfolio Name"));
    ask.setTextValue(QString());
    if (ExecModal(ask) != QDialog::Accepted)
        return;
    std::string name = FromQString(ask.textValue());
    if (name.empty())
        return;
    // The new portfolio starts from the current one's settings: the close and start replayed
    // under the current names, without marking the settings as in use.
    main.ArmExitCheck = false;
    const bool closed = CloseCurrent(main);
    if (closed)
        OpenCurrent(main);
    main.ArmExitCheck = true;
    main.TemplateBusy = false;
    if (!closed)
        return;
    for (char &ch : name)
        if (ch == '/' || ch == '\\')
            ch = '-';
    for (char &ch : name)
        if (ch == ':')
            ch = ' ';
    main.OvcMenuMRU2->Add(name);
    SetPortfolio(main, name);
    main.UseTemplate = false;
    main.UpdateMainCaption(DataFolder);
    main.UpdateMenuItems();
}

void OvcMenuMRU2Click(TMainForm &main, const std::string &itemText)
{
    if (!CloseCurrent(main))
        return;
    main.OvcMenuMRU2->Add(itemText);
    SetPortfolio(main, itemText);
    OpenCurrent(main);
    main.UpdateMenuItems();
}

void RemovePortfolio1Click(TMainForm &main)
{
    {
        TfrmDelPortfolio dialog(main);
        if (ExecModal(dialog) != QDialog::Accepted)
            return;
    }
    if (!CloseCurrent(main))
        return;
    main.OvcMenuMRU2->Remove(PortfolioToRemove);
    // The removed portfolio's files stay; the list's first entry becomes current.
    SetPortfolio(main,
                 main.OvcMenuMRU2->Count() ? main.OvcMenuMRU2->Items().front() : std::string());
    OpenCurrent(main);
}

// The front chart closed and opened again from its item line, with TemplateBusy set as
// `closeAsTemplate` and `openAsTemplate` say. False when the chart would not close (its save
// failed and it said so): nothing is reopened then.
bool ReopenFrontChart(TMainForm &main, bool closeAsTemplate, bool openAsTemplate)
{
    TMDIChild *chart = FirstChart(main);
    if (!chart)
        return false;
    chart::ReopenRequest request;
    request.closeAsTemplate = closeAsTemplate;
    request.openAsTemplate = openAsTemplate;
    return chart::ReopenChart(main, *chart, request);
}
// Whether the chart holds a drawing tool or a trend line, which a template replaces with its own.
bool HoldsDrawings(const TMDIChild &chart)
{
    if (chart.ChartTool1 && chart.ChartTool1->LineCount() > 0)
        return true;
    for (const ToolKind &kind : ToolKinds())
        if (kind.slotCount && kind.present)
            for (size_t slot = 0; slot < kind.slotCount(chart); ++slot)
                if (kind.present(chart, slot))
                    return true;
    return false;
}

// Why the template cannot be applied to the chart: missing, standing but not readable, or
// damaged; empty when it can. The reopen would otherwise put every default in place of the
// chart's own settings (of a damaged template, of the settings it lost), and its close would
// write them into the chart's files.
std::string TemplateTrouble(const TMDIChild &chart)
{
    const std::string periodFree = chart.ChartFilePath("template", "");
    if (!SomethingToRead(periodFree))
        return "The template " + periodFree + " is missing.";
    std::vector<std::string> files{periodFree};
    if (const std::string own = chart.ChartFilePath("template", chart.PeriodSuffix);
        own != periodFree && SomethingToRead(own))
        files.push_back(own);
    for (const std::string &path : files) {
        // Looked at before the INI layer reads it, which would use what is whole of it.
        std::string raw;
        TextDamage damage;
        if (UnreadableReason(path).empty() && ReadWholeFile(path, raw)) {
            WholeText(raw, damage);
            if (damage.Any() && !damage.NoText())
                return "The template " + path + " is damaged: " + damage.Describe() + ".";
        }
        TIniFile file(path);
        if (const std::string why = file.Unreadable(); !why.empty())
            return "The template " + path + " cannot be read: " + why + ".";
    }
    return {};
}

// The template's settings on the front chart, over its own bars. The template carries the
// drawing tools and trend lines of the chart it was saved from, so a chart that holds its own
// is asked about first; its notes stay in any case.
void GetTemplate1Click(TMainForm &main)
{
    TMDIChild *chart = FirstChart(main);
    if (!chart)
        return;
    if (const std::string trouble = TemplateTrouble(*chart); !trouble.empty()) {
        MessageBox(trouble + "\r\rThe chart is left as it is.", "Get Template", MB_ICONWARNING);
        return;
    }
    if (HoldsDrawings(*chart)) {
        const QWidget *window = chart->parentWidget() ? chart->parentWidget() : chart;
        const std::string text =
            "The template replaces the drawing tools and trend lines of\r" +
            TrimRight(FromQString(window->windowTitle())) +
            "\rwith those it was saved with. The notes stay.\r\rApply the template?";
        if (MessageBox(text, "Get Template", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
    }
    // The chart's own files are written as it closes; it comes back with the template's
    // settings.
    ReopenFrontChart(main, false, true);
}
} // namespace

TfrmDelPortfolio::TfrmDelPortfolio(TMainForm &main) : QDialog(&main)
{
    setObjectName(QStringLiteral("frmDelPortfolio"));
    setWindowTitle(QStringLiteral("Delete A Portfolio"));
    auto *column = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    for (const std::string &name : main.OvcMenuMRU2->Items())
        ListBox1->addItem(ToQString(name));
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    column->addWidget(ListBox1);
    auto *row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    column->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDelPortfolio::Button1Click()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !item->isSelected()) {
        MessageBox("No Item Selected", "Error", MB_ICONERROR);
        done(QDialog::Rejected);
        return;
    }
    PortfolioToRemove = FromQString(item->text());
    done(QDialog::Accepted);
}

void InstallPortfolios()
{
    InstallCommand({"NewPortfolio1Click", {"NewPortfolio1"}, {}, NewPortfolio1Click});
    InstallCommand({"RemovePortfolio1Click", {"RemovePortfolio1"}, {}, RemovePortfolio1Click});
    InstallTextCommand("OvcMenuMRU2Click", OvcMenuMRU2Click);
    InstallCommand({"GetTemplate1Click", {"GetTemplate1"}, {}, GetTemplate1Click});
    InstallCommand({"SaveTemplate1Click", {"SaveTemplate1"}, {}, [](TMainForm &main) {
                        // The chart closes into the template and comes back from it.
                        if (!ReopenFrontChart(main, true, true))
                            return;
                        main.UseTemplate = true;
                        main.UpdateMenuItems();
                    }});
}

} // namespace commands
