// Objects on the blank future bars of a chart: the bars that panning appends are made again
// when the chart is opened or reloaded, as far as the stored objects' dates need and no further
// than a bound, dated as panning dates them, on daily and intraday bars; a tool whose date no bar
// answers is neither drawn nor hit; dragging or removing a trend line leaves the stored dates of
// every other line as they were. Worked through real chart windows and their chart INI.
#include "chart/kinds.h"
#include "chart/view.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "studies/TMyFIB.h"
#include "tests/tools/tool_kind_cases.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyFIBPRICE.h"
#include "tools/tool_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace tool_cases;

// Hourly reader bars: six a day on `days` weekdays from 2004-01-05, prices as DailyBars.
std::vector<ReaderBar> HourlyBars(int days)
{
    std::vector<ReaderBar> out;
    for (const ReaderBar &d : fixture::DailyBars(days))
        for (int h = 0; h < 6; ++h) {
            ReaderBar b = d;
            b.time = 1000 + 100 * h;
            out.push_back(b);
        }
    return out;
}

// The pitchforks' colour, which no other tool and no bar is drawn in.
constexpr int kForkRef = 0x00FF00;
const QRgb kFork = QColor(0, 255, 0).rgb();

struct BlankBarObjects : tool_window::ToolWindow {
    void SetUp() override
    {
        ToolWindow::SetUp();
        form->ElliottWaveColor = kToolRef;
        TIniFile settings(ProgramFile("ZV175.INI"));
        for (const char *key : {"Color", "ColorHL", "ColorW"})
            settings.WriteInteger("AndrewsLines", key, kForkRef);
    }
    void Put(const std::string &name, const std::string &text)
    {
        AtomicWriteFile(ProgramFile(name), text);
    }
    // The chart's files as an intraday chart of hourly bars or a daily chart: `keys` are the
    // chart section's own.
    void Prepare(bool intraday, const std::string &keys = "")
    {
        fixture::Bars() = intraday ? HourlyBars(40) : fixture::DailyBars(120);
        const std::string head = std::string("[Test Item]\r\n") +
                                 (intraday ? "IntraDay=1\r\nIntraDayTimePeriod=60\r\n" : "") + keys;
        Put("TST.INI", head);
        if (intraday)
            Put("TST~I60.INI", head);
    }
    std::string File(bool intraday) const { return intraday ? "TST~I60.INI" : "TST.INI"; }
    // A kind placed as the user places it, its dialog answered with OK.
    void Place(const KindCase &kind)
    {
        dialogs.push_back([](QDialog &d) {
            if (auto *ok = d.findChild<QPushButton *>("Button1"))
                ok->click();
            return d.result();
        });
        const size_t answers = dialogs.size();
        Trigger(kind.menu);
        for (size_t i = 0; i < kind.presses.size(); ++i) {
            const QPoint p = P(kind.presses[i]);
            Move(p.x(), p.y());
            Press(p.x(), p.y());
            QPoint end = p;
            if (kind.dragTo && i + 1 == kind.presses.size()) {
                end = P(*kind.dragTo);
                Move((p.x() + end.x()) / 2, (p.y() + end.y()) / 2, Qt::LeftButton);
                Move(end.x(), end.y(), Qt::LeftButton);
            }
            Release(end.x(), end.y());
            Move(end.x(), end.y());
            QCoreApplication::processEvents();
        }
        if (dialogs.size() == answers)
            dialogs.pop_back();
    }
    // Every date the chart's tools store, with the bar position it finds (NaN for none).
    std::vector<std::pair<double, double>> ToolDates()
    {
        std::vector<double> dates;
        for (const ToolKind &kind : ToolKinds())
            if (kind.storedDates)
                kind.storedDates(*chart, dates);
        std::vector<std::pair<double, double>> out;
        for (double d : dates)
            if (d != 0)
                out.emplace_back(d, chart->FindDateTimeBar(d).value_or(std::nan("")));
        return out;
    }
};

// Every kind placed on a page two pages past the last bar, on daily and on intraday bars, with
// a line and a note: a reopening, Refresh All and (daily) the period keys there and back make
// the blank bars again, so every date finds the bar it was placed on; the page shown is the
// last one of the bars loaded; panned there again, each tool is drawn as in the session that
// placed it and a right click on it opens its dialog.
TEST_F(BlankBarObjects, ToolsPlacedTwoPagesOutComeBackOnTheirBars)
{
    for (bool intraday : {false, true}) {
        SCOPED_TRACE(intraday ? "intraday" : "daily");
        if (chart)
            form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        Prepare(intraday);
        OpenChart();
        ASSERT_EQ(chart->IntraDay, intraday);
        const int loaded = chart->Bars->Count();
        const double lastShown = chart->Chart1->BottomAxis->Maximum();
        Pan(2);
        ASSERT_GT(chart->Chart1->BottomAxis->Minimum(), loaded);
        const double lowest = chart->Chart1->RightAxis->Minimum();
        const double highest = chart->Chart1->RightAxis->Maximum();
        for (const KindCase &kind : Kinds())
            Place(kind);
        // A pitchfork too; its completion fits the price axis of a window of blank bars to the
        // objects placed on it, within the range they were placed in.
        Place({"AndrewsLines1", "ANDREWSLINESCOUNT", "", {{60, 0.5}, {70, 0.45}, {80, 0.55}}, {}});
        ASSERT_EQ(chart->AndrewsLines.size(), 1u);
        EXPECT_GE(chart->Chart1->RightAxis->Minimum(), lowest);
        EXPECT_LE(chart->Chart1->RightAxis->Maximum(), highest);
        EXPECT_LT(chart->Chart1->RightAxis->Minimum(), chart->Chart1->RightAxis->Maximum());
        EXPECT_LE(chart->Chart1->RightAxis->Minimum(), chart->AndrewsLines[0]->PriceC);
        EXPECT_GE(chart->Chart1->RightAxis->Maximum(), chart->AndrewsLines[0]->PriceC);
        Trigger("TrendLines1");
        Press(Px(5), Py(0.9));
        Move(Px(15), Py(0.92), Qt::LeftButton);
        Move(Px(25), Py(0.95), Qt::LeftButton);
        Release(Px(25), Py(0.95));
        Trigger("TrendLines1");
        ASSERT_EQ(chart->ChartTool1->LineCount(), 1);
        ASSERT_GT(chart->LineStartDates[0], 0);
        const std::vector<std::pair<double, double>> placed = ToolDates();
        ASSERT_GE(placed.size(), 20u);
        for (const auto &[date, bar] : placed)
            ASSERT_FALSE(std::isnan(bar)) << date;
        const double lineStart = chart->ChartTool1->Line(0)->X0;
        // Seen as a reopened chart shows it: from the last page, panned there again (a pan
        // keeps the price axis it finds).
        Trigger("LastDate1");
        Pan(2);
        const QImage placedPicture = Grab();
        auto forkPixels = [](const QImage &img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixel(x, y) == kFork;
            return n;
        };
        ASSERT_GT(forkPixels(placedPicture), 50) << "no pitchfork drawn";
        QImage reopenedPicture;

        for (const char *how : {"reopened", "Refresh All", "Shift+W, then Shift+D"}) {
            SCOPED_TRACE(how);
            TMDIChild *other = nullptr;
            if (std::string(how) == "reopened") {
                ReopenChart();
            } else if (std::string(how) == "Shift+W, then Shift+D") {
                // The period keys, there and back: the weekly chart in between is another
                // chart of the item, and the daily one comes back from its file.
                if (intraday)
                    continue;
                // Alone: the second chart of Refresh All closes first.
                if (form->MDIChildCount() > 1) {
                    for (QMdiSubWindow *sub : form->MdiArea->subWindowList())
                        if (sub->widget() != chart)
                            sub->close();
                    QCoreApplication::processEvents();
                }
                for (const Qt::Key key : {Qt::Key_W, Qt::Key_D}) {
                    QTest::keyClick(chart->Chart1, key, Qt::ShiftModifier);
                    QCoreApplication::processEvents();
                    ASSERT_EQ(form->MDIChildCount(), 1);
                    chart =
                        qobject_cast<TMDIChild *>(form->MdiArea->subWindowList().front()->widget());
                    ASSERT_TRUE(chart);
                }
                ASSERT_FALSE(chart->IntraDay);
                ASSERT_EQ(chart->ChildrenPeriodCode(), "~D");
            } else {
                // Beside a second chart, of an item without objects, which the command reloads
                // too: it makes no blank bars but its spare ones.
                TMDIChild *first = chart;
                other = Open(fixture::Line("Second Item", "SEC"));
                ASSERT_TRUE(other);
                ASSERT_NE(other, first);
                form->MdiArea->setActiveSubWindow(
                    qobject_cast<QMdiSubWindow *>(first->parentWidget()));
                QCoreApplication::processEvents();
                chart = first;
                Trigger("RefreshAllOpenWindows1");
                ASSERT_EQ(form->MDIChildCount(), 2);
                const int own = static_cast<int>(fixture::Bars().size()) + 20;
                EXPECT_EQ(other->Bars->Count(), own);
                EXPECT_EQ(other->Chart1->BottomAxis->Maximum(), own);
            }
            Settle();
            EXPECT_EQ(chart->Chart1->BottomAxis->Maximum(), lastShown);
            EXPECT_GT(chart->Bars->Count(), loaded);
            const std::vector<std::pair<double, double>> now = ToolDates();
            ASSERT_EQ(now.size(), placed.size());
            // Dates to the 15 digits the file keeps.
            for (size_t i = 0; i < now.size(); ++i) {
                EXPECT_NEAR(now[i].first, placed[i].first, 1e-9) << i;
                EXPECT_NEAR(now[i].second, placed[i].second, 1e-9) << i;
            }
            // The pitchfork lies right of the last page of bars: none of it shows there, and
            // panned to, its lines run from its pivots on to that page's right edge.
            EXPECT_EQ(forkPixels(Grab()), 0);
            Pan(2);
            EXPECT_NEAR(chart->ChartTool1->Line(0)->X0, lineStart, 1e-6);
            // What a reload draws is what a reopening draws, to the pixel.
            if (reopenedPicture.isNull()) {
                reopenedPicture = Grab();
            } else if (std::string(how) != "Shift+W, then Shift+D") {
                EXPECT_TRUE(Grab() == reopenedPicture);
            }
            // (Back from the weekly chart the window has the size the weekly one came up at,
            // so its picture is not the reopened one's; the dates and the hits below still are.)
            for (const KindCase &kind : Kinds()) {
                shown.clear();
                const QPoint p = P(kind.hit);
                Click(p.x(), p.y(), Qt::RightButton);
                // The kinds lie over each other: the dialog of each under the pointer opens.
                EXPECT_NE(std::find(shown.begin(), shown.end(), kind.dialog), shown.end())
                    << kind.menu;
            }
        }
        // The session that placed the tools drew them where the reopened chart does (a level
        // computed from the stored prices may round to the next pixel row).
        EXPECT_TRUE(tool_window::SameWithinAPixel(reopenedPicture, placedPicture));
        // From the second save on the file is written the same.
        ReopenChart();
        const std::string second = Read(File(intraday));
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        EXPECT_EQ(Read(File(intraday)), second);
        chart = nullptr;
    }
}

// The blank bars a stored date needs reach as far as the bound and no further: a tool dated on
// the last blank bar within it gets its bars (and the spare bars beyond); one bar later, none
// are made, and the tool is
// neither drawn (nor drawn from the first bar) nor hit, and is written back as it was read.
TEST_F(BlankBarObjects, BlankBarsForStoredDatesStopAtTheBound)
{
    // The blank bars of the load alone.
    Prepare(false);
    OpenChart();
    const int spare = chart->Bars->Count();
    const int bars = spare - 20;
    const double first = std::stod(chart->Bars->XLabel(bars - 10));
    TDateTime day = std::stod(chart->Bars->XLabel(spare - 1));
    // The weekday of the bound's last blank bar, and the one after it.
    for (int n = 0; n < chart::kStoredDateBlankBarsMax;) {
        day += 1;
        if (DayOfWeek(day) != 1 && DayOfWeek(day) != 7)
            ++n;
    }
    TDateTime after = day + 1;
    while (DayOfWeek(after) == 1 || DayOfWeek(after) == 7)
        after += 1;
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    const struct {
        TDateTime date;
        int blanks;
    } cases[] = {{day + 0.5, chart::kStoredDateBlankBarsMax}, {after + 0.5, 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.blanks);
        const std::string tool = "[Test Item FP00]\r\nFIBPRICEX1=" + std::to_string(first) +
                                 "\r\nFIBPRICEY1=100\r\nFIBPRICEX2=" + FloatToStr(k.date) +
                                 "\r\nFIBPRICEY2=110\r\nUseFibPricePoint=2\r\nFIBPRICEColor=" +
                                 std::to_string(kToolRef) + "\r\n";
        Prepare(false, "FIBPRICECOUNT=1\r\n");
        Put("TST.INI", Read("TST.INI") + tool);
        OpenChart();
        ASSERT_EQ(chart->FibPrices.size(), 1u);
        // A date within reach gets its bars and the load's spare bars beyond them.
        EXPECT_EQ(chart->Bars->Count(), spare + k.blanks + (k.blanks > 0 ? 20 : 0));
        const tools::ToolView view(*chart);
        EXPECT_EQ(view.Dated(k.date), k.blanks > 0);
        // The retracement's point 1 lies on the page shown: its line and levels show only
        // when point 2 has its bar.
        const int drawn = Count(Grab(), kTool);
        if (k.blanks > 0)
            EXPECT_GT(drawn, 100);
        else
            EXPECT_EQ(drawn, 0);
        const QPoint onFirst(XOf(chart->FindDateTimeBar(first).value()) + 3, YOf(100));
        EXPECT_EQ(chart->FibPrices[0]->HitTest(onFirst.x(), onFirst.y()), k.blanks > 0);
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        TIniFile ini(ProgramFile("TST.INI"));
        EXPECT_EQ(ini.ReadFloat("Test Item FP00", "FIBPRICEX2", 0), k.date);
        EXPECT_EQ(ini.ReadInteger("Test Item", "FIBPRICECOUNT", 0), 1);
    }
}

// A Fibonacci retracement stored on a blank bar past every other date the chart stores, on a
// daily and an intraday chart: the load makes the blank bars its date needs and the spare bars
// beyond them; its levels start on that bar and run on to the right edge of every page that
// shows them, never back; the last page of the data shows none of it.
TEST_F(BlankBarObjects, ARetracementPastTheLastBarMakesItsBarsAndRunsOnFromItsAnchor)
{
    // Drawn in the pitchforks' colour, which nothing else here is drawn in.
    TIniFile(ProgramFile("ZV175.INI")).WriteInteger("FIB", "Color", kForkRef);
    for (bool intraday : {false, true}) {
        SCOPED_TRACE(intraday ? "intraday" : "daily");
        if (chart)
            form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        // The date of the blank bar 30 bars past the load's last one, as panning dates it.
        Prepare(intraday);
        OpenChart();
        const int loaded = chart->Bars->Count();
        const double lastShown = chart->Chart1->BottomAxis->Maximum();
        Pan(2);
        const int anchor = loaded + 30;
        ASSERT_GT(chart->Bars->Count(), anchor);
        const std::string key =
            intraday ? "FIB DateX=" + Format("%.10f", chart->BarToDateTime(anchor))
                     : "FIB Date=" + studies::FormatFibDate(std::stod(chart->Bars->XLabel(anchor)));
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();

        Prepare(intraday, "FIB=1\r\n" + key + "\r\nFIB High=118\r\nFIB Low=104\r\n");
        OpenChart();
        ASSERT_TRUE(chart->FIBOn && chart->MyFIB);
        EXPECT_EQ(chart->Bars->Count(), anchor + 1 + 20);
        EXPECT_EQ(chart->Chart1->BottomAxis->Maximum(), lastShown);
        const charting::TLineSeries &high = *chart->MyFIB->HighLine;
        ASSERT_EQ(high.Count(), 2);
        EXPECT_EQ(high.XValue(0), anchor);
        EXPECT_GT(high.XValue(1), high.XValue(0));
        EXPECT_EQ(high.YValue(0), 118);
        auto fibPixels = [&](const QImage &img, int fromX, int toX) {
            const charting::TRect r = chart->Chart1->ChartRect();
            int n = 0;
            for (int y = r.Top; y <= r.Bottom; ++y)
                for (int x = std::max(fromX, r.Left); x <= std::min(toX, r.Right); ++x)
                    n += img.pixel(x, y) == kFork;
            return n;
        };
        EXPECT_EQ(fibPixels(Grab(), 0, chart->Chart1->width()), 0);
        // Panned to its page and a page on: its levels from its bar to the page's right edge.
        for (int pans = 1; pans <= 2; ++pans) {
            Pan(1);
            const double min = chart->Chart1->BottomAxis->Minimum(),
                         max = chart->Chart1->BottomAxis->Maximum();
            const QImage page = Grab();
            EXPECT_EQ(high.XValue(1), std::max(max, anchor + 1.0));
            if (anchor > min && anchor < max) {
                EXPECT_EQ(fibPixels(page, 0, XOf(anchor) - 2), 0);
                EXPECT_GT(fibPixels(page, XOf(anchor), chart->Chart1->width()), 100);
            } else {
                EXPECT_GT(fibPixels(page, 0, chart->Chart1->width()), 100);
            }
        }
    }
}

// A stored line whose dates no bar answers (past the bound on daily bars; on intraday bars one
// that starts before the first bar loaded, found on the first bar) keeps its stored dates when
// another line is dragged and when another is removed.
TEST_F(BlankBarObjects, DraggingOrRemovingALineLeavesTheOtherLinesDates)
{
    for (bool intraday : {false, true}) {
        SCOPED_TRACE(intraday ? "intraday" : "daily");
        // The first bar's day is 2004-01-05 on both; the dates as the file holds them.
        auto stored = [](double date) { return std::stod(FloatToStr(date)); };
        const double start = stored(intraday ? EncodeDate(2004, 1, 2) + EncodeTime(11, 0, 0, 0)
                                             : EncodeDate(2090, 1, 2));
        const double end = stored(intraday ? EncodeDate(2004, 1, 6) + EncodeTime(12, 0, 0, 0)
                                           : EncodeDate(2090, 2, 2));
        const std::string kept = FloatToStr(start) + ",101," + FloatToStr(end) + ",103,1";
        Prepare(intraday);
        Put(File(intraday),
            Read(File(intraday)) + "[Test Item TrLines279]\r\nCount=1\r\nLine0=" + kept + "\r\n");
        OpenChart();
        ASSERT_EQ(chart->ChartTool1->LineCount(), 1);
        // A line of its own on the page shown, then dragged.
        Trigger("TrendLines1");
        Press(Px(30), Py(0.3));
        Move(Px(40), Py(0.35), Qt::LeftButton);
        Move(Px(50), Py(0.4), Qt::LeftButton);
        Release(Px(50), Py(0.4));
        ASSERT_EQ(chart->ChartTool1->LineCount(), 2);
        const QPoint middle(Px(40), Py(0.35));
        Press(middle.x(), middle.y());
        Move(middle.x() + 20, middle.y() + 10, Qt::LeftButton);
        Move(middle.x() + 40, middle.y() + 20, Qt::LeftButton);
        Release(middle.x() + 40, middle.y() + 20);
        Trigger("TrendLines1");
        EXPECT_EQ(chart->LineStartDates[0], start);
        EXPECT_EQ(chart->LineEndDates[0], end);
        const double moved = chart->LineStartDates[1];
        EXPECT_GT(moved, 0);
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        TIniFile ini(ProgramFile(File(intraday)));
        EXPECT_EQ(ini.ReadString("Test Item TrLines279", "Line0", ""), kept);
        EXPECT_EQ(ini.ReadInteger("Test Item TrLines279", "Count", 0), 2);

        // Removed by its menu, which a right press on it opens while lines are drawn.
        OpenChart();
        ASSERT_EQ(chart->ChartTool1->LineCount(), 2);
        Trigger("TrendLines1");
        const charting::TDrawLine &own = *chart->ChartTool1->Line(1);
        const QPoint on(XOf((own.X0 + own.X1) / 2), YOf((own.Y0 + own.Y1) / 2));
        Move(on.x(), on.y());
        Press(on.x(), on.y(), Qt::RightButton);
        Release(on.x(), on.y(), Qt::RightButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(chart->TrendLinesPopupMenu1->isVisible());
        chart->RemoveLine1->Action()->trigger();
        chart->TrendLinesPopupMenu1->hide();
        Trigger("TrendLines1");
        ASSERT_EQ(chart->ChartTool1->LineCount(), 1);
        EXPECT_EQ(chart->LineStartDates, std::vector<TDateTime>{start});
        EXPECT_EQ(chart->LineEndDates, std::vector<TDateTime>{end});
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        TIniFile again(ProgramFile(File(intraday)));
        EXPECT_EQ(again.ReadString("Test Item TrLines279", "Line0", ""), kept);
        EXPECT_EQ(again.ReadInteger("Test Item TrLines279", "Count", 0), 1);
        chart = nullptr;
    }
}

} // namespace
