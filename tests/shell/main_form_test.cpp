/*
 * Checks the main window from the outside: a case prepares files in a temporary program folder,
 * builds and shows TMainForm, then looks at the globals, the form's fields, the message boxes it
 * asked for and the INI file it leaves. Settings travel from the file through the start into
 * globals such as MaxP and DataType and back to the file at the close, so libraries and settings
 * must be in place before Start, and saved values are read after CloseForm. The globals, the two
 * dialog hooks and the key overrides belong to the whole process; the fixture therefore sets them
 * before a test and takes the hooks and overrides away after it. The exception text and the
 * message box layout are tested without a form.
 */
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "shell/chart_window.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"
#include "ui/mru.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace
{
// Works on the raw bytes instead of going through TIniFile, so that line ends and trailing blanks
// can be compared as well.
std::string Slurp(const std::string &path)
{
    std::string s;
    ReadWholeFile(path, s);
    return s;
}

// Key names of a section in file order.
std::vector<std::string> KeysOf(const std::string &path, const std::string &section)
{
    // Parses a fresh read of the file, so the order compared is the one on disk after the form has
    // written it.
    IniDocument doc;
    doc.Parse(Slurp(path));
    return doc.KeyNames(section);
}

// Stands in for an open chart: being a QLabel it can be put into the MDI area, and being an
// IChartWindow it can be asked for its period code. The code given to the constructor is what the
// close should write as the chart's Per entry; an empty one stands for a chart without a period
// flag.
class FakeChart : public QLabel, public IChartWindow
{
  public:
    explicit FakeChart(std::string code) : code_(std::move(code)) {}
    std::string ChildrenPeriodCode() const override { return code_; }
    void Reload() override {}

  private:
    std::string code_;
};

struct MainFormTest : ::testing::Test {
    // Declared before the form, so it is destroyed after it and the folder still exists for as
    // long as a form does.
    QTemporaryDir dir;
    // Holds the requests in the order they were made. Start does not empty it, so a test that
    // starts more than once and counts boxes clears it between the starts.
    std::vector<MessageBoxRequest> boxes;
    // Null until Start. It stays set after CloseForm, so tests can still look at the closed form's
    // members.
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        SetProgramFolder(dir.path().toStdString());
        // These globals outlive a form, so a value left by the test before would pass for one read
        // by this test's start. -1 differs from the 0 a first start gives, which lets a test see
        // that the start has set DataType.
        DataType = -1;
        DataFolder.clear();
        MaxP = MaxS = 0;
        ResetLevelTables();
        // Answers in place of the real box, so a run does not wait for a click, and keeps the
        // request for the checks. The hook captures the fixture, which is why TearDown must remove
        // it.
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return IDOK;
        });
        // The first-run step opens the Data Type dialog; these tests leave it with Cancel.
        SetModalDialogHook([](QDialog &) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        // The form goes first, while both hooks are still in place: a box or dialog asked for
        // during its destruction would otherwise be a real one.
        form.reset();
        SetModalDialogHook(nullptr);
        SetMessageBoxHook(nullptr);
        // Covers a test that ends while a key override is still set; a Shift left held would make
        // the next start delete its settings file.
        ClearKeyOverrides();
    }
    // The name is joined without a separator, so ProgramFolder() has to end with one.
    std::string P(const std::string &name) const { return ProgramFolder() + name; }
    void Put(const std::string &name, const std::string &text) { AtomicWriteFile(P(name), text); }
    // Must run before Start, which loads the libraries. The first argument names the fixture
    // folder ZarvoDll.so comes from, and a null one leaves that library out; tradesys.so comes
    // from "good" whichever folder is named. QFile::copy does not overwrite a file that exists, so
    // a test that wants another variant in the same folder has to empty the folder first.
    void InstallLibraries(const char *zarvoFolder = "good", bool tradesys = true)
    {
        std::string fx = SHELL_FIXTURES;
        if (zarvoFolder)
            QFile::copy(QString::fromStdString(fx + "/" + zarvoFolder + "/ZarvoDll.so"),
                        QString::fromStdString(P("ZarvoDll.so")));
        if (tradesys)
            QFile::copy(QString::fromStdString(fx + "/good/tradesys.so"),
                        QString::fromStdString(P("tradesys.so")));
    }
    void Start()
    {
        // The new form is built before the assignment destroys an old one. A test that starts
        // again therefore calls form.reset() first, or two forms would work on the same folder for
        // a moment.
        form = std::make_unique<TMainForm>();
        form->show();
        // Runs the messages the start has posted to the form; before this call HandledMessages
        // could still lack WM_APP + 1 or WM_APP + 2.
        QCoreApplication::processEvents();
    }
    // Closing saves the settings but leaves the form object alive; form.reset() is what destroys
    // it.
    void CloseForm()
    {
        form->close();
        QCoreApplication::processEvents();
    }
};
} // namespace

// No settings file is written beforehand. That is what makes it a first run, seen as WM_APP + 1;
// starts with a stored data type and working libraries are seen as WM_APP + 2 in other tests.
TEST_F(MainFormTest, FirstStartTakesEveryDefaultAndPostsFirstRun)
{
    InstallLibraries();
    Start();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(DataType, 0);
    EXPECT_EQ(form->HandledMessages(), std::vector<unsigned>{WM_APP + 1});
    EXPECT_EQ(MaxP, 135);
    EXPECT_EQ(MaxS, 20);
    EXPECT_EQ(form->UpBarColor, 0xFFFF);
    EXPECT_EQ(form->Tc2000ListName, "  ");
    EXPECT_NE(ZarvoLibrary, nullptr);
    EXPECT_NE(TradesysEntries.CloseZarvoPlus, nullptr);
    // The running program's clean-exit marker is down.
    TIniFile running(P("ZV175.ini"));
    // The default passed is the opposite of the value expected, so a missing key fails the check
    // instead of passing it. The ExitOK checks in the other tests do the same.
    EXPECT_FALSE(running.ReadBool("Params", "ExitOK", true));

    // The first run's Data Type dialog was left with Cancel; with a folder named, every key is
    // written (without one the data type and folder are not: see the data-source tests).
    DataFolder = "/prices/";
    CloseForm();
    // The close itself unloads the library; the form object still exists here.
    EXPECT_EQ(ZarvoLibrary, nullptr);
    const std::string ini = P("ZV175.ini");
    // The whole list is compared in file order, so an added, dropped or moved key fails the test.
    // A key newly written by the form has to be entered here at the place where it is written.
    const std::vector<std::string> params = {"ExitOK",
                                             "IsDST",
                                             "Template",
                                             "DataType",
                                             "ComboBox1.Index",
                                             "Dir",
                                             "SingleChart",
                                             "ShowToolBar",
                                             "ShowScrollBar",
                                             "ChartBackgroundColor",
                                             "ChartUpBarColor",
                                             "ChartDnBarColor",
                                             "Hollow",
                                             "BarWidth",
                                             "MoonLines",
                                             "Orlek",
                                             "WorM",
                                             "SLTDlines",
                                             "GridLines",
                                             "MaxP",
                                             "MaxS",
                                             "ViewPriceBox",
                                             "ClickablePriceBox",
                                             "Weekends",
                                             "DisplayFormat",
                                             "StudyValues",
                                             "TC2000Selected",
                                             "TC2000Lists",
                                             "OSTRELfont",
                                             "LastComm",
                                             "LastStock",
                                             "LastNumber"};
    EXPECT_EQ(KeysOf(ini, "Params"), params);
    EXPECT_EQ(KeysOf(ini, "COLORS"),
              (std::vector<std::string>{"TCIup", "TCIdn", "KRDColor", "IMTcolor", "MDMcolor",
                                        "LNGcolor", "JolvProColor", "TrendLineColor"}));
    TIniFile saved(ini);
    // Values are compared as stored text, and colours are stored in decimal: 65535 is the 0xFFFF
    // checked on UpBarColor above, 16711680 is 0xFF0000 and 65280 is 0xFF00.
    struct {
        const char *section, *key, *text;
    } values[] = {
        {"Params", "ExitOK", "1"},
        {"Params", "IsDST", "1"},
        {"Params", "DataType", "0"},
        {"Params", "ComboBox1.Index", "-1"},
        {"Params", "ChartUpBarColor", "65535"},
        {"Params", "ChartDnBarColor", "65535"},
        {"Params", "MaxP", "135"},
        {"Params", "MaxS", "20"},
        {"Params", "WorM", "1"},
        {"Params", "LastNumber", "-1"},
        {"Params", "TC2000Selected", "-1"},
        {"COLORS", "TCIup", "16711680"},
        {"COLORS", "MDMcolor", "65280"},
        {"FIBPRICECOLOR", "Color", "255"},
        {"ELLIOTTWAVECOLOR", "Color", "65535"},
        {"STDDEV", "STDDEVbars", "0"},
        {"Children", "Count", "0"},
    };
    // "<missing>" is none of the expected texts, so an absent key shows up as such in the failure
    // message.
    for (const auto &v : values)
        EXPECT_EQ(saved.ReadString(v.section, v.key, "<missing>"), v.text)
            << v.section << "/" << v.key;
    // Looked up in the raw bytes because the value is two blanks and nothing else, which a reader
    // that trims values would not show.
    EXPECT_NE(Slurp(ini).find("TC2000Lists=  \r\n"), std::string::npos);
    // The update INI of the default portfolio is the same file, with the window's placement.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.ini", "*.INI"}, QDir::Files).size(), 1);
    EXPECT_TRUE(saved.ValueExists("TMainForm", "DefaultMonitor"));
    EXPECT_TRUE(saved.ValueExists("TMainForm", "ShowCmd"));
    // Sections only the dialogs write are left alone.
    EXPECT_FALSE(saved.SectionExists("FIBtime"));
    EXPECT_FALSE(saved.SectionExists("VOLOI"));
}

TEST_F(MainFormTest, KilledRunShowsTheWarningOnce)
{
    InstallLibraries();
    // ExitOK=0 is what a running program keeps in its file until it closes, so this is the state a
    // killed run leaves. The stored DataType keeps it from being a first run.
    Put("ZV175.ini", "[Params]\r\nExitOK=0\r\nDataType=2\r\n");
    Start();
    // Then come the reports of the reader library this folder lacks.
    ASSERT_GE(boxes.size(), 1u);
    // Counted by caption, since the number of reports that follow the warning is not what is
    // tested here.
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const MessageBoxRequest &b) { return b.caption == "ERROR"; }),
              1);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].text, "This program was not terminated correctly the last time you used "
                             "it.\rOr you have two copies running at the same time.\r\rYour setup "
                             "may not be correct.");
    EXPECT_EQ(form->HandledMessages(), std::vector<unsigned>{WM_APP + 2});
    // The start puts the marker down again for its own run, and the close below raises it; that is
    // why the next start would not warn.
    EXPECT_FALSE(TIniFile(P("ZV175.ini")).ReadBool("Params", "ExitOK", true));
    CloseForm();
    EXPECT_TRUE(TIniFile(P("ZV175.ini")).ReadBool("Params", "ExitOK", false));
}

TEST_F(MainFormTest, ShiftAtStartDeletesBothFilesBeforeTheyAreRead)
{
    InstallLibraries();
    // Each stored value would leave a trace if it were read: ExitOK=0 a warning box, DataType=4
    // the message WM_APP + 2, MaxP=300 in place of 135, and AutoUpdateCheck=0 a false flag.
    Put("ZV175.INI",
        "[Params]\r\nExitOK=0\r\nDataType=4\r\nMaxP=300\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
    // Shift is held for the constructor alone and the file is looked for before show(), so the
    // deletion is tied to construction and not to the messages handled later.
    SetKeyOverrideForTesting(HeldKey::Shift, true);
    form = std::make_unique<TMainForm>();
    SetKeyOverrideForTesting(HeldKey::Shift, false);
    EXPECT_FALSE(FileExists(P("ZV175.INI")));
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(MaxP, 135);
    EXPECT_TRUE(form->AutoUpdateCheck);
    EXPECT_EQ(form->HandledMessages(), std::vector<unsigned>{WM_APP + 1});
}

TEST_F(MainFormTest, StoredValuesAreFixedUp)
{
    InstallLibraries();
    // The first two columns of results are the bar colours, the last two the bar counts. A
    // background of 255 with both bar colours at 255 gives 0xFFFF for both. A MaxP of 0 or less
    // brings back both defaults, so MaxP=-3 with MaxS=7 gives 135 and 20, and the 7 is dropped. A
    // positive MaxP is held within 50 to 500 and MaxS within 0 to 50: MaxP=10 becomes 50, and the
    // lowest int for MaxS becomes 0.
    struct Case {
        const char *params;
        int up, down, tciUp, lng, maxP, maxS;
    } cases[] = {
        // Colours equal to the background take their fix-up values.
        {"ChartBackgroundColor=255\r\nChartUpBarColor=255\r\nChartDnBarColor=255\r\n", 0xFFFF,
         0xFFFF, 0xFF0000, 0xFFFF, 135, 20},
        // No stored down colour: it follows the up colour.
        {"ChartUpBarColor=255\r\n", 255, 255, 0xFF0000, 0xFFFF, 135, 20},
        // The fix-up value may be the background colour itself.
        {"ChartBackgroundColor=65535\r\n", 0xFFFF, 0xFFFF, 0xFF0000, 0xFFFF, 135, 20},
        {"MaxP=0\r\nMaxS=50\r\n", 0xFFFF, 0xFFFF, 0xFF0000, 0xFFFF, 135, 20},
        {"MaxP=-3\r\nMaxS=7\r\n", 0xFFFF, 0xFFFF, 0xFF0000, 0xFFFF, 135, 20},
        {"MaxP=200\r\nMaxS=7\r\n", 0xFFFF, 0xFFFF, 0xFF0000, 0xFFFF, 200, 7},
        // Values out of the bars dialog's ranges are bounded by them.
        {"MaxP=2147483647\r\nMaxS=2147483647\r\n", 0xFFFF, 0xFFFF, 0xFF0000, 0xFFFF, 500, 50},
        {"MaxP=10\r\nMaxS=-2147483648\r\n", 0xFFFF, 0xFFFF, 0xFF0000, 0xFFFF, 50, 0},
        {"MaxP=500\r\nMaxS=50\r\n", 0xFFFF, 0xFFFF, 0xFF0000, 0xFFFF, 500, 50},
    };
    for (const Case &c : cases) {
        // The whole file is replaced for each case, so what the close of the case before has saved
        // does not reach the next one.
        Put("ZV175.ini", std::string("[Params]\r\nDataType=1\r\n") + c.params +
                             "[COLORS]\r\nTCIup=16711680\r\nLNGcolor=65535\r\n");
        Start();
        EXPECT_EQ(form->UpBarColor, c.up) << c.params;
        EXPECT_EQ(form->DownBarColor, c.down) << c.params;
        EXPECT_EQ(TciUpColor, c.tciUp) << c.params;
        EXPECT_EQ(form->LngColor, c.lng) << c.params;
        EXPECT_EQ(MaxP, c.maxP) << c.params;
        EXPECT_EQ(MaxS, c.maxS) << c.params;
        CloseForm();
        form.reset();
    }
}

TEST_F(MainFormTest, LevelTableRowsReadOneByOne)
{
    InstallLibraries();
    // The two digits in a key are the row's index, and USE and VAL are independent of each other:
    // USE03=0 switches row 3 off while its level stays 78.6, and VAL00=7 changes a level alone.
    // Rows without a key keep their built-in values. FIBtime is checked too, to show that the
    // FIBtime2 section does not reach the table with the similar name.
    Put("ZV175.ini", "[Params]\r\nDataType=1\r\n[FIBprice]\r\nUSE03=0\r\n[FIBtime2]\r\nVAL00="
                     "7\r\nUSE09=1\r\nVAL09=377\r\n");
    Start();
    EXPECT_FALSE(FIBprice.use[3]);
    EXPECT_FLOAT_EQ(FIBprice.level[3], 78.6f);
    EXPECT_TRUE(FIBprice.use[2]);
    EXPECT_FLOAT_EQ(FIBprice.level[0], 38.2f);
    EXPECT_EQ(FIBtime2.level[0], 7);
    EXPECT_TRUE(FIBtime2.use[9]);
    EXPECT_EQ(FIBtime2.level[9], 377);
    EXPECT_FALSE(FIBtime.use[9]);
    EXPECT_EQ(FIBtime.level[8], 233);
}

// A default level a float cannot hold, or no number at all, is the built-in level.
TEST_F(MainFormTest, LevelTableValuesNoFloatHoldsReadAsTheBuiltInLevels)
{
    InstallLibraries();
    // A float ends at about 3.4028e38. So 1e39 is a valid number that a double holds but a float
    // does not, while the 3.4e38 stored for VAL01 still fits and must be taken as it is.
    for (const char *text : {"1e39", "-1e39", "INF", "NaN"}) {
        SCOPED_TRACE(text);
        // The tables are globals and outlive the form, so each round is put back to the built-in
        // levels instead of starting with those of the round before.
        ResetLevelTables();
        Put("ZV175.ini", std::string("[Params]\r\nDataType=1\r\n[FIBprice]\r\nVAL00=") + text +
                             "\r\nVAL01=3.4e38\r\n[FIBEXT]\r\nVAL00=" + text +
                             "\r\n[FIBtime]\r\nVAL00=" + text + "\r\n");
        Start();
        EXPECT_FLOAT_EQ(FIBprice.level[0], 38.2f);
        EXPECT_FLOAT_EQ(FIBprice.level[1], 3.4e38f);
        EXPECT_FLOAT_EQ(FIBEXT.level[0], 38.0f);
        EXPECT_EQ(FIBtime.level[0], 5);
        CloseForm();
        form.reset();
    }
}

TEST_F(MainFormTest, LibraryThatCannotBeLoadedIsReportedAndTheWindowStays)
{
    // A null folder leaves the library out, and the "partial" one gives the same message as a
    // library that is not there. In both cases ZarvoLibrary stays null and tradesys.so, though
    // present, gets no box of its own. In the last case ZarvoLibrary is already loaded when the
    // other library fails, and it stays set.
    struct Case {
        const char *zarvo;
        bool tradesys;
        const char *message;
    } cases[] = {
        {nullptr, true, "Unable to load:  ZarvoDLL.DLL "},
        {"partial", true, "Unable to load:  ZarvoDLL.DLL "},
        {"good", false, "Unable to load:  TRADESYS.DLL "},
    };
    for (const Case &c : cases) {
        // The folder is emptied because InstallLibraries does not overwrite: the libraries of the
        // case before would otherwise still be found.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        InstallLibraries(c.zarvo, c.tradesys);
        Put("ZV175.ini", "[Params]\r\nDataType=1\r\nDir=/prices\r\n");
        // The name follows from Dir=/prices: the slash becomes a blank and " list.txt" is added,
        // which gives a name that begins with a blank.
        Put(" prices list.txt", "Gold  GC\r\n");
        boxes.clear();
        Start();
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].caption, "Application Error");
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_TRUE(form->isVisible());
        // No startup message has been handled and the combo box is empty, so the start stopped
        // before it restored the items.
        EXPECT_TRUE(form->HandledMessages().empty());
        EXPECT_EQ(form->ComboBox1->count(), 0);
        EXPECT_EQ(ZarvoLibrary == nullptr, c.zarvo == nullptr || std::string(c.zarvo) == "partial")
            << c.message << " " << (c.zarvo ? c.zarvo : "none");
        CloseForm();
        form.reset();
        EXPECT_TRUE(TIniFile(P("ZV175.ini")).ReadBool("Params", "ExitOK", false)) << c.message;
        // The folder's list is not overwritten by the combo box that was never restored.
        EXPECT_EQ(Slurp(P(" prices list.txt")), "Gold  GC\r\n") << c.message;
    }
}

TEST_F(MainFormTest, ItemListFileIsTakenOnceThenTheFolderListIsUsed)
{
    InstallLibraries();
    Put("ZV175.ini", "[Params]\r\nDataType=0\r\nDir=C:\\PRICES\\DAILY\r\n");
    // This is the one-time list. Its items are moved into the combo box and the file is gone after
    // the start, as checked below.
    Put("list.txt", "Soybeans  S\r\nCorn  C\r\n");
    Start();
    // The colon and each backslash become one blank, then " list.txt" is added. "C:\" thus turns
    // into "C" and two blanks. With the trailing backslash that the folder has after the close
    // there is one more blank before "list.txt", hence the two blanks in the name read below.
    EXPECT_EQ(form->ListFileName("C:\\PRICES\\DAILY"), "C  PRICES DAILY list.txt");
    ASSERT_EQ(form->ComboBox1->count(), 2);
    // Filling the box selects nothing, so no item is taken for the user's choice.
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    EXPECT_FALSE(FileExists(P("list.txt")));
    EXPECT_EQ(form->HandledMessages(), std::vector<unsigned>{WM_APP + 2});
    CloseForm();
    // Saved under the folder's text with its trailing separator.
    EXPECT_EQ(DataFolder, "C:\\PRICES\\DAILY\\");
    EXPECT_EQ(Slurp(P("C  PRICES DAILY  list.txt")), "Soybeans  S\r\nCorn  C\r\n");
    form.reset();
    // list.txt no longer exists, so the two items now have to come from the folder's own list,
    // found through the Dir saved at the close.
    Start();
    EXPECT_EQ(form->ComboBox1->count(), 2);
}

TEST_F(MainFormTest, ChildrenAreWrittenFrontFirstWithTheirPeriods)
{
    InstallLibraries();
    // The old numbers are not kept: the one stored entry, Item8 under a Count of 9, is renumbered
    // behind the four charts opened below and becomes Item4, with Count at 5.
    Put("ZV175.ini", "[Params]\r\nDataType=1\r\n[Children]\r\nCount=9\r\nItem8=old\r\n");
    Start();
    auto add = [&](const char *caption, const char *code) {
        // The sub window takes over the chart and the MDI area takes over the sub window, so
        // nothing here deletes them.
        QMdiSubWindow *w = form->MdiArea->addSubWindow(new FakeChart(code));
        w->setWindowTitle(caption);
        w->show();
        // Each chart is activated as it is added, so the one added last is in front. Numbering
        // starts there: Corn is 0, Crude 1, Gold 2 and Wheat 3.
        form->MdiArea->setActiveSubWindow(w);
    };
    add("Wheat  W", "~D"); // at the back
    add("Gold  GC", "");   // no period flag: counted, not listed
    add("Crude  CL", "~I15");
    add("Corn  C", "~W"); // in front
    QCoreApplication::processEvents();
    CloseForm();
    TIniFile ini(P("ZV175.ini"));
    // The stored entry could not reopen (no reader for the data type here): it is kept behind
    // the open charts.
    EXPECT_EQ(KeysOf(P("ZV175.ini"), "Children"),
              (std::vector<std::string>{"Count", "Item4", "Per4", "Item3", "Per3", "Item1", "Per1",
                                        "Item0", "Per0"}));
    EXPECT_EQ(ini.ReadInteger("Children", "Count", 0), 5);
    EXPECT_EQ(ini.ReadString("Children", "Item4", ""), "old");
    EXPECT_EQ(ini.ReadString("Children", "Item0", ""), "Corn  C");
    EXPECT_EQ(ini.ReadString("Children", "Per0", ""), "~W");
    EXPECT_EQ(ini.ReadString("Children", "Per1", ""), "~I15");
    EXPECT_EQ(ini.ReadString("Children", "Item3", ""), "Wheat  W");
    EXPECT_EQ(ini.ReadString("Children", "Per3", ""), "~D");
    // Closing the program closed the charts.
    EXPECT_TRUE(form->MdiArea->subWindowList().isEmpty());
}

TEST_F(MainFormTest, CloseIsRefusedWhileTheVendorDownloadRuns)
{
    InstallLibraries();
    Put("ZV175.ini", "[Params]\r\nDataType=1\r\n");
    Start();
    // Taken while the program runs, so it holds the lowered marker. The equal text after the
    // refused close shows that the refusal comes before anything is saved.
    const std::string before = Slurp(P("ZV175.ini"));
    form->UaUpdateBusy = true;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Slurp(P("ZV175.ini")), before);
    // The flag has to be down again or the close that follows would be refused as well.
    form->UaUpdateBusy = false;
    CloseForm();
}

TEST_F(MainFormTest, MenuBarIsLaidOutByName)
{
    InstallLibraries();
    Start();
    // The captions are exact, with their "&" marks and their leading, double and trailing blanks.
    // Shortcuts are compared in Qt's own text form, such as "PgDown". An item keeps its shortcut
    // when hidden or disabled: ActionReactionLines1 is both and still has Ctrl+C.
    struct {
        const char *name, *caption, *shortcut;
        bool visible, enabled;
    } items[] = {
        {"Browse1", "&Data Type...", "", true, true},
        {"ChartFont1", "Chart Font", "Ctrl+Alt+F", false, true},
        {"FileExitItem", "E&xit", "Esc", true, true},
        {"N3DChart1", "&3D Chart", "", false, false},
        {"Daily1", "&Daily Chart", "Shift+D", true, true},
        {"ParabolicZarvo1", "Para Zarvo Plus", "P", true, true},
        {"ZarvoPlusReport1", "Zarvo Plus Report", "", false, false},
        {"ActionReactionLines1", "Action Reaction Lines", "Ctrl+C", false, false},
        {"PreviousChart1", "Previous Chart", "\\", true, true},
        {"PageDown1", "Page Down", "PgDown", true, true},
        {"SpreadsheetCSV1", "Spreadsheet (CSV)  file", "", true, true},
        {"SelectCharts1", "   Select Charts   ", "", true, true},
        {"DDSSystem1", "DDS System", "", true, true},
    };
    for (const auto &i : items) {
        TMenuItem *m = form->Menu(i.name);
        EXPECT_EQ(m->Caption(), i.caption) << i.name;
        EXPECT_EQ(m->Action()->shortcut().toString().toStdString(), i.shortcut) << i.name;
        EXPECT_EQ(m->Visible(), i.visible) << i.name;
        EXPECT_EQ(m->Enabled(), i.enabled) << i.name;
    }
    EXPECT_FALSE(form->Button("OvcSpeedButton2")->Visible());
    EXPECT_EQ(form->Button("OvcSpeedButton37")->Caption(), " STD DEV  Bars");
    // A click runs the command; it never flips a check mark by itself.
    TMenuItem *grid = form->Menu("GridLines1");
    // A checkable QAction flips its mark when triggered, so this starts with the mark set and
    // expects it to be set still after the click. Both the menu item and its action are checked,
    // as the two must agree.
    grid->SetChecked(true);
    int clicks = 0;
    // Replaces the real command, so the click is counted and the grid setting is not touched by
    // it.
    grid->OnClick = [&] { ++clicks; };
    grid->Action()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(grid->Checked());
    EXPECT_TRUE(grid->Action()->isChecked());
}

TEST_F(MainFormTest, SavedPlacementNeverComesBackMinimised)
{
    InstallLibraries();
    Start();
    // This object stays open while the form writes the same file, and its reads below are relied
    // on to see what the form has just written.
    TIniFile update(P("ZV175.INI"));
    // A stored 2 must come back as 0, while the 3 written further down must survive. The window is
    // in its normal state throughout, so the 3 is kept from the file and not taken from the
    // window.
    update.WriteInteger("TMainForm", "ShowCmd", 2);
    form->OvcFormState1SaveState();
    EXPECT_EQ(update.ReadInteger("TMainForm", "ShowCmd", -1), 0);
    EXPECT_EQ(update.ReadInteger("TMainForm", "DefaultMonitor", 0), 1);
    update.WriteInteger("TMainForm", "ShowCmd", 3);
    form->OvcFormState1SaveState();
    EXPECT_EQ(update.ReadInteger("TMainForm", "ShowCmd", -1), 3);
}

// A damaged placement is bounded by the screens: no window of gigabytes, no far edge that
// overflows.
TEST_F(MainFormTest, ADamagedPlacementIsBoundedByTheScreens)
{
    InstallLibraries();
    // expandedTo takes the larger value in each direction: a desktop of 1920 by 1080 gives 4096 by
    // 4096, one of 5120 by 1440 gives 5120 by 4096.
    const QSize room =
        QSize(4096, 4096).expandedTo(QGuiApplication::primaryScreen()->virtualGeometry().size());
    // The second case has a usable size with a position at the ends of the int range, where adding
    // the width to the left edge would overflow. The negative width in the third case has no exact
    // result to meet; the window just has to stay within the bound.
    struct Case {
        const char *keys;
        QSize atMost;
    } cases[] = {
        {"Left=0\r\nTop=0\r\nWidth=2147483647\r\nHeight=2147483647\r\n", room},
        {"Left=2147483647\r\nTop=-2147483648\r\nWidth=700\r\nHeight=500\r\n", QSize(700, 500)},
        {"Left=10\r\nTop=10\r\nWidth=-5\r\nHeight=300\r\n", room},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        Put("ZV175.ini", std::string("[Params]\r\nDataType=1\r\n[TMainForm]\r\n") + c.keys);
        Start();
        const QRect r = form->geometry();
        EXPECT_LE(r.width(), c.atMost.width());
        EXPECT_LE(r.height(), c.atMost.height());
        // Widened before abs, because the lowest int has no positive counterpart in an int.
        EXPECT_LE(std::abs(qint64(r.x())), qint64(room.width()));
        EXPECT_LE(std::abs(qint64(r.y())), qint64(room.height()));
        form.reset();
    }
}

// A placement off the screen, wholly or in part, or larger than it, comes back wholly on the
// screen; one that is on it stays where it was.
TEST_F(MainFormTest, APlacementOffTheScreenComesBackWhollyOnIt)
{
    InstallLibraries();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = screen.width() / 2, h = screen.height() / 2;
    // With a screen of 800 by 600 at 0,0 the window is 400 by 300. The third case then starts at
    // 699 and reaches past the right and bottom edges, and the fourth starts at -200, half off the
    // left edge. The fifth is three times the screen in both directions, so it has to shrink as
    // well as move. The last one fits and must not be touched.
    struct Case {
        int left, top, width, height;
        bool staysAsStored;
    } cases[] = {
        {2147483647, 2147483647, w, h, false},
        {-2147483647 - 1, -2147483647 - 1, w, h, false},
        {screen.right() - w / 4, screen.bottom() - h / 4, w, h, false},
        {screen.left() - w / 2, screen.top() + 10, w, h, false},
        {screen.left(), screen.top(), screen.width() * 3, screen.height() * 3, false},
        {screen.left() + 10, screen.top() + 20, w, h, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x"
                                        << c.height);
        Put("ZV175.ini", "[Params]\r\nDataType=1\r\n[TMainForm]\r\nLeft=" +
                             std::to_string(c.left) + "\r\nTop=" + std::to_string(c.top) +
                             "\r\nWidth=" + std::to_string(c.width) + "\r\nHeight=" +
                             std::to_string(c.height) + "\r\nShowCmd=1\r\n");
        Start();
        // The frame is tested here, so a title bar pushed off the screen fails the check even if
        // the client area is on it.
        const QRect r = form->frameGeometry();
        EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x"
                                        << r.height();
        if (c.staysAsStored) {
            // The stored numbers describe the area inside the frame, so they are compared with
            // geometry() and not with frameGeometry().
            const QRect client = form->geometry();
            EXPECT_EQ(client, QRect(c.left, c.top, c.width, c.height));
        }
        form.reset();
    }
}

TEST(ExceptionBox, AddsTheFullStopTheApplicationBoxAdds)
{
    // A full stop is added after a letter: "NULL" becomes "NULL." and "C.INI" becomes "C.INI.".
    // Text that ends in a full stop, an exclamation mark or a blank stays as it is, which is why
    // the library message with its trailing blank gets none, and empty text stays empty.
    struct {
        const char *message, *shown;
    } cases[] = {
        {"ReadMaster is NULL", "ReadMaster is NULL."},
        {"Unable to write\n/tmp/C.INI", "Unable to write\n/tmp/C.INI."},
        {"Already ends.", "Already ends."},
        {"Unable to load:  RDTRACK.DLL ", "Unable to load:  RDTRACK.DLL "},
        {"Stop!", "Stop!"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExceptionBoxText(c.message), c.shown) << c.message;
}

TEST(MessageBoxLayout, AShortBoxIsWideEnoughForItsCaption)
{
    // The caption is measured in bold, the wider case, so that the bound also holds where the
    // title bar uses a bold font.
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (const char *caption : {"Application Error", "Manual Update - Contract Price Editor"}) {
        std::unique_ptr<QMessageBox> box = BuildMessageBox({"x", caption, MB_ICONERROR}, nullptr);
        // The box is not shown here, so its style and font have to be applied by hand before
        // adjustSize measures it.
        box->ensurePolished();
        box->adjustSize();
        // The caption and the title bar's buttons beside it.
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(caption) + 100) << caption;
    }
    // A long text keeps its own width.
    const std::string longText(300, 'w');
    // 300 letters without a blank offer no place to break the line between words, so the text
    // itself makes the box wide.
    std::unique_ptr<QMessageBox> wide = BuildMessageBox({longText, "E", MB_OK}, nullptr);
    wide->adjustSize();
    EXPECT_GT(wide->width(), 400);
}

TEST_F(MainFormTest, TheChartFontIsTheSystemFontUntilOneIsPicked)
{
    InstallLibraries();
    Start();
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(form->FontDialog1->currentFont().family(), system.family());
    EXPECT_EQ(form->FontDialog1->currentFont().pointSize(), system.pointSize());
    EXPECT_FALSE(form->FontDialog1->currentFont().italic());
    CloseForm();
    // A font that nobody picked is not written, so a later start follows the system font again
    // instead of one frozen in the file.
    EXPECT_FALSE(TIniFile(P("zv175.INI")).ValueExists("Fonts", "Font"));

    // A font the user picked is kept.
    form.reset();
    Start();
    QFont picked = form->FontDialog1->currentFont();
    picked.setPointSize(17);
    // Takes the place of the user's pick in the dialog; the close has to notice the difference and
    // store it.
    form->FontDialog1->setCurrentFont(picked);
    CloseForm();
    form.reset();
    Start();
    EXPECT_EQ(form->FontDialog1->currentFont().pointSize(), 17);
    CloseForm();
}

// The tool strip's pages are wider than a small screen (the Studies page alone took 1,503
// pixels): the window still shrinks to it, and every button of every page can be scrolled into
// view by the strip's arrows and clicked.
TEST_F(MainFormTest, ToolStripsLetTheWindowFitASmallScreenWithEveryButtonReachable)
{
    InstallLibraries();
    Start();
    EXPECT_LE(form->minimumSizeHint().width(), 1280);
    form->resize(1280, 720);
    QCoreApplication::processEvents();
    // A window cannot be resized below its minimum width, so a strip that still forced its full
    // width on the form would leave it wider than 1280.
    ASSERT_EQ(form->width(), 1280);
    bool scrolled = false;
    for (int page = 0; page < form->OvcNotebook1->count(); ++page) {
        // The page must be the current one, since buttons on a page that is not shown cannot be
        // scrolled into view or clicked.
        form->OvcNotebook1->setCurrentIndex(page);
        QWidget *strip = form->OvcNotebook1->widget(page);
        QCoreApplication::processEvents();
        auto *area = strip->findChild<QScrollArea *>(QStringLiteral("ToolStripArea"));
        auto *left = strip->findChild<QToolButton *>(QStringLiteral("ToolStripLeft"));
        auto *right = strip->findChild<QToolButton *>(QStringLiteral("ToolStripRight"));
        ASSERT_TRUE(area && left && right);
        for (QToolButton *b : strip->findChildren<QToolButton *>()) {
            const std::string name = b->objectName().toStdString();
            // The strip's own arrows are tool buttons too, so the name prefix picks out the
            // command buttons. Buttons hidden on purpose, such as OvcSpeedButton2, are passed
            // over.
            if (name.rfind("OvcSpeedButton", 0) != 0 || b->isHidden())
                continue;
            const QWidget *view = area->viewport();
            // The whole button has to lie inside the viewport; one cut off at the edge counts as
            // not shown. It is worked out anew at each call, because every click on an arrow moves
            // the button.
            auto shown = [&] {
                return view->rect().contains(QRect(b->mapTo(view, QPoint(0, 0)), b->size()));
            };
            // The limit of 20 ends the loop if the arrows do not bring the button closer; the
            // check after it then names the button.
            for (int step = 0; step < 20 && !shown(); ++step) {
                // A negative x means the button begins left of the visible part, so the left arrow
                // brings it in; otherwise it lies to the right.
                QToolButton *arrow = b->mapTo(view, QPoint(0, 0)).x() < 0 ? left : right;
                ASSERT_TRUE(arrow->isVisible() && arrow->isEnabled()) << name;
                QTest::mouseClick(arrow, Qt::LeftButton);
                scrolled = true;
            }
            ASSERT_TRUE(shown()) << name;
            TSpeedButton *button = form->Button(name);
            // The real command is kept and put back right after the click. The replacement refers
            // to the local clicks counter, which ends with this round of the loop, so it must not
            // stay on the button.
            const auto command = button->OnClick;
            int clicks = 0;
            button->OnClick = [&] { ++clicks; };
            QTest::mouseClick(b, Qt::LeftButton);
            button->OnClick = command;
            EXPECT_EQ(clicks, 1) << name;
        }
    }
    EXPECT_TRUE(scrolled); // the Studies page does not fit 1,280 pixels
    CloseForm();
}

// A settings file that cannot be used (empty, bytes no INI file holds, a link that loops, a
// folder) is said once, by name, before the first run's dialog, and moved aside with what it
// held; the exit writes a new one beside it. A file that is not there is a true first run.
TEST_F(MainFormTest, AnUnusableSettingsFileIsToldOnceAndKeptAside)
{
    namespace fs = std::filesystem;
    // A fixed seed gives the same 64 KB on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps round, and each byte is taken from the middle bits, which vary more than
    // the low ones.
    std::string random(64 * 1024, '\0');
    unsigned seed = 12345;
    for (char &c : random) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    // make builds the unusable file at the path it is given, so the same function can later build
    // the expected content under another name. The looping link has its own file name as its
    // target, so following it leads back to itself.
    struct Case {
        const char *name;
        std::function<void(const std::string &)> make;
        const char *why;
    } cases[] = {
        {"empty", [](const std::string &p) { AtomicWriteFile(p, ""); }, "it is empty"},
        {"random bytes", [&](const std::string &p) { AtomicWriteFile(p, random); },
         "it is no text file"},
        {"text without settings",
         [](const std::string &p) { AtomicWriteFile(p, "Dear diary,\r\ntoday...\r\n"); },
         "it holds no settings"},
        {"link that loops",
         [](const std::string &p) { fs::create_symlink(fs::path(p).filename(), p); },
         "it is a link that leads round in a loop"},
        {"folder",
         [](const std::string &p) {
             fs::create_directory(p);
             AtomicWriteFile(p + "/inside.txt", "kept");
         },
         "it is a folder"},
    };
    InstallLibraries();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = P("ZV175.INI"), aside = path + ".bad";
        c.make(path);
        std::vector<std::string> seen;
        // Both hooks write to one list, so the order of box and dialog can be checked. They refer
        // to this round's list, so they are set anew in each round and replaced after the loop
        // before the next Start.
        SetMessageBoxHook([&](const MessageBoxRequest &r) {
            seen.push_back("box: " + r.text);
            return IDOK;
        });
        SetModalDialogHook([&](QDialog &d) {
            seen.push_back("dialog: " + d.objectName().toStdString());
            return int(QDialog::Rejected);
        });
        Start();
        // The one box, then the first run's Data Type dialog.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], "box: The settings file " + path + " cannot be used: " + c.why +
                               ".\r\rIt has been kept as " + aside +
                               ". The program starts with its first settings.");
        EXPECT_EQ(seen[1], "dialog: frmDataType");
        EXPECT_EQ(form->HandledMessages(), std::vector<unsigned>{WM_APP + 1});
        CloseForm();
        form.reset();
        // What it held is aside, as it was; the exit wrote a new file of its own.
        if (std::string(c.name) == "folder") {
            EXPECT_EQ(Slurp(aside + "/inside.txt"), "kept");
        } else if (std::string(c.name) == "link that loops") {
            EXPECT_TRUE(fs::is_symlink(aside));
            // The link itself was moved, not followed, so its target is still the old name.
            EXPECT_EQ(fs::read_symlink(aside), fs::path("ZV175.INI"));
        } else {
            c.make(P("expected"));
            EXPECT_EQ(Slurp(aside), Slurp(P("expected")));
            fs::remove(P("expected"));
        }
        const std::string written = ProgramFile("ZV175.INI");
        // symlink_status does not follow links, so a link left in the place of the new file would
        // fail this.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written)));
        EXPECT_TRUE(TIniFile(written).ReadBool("Params", "ExitOK", false));
        // The next start finds good settings and says nothing: a first run still, since the
        // first one was left with Cancel.
        seen.clear();
        Start();
        EXPECT_EQ(seen, std::vector<std::string>{"dialog: frmDataType"});
        form.reset();
        // Both are removed before the next round: make needs the path free, and a file still kept
        // as ".bad" would send the next one to ".bad2", as the end of this test shows.
        fs::remove(written);
        fs::remove_all(aside);
    }
    // A second unusable file is not put over the first one kept aside.
    SetMessageBoxHook([this](const MessageBoxRequest &r) {
        boxes.push_back(r);
        return IDOK;
    });
    SetModalDialogHook([](QDialog &) { return int(QDialog::Rejected); });
    AtomicWriteFile(P("ZV175.INI.bad"), "first");
    AtomicWriteFile(P("ZV175.INI"), "");
    Start();
    EXPECT_EQ(Slurp(P("ZV175.INI.bad")), "first");
    EXPECT_TRUE(FileExists(P("ZV175.INI.bad2")));
    ASSERT_EQ(boxes.size(), 1u);
    // The box has to name the file really used, ".bad2", and not the usual ".bad".
    EXPECT_NE(boxes[0].text.find("kept as " + P("ZV175.INI.bad2")), std::string::npos);
}

// A second copy of the program on a folder that another copy works on says so in its warning,
// once, and then changes no file there: not at its start (a Shift held, the one-time item
// list), not when settings change, not at its exit. Once the other copy is gone, a start writes
// again.
TEST_F(MainFormTest, ASecondCopyLeavesTheFirstCopysFilesAsTheyAre)
{
    namespace fs = std::filesystem;
    InstallLibraries();
    // ExitOK=0 is what the first copy's file holds while it runs. MaxP=77 and GridLines=0 are
    // values that the second copy can be seen to use and then to change.
    Put("ZV175.ini", "[Params]\r\nExitOK=0\r\nDataType=1\r\nDir=/prices/\r\nMaxP=77\r\n"
                     "GridLines=0\r\n[Children]\r\nCount=0\r\n");
    Put("list.txt", "Corn  C\r\n");
    Put(" prices  list.txt", "Gold  GC\r\n");
    // Maps each file name to its content, so a file added, removed or altered makes two snapshots
    // differ. The libraries are left out, as they are not what the program writes.
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto &e : fs::directory_iterator(ProgramFolder()))
            if (e.path().extension() != ".so")
                files[e.path().filename().string()] = Slurp(e.path().string());
        return files;
    };
    const auto before = snapshot();
    {
        // Holds the folder in place of a real first copy, until the end of this block. The second
        // form is destroyed inside the block, while the claim still stands.
        FolderClaim firstCopy(ProgramFolder());
        ASSERT_TRUE(firstCopy.Granted());
        // On a folder of its own, a start with Shift held deletes the settings file; here it must
        // leave the file alone.
        SetKeyOverrideForTesting(HeldKey::Shift, true);
        form = std::make_unique<TMainForm>();
        SetKeyOverrideForTesting(HeldKey::Shift, false);
        form->show();
        QCoreApplication::processEvents();
        std::string folder = ProgramFolder();
        // The warning shows the folder without its final separator.
        folder.pop_back();
        // The warning first; then come the reports of the reader library this folder lacks.
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [](const MessageBoxRequest &b) { return b.caption == "ERROR"; }),
                  1);
        EXPECT_EQ(boxes[0].caption, "ERROR");
        EXPECT_EQ(boxes[0].text,
                  "This program was not terminated correctly the last time you used it.\rOr you "
                  "have two copies running at the same time.\r\rYour setup may not be correct."
                  "\r\rAnother copy of the program is running on this folder:\r" +
                      folder +
                      "\rThis copy changes no file there, so that the other copy's settings and "
                      "charts stay as it saves them. Nothing you change in this copy is saved.");
        // The stored settings are this copy's to use, and what it changes stays its own.
        EXPECT_EQ(MaxP, 77);
        // A mark set and a number changed are both things an ordinary close would save, so the
        // equal snapshots below show that this close saved nothing.
        form->Menu("GridLines1")->SetChecked(true);
        MaxP = 300;
        // Compared again after the close, which must not repeat the warning or add another box.
        const size_t shown = boxes.size();
        CloseForm();
        EXPECT_FALSE(form->isVisible());
        form.reset();
        EXPECT_EQ(boxes.size(), shown);
        EXPECT_EQ(snapshot(), before);
    }
    // The first copy has gone: this start is the folder's one copy again.
    boxes.clear();
    Start();
    EXPECT_TRUE(std::none_of(boxes.begin(), boxes.end(), [](const MessageBoxRequest &b) {
        return b.text.find("Another copy") != std::string::npos;
    }));
    CloseForm();
    // The folder is written again as soon as the claim is gone, so the equal snapshots above come
    // from the claim and not from a close that changes nothing.
    EXPECT_NE(snapshot(), before);
    EXPECT_TRUE(TIniFile(P("ZV175.ini")).ReadBool("Params", "ExitOK", false));
}

// A maximised window stored with a normal placement off every screen: the placement it takes
// when it is no longer maximised is on the screen, and so is the one the exit stores.
TEST_F(MainFormTest, AMaximisedWindowKeepsItsNormalPlacementOnTheScreen)
{
    InstallLibraries();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(screen.width() / 2, screen.height() / 2);
    // ShowCmd=3 stands for maximised, and the left and top of 5000 are the placement that must be
    // corrected although it is not visible at first.
    Put("ZV175.ini", "[Params]\r\nDataType=1\r\n[TMainForm]\r\nLeft=5000\r\nTop=5000\r\n"
                     "Width=" +
                         std::to_string(size.width()) +
                         "\r\nHeight=" + std::to_string(size.height()) + "\r\nShowCmd=3\r\n");
    Start();
    EXPECT_TRUE(form->isMaximized());
    // normalGeometry is the placement the window returns to when it is no longer maximised; it has
    // to be right before showNormal uses it.
    EXPECT_TRUE(screen.contains(form->normalGeometry())) << form->normalGeometry().x();
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isMaximized());
    // Wholly on the screen; its frame, not known before the window is shown, aside.
    EXPECT_TRUE(screen.contains(form->geometry()));
    EXPECT_EQ(form->geometry().size(), size);
    // Maximised again before the close, so that the exit has to store the state 3 together with
    // the normal placement.
    form->showMaximized();
    QCoreApplication::processEvents();
    CloseForm();
    TIniFile saved(P("ZV175.ini"));
    EXPECT_EQ(saved.ReadInteger("TMainForm", "ShowCmd", 0), 3);
    // Built from the four stored numbers as they are in the file, so it tests what the next start
    // will read and not what the form holds.
    const QRect stored(
        saved.ReadInteger("TMainForm", "Left", -1), saved.ReadInteger("TMainForm", "Top", -1),
        saved.ReadInteger("TMainForm", "Width", -1), saved.ReadInteger("TMainForm", "Height", -1));
    EXPECT_TRUE(screen.contains(stored)) << stored.x() << "," << stored.y();
}
