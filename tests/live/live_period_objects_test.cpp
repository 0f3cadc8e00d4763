// A live chart's lines, notes and drawing tools through its period changes (its Time Period
// menu and the period keys) and through a File › Data Type switch away from the live type and
// back: each period of the chart keeps the objects of its own file, each object comes back on
// the bars of its dates when the chart is back in the period it was placed in (on the blank
// future bars panning made as well as on real bars), a right click on it still opens its dialog,
// and the chart's files are written as the objects were placed, the same from the second save on.
#include "live_data_fixture.h"

#include "chart/kinds.h"
#include "commands/note_editor.h"
#include "core/ini.h"
#include "shell/data_source_dialogs.h"
#include "tests/support/window_input.h"
#include "tests/tools/tool_kind_cases.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using live_fixture::Entry;
using live_fixture::PumpUntil;
using live_fixture::WindowOf;
using tool_cases::At;
using tool_cases::KindCase;

// The pitchforks' colour, which no other tool and no bar is drawn in.
constexpr int kForkRef = 0x00FF00;

// The tools placed on the blank bars, as the user places them; each kind's dialog is the one a
// right click on the tool opens.
const KindCase &KindOf(const char *menu)
{
    for (const KindCase &k : tool_cases::Kinds())
        if (std::string(k.menu) == menu)
            return k;
    static const KindCase none{};
    return none;
}

struct LivePeriodObjects : tool_window::ChartInput<live_fixture::LiveDataTest> {

    void SetUp() override
    {
        chartSize = QSize(900, 520);
        LiveDataTest::SetUp();
        form->ElliottWaveColor = tool_cases::kToolRef;
        TIniFile settings(ProgramFile("ZV175.INI"));
        for (const char *key : {"Color", "ColorHL", "ColorW"})
            settings.WriteInteger("AndrewsLines", key, kForkRef);
        // A second symbol with history of its own, for a second chart beside the first.
        AtomicWriteFile(managerFolder + "ESH7.bars", live_fixture::BarsFile());
    }

    // A click on the plot, and the events it leads to handled.
    void Click(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        ChartInput::Click(x, y, b);
        QCoreApplication::processEvents();
    }

    // A kind placed as the user places it, its dialog answered with OK.
    void Place(const KindCase &kind)
    {
        ASSERT_NE(kind.menu, nullptr);
        std::vector<QPoint> presses;
        for (const At &a : kind.presses)
            presses.push_back(P(a));
        std::optional<QPoint> drag;
        if (kind.dragTo)
            drag = P(*kind.dragTo);
        PlaceTool(*chart, kind.menu, presses, drag);
    }
    // A trend line dragged from `a` to `b`.
    void DrawLine(QPoint a, QPoint b)
    {
        Trigger("TrendLines1");
        Move(a.x(), a.y());
        Press(a.x(), a.y());
        Move((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, Qt::LeftButton);
        Move(b.x(), b.y(), Qt::LeftButton);
        Release(b.x(), b.y());
        Trigger("TrendLines1");
    }
    // A note clicked at `at`, its text typed into the note editor and confirmed.
    void PlaceNote(QPoint at, const std::string &text)
    {
        AnswerEditor(text);
        Trigger("Notes1");
        Click(at.x(), at.y());
        Trigger("Notes1");
    }

    std::vector<std::pair<double, double>> DatePositions()
    {
        return tool_window::DatePositions(*chart);
    }

    // The charts' files in the program folder: their INI files and their notes' texts.
    std::map<std::string, std::string> ChartFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto &e : fs::directory_iterator(dir.path().toStdString())) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && (name.rfind("AAPL", 0) == 0 || name.rfind("ESH7", 0) == 0))
                ReadWholeFile(e.path().string(), files[name]);
        }
        return files;
    }
    QMenu *PeriodMenu() const { return chart->Period1->Submenu(); }
    // A period entry of the chart's Time Period menu chosen as the user chooses it. The chart
    // comes back in that period in the window's place: `chart` is the chart that came back.
    void Choose(const char *caption, int minutes)
    {
        QAction *entry = Entry(PeriodMenu(), caption);
        ASSERT_NE(entry, nullptr) << caption;
        ASSERT_TRUE(entry->isEnabled()) << caption;
        entry->trigger();
        AwaitPeriod(minutes);
    }
    // Until the chart in front stands in `minutes` bars with its load done.
    void AwaitPeriod(int minutes)
    {
        chart = InPeriod(minutes);
        ASSERT_TRUE(chart && chart->BarMinutes == minutes) << minutes;
        Settle();
    }
    void ChoosePeriod(int minutes)
    {
        switch (minutes) {
        case 15:
            Choose("15 Minutes", 15);
            return;
        case 60:
            Choose("60 Minutes", 60);
            return;
        case 1440:
            Choose("Daily", 1440);
            return;
        default:
            FAIL() << minutes;
        }
    }
    void CloseWindows()
    {
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            w->close();
        QCoreApplication::processEvents();
        ASSERT_EQ(form->MDIChildCount(), 0);
        chart = nullptr;
    }
    // File › Data Type, the type named `name` chosen; every dialog after it (the symbol
    // editor, Select Items) is cancelled.
    void ChooseType(const QString &name)
    {
        LiveDataTest::ChooseType(name);
        Trigger("Browse1");
        // The item list the Select command drops down, closed as the user closes it.
        QComboBox *combo = form->ComboBox1;
        if (combo->view()->isVisible())
            QTest::keyClick(combo->view(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    TMDIChild *Front() const
    {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
    void OpenApple()
    {
        chart = OpenItem(0);
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->BarMinutes, 15);
        Settle();
    }

    // What the user placed, recorded once.
    struct Placed {
        std::vector<std::pair<double, double>> dates;
        QImage page;
        double lastShown = 0;
        int loaded = 0;
    };

    // On real bars a trend line and a price extension; two pages past the last bar a trend
    // line, a note, a price retracement, an Elliott wave, a pitchfork and a Fibonacci time.
    Placed PlaceObjects()
    {
        Placed placed;
        placed.loaded = chart->Bars->Count();
        placed.lastShown = chart->Chart1->BottomAxis->Maximum();
        // The 81 bars of the three sessions stand from the left of the first page.
        EXPECT_LT(chart->Chart1->BottomAxis->Minimum() + 60, chart->BarCount - MaxS);
        DrawLine(P({20, 0.3}), P({45, 0.4}));
        Place(KindOf("FibonacciPriceExtension1"));
        Pan(2);
        EXPECT_GT(chart->Chart1->BottomAxis->Minimum(), placed.loaded);
        DrawLine(P({5, 0.9}), P({25, 0.95}));
        PlaceNote(P({50, 0.3}), "two pages out");
        for (const char *menu : {"FibonacciPriceindevelopment1", "Elliot1", "FibonacciTime11"})
            Place(KindOf(menu));
        Place({"AndrewsLines1", "ANDREWSLINESCOUNT", "", {{60, 0.5}, {70, 0.45}, {80, 0.55}}, {}});
        placed.dates = DatePositions();
        // Seen as a reopened chart shows it: from the last page, panned there again (the
        // pitchfork's completion fitted this page's price axis to its objects; a pan keeps the
        // axis it finds).
        Trigger("LastDate1");
        Pan(2);
        placed.page = Grab();
        return placed;
    }

    // The objects as placed: counted, each stored date on the bar it was placed on, the page
    // shown the one the chart opened with; panned there, drawn as placed and each hit by a
    // right click.
    void ExpectAsPlaced(const Placed &placed)
    {
        EXPECT_EQ(chart->ChartTool1->LineCount(), 2);
        EXPECT_EQ(chart->Notes.size(), 1u);
        EXPECT_EQ(chart->FibPrices.size(), 1u);
        EXPECT_EQ(chart->ElliottWaves.size(), 1u);
        EXPECT_EQ(chart->AndrewsLines.size(), 1u);
        const std::vector<std::pair<double, double>> now = DatePositions();
        ASSERT_EQ(now.size(), placed.dates.size());
        // Dates to the 15 digits the file keeps.
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(now[i].first, placed.dates[i].first, 1e-9) << i;
            EXPECT_NEAR(now[i].second, placed.dates[i].second, 1e-9) << i;
        }
        EXPECT_EQ(chart->Chart1->BottomAxis->Maximum(), placed.lastShown);
        Pan(2);
        EXPECT_TRUE(tool_window::SameWithinAPixel(Grab(), placed.page));
        for (const char *menu : {"FibonacciPriceindevelopment1", "Elliot1", "FibonacciTime11"}) {
            const KindCase &kind = KindOf(menu);
            shown.clear();
            const QPoint p = P(kind.hit);
            Click(p.x(), p.y(), Qt::RightButton);
            EXPECT_NE(std::find(shown.begin(), shown.end(), kind.dialog), shown.end()) << menu;
        }
        // The pitchfork on its median, a fifth of the way from its first pivot.
        shown.clear();
        const charting::TLineSeries &median = *chart->AndrewsLines[0]->Median;
        ASSERT_GE(median.Count(), 2);
        const QPoint from(median.CalcXPos(0), median.CalcYPos(0)),
            to(median.CalcXPos(1), median.CalcYPos(1));
        const QPoint onMedian = from + (to - from) / 5;
        Click(onMedian.x(), onMedian.y(), Qt::RightButton);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "frmALsetup"), shown.end());
        // The line's menu while lines are drawn, and the note's menu in notes mode.
        Trigger("TrendLines1");
        Click(Px(15), Py(0.925), Qt::RightButton);
        EXPECT_TRUE(chart->TrendLinesPopupMenu1->isVisible());
        chart->TrendLinesPopupMenu1->hide();
        Trigger("TrendLines1");
        Trigger("Notes1");
        Click(Px(50) + 3, Py(0.3) + 3);
        EXPECT_TRUE(chart->NotePopupMenu1->isVisible());
        chart->NotePopupMenu1->hide();
        Trigger("Notes1");
        EXPECT_EQ(chart->Notes.size(), 1u);
    }
};

// A 15-minute chart's objects through 60 minutes, Daily and back to 15 minutes from its Time
// Period menu: each period is a chart of its own in the same window place, with the lines,
// notes and tools of its own file (none here); back in 15 minutes each object is where it was
// placed. Closed and opened again, and from the second round on, the chart's files are
// written the same.
TEST_F(LivePeriodObjects, EachPeriodHoldsItsOwnObjectsAndThePlacedOnesComeBackInTheirPeriod)
{
    // A window of its own size, not one chart at a time shown maximised.
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    ASSERT_TRUE(Connect());
    ASSERT_NO_FATAL_FAILURE(OpenApple());
    const Placed placed = PlaceObjects();
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(placed.dates.size(), 20u);
    for (const auto &[date, bar] : placed.dates)
        ASSERT_FALSE(std::isnan(bar)) << date;
    const QPoint placedAt = WindowOf(chart)->pos();

    const struct {
        const char *caption;
        int minutes;
    } steps[] = {{"60 Minutes", 60}, {"Daily", 1440}, {"15 Minutes", 15}};
    auto round = [&] {
        for (const auto &step : steps) {
            SCOPED_TRACE(step.caption);
            ASSERT_NO_FATAL_FAILURE(Choose(step.caption, step.minutes));
            ASSERT_EQ(form->MDIChildCount(), 1);
            EXPECT_TRUE(Entry(PeriodMenu(), step.caption)->isChecked());
            EXPECT_EQ(WindowOf(chart)->pos(), placedAt);
            EXPECT_TRUE(form->PendingPeriod.empty()) << form->PendingPeriod;
            if (step.minutes == 15)
                break;
            // The other period's file holds none of the 15-minute chart's objects.
            EXPECT_TRUE(DatePositions().empty());
            EXPECT_EQ(chart->ChartTool1->LineCount(), 0);
            EXPECT_TRUE(chart->Notes.empty());
        }
    };
    ASSERT_NO_FATAL_FAILURE(round());
    ASSERT_NO_FATAL_FAILURE(ExpectAsPlaced(placed));

    // Closed in its period: its files hold the objects, the chart opened again shows them.
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    ASSERT_NO_FATAL_FAILURE(OpenApple());
    ASSERT_NO_FATAL_FAILURE(ExpectAsPlaced(placed));
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    // Each period's file written once more as it was read back: from then on the same.
    ASSERT_NO_FATAL_FAILURE(OpenApple());
    ASSERT_NO_FATAL_FAILURE(round());
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    const std::map<std::string, std::string> second = ChartFiles();
    ASSERT_TRUE(second.count("AAPL~I15.INI"));
    ASSERT_TRUE(second.count("AAPL~I60.INI"));
    ASSERT_NO_FATAL_FAILURE(OpenApple());
    ASSERT_NO_FATAL_FAILURE(round());
    ASSERT_NO_FATAL_FAILURE(ExpectAsPlaced(placed));
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    EXPECT_EQ(ChartFiles(), second);

    // Moved, then closed in daily bars (Ctrl+Shift+D), as the user leaves it: the daily chart
    // comes back at that place with its own objects, its Time Period menu takes it back to 15
    // minutes with the objects placed there, and the 15-minute chart's files stay as they were.
    ASSERT_NO_FATAL_FAILURE(OpenApple());
    const QPoint moved(0, 40);
    WindowOf(chart)->move(moved);
    Activate();
    window_input::Key(form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(AwaitPeriod(1440));
    EXPECT_EQ(WindowOf(chart)->pos(), moved);
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    chart = OpenItem(0);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->BarMinutes, 1440);
    EXPECT_EQ(WindowOf(chart)->pos(), moved);
    Settle();
    EXPECT_TRUE(DatePositions().empty());
    ChoosePeriod(15);
    ASSERT_NO_FATAL_FAILURE(ExpectAsPlaced(placed));
    // Put back where the 15-minute chart stood: its files are then the same again.
    WindowOf(chart)->move(placedAt);
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    const std::map<std::string, std::string> after = ChartFiles();
    for (const auto &[name, text] : second) {
        if (name.find("~I15") != std::string::npos) {
            EXPECT_EQ(after.at(name), text) << name;
        }
    }
    // The 15-minute chart comes back at its own place.
    ASSERT_NO_FATAL_FAILURE(OpenApple());
    EXPECT_EQ(WindowOf(chart)->pos(), placedAt);
}

// The same objects through File › Data Type away from the live type and back, with a second
// live chart open beside the first: the switch writes each chart's files as closing its window
// writes them, and the charts opened again after the way back show the objects as placed.
TEST_F(LivePeriodObjects, ObjectsComeBackAfterADataTypeSwitchAwayAndBack)
{
    fs::copy_file(std::string(VARNAK_BIN_DIR) + "/rdqmast.so", ProgramFile("rdqmast.so"),
                  fs::copy_options::overwrite_existing);
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    ASSERT_TRUE(Connect());
    ASSERT_NO_FATAL_FAILURE(OpenApple());
    const Placed placed = PlaceObjects();
    ASSERT_FALSE(HasFailure());
    TMDIChild *other = nullptr;
    auto openBoth = [&] {
        other = OpenItem(1);
        ASSERT_TRUE(other);
        ASSERT_NO_FATAL_FAILURE(OpenApple());
        ASSERT_NE(chart, other);
        ASSERT_EQ(form->MDIChildCount(), 2);
    };
    {
        TMDIChild *apple = chart;
        ASSERT_TRUE(OpenItem(1));
        chart = apple;
    }
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    ASSERT_NO_FATAL_FAILURE(openBoth());
    const QPoint closedAt = WindowOf(chart)->pos(), otherAt = WindowOf(other)->pos();
    ASSERT_NE(closedAt, otherAt);
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    const std::map<std::string, std::string> closed = ChartFiles();
    ASSERT_TRUE(closed.count("AAPL~I15.INI"));
    ASSERT_TRUE(closed.count("ESH7.INI"));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(openBoth());
        // Each chart came back at its own place, whatever opened before it.
        EXPECT_EQ(WindowOf(chart)->pos(), closedAt);
        EXPECT_EQ(WindowOf(other)->pos(), otherAt);
        ChooseType("CSI Data Format");
        ASSERT_EQ(DataType, 0);
        EXPECT_EQ(form->MDIChildCount(), 0);
        chart = nullptr;
        EXPECT_EQ(ChartFiles(), closed);

        ChooseType("E-Signal");
        ASSERT_EQ(DataType, 12);
        ASSERT_TRUE(PumpUntil([] { return DataManagerReady && RealtimeConnected; }));
        ASSERT_TRUE(form->ItemList);
        ASSERT_EQ(form->ItemList->Count(), 2);
        EXPECT_EQ(ChartFiles(), closed);
        ASSERT_NO_FATAL_FAILURE(OpenApple());
        EXPECT_EQ(WindowOf(chart)->pos(), closedAt);
        ASSERT_NO_FATAL_FAILURE(ExpectAsPlaced(placed));
        ASSERT_NO_FATAL_FAILURE(CloseWindows());
        EXPECT_EQ(ChartFiles(), closed);
    }
}

// The daily chart's own lines outlast a 15-minute chart switched to daily bars in place and
// closed there. Two windows of the item reach these files (one closed in daily bars after a
// line was drawn there, the other in 15-minute bars with a line of its own); they are written
// here as those closes write them.
//
// The 15-minute chart's close writes its file, and the daily chart that comes back reads the
// daily file's own lines and writes them back with its own close.
TEST_F(LivePeriodObjects, TheDailyFilesOwnLinesOutlastAPeriodChangeToDaily)
{
    const std::string dailyLine = "46363.5,101,46364.5,102,1",
                      ownLine = "46365.5,103,46365.6,104,1";
    AtomicWriteFile(ProgramFile("AAPL.INI"),
                    Read("AAPL.INI") + "[Apple Inc TrLines279]\r\nCount=1\r\nLine0=" + dailyLine +
                        "\r\n");
    AtomicWriteFile(ProgramFile("AAPL~I15.INI"),
                    "[Apple Inc]\r\nIntraDayTimePeriod=15\r\nIntraDay=1\r\n"
                    "[Apple Inc TrLines279]\r\nCount=1\r\nLine0=" +
                        ownLine + "\r\n");
    ASSERT_TRUE(Connect());
    ASSERT_NO_FATAL_FAILURE(OpenApple());
    ASSERT_EQ(chart->ChartTool1->LineCount(), 1);
    Activate();
    window_input::Key(form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(AwaitPeriod(1440));
    // The daily chart shows the daily file's line, not the 15-minute one.
    EXPECT_EQ(chart->ChartTool1->LineCount(), 1);
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
    TIniFile daily(ProgramFile("AAPL.INI"));
    std::vector<std::string> lines;
    for (int i = 0; i < daily.ReadInteger("Apple Inc TrLines279", "Count", 0); ++i)
        lines.push_back(daily.ReadString("Apple Inc TrLines279", "Line" + std::to_string(i), ""));
    EXPECT_NE(std::find(lines.begin(), lines.end(), dailyLine), lines.end());
    EXPECT_EQ(TIniFile(ProgramFile("AAPL~I15.INI")).ReadString("Apple Inc TrLines279", "Line0", ""),
              ownLine);
}

} // namespace
