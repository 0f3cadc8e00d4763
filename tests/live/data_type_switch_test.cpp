// A data-type switch through File › Data Type closes the charts of the type left: each chart
// writes its settings into its own files, as a close of its window writes them, whatever the
// type chosen is. Charts of a file reader switched to the live type and back, and a live chart
// switched to a file reader's type, with one, two and twelve charts.
#include "live_data_fixture.h"

#include "shell/data_source_dialogs.h"
#include "tests/support/window_input.h"
#include "ui/mru.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>
#include <map>

namespace
{
namespace fs = std::filesystem;
using fixture::Line;
using live_fixture::PumpUntil;

struct DataTypeSwitch : live_fixture::LiveDataTest {
    // The settings files and item lists of the program folder: a switch rewrites them as its
    // own effect, so only the charts' files are compared.
    static bool ChartFile(const std::string &name)
    {
        const std::string upper = UpperCase(name);
        return upper.size() > 4 && upper.substr(upper.size() - 4) == ".INI" &&
               upper != "ZV175.INI" && upper != "DUMMY.INI";
    }
    std::map<std::string, std::string> ChartFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto &e : fs::directory_iterator(dir.path().toStdString()))
            if (e.is_regular_file() && ChartFile(e.path().filename().string()))
                ReadWholeFile(e.path().string(), files[e.path().filename().string()]);
        return files;
    }
    // The chart files put back as they were; files made since go.
    void Restore(const std::map<std::string, std::string> &files)
    {
        for (const auto &[name, text] : ChartFiles())
            if (!files.count(name))
                DeleteFile(ProgramFile(name));
        for (const auto &[name, text] : files)
            AtomicWriteFile(ProgramFile(name), text);
    }
    TMDIChild *Front() const
    {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        Activate();
        window_input::Key(form.get(), key, modifiers);
        QCoreApplication::processEvents();
        PumpUntil([] { return CurrentRequest < 0; });
    }
    // A reader plug-in of the build copied into the program folder.
    void CopyReader(const char *library)
    {
        fs::copy_file(std::string(VARNAK_BIN_DIR) + "/" + library, ProgramFile(library),
                      fs::copy_options::overwrite_existing);
    }
    std::vector<std::string> Lines(int charts) const
    {
        std::vector<std::string> lines;
        for (int k = 0; k < charts; ++k)
            lines.push_back(Line("Item " + std::to_string(k), "S" + std::to_string(k)));
        return lines;
    }
    // The user's changes on the charts of the file reader: on each, the first moving average
    // switched on in the daily chart, then Shift+W, and the average switched off again in the
    // weekly chart.
    void ChangeFileCharts(const std::vector<std::string> &lines)
    {
        for (const std::string &line : lines) {
            TMDIChild *c = Open(line);
            ASSERT_TRUE(c) << line;
            ASSERT_FALSE(c->MA1On);
            Trigger("MovingAverage11");
            ASSERT_TRUE(Front()->MA1On);
            Key(Qt::Key_W, Qt::ShiftModifier);
            ASSERT_TRUE(Front() && Front()->Weekly) << line;
            ASSERT_TRUE(Front()->MA1On) << "the weekly chart starts from the daily one's file";
            Trigger("MovingAverage11");
            ASSERT_FALSE(Front()->MA1On);
        }
    }
    // The item list the Select command drops down closed with Escape, as the user closes it.
    void CloseItemList()
    {
        QComboBox *combo = form->ComboBox1;
        if (!combo->view()->isVisible())
            return;
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_FALSE(combo->view()->isVisible());
        ASSERT_TRUE(form->isVisible()) << "Escape on the item list ended the program";
    }
    void CloseWindows()
    {
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            w->close();
        QCoreApplication::processEvents();
        ASSERT_EQ(form->MDIChildCount(), 0);
    }
    void ExpectNoNameWithBlanks()
    {
        for (const auto &[name, text] : ChartFiles())
            EXPECT_EQ(name.find(' '), std::string::npos) << name << " was made";
    }
};

// File charts switched to the live type and back: each chart's daily and weekly files are what
// closing the windows writes, and the charts opened again after the way back show the user's
// settings of each period.
TEST_F(DataTypeSwitch, FileChartsSwitchedToTheLiveTypeAndBackKeepTheirFiles)
{
    CopyReader("rdmaster.so");
    // Several charts open at once.
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    for (const int charts : {1, 2, 12}) {
        SCOPED_TRACE(std::to_string(charts) + " charts");
        const std::vector<std::string> lines = Lines(charts);
        const std::map<std::string, std::string> start = ChartFiles();

        // What the windows' own close writes.
        ChangeFileCharts(lines);
        ASSERT_NO_FATAL_FAILURE(CloseWindows());
        const std::map<std::string, std::string> closed = ChartFiles();
        for (const std::string &line : lines) {
            const std::string symbol = TrimRight(line.substr(21));
            ASSERT_TRUE(closed.count(symbol + ".INI")) << symbol;
            ASSERT_TRUE(closed.count(symbol + "~W.INI")) << symbol;
        }
        Restore(start);

        // The same changes, then File › Data Type › E-Signal.
        ChangeFileCharts(lines);
        const std::vector<std::string> windowList = form->OvcMenuMRU1->Items();
        ASSERT_EQ(windowList.size(), size_t(charts));
        ChooseType("E-Signal");
        Trigger("Browse1");
        ASSERT_NO_FATAL_FAILURE(CloseItemList());
        ASSERT_EQ(DataType, 12);
        EXPECT_EQ(form->MDIChildCount(), 0);
        EXPECT_EQ(ChartFiles(), closed);
        ExpectNoNameWithBlanks();
        EXPECT_TRUE(form->OvcMenuMRU1->Items().empty());

        // And back to the file reader's type: the charts come with the user's settings, each
        // in the period it was closed in.
        ChooseType("CompuTrac");
        Trigger("Browse1");
        ASSERT_NO_FATAL_FAILURE(CloseItemList());
        ASSERT_EQ(DataType, 1);
        EXPECT_EQ(ChartFiles(), closed);
        UseFakeReader();
        for (const std::string &line : lines) {
            TMDIChild *c = Open(line);
            ASSERT_TRUE(c) << line;
            EXPECT_TRUE(c->Weekly) << line;
            EXPECT_FALSE(c->MA1On) << line << " weekly";
            Key(Qt::Key_D, Qt::ShiftModifier);
            ASSERT_TRUE(Front() && Front()->Daily);
            EXPECT_TRUE(Front()->MA1On) << line << " daily";
        }
        ASSERT_NO_FATAL_FAILURE(CloseWindows());
        ExpectNoNameWithBlanks();
        Restore(start);
    }
}

// A live chart in 15-minute bars switched to daily bars (Ctrl+Shift+D) with the first moving
// average on, then File › Data Type › CSI: its daily state goes into its daily file, as a
// close of its window puts it there, and not into the file of its 15-minute bars.
TEST_F(DataTypeSwitch, ALiveChartSwitchedToAFileTypeKeepsItsDailyState)
{
    CopyReader("rdqmast.so");
    ASSERT_TRUE(Connect());
    const std::map<std::string, std::string> start = ChartFiles();
    auto change = [&] {
        TMDIChild *c = OpenItem(0);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->BarMinutes, 15);
        Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        // The daily chart comes back in the window's place.
        ASSERT_TRUE(PumpUntil([&] { return Front() && Front()->BarMinutes == 1440; }));
        c = Front();
        Trigger("MovingAverage11");
        ASSERT_TRUE(c->MA1On);
    };
    ASSERT_NO_FATAL_FAILURE(change());
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    const std::map<std::string, std::string> closed = ChartFiles();
    ASSERT_TRUE(closed.count("AAPL.INI"));
    EXPECT_NE(closed.at("AAPL.INI").find("MA1=1"), std::string::npos) << closed.at("AAPL.INI");
    Restore(start);

    ASSERT_NO_FATAL_FAILURE(change());
    ChooseType("CSI Data Format");
    Trigger("Browse1");
    ASSERT_EQ(DataType, 0);
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_EQ(ChartFiles(), closed);
    ExpectNoNameWithBlanks();
}

// A live chart's period change by its keys leaves no period pending: after File › Data Type
// to a file reader's type, a chart stored in its own period opens in that period, and its
// close stores that period again.
TEST_F(DataTypeSwitch, ALiveChartsPeriodChangeLeavesNoPeriodForTheNextChartOpened)
{
    CopyReader("rdmaster.so");
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(OpenItem(0));
    for (const auto &[key, minutes] : {std::pair{Qt::Key_M, 43200}, std::pair{Qt::Key_D, 1440}}) {
        SCOPED_TRACE(minutes);
        Key(key, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(PumpUntil([&] { return Front() && Front()->BarMinutes == minutes; }));
        EXPECT_TRUE(form->PendingPeriod.empty()) << form->PendingPeriod;
    }
    ChooseType("CompuTrac");
    Trigger("Browse1");
    ASSERT_NO_FATAL_FAILURE(CloseItemList());
    ASSERT_EQ(DataType, 1);
    UseFakeReader();
    AtomicWriteFile(ProgramFile("S0.INI"), "[Item 0]\r\nDaily=0\r\nWeekly=1\r\n");
    TMDIChild *c = Open(Line("Item 0", "S0"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->Weekly);
    EXPECT_FALSE(c->Monthly || c->Daily);
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    TIniFile stored(ProgramFile("S0.INI"));
    EXPECT_TRUE(stored.ReadBool("Item 0", "Weekly", false));
    EXPECT_FALSE(stored.ReadBool("Item 0", "Monthly", true));
    EXPECT_FALSE(stored.ReadBool("Item 0", "Daily", true));
}

} // namespace
