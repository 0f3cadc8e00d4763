// Portfolios created, switched and removed through the real commands on a temporary program
// folder, and templates saved and applied; a close that refuses stops a switch.
#include "tests/support/main_window_fixture.h"

#include "chart/TMyCandleSeries.h"
#include "commands/portfolios.h"
#include "core/ini.h"
#include "core/text.h"
#include "sysview/TMySWING.h"
#include "ui/formstate.h"
#include "ui/mru.h"

#include <QFontDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using fixture::Line;

namespace
{

struct Portfolios : fixture::MainWindowTest {
    // The next input box is answered with `name`.
    void Answer(const std::string &name)
    {
        dialogs.push_back([name](QDialog &d) {
            auto *ask = qobject_cast<QInputDialog *>(&d);
            EXPECT_TRUE(ask);
            if (!ask)
                return int(QDialog::Rejected);
            EXPECT_EQ(ask->windowTitle().toStdString(), "Input Portfolio");
            EXPECT_EQ(ask->labelText().toStdString(), "Portfolio Name");
            EXPECT_TRUE(ask->textValue().isEmpty());
            ask->setTextValue(QString::fromStdString(name));
            return int(QDialog::Accepted);
        });
    }
    // The next Remove Portfolio dialog: the entry at `row` chosen (-1: none) and OK pressed.
    void Remove(int row)
    {
        dialogs.push_back([this, row](QDialog &d) {
            auto *del = dynamic_cast<commands::TfrmDelPortfolio *>(&d);
            EXPECT_TRUE(del);
            if (!del)
                return int(QDialog::Rejected);
            listed.clear();
            for (int i = 0; i < del->ListBox1->count(); ++i)
                listed.push_back(del->ListBox1->item(i)->text().toStdString());
            firstSelected = del->ListBox1->currentRow() == 0;
            if (row < 0) {
                del->ListBox1->clearSelection();
                del->ListBox1->setCurrentItem(nullptr);
            } else {
                del->ListBox1->setCurrentRow(row);
            }
            del->Button1Click();
            return del->result();
        });
    }
    std::vector<std::string> listed;
    bool firstSelected = false;

    // The portfolio list's entry, chosen through the tool bar's Portfolio drop-down.
    void Choose(const std::string &name)
    {
        auto *button = form->findChild<QToolButton *>("ToolButton21");
        ASSERT_TRUE(button && button->menu());
        for (QAction *a : button->menu()->actions())
            if (a->text().endsWith(QString::fromStdString(" " + name))) {
                a->trigger();
                QCoreApplication::processEvents();
                UseFakeReader();
                return;
            }
        FAIL() << "no entry " << name;
    }
    // Two portfolios listed, P2 the current one; P1's settings hold MaxP 77.
    void StartInP2()
    {
        AtomicWriteFile(ProgramFile("P1.ini"), "[Params]\r\nDataType=0\r\nMaxP=77\r\n");
        form->OvcMenuMRU2->Add("P1");
        form->OvcMenuMRU2->Add("P2");
        form->PortfolioName = "P2";
        form->SettingsIniName = "P2.ini";
        form->ItemListFile = "P2.txt";
    }
    std::vector<std::string> List() const { return form->OvcMenuMRU2->Items(); }
    int ReadInt(const std::string &file, const char *section, const char *key)
    {
        TIniFile ini(ProgramFile(file));
        return ini.ReadInteger(section, key, -99);
    }
    std::string ReadStr(const std::string &file, const char *section, const char *key)
    {
        TIniFile ini(ProgramFile(file));
        return ini.ReadString(section, key, "");
    }
    void ExpectNames(const std::string &name, const std::string &ini, const std::string &list)
    {
        EXPECT_EQ(form->PortfolioName, name);
        EXPECT_EQ(form->SettingsIniName, ini);
        EXPECT_EQ(form->ItemListFile, list);
    }
};

TEST_F(Portfolios, PortfolioButtonDropsDownThePortfolioManagerMenu)
{
    auto *button = form->findChild<QToolButton *>("ToolButton21");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->menu(), M("PortfolioManager1").Submenu());
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
}

TEST_F(Portfolios, NewPortfolioStartsFromTheCurrentSettingsWithNoChart)
{
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    form->UseTemplate = true;
    MaxP = 123;
    Answer("A/B\\C:D");
    Trigger("NewPortfolio1");
    QCoreApplication::processEvents();
    EXPECT_EQ(List(), std::vector<std::string>{"A-B-C D"});
    ExpectNames("A-B-C D", "A-B-C D.ini", "A-B-C D.txt");
    EXPECT_FALSE(form->UseTemplate);
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_EQ(MaxP, 123); // the settings read back are those of the portfolio it came from
    // The default portfolio was saved with its chart and left marked as closed properly.
    EXPECT_EQ(ReadInt("ZV175.ini", "Children", "Count"), 1);
    EXPECT_EQ(ReadStr("ZV175.ini", "Children", "Item0"), Line("Test Item", "TST"));
    EXPECT_EQ(ReadInt("ZV175.ini", "Params", "ExitOK"), 1);
    // Its files come with the next close.
    EXPECT_FALSE(FileExists(ProgramFile("A-B-C D.ini")));

    // Cancelled or empty: nothing happens.
    UseFakeReader();
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    Trigger("NewPortfolio1"); // no answer: cancelled
    Answer("");
    Trigger("NewPortfolio1");
    EXPECT_EQ(List().size(), 1u);
    EXPECT_EQ(form->MDIChildCount(), 1);
}

TEST_F(Portfolios, SwitchSavesTheOldPortfolioAndReadsTheNewOne)
{
    StartInP2();
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    // Neither the window's placement nor its font go back to the stored ones in a switch.
    {
        TIniFile store(ProgramFile("zv175.INI"));
        store.WriteInteger("TMainForm", "Width", 640);
        store.WriteInteger("TMainForm", "Height", 480);
        store.WriteString("Fonts", "Font", "Serif,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1");
    }
    form->showNormal();
    form->resize(820, 610);
    QCoreApplication::processEvents();
    const QSize size = form->size();
    QFont font(QStringLiteral("Monospace"), 17);
    form->FontDialog1->setCurrentFont(font);

    Choose("P1");
    ExpectNames("P1", "P1.ini", "P1.txt");
    EXPECT_EQ(List(), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(MaxP, 77);
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_EQ(ReadInt("P2.ini", "Children", "Count"), 1);
    EXPECT_EQ(ReadInt("P2.ini", "Params", "ExitOK"), 1);
    EXPECT_EQ(ReadInt("P1.ini", "Params", "ExitOK"), 0); // in use now
    EXPECT_EQ(form->size(), size);
    EXPECT_EQ(form->FontDialog1->currentFont().pointSize(), 17);
    EXPECT_EQ(ReadInt("zv175.INI", "TMainForm", "Width"), 640);
}

TEST_F(Portfolios, RefusedCloseStopsTheSwitch)
{
    StartInP2();
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    // Every file write fails, so the chart cannot be saved and stays open.
    SetAtomicWriteFailureForTesting(0);
    Choose("P1");
    SetAtomicWriteFailureForTesting(-1);
    ExpectNames("P2", "P2.ini", "P2.txt");
    EXPECT_EQ(List(), (std::vector<std::string>{"P2", "P1"}));
    EXPECT_NE(MaxP, 77);
    ASSERT_EQ(form->MDIChildCount(), 1);
    EXPECT_FALSE(form->MDIChildren().front()->isHidden());
    EXPECT_FALSE(boxes.empty()); // the failed save said so
}

TEST_F(Portfolios, RemoveTakesTheChosenEntryAndFallsBackToTheDefault)
{
    StartInP2();
    ASSERT_TRUE(Open(Line("Test Item", "TST")));

    // Nothing selected: says so and changes nothing.
    Remove(-1);
    Trigger("RemovePortfolio1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No Item Selected");
    EXPECT_EQ(List(), (std::vector<std::string>{"P2", "P1"}));
    EXPECT_EQ(form->MDIChildCount(), 1);
    ExpectNames("P2", "P2.ini", "P2.txt");

    // The current portfolio removed: the first remaining one comes.
    Remove(0);
    Trigger("RemovePortfolio1");
    EXPECT_EQ(listed, (std::vector<std::string>{"P2", "P1"}));
    EXPECT_TRUE(firstSelected);
    EXPECT_EQ(List(), std::vector<std::string>{"P1"});
    ExpectNames("P1", "P1.ini", "P1.txt");
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_TRUE(FileExists(ProgramFile("P2.ini"))); // its files stay

    // The last one removed: the default portfolio.
    Remove(0);
    Trigger("RemovePortfolio1");
    EXPECT_TRUE(List().empty());
    ExpectNames("", "ZV175.ini", "list.txt");
}

// --- Templates ---

struct Templates : Portfolios {
    static void AddNote(TMDIChild &c, const std::string &text)
    {
        c.AddNote(nullptr, 0, 20, 110, 0);
        c.Notes.back()->SetText({text});
    }
    static std::vector<std::string> NoteTexts(const TMDIChild &c)
    {
        std::vector<std::string> out;
        for (const auto &n : c.Notes)
            if (n)
                out.push_back(n->Text().empty() ? "" : n->Text().front());
        return out;
    }
    TMDIChild *Front() { return qobject_cast<TMDIChild *>(form->MDIChildren().front()->widget()); }
    void Reopen(const std::string &line)
    {
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        Open(line);
    }
};

TEST_F(Templates, SaveAndGetCarrySettingsButNeverTheNotes)
{
    const std::string a = Line("Item A", "AAA"), b = Line("Item B", "BBB");
    form->ComboBox1->addItem(QString::fromStdString(a));
    form->ComboBox1->addItem(QString::fromStdString(b));
    TMDIChild *ca = Open(a);
    ASSERT_TRUE(ca);
    AddNote(*ca, "note of A");
    Reopen(a); // A's own files now hold its note
    ca = Front();
    ASSERT_EQ(NoteTexts(*ca), std::vector<std::string>{"note of A"});
    const std::string ownA = ca->ChartFilePath(ca->SymbolFile, ca->PeriodSuffix);
    ca->Chart1->RightAxis->SetLogarithmic(true);
    AddNote(*ca, "second note of A");

    Trigger("SaveTemplate1");
    EXPECT_TRUE(form->UseTemplate);
    ASSERT_EQ(form->MDIChildCount(), 1);
    ca = Front();
    EXPECT_TRUE(ca->Chart1->RightAxis->Logarithmic());
    EXPECT_EQ(NoteTexts(*ca), (std::vector<std::string>{"note of A", "second note of A"}));
    // The template holds the settings and no notes; A's own file keeps its settings and has
    // its notes brought up to date.
    const std::string templ = ProgramFile("template.INI");
    EXPECT_EQ(TIniFile(templ).ReadInteger("template", "LogScale", -1), 1);
    EXPECT_FALSE(TIniFile(templ).SectionExists("template Notes"));
    EXPECT_EQ(TIniFile(ownA).ReadInteger(ca->IniSection, "LogScale", -1), 0);
    EXPECT_EQ(TIniFile(ownA).ReadInteger(ca->IniSection + " Notes", "Count", -1), 2);

    // B with its own note and turning-point reference takes the template.
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    TMDIChild *cb = Open(b);
    ASSERT_TRUE(cb);
    AddNote(*cb, "note of B");
    cb->Reference = 7;
    Trigger("GetTemplate1");
    ASSERT_EQ(form->MDIChildCount(), 1);
    cb = Front();
    EXPECT_EQ(form->MDIChildren().front()->windowTitle().toStdString(), b);
    EXPECT_TRUE(cb->Chart1->RightAxis->Logarithmic());
    EXPECT_EQ(cb->Reference, 7);
    EXPECT_EQ(NoteTexts(*cb), std::vector<std::string>{"note of B"});
    // And B keeps them from now on.
    Reopen(b);
    EXPECT_EQ(NoteTexts(*Front()), std::vector<std::string>{"note of B"});
    EXPECT_TRUE(Front()->Chart1->RightAxis->Logarithmic());
}

// Two markets whose prices lie far apart, so that a chart's bars tell which one it shows.
std::vector<ReaderBar> gCornBars, gWheatBars;
int OpenCornOrWheat(const char *, int item)
{
    fake_bars::gBars = item == 0 ? gCornBars : gWheatBars;
    fake_bars::gNext = 0;
    return 1;
}

// Corn with the swing system saved as the template; Wheat, which holds a Fibonacci time tool,
// takes it: asked first about its drawings (Cancel keeps everything), then no dialog comes up,
// and the chart is Wheat's with the template's systems.
TEST_F(Templates, GetTemplateAsksBeforeTheDrawingsGoAndOpensNoDialog)
{
    gCornBars = fake_bars::gBars;
    gWheatBars = fake_bars::gBars;
    for (ReaderBar &b : gWheatBars)
        for (float *p : {&b.open, &b.high, &b.low, &b.close})
            *p *= 5;
    ReaderTable.OpenComm = OpenCornOrWheat;
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1"); // both charts open at once
    ASSERT_FALSE(M("SingleCharts1").Checked());
    const std::string corn = Line("Corn", "C"), wheat = Line("Wheat", "W");
    TMDIChild *c = Open(corn);
    ASSERT_TRUE(c);
    TIniFile(c->ChartFilePath(c->SymbolFile, c->PeriodSuffix))
        .WriteFloat(c->IniSection, "SwingLIMIT", 3);
    Trigger("SwingSystem1");
    ASSERT_TRUE(Front()->SWINGOn);
    Trigger("SaveTemplate1");
    ASSERT_TRUE(form->UseTemplate);

    TMDIChild *w = Open(wheat);
    ASSERT_TRUE(w);
    ASSERT_FALSE(w->SWINGOn);
    Trigger("FibonacciTime11");
    const charting::TRect r = w->Chart1->ChartRect();
    QTest::mouseClick(w->Chart1, Qt::LeftButton, {},
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(w->FibTimes.size(), 1u);

    int answer = IDCANCEL;
    SetMessageBoxHook([&](const MessageBoxRequest &b) {
        boxes.push_back(b);
        return b.caption == "Get Template" ? answer : int(IDOK);
    });
    boxes.clear();
    shown.clear();
    Trigger("GetTemplate1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("drawing tools"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(TrimRight(wheat)), std::string::npos) << boxes[0].text;
    ASSERT_EQ(Front(), w); // Cancel: the same window, its tool and settings as they were
    EXPECT_EQ(w->FibTimes.size(), 1u);
    EXPECT_FALSE(w->SWINGOn);

    answer = IDOK;
    Trigger("GetTemplate1");
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(shown.empty()) << shown.front();
    ASSERT_EQ(form->MDIChildCount(), 2);
    w = Front();
    EXPECT_EQ(form->MDIChildren().front()->windowTitle().toStdString(), wheat);
    EXPECT_TRUE(w->SWINGOn);
    EXPECT_TRUE(w->FibTimes.empty()); // the template's drawings: none
    // Wheat's own bars, and its price axis over them.
    ASSERT_EQ(w->Bars->Count() > 0, true);
    EXPECT_FLOAT_EQ(float(w->Bars->CloseValues[0]), gWheatBars[0].close);
    EXPECT_GT(w->Chart1->RightAxis->Minimum(), 300);

    // A chart without drawings takes the template without a question.
    boxes.clear();
    Trigger("GetTemplate1");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(shown.empty());
}

// The template carries the swing system's limit: a chart without a limit of its own takes the
// template with the system drawn and no dialog, also after Refresh All, a first weekly chart
// and a reopening; the chart stays in front and the item box names it.
TEST_F(Templates, TheSwingSystemComesWithItsLimitAndAsksNothing)
{
    gCornBars = fake_bars::gBars;
    gWheatBars = fake_bars::gBars;
    ReaderTable.OpenComm = OpenCornOrWheat;
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    const std::string corn = Line("Corn", "C"), wheat = Line("Wheat", "W");
    TMDIChild *c = Open(corn);
    ASSERT_TRUE(c);
    TIniFile(c->ChartFilePath(c->SymbolFile, c->PeriodSuffix))
        .WriteFloat(c->IniSection, "SwingLIMIT", 3);
    Trigger("SwingSystem1");
    ASSERT_TRUE(Front()->SWINGOn);
    Trigger("SaveTemplate1");
    TMDIChild *w = Open(wheat);
    ASSERT_TRUE(w);
    shown.clear();
    // The weekly chart's few bars make no swing point; its limit is the template's all the same.
    auto drawn = [&](const char *when, bool points = true) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(shown.empty()) << shown.front();
        QMdiSubWindow *active = form->MdiArea->activeSubWindow();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->windowTitle().toStdString(), wheat);
        EXPECT_EQ(form->ComboBox1->currentText().toStdString(), wheat);
        auto *front = qobject_cast<TMDIChild *>(active->widget());
        ASSERT_TRUE(front->SWINGOn && front->MySWING);
        EXPECT_EQ(front->MySWING->SwingLimit, 3);
        if (points) {
            EXPECT_GT(front->MySWING->SarPoints->Count(), 0);
        }
    };
    Trigger("GetTemplate1");
    drawn("template applied");
    Trigger("RefreshAllOpenWindows1");
    drawn("refreshed");
    Trigger("Weekly1");
    drawn("weekly", false);
    Trigger("Daily1");
    drawn("daily again");
    Reopen(wheat);
    drawn("reopened");
    // The limit went into the chart's own files.
    EXPECT_EQ(TIniFile(Front()->ChartFilePath(Front()->SymbolFile, "~W"))
                  .ReadFloat(TrimRight(wheat.substr(0, 20)), "SwingLIMIT", 0),
              3);
}

// A template that stands but cannot be read (no right to read it, a pipe) or that is missing is
// told by name in one box, and Get Template then leaves the chart as it is: the same window
// with its own settings, its file unchanged.
TEST_F(Templates, ATemplateThatCannotBeReadIsToldAndChangesNothing)
{
    const std::string gold = Line("Gold", "GC");
    ASSERT_TRUE(Open(gold));
    Trigger("MACD1");
    Trigger("SaveTemplate1");
    ASSERT_TRUE(form->UseTemplate);
    ASSERT_TRUE(Front()->MACDOn);
    Trigger("CCI2");
    ASSERT_TRUE(Front()->CCIOn);
    const std::string templ = Front()->ChartFilePath("template", "");
    const std::string own = Front()->ChartFilePath(Front()->SymbolFile, "");
    const std::string saved = Read("template.INI");
    ASSERT_NE(saved.find("MACD=1"), std::string::npos);
    struct Case {
        const char *name;
        std::function<void()> make;
        std::string told;
    } cases[] = {
        {"no right to read it",
         [&] {
             SetFileOpenFailureForTesting(
                 [&](const std::string &p) { return p == templ ? EACCES : 0; });
         },
         "The template " + templ + " cannot be read: it cannot be opened (Permission denied)."},
        {"a pipe",
         [&] {
             std::filesystem::remove(templ);
             ASSERT_EQ(::mkfifo(templ.c_str(), 0600), 0);
         },
         "The template " + templ + " cannot be read: it is no ordinary file."},
        {"missing", [&] { std::filesystem::remove(templ); },
         "The template " + templ + " is missing."},
    };
    // Damaged as a crash or a bad disk leaves a file: what it lost would come back as defaults
    // (the chart's MACD off, its own CCI off), so it is refused as an unreadable one is, and
    // left as it stands.
    const size_t tci = saved.find("\nTCI=");
    ASSERT_NE(tci, std::string::npos);
    const std::string cutInKey = saved.substr(0, tci + 5);
    size_t middle = saved.size() / 2;
    while (saved[middle - 1] == '\r' || saved[middle - 1] == '\n')
        ++middle;
    const std::string cutInMiddle = saved.substr(0, middle);
    const auto lineOf = [](const std::string &text, size_t at) {
        return std::to_string(std::count(text.begin(), text.begin() + long(at), '\n') + 1);
    };
    std::string foreign = saved;
    foreign.insert(saved.find('\n') + 3, "\x02");
    const struct {
        const char *name;
        std::string bytes, told;
    } damaged[] = {
        {"cut after a key's '='", cutInKey,
         "its last line (line " + lineOf(cutInKey, cutInKey.size()) + ") is cut short"},
        {"cut in the middle", cutInMiddle,
         "its last line (line " + lineOf(cutInMiddle, cutInMiddle.size()) + ") is cut short"},
        {"NUL bytes after its end", saved + std::string(512, '\0'), "it ends in 512 NUL bytes"},
        {"a byte no text holds in a key line", foreign, "line 2 holds a byte that no text holds"},
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.name);
        std::filesystem::remove(templ);
        AtomicWriteFile(templ, d.bytes);
        TMDIChild *before = Front();
        const std::string ownBefore = Read(ExtractFileName(own));
        boxes.clear();
        Trigger("GetTemplate1");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Get Template");
        EXPECT_EQ(boxes[0].text, "The template " + templ + " is damaged: " + d.told +
                                     ".\r\rThe chart is left as it is.");
        ASSERT_EQ(form->MDIChildCount(), 1);
        EXPECT_EQ(Front(), before);
        EXPECT_TRUE(before->MACDOn && before->CCIOn);
        EXPECT_FALSE(form->TemplateBusy);
        EXPECT_EQ(Read(ExtractFileName(own)), ownBefore);
        EXPECT_TRUE(Read("template.INI") == d.bytes);
        EXPECT_FALSE(std::filesystem::exists(templ + ".bad"));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(templ);
        AtomicWriteFile(templ, saved);
        c.make();
        TMDIChild *before = Front();
        const std::string ownBefore = Read(ExtractFileName(own));
        boxes.clear();
        Trigger("GetTemplate1");
        SetFileOpenFailureForTesting({});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Get Template");
        EXPECT_EQ(boxes[0].text, c.told + "\r\rThe chart is left as it is.");
        ASSERT_EQ(form->MDIChildCount(), 1);
        EXPECT_EQ(Front(), before);
        EXPECT_TRUE(before->MACDOn && before->CCIOn);
        EXPECT_FALSE(form->TemplateBusy);
        EXPECT_EQ(Read(ExtractFileName(own)), ownBefore);
    }
    // Readable again, the template is applied: its study set, without the chart's CCI.
    std::filesystem::remove(templ);
    AtomicWriteFile(templ, saved);
    Trigger("GetTemplate1");
    EXPECT_TRUE(Front()->MACDOn);
    EXPECT_FALSE(Front()->CCIOn);
}

TEST_F(Templates, NoChartMakesTheTemplateCommandsDoNothing)
{
    Trigger("SaveTemplate1");
    Trigger("GetTemplate1");
    EXPECT_FALSE(form->UseTemplate);
    EXPECT_FALSE(form->TemplateBusy);
    EXPECT_EQ(form->MDIChildCount(), 0);
}

} // namespace
