// The DDS system: its analysis on small hand-checked series, and the system on an offscreen
// chart of the main window, picked with the mouse, run with the real tradesys.so, moved,
// cleared and kept in the chart INI.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/contract_price.h"
#include "core/datetime.h"
#include "core/ini.h"
#include "core/library.h"
#include "shell/globals.h"
#include "studies/TMyVOLIT.h"
#include "sysview/TMyDDSsystem.h"
#include "sysview/dds_analysis.h"
#include "sysview/dds_feed.h"
#include "tests/support/main_window_fixture.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using sysview::DdsAnalysis;

// A broadening low configuration: P1 = 3 (low 17), P2 = 5 (high 25), P3 = 7 (low 15),
// P4 = 9 (high 28), P5 = 12 (low 12); bar 15 is the first bar wholly above bar 12 (the entry
// point at its high 25) and bar 16 opens above it at 26.
struct HandBar {
    double open, high, low;
};
const HandBar kLowSeries[] = {{19, 20, 18}, {20, 21, 19}, {21, 22, 20}, {19, 21, 17}, {21, 23, 19},
                              {23, 25, 21}, {21, 23, 19}, {17, 20, 15}, {21, 24, 18}, {25, 28, 22},
                              {22, 25, 20}, {17, 20, 14}, {15, 18, 12}, {17, 20, 15}, {19, 22, 17},
                              {23, 25, 21}, {26, 27, 24}, {25, 27, 24}, {24, 26, 23}};
constexpr int kBars = 19;

struct Series {
    std::vector<double> o, h, l, c;
    std::vector<int> day;
    sysview::DdsBars Bars() const { return {o, h, l, c, day}; }
};

// The hand series, or its mirror image about 40 (highs become lows).
Series HandSeries(bool mirrored)
{
    Series s;
    for (int i = 0; i < kBars; ++i) {
        const HandBar &b = kLowSeries[i];
        double o = b.open, h = b.high, l = b.low;
        if (mirrored) {
            o = 40 - o;
            const double hi = 40 - l;
            l = 40 - h;
            h = hi;
        }
        s.o.push_back(o);
        s.h.push_back(h);
        s.l.push_back(l);
        s.c.push_back((h + l) / 2);
        s.day.push_back(38000 + i);
    }
    return s;
}

// Ten pixels per price unit, rows growing downwards; a price step of one unit.
DdsAnalysis Analysis(const Series &s)
{
    DdsAnalysis a;
    a.bars = s.Bars();
    a.geometry.rowOf = [](double p) { return static_cast<int>(std::lround(1000 - 10 * p)); };
    a.geometry.priceAt = [](int row) { return (1000 - row) / 10.0; };
    a.geometry.priceStep = 1;
    a.units.units = [](double p) { return static_cast<int>(std::lround(p * 100)); };
    return a;
}

TEST(DdsAnalysisTest, HandCheckedConfigurationsEntriesAndBaselines)
{
    struct Case {
        const char *name;
        bool mirrored;
        const char *mode;
        bool stopsOnly;
        std::vector<int> points; // P1 ... P5, empty for none
        std::vector<bool> above;
        const char *summary;
        int entryBar;
        double entryPrice, actualEntry;
        int actualEntryBar;
        const char *entryText, *actualText;
        double baseline;
    };
    const Case cases[] = {
        {"low start",
         false,
         "L",
         false,
         {3, 5, 7, 9, 12},
         {false, true, false, true, false},
         "10 Days from P1 to P5",
         15,
         25,
         26,
         16,
         " Entry Point = 2500",
         " Actual Entry = 2600",
         11.0},
        {"high start",
         true,
         "H",
         false,
         {3, 5, 7, 9, 12},
         {true, false, true, false, true},
         "10 Days from P1 to P5",
         15,
         15,
         14,
         16,
         " Entry point = 1500",
         " Actual Entry = 1400",
         29.1},
        {"stops only from a low",
         false,
         "L",
         true,
         {},
         {},
         " ",
         15,
         25,
         26,
         16,
         " Entry Point = 2500",
         " Actual Entry = 2600",
         11.0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const Series s = HandSeries(k.mirrored);
        DdsAnalysis a = Analysis(s);
        a.stopsOnly = k.stopsOnly;
        ASSERT_EQ(a.Analyze(12, k.mode), 1) << a.ErrorText;
        ASSERT_EQ(a.Marks.size(), k.points.size());
        for (size_t i = 0; i < k.points.size(); ++i) {
            EXPECT_EQ(a.Marks[i].bar, k.points[i]) << i;
            EXPECT_EQ(a.Marks[i].above, k.above[i]) << i;
            EXPECT_EQ(a.Marks[i].label, std::to_string(i + 1));
        }
        EXPECT_EQ(a.SummaryText, k.summary);
        EXPECT_EQ(a.EntryArrowBar, k.entryBar);
        EXPECT_EQ(a.EntryBar, k.entryBar);
        EXPECT_DOUBLE_EQ(a.EntryArrowPrice, k.entryPrice);
        EXPECT_DOUBLE_EQ(a.ActualEntry, k.actualEntry);
        EXPECT_EQ(a.ActualEntryBar, k.actualEntryBar);
        EXPECT_EQ(a.EntryBarCopy, k.actualEntryBar);
        EXPECT_DOUBLE_EQ(a.EntryPriceCopy, k.actualEntry);
        EXPECT_EQ(a.InfoLines[0], k.entryText);
        EXPECT_EQ(a.InfoLines[6], k.actualText);
        EXPECT_NEAR(a.Baseline, k.baseline, 1e-9);
        // Twenty bars from P5, but never the series' last bar.
        ASSERT_EQ(a.BaselinePoints.size(), 6u);
        EXPECT_EQ(a.BaselinePoints.front().first, 12);
        EXPECT_EQ(a.BaselinePoints.back().first, 17);
        EXPECT_EQ(a.StartMode, k.stopsOnly ? 'l' + (k.mode[0] - 'L') : k.mode[0]);
    }
}

TEST(DdsAnalysisTest, RangeCheckFailuresAndMoves)
{
    // P5 far below P3: out of range.
    {
        Series s = HandSeries(false);
        s.l[12] = 1;
        s.c[12] = 9;
        DdsAnalysis a = Analysis(s);
        ASSERT_EQ(a.Analyze(12, "L"), 1);
        EXPECT_EQ(a.SummaryText, "10 Days from P1 to P5 - P5 OUT OF RANGE");
        EXPECT_TRUE(a.OutOfRange);
    }
    // The start checks.
    struct Failure {
        const char *name;
        int bar;
        std::function<void(Series &)> damage;
        const char *text;
    };
    const Failure failures[] = {
        {"a close but no low", 12, [](Series &s) { s.l[12] = 0; }, "Not on a valid day"},
        {"no date", 12, [](Series &s) { s.day[12] = 0; }, "Prior to valid data"},
        {"nothing to the left", 2, [](Series &) {}, "DDS Configuration Not Found"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        Series s = HandSeries(false);
        f.damage(s);
        DdsAnalysis a = Analysis(s);
        EXPECT_EQ(a.Analyze(f.bar, "L"), 0);
        EXPECT_EQ(a.ErrorText, f.text);
    }
    // Moving P4 back leaves no room for P1 in this short series: the move pass fails with the
    // text the relocation of the start bar left, after the first pass.
    const Series hand = HandSeries(false);
    {
        DdsAnalysis a = Analysis(hand);
        a.moveFlags = {1, 0, 0, 0};
        EXPECT_EQ(a.Analyze(12, "L"), 0);
        EXPECT_EQ(a.Passes, 2);
        EXPECT_EQ(a.ErrorText, "RPW active, but not found on this screen");
        EXPECT_EQ(a.SummaryText, "10 Days from P1 to P5");
    }
    // Stops-only mode ignores move requests.
    {
        DdsAnalysis a = Analysis(hand);
        a.stopsOnly = true;
        a.moveFlags = {3, 1, 0, 2};
        EXPECT_EQ(a.Analyze(12, "L"), 1);
        EXPECT_EQ(a.Passes, 1);
    }
}

TEST(DdsAnalysisTest, SwingPointsSkipEqualNeighbours)
{
    // Bar 4's high 30 between equal highs 28 and 28 and lower ones beyond: the nearest bar
    // with a different high decides, so bar 4 is a swing high; bar 3 equals bar 5 only.
    Series s;
    const double highs[] = {20, 21, 22, 28, 30, 28, 22, 21, 20, 19};
    for (int i = 0; i < 10; ++i) {
        s.o.push_back(highs[i] - 1);
        s.h.push_back(highs[i]);
        s.l.push_back(highs[i] - 2);
        s.c.push_back(highs[i] - 1);
        s.day.push_back(38000 + i);
    }
    DdsAnalysis a = Analysis(s);
    a.P5 = 9;
    EXPECT_EQ(a.PriorSwingHigh(9), 4);
    EXPECT_EQ(a.PriorSwingHigh(0), -1);
    EXPECT_EQ(a.IsLocalHigh(4), 1);
    EXPECT_EQ(a.IsLocalHigh(3), 0);
    s.h[3] = 30; // equal highs side by side are both local highs
    a.bars = s.Bars();
    EXPECT_EQ(a.IsLocalHigh(3), 1);
    EXPECT_EQ(a.IsLocalHigh(4), 1);
}

TEST(DdsAnalysisTest, MarkTextsEndDayRuleAndYearCut)
{
    EXPECT_EQ(sysview::DdsMarkText(0, false), "1");
    EXPECT_EQ(sysview::DdsMarkText(4, false), "5");
    EXPECT_EQ(sysview::DdsMarkText(7, false), "5");
    EXPECT_EQ(sysview::DdsMarkText(5, true), "E");

    // The end day follows the stop-out day once a bar lies past it; the reference price is the
    // close of the first bar on or after it. A stop-out on the series' last bar sets no end.
    struct Step {
        int day;
        double close;
        int endDay;
        double reference;
    };
    struct Case {
        const char *name;
        int stopOut;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"stop-out inside",
         101,
         {{100, 5, 0, 0}, {101, 6, 0, 6}, {102, 7, 101, 6}, {103, 8, 101, 6}}},
        {"stop-out on the last bar", 102, {{100, 5, 0, 0}, {101, 6, 0, 0}, {102, 7, 0, 7}}},
        {"no stop-out", 0, {{100, 5, 0, 5}, {101, 6, 0, 5}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        int endDay = 0;
        double reference = 0;
        for (const Step &s : k.steps) {
            sysview::ApplyDdsEndDay(k.stopOut, s.day, s.close, endDay, reference);
            EXPECT_EQ(endDay, s.endDay) << s.day;
            EXPECT_EQ(reference, s.reference) << s.day;
        }
    }
    const int leap = static_cast<int>(EncodeDate(2004, 2, 29));
    EXPECT_EQ(sysview::YearEarlier(leap), static_cast<int>(EncodeDate(2003, 2, 28)));
    EXPECT_EQ(sysview::YearEarlier(static_cast<int>(EncodeDate(2005, 7, 1))),
              static_cast<int>(EncodeDate(2004, 7, 1)));
}

// --- The system on a chart -------------------------------------------------------------------

std::vector<ReaderBar> HandReaderBars()
{
    const std::vector<ReaderBar> days = fixture::DailyBars(kBars);
    std::vector<ReaderBar> out;
    const Series s = HandSeries(false);
    for (int i = 0; i < kBars; ++i) {
        ReaderBar b = days[static_cast<size_t>(i)];
        b.open = static_cast<float>(s.o[i]);
        b.high = static_cast<float>(s.h[i]);
        b.low = static_cast<float>(s.l[i]);
        b.close = static_cast<float>(s.c[i]);
        out.push_back(b);
    }
    return out;
}

int Units(int, double price)
{
    return static_cast<int>(std::lround(price * 100));
}

std::string gSymbol = "CL";
const char *Symbol(int)
{
    return gSymbol.c_str();
}

struct DdsChart : fixture::MainWindowTest {
    HMODULE lib = nullptr;
    const std::string line = fixture::Line("Light Crude Oil", "CL");

    void SetUp() override
    {
        chartSize = QSize(900, 600);
        fixture::MainWindowTest::SetUp();
        fixture::Bars() = HandReaderBars();
        ReaderTable.Rconv = Units;
        ReaderTable.GetSymbolA = Symbol;
        gSymbol = "CL";
        lib = LoadLibrary(std::string(VARNAK_BIN_DIR) + "/tradesys.so");
        ASSERT_NE(lib, nullptr) << LastLibraryError();
        auto &t = TradesysEntries;
        t.InitZarvoPlus = reinterpret_cast<InitZarvoPlusFn>(GetProcAddress(lib, "InitZarvoPlus"));
        t.RunZarvoPlus = reinterpret_cast<RunZarvoPlusFn>(GetProcAddress(lib, "RunZarvoPlus"));
        t.CloseZarvoPlus =
            reinterpret_cast<CloseZarvoPlusFn>(GetProcAddress(lib, "CloseZarvoPlus"));
    }
    void TearDown() override
    {
        fixture::MainWindowTest::TearDown();
        TradesysEntries = {};
        if (lib)
            FreeLibrary(lib);
    }
    void Paint(TMDIChild &c)
    {
        for (int i = 0; i < 2; ++i) {
            c.Chart1->Repaint();
            QCoreApplication::processEvents();
        }
    }
    // The user's pick: the command, then a click below the middle of bar 12.
    void Pick(TMDIChild &c, const char *command)
    {
        Trigger(command);
        ASSERT_TRUE(c.DDSPick);
        Paint(c);
        const QPoint p(c.Chart1->BottomAxis->CalcXPosValue(12),
                       c.Chart1->RightAxis->CalcYPosValue(c.Bars->LowValues[12] + 0.5));
        QTest::mouseClick(c.Chart1, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
    }
};

TEST_F(DdsChart, PickDrawsThePointsEntryAndBaselineAndFeedsZarvoPlus)
{
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    boxes.clear();
    Pick(*c, "SelectPoint51");
    ASSERT_TRUE(c->DDSOn);
    ASSERT_TRUE(c->MyDDSsystem);
    EXPECT_FALSE(c->DDSPick);
    EXPECT_EQ(c->DDSY1, "L");
    EXPECT_EQ(c->DDSX1, std::stoi(c->Bars->XLabel(12)));
    // The summary once, after the pick.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "10 Days from P1 to P5");
    EXPECT_EQ(boxes[0].caption, "DDS System ");

    const TMyDDSsystem &d = *c->MyDDSsystem;
    const charting::TArrowSeries &arrows = *d.Arrows;
    const int points[] = {3, 5, 7, 9, 12};
    ASSERT_EQ(arrows.Count(), 6);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const int bar = points[k];
        EXPECT_EQ(arrows.StartXValues[k], bar);
        EXPECT_EQ(arrows.EndXValues[k], bar);
        EXPECT_EQ(d.GetMarkText(k), std::to_string(k + 1));
        // Lows from below, highs from above, clear of the bar.
        if (k % 2 == 0) {
            EXPECT_LT(arrows.StartYValues[k], arrows.EndYValues[k]);
            EXPECT_LT(arrows.EndYValues[k], c->Bars->LowValues[bar]);
        } else {
            EXPECT_GT(arrows.StartYValues[k], arrows.EndYValues[k]);
            EXPECT_GT(arrows.EndYValues[k], c->Bars->HighValues[bar]);
        }
    }
    EXPECT_EQ(arrows.EndXValues[5], 15);
    EXPECT_LT(arrows.StartXValues[5], 15);
    EXPECT_EQ(arrows.StartYValues[5], 25);
    EXPECT_EQ(d.GetMarkText(5), "E");
    EXPECT_EQ(d.ActualEntry, 26);
    EXPECT_EQ(d.ActualEntryBar, 16);
    // The baseline: one price step below P5's low, from P5 for 20 bars.
    const charting::TPointSeries &stops = *d.Stops;
    ASSERT_EQ(stops.Count(), 20);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(stops.XValue(k), 12 + k);
        EXPECT_EQ(stops.YValue(k), d.Baseline);
    }
    EXPECT_LT(d.Baseline, 12);
    // The label bound below P5 keeps the labels in view.
    EXPECT_GT(c->DDSBottomValue, 0);
    EXPECT_LE(c->Chart1->RightAxis->Minimum(), c->DDSBottomValue);

    // Zarvo Plus in its DDS stop mode got the trade: the chart's records equal a run of the
    // library over the reader's bars with the same inputs.
    ASSERT_TRUE(c->ZarvoPlusOn);
    const ::ZarvoPlusBlock &b = c->ZarvoPlusBlock;
    EXPECT_EQ(+b.Mode, 1);
    EXPECT_EQ(+b.StartBar, 15);
    EXPECT_EQ(+b.ExtremeBar, 12);
    EXPECT_EQ(+b.DdsEntryPrice, 26);
    EXPECT_EQ(+b.DdsSide, 'L');
    const std::vector<ReaderBar> reader = HandReaderBars();
    EXPECT_EQ(+b.DdsStartDate, reader[12].date);
    EXPECT_EQ(+b.DdsEndDate, reader.back().date);
    auto direct = std::make_unique<::ZarvoPlusBlock>();
    direct->Mode = 1;
    direct->DdsStartDate = reader[12].date;
    direct->DdsEndDate = reader.back().date;
    direct->StartBar = 15;
    direct->DdsEntryPrice = 26;
    direct->reserved56 = 16;
    direct->ExtremeBar = 12;
    direct->DdsSide = 'L';
    direct->reserved61 = 16;
    direct->reserved69 = 26;
    ::SystemResult result{};
    auto &t = TradesysEntries;
    t.InitZarvoPlus(500, c->IniSection.c_str(), c->SymbolFile.c_str(), &result, direct.get(),
                    RoundToItemUnits);
    for (int n = 0; n < kBars; ++n)
        t.RunZarvoPlus(&reader[static_cast<size_t>(n)], &result, n);
    ::ZarvoPlusSummary expected{};
    t.CloseZarvoPlus(&expected);
    const ::ZarvoPlusSummary &z = c->ZarvoPlusSummary;
    EXPECT_EQ(+z.Position, +expected.Position);
    EXPECT_EQ(+z.DatedStop, +expected.DatedStop);
    EXPECT_EQ(+z.StopIfSet, +expected.StopIfSet);
    EXPECT_EQ(+z.EntryPrice, +expected.EntryPrice);
    EXPECT_EQ(+z.OpenEquity, +expected.OpenEquity);
    EXPECT_EQ(+z.StopYear, +expected.StopYear);
    EXPECT_EQ(+z.StopDay, +expected.StopDay);
    // The block's per-bar arrays are packed: read them by value.
    for (int n = 0; n < kBars; ++n) {
        const int position = b.Position[n], expectedPosition = direct->Position[n];
        const double equity = b.OpenEquity[n], expectedEquity = direct->OpenEquity[n];
        EXPECT_EQ(position, expectedPosition) << n;
        EXPECT_EQ(equity, expectedEquity) << n;
    }
    EXPECT_NE(+z.Position, 0);

    // The arrows are drawn in the marks' colour: white on the black chart.
    Paint(*c);
    const QImage img = c->Chart1->grab().toImage();
    const int x = c->Chart1->BottomAxis->CalcXPosValue(9);
    const int y =
        c->Chart1->RightAxis->CalcYPosValue((arrows.StartYValues[3] + arrows.EndYValues[3]) / 2);
    EXPECT_EQ(img.pixelColor(x, y), QColor(Qt::white));

    // The entry-point box; repainting reruns nothing and shows no second summary.
    boxes.clear();
    Trigger("DisplayStops1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "DDS System for " + c->IniSection +
                                 "\n\n10 Days from P1 to P5\n\n Entry Point = 2500\n Actual "
                                 "Entry = 2600");
    boxes.clear();
    c->Chart1Resize();
    Paint(*c);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(c->MyDDSsystem->Arrows->Count(), 6);
}

// Point 5 on the chart's very last bar, with no blank bar after it: the pick finds that bar
// and draws its five points; no bar follows for an entry.
TEST_F(DdsChart, APickOnTheLastBarPicksThatBar)
{
    fixture::Bars().resize(13);
    MaxS = 0;
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    // The loader ends the data with a blank bar: taken away, bar 12 is the series' last.
    while (c->Bars->Count() > 0 && !(c->Bars->CloseValues[c->Bars->Count() - 1] > 0))
        c->Bars->Delete(c->Bars->Count() - 1);
    ASSERT_EQ(c->Bars->Count(), 13);
    ASSERT_GT(c->Bars->CloseValues[12], 0);
    boxes.clear();
    Pick(*c, "SelectPoint51");
    EXPECT_EQ(c->DDSX1, std::stoi(c->Bars->XLabel(12)));
    ASSERT_TRUE(c->DDSOn);
    ASSERT_TRUE(c->MyDDSsystem);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "10 Days from P1 to P5");
    EXPECT_EQ(boxes[0].caption, "DDS System ");
    const charting::TArrowSeries &arrows = *c->MyDDSsystem->Arrows;
    const int points[] = {3, 5, 7, 9, 12};
    ASSERT_EQ(arrows.Count(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(arrows.StartXValues[k], points[k]) << k;
        EXPECT_EQ(c->MyDDSsystem->GetMarkText(k), std::to_string(k + 1));
    }
    EXPECT_EQ(c->MyDDSsystem->ActualEntryBar, 0);
}

TEST_F(DdsChart, VolatilityStopServesAsTheSystemsStopFromItsStartDay)
{
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    Pick(*c, "SelectPoint51");
    ASSERT_TRUE(c->DDSOn);
    // The system made the chart's volatility stop and draws its DDS variant: nothing before the
    // start bar, the start bar's point at 0 (no stop in force on it), then the trailing stop.
    ASSERT_TRUE(c->VOLITOn);
    ASSERT_TRUE(c->MyVOLIT);
    const TMyVOLIT &v = *c->MyVOLIT;
    ASSERT_GT(v.Series->Count(), 1);
    EXPECT_EQ(v.Series->XValue(0), 12);
    EXPECT_EQ(v.Series->YValue(0), 0);
    EXPECT_DOUBLE_EQ(v.DdsLegDate, c->MyDDSsystem->StartDate);
    EXPECT_NE(v.Series->YValue(1), 0);
    // The system's feed reads the day the stop was hit (none yet on these bars).
    EXPECT_EQ(sysview::VolatilityStopOutDay(*c), v.DdsExitDate);
    // Its price-box lines stay out while the system is on.
    EXPECT_EQ(v.PriceBoxText(14), "");
    // The stop is the system's own: its items are greyed and unchecked, and Ctrl+Q leaves it.
    for (const char *item : {"Volitility1", "Volitility2"}) {
        EXPECT_FALSE(M(item).Enabled()) << item;
        EXPECT_FALSE(M(item).Checked()) << item;
    }
    Activate();
    c->Chart1->setFocus();
    QTest::keyClick(c->Chart1, Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->VOLITOn);
    EXPECT_TRUE(c->MyVOLIT);
}

// The system's run leaves its trade in the chart's Zarvo Plus block and summary, and refreshes
// the price box, which shows the DDS Stop lines from the library's values.
TEST_F(DdsChart, PriceBoxShowsTheDdsStopLinesOfTheRun)
{
    form->Menu("PriceBox1")->SetChecked(true);
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    Pick(*c, "SelectPoint51");
    ASSERT_TRUE(c->DDSOn);
    ASSERT_TRUE(c->ZarvoPlusOn);
    ASSERT_TRUE(c->MyVOLIT);
    const int bar = c->PriceBoxBar;
    ASSERT_EQ(bar, kBars - 1);
    // The trade as the run fed it: from point 5 (bar 12), entered on bar 16 at 26.
    EXPECT_EQ(sysview::DdsStartBar(c->ZarvoPlusBlock), 12);
    EXPECT_EQ(sysview::DdsEntryBar(c->ZarvoPlusBlock), 16);

    struct Case {
        const char *symbol;
        const char *entry; // the DDS system's own entry-point line
        bool split;
    };
    const Case cases[] = {
        {"CL", " Entry Point = 2500", false},
        {"TY ", " Entry Point = 25-00", true},
        {"ty", " Entry Point = 2500", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.symbol);
        gSymbol = k.symbol;
        c->ChartTool5->SetText("before the run");
        c->MyDDSsystem->Clear();
        c->MyDDSsystem->Run();
        EXPECT_EQ(c->MyDDSsystem->InfoLines[0], k.entry);

        const ::ZarvoPlusSummary &z = c->ZarvoPlusSummary;
        const double entryPrice = z.EntryPrice, stop = z.Stop;
        const double lastStop = c->MyVOLIT->LastStop;
        // A long trade from the entry at 26, its stop below the bars' lows, the volatility
        // study's last stop as well.
        EXPECT_EQ(entryPrice, 26);
        EXPECT_GT(stop, 0);
        EXPECT_LT(stop, 26);
        EXPECT_GT(lastStop, 0);
        EXPECT_LT(lastStop, 26);
        auto twoDigits = [&](double price) {
            const int v = Units(0, price);
            return k.split ? std::to_string(v / 100) + "-" + (v % 100 < 10 ? "0" : "") +
                                 std::to_string(v % 100)
                           : std::to_string(v);
        };
        const std::string lines = "\r \r   DDS Stop\rDate=" + DateToStr(z.SignalDate) +
                                  (k.split ? "\rEntry=26-00" : "\rEntry = 2600 ") +
                                  "\rSTOP=" + twoDigits(stop) + "\rVOLA=" + twoDigits(lastStop) +
                                  "\rEq=" + chart::MoneyText(z.OpenEquity) +
                                  "\rPT Eq=" + chart::MoneyText(z.PrevTradeEquity);
        // The run itself rebuilt the box: the lines close it, after the bar lines.
        const std::string text = c->ChartTool5->Text();
        ASSERT_GE(text.size(), lines.size()) << text;
        EXPECT_EQ(text.substr(text.size() - lines.size()), lines) << text;
        EXPECT_EQ(text.find("ZARVO"), std::string::npos);
        EXPECT_EQ(text.find("VOLATILITY"), std::string::npos);
        // The date is the day the trade was signalled, on the chart's bars.
        EXPECT_GE(+z.SignalDate, std::stoi(c->Bars->XLabel(12)));
        EXPECT_LE(+z.SignalDate, std::stoi(c->Bars->XLabel(bar)));
        // And a paint shows the same text.
        Paint(*c);
        EXPECT_EQ(c->ChartTool5->Text(), text);
    }
}

TEST_F(DdsChart, SavedWithTheChartAndRerunWhenItOpens)
{
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    Pick(*c, "SelectPoint51");
    ASSERT_TRUE(c->DDSOn);
    const int day = c->DDSX1;
    const std::string file = c->ChartFilePath(c->SymbolFile, "");
    const std::string s = c->IniSection;
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    {
        TIniFile ini(file);
        EXPECT_TRUE(ini.ReadBool(s, "DDS", false));
        EXPECT_EQ(ini.ReadInteger(s, "DDSX1", 0), day);
        EXPECT_EQ(ini.ReadString(s, "DDSY1", ""), "L");
        EXPECT_EQ(ini.ReadString(s, "DDSZ1", "S"), "");
        EXPECT_EQ(ini.ReadString(s, "DDSmoveflag3", ""), "0");
    }
    // Opened again: the object exists at once, and the first paint runs it (no summary box).
    c = Open(line);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->DDSOn);
    ASSERT_TRUE(c->MyDDSsystem);
    c->DdsRerunPending = true;
    boxes.clear();
    Paint(*c);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(c->MyDDSsystem->Arrows->Count(), 6);
    EXPECT_EQ(c->MyDDSsystem->Arrows->StartXValues[4], 12);
}

TEST_F(DdsChart, StopsOnlyMovesClearAndRefusals)
{
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    c->DDSMoveFlags = {1, 1, 1, 1};
    boxes.clear();
    Pick(*c, "SetStop1");
    ASSERT_TRUE(c->DDSOn);
    EXPECT_EQ(c->DDSZ1, "S");
    // Stops only keeps the move counters and shows no summary; only the entry arrow is drawn.
    EXPECT_EQ(c->DDSMoveFlags, (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(c->MyDDSsystem->Arrows->Count(), 1);
    EXPECT_EQ(c->MyDDSsystem->GetMarkText(0), "E");
    boxes.clear();
    Trigger("DisplayStops1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "DDS System for " + c->IniSection + "\n\n Entry Point = 2500\n Actual Entry = 2600");

    // Select Point 5 while the system runs (its menu item is disabled then) stops it.
    M("SelectPoint51").Action()->setEnabled(true);
    Trigger("SelectPoint51");
    EXPECT_FALSE(c->DDSOn);
    EXPECT_FALSE(c->MyDDSsystem);
    EXPECT_FALSE(c->DDSPick);

    // A pattern pick, then Move Point 4: the short series has no room, the system reports it
    // and goes off.
    Pick(*c, "SelectPoint51");
    ASSERT_TRUE(c->DDSOn);
    EXPECT_EQ(c->DDSMoveFlags, (std::array<int, 4>{}));
    boxes.clear();
    Trigger("MovePoint41");
    EXPECT_EQ(c->DDSMoveFlags[0], 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "RPW active, but not found on this screen");
    EXPECT_EQ(boxes[0].caption, "DDS System Error ");
    EXPECT_FALSE(c->DDSOn);

    // Picked again, then cleared: the system and its Zarvo Plus feed are off.
    Pick(*c, "SelectPoint51");
    ASSERT_TRUE(c->DDSOn);
    ASSERT_TRUE(c->ZarvoPlusOn);
    Trigger("ClearDDSPoints1");
    EXPECT_FALSE(c->DDSOn);
    EXPECT_FALSE(c->ZarvoPlusOn);
    EXPECT_FALSE(c->MyDDSsystem);
    EXPECT_EQ(c->DDSBottomValue, 0);

    // A pending pick is cancelled by the command again.
    Trigger("SelectPoint51");
    ASSERT_TRUE(c->DDSPick);
    Trigger("SetStop1");
    EXPECT_FALSE(c->DDSPick);
    EXPECT_FALSE(c->ChartTool2->Active());
}

TEST_F(DdsChart, WeeklyChartRefusesAndThirdsBandCoversTheYear)
{
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    // The thirds band over the bars of the last year: a third of the range in from each end.
    Trigger("topbottomthirdofthe52Weeks1");
    ASSERT_TRUE(c->DDSthirdOn);
    ASSERT_TRUE(c->YearThirdsBand->Active());
    const double third = (28 - 12) / 3.0;
    EXPECT_NEAR(c->YearThirdsBand->StartValue, 28 - third, 0.1);
    EXPECT_NEAR(c->YearThirdsBand->EndValue, 12 + third, 0.1);
    EXPECT_EQ(c->YearThirdsBand->Axis, c->Chart1->RightAxis);
    Trigger("topbottomthirdofthe52Weeks1");
    EXPECT_FALSE(c->DDSthirdOn);
    EXPECT_FALSE(c->YearThirdsBand->Active());

    c->Daily = false;
    c->Weekly = true;
    Pick(*c, "SelectPoint51");
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, "Must be in daily bars");
    EXPECT_EQ(boxes.back().caption, "DDS System Error ");
    EXPECT_FALSE(c->DDSOn);
}

// In a narrow window a pick's prompt, too wide to stand beside the price box, stands at the
// bottom of the price pane: there it keeps clear of the DDS callout in that corner, and of the
// box.
TEST_F(DdsChart, APromptAtTheBottomOfANarrowPricePaneKeepsClearOfTheCallout)
{
    form->Menu("PriceBox1")->SetChecked(true);
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    Pick(*c, "SelectPoint51");
    ASSERT_TRUE(c->DDSOn);
    // Narrow enough that the prompt cannot stand beside the box of these short bars.
    form->resize(340, 330);
    c->parentWidget()->showMaximized();
    QCoreApplication::processEvents();
    Paint(*c);
    QTest::keyClick(c->Chart1, Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(c->ChartTool2->Active());
    Paint(*c);
    const charting::TRect prompt = c->ChartTool2->Bounds();
    const charting::TRect callout = c->DDSAnnotationCallout->Bounds();
    const charting::TRect box = c->ChartTool5->Bounds();
    const charting::TRect plot = c->Chart1->ChartRect();
    ASSERT_GT(callout.Width(), 0);
    ASSERT_GT(prompt.Width(), 0);
    auto overlap = [](const charting::TRect &a, const charting::TRect &b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    EXPECT_GT(prompt.Top, (plot.Top + plot.Bottom) / 2) << "not at the bottom of the pane";
    EXPECT_FALSE(overlap(prompt, callout))
        << "prompt " << prompt.Left << "," << prompt.Top << "-" << prompt.Right << ","
        << prompt.Bottom << " callout " << callout.Left << "," << callout.Top << "-"
        << callout.Right << "," << callout.Bottom;
    EXPECT_FALSE(overlap(prompt, box));
    EXPECT_GE(prompt.Left, plot.Left);
}

// The bundled sample futures, read by the CSI reader: each ends in a five-point low whose
// point 5 is the low of 3 December 2026, for the user to try the system on.
struct DdsSampleData : DdsChart {
    void SetUp() override
    {
        DdsChart::SetUp();
        ASSERT_FALSE(HasFailure());
        chartSize = QSize(1100, 650);
        QFile::copy(QStringLiteral(VARNAK_BIN_DIR "/rdqmast.so"),
                    QString::fromStdString(ProgramFile("rdqmast.so")));
        DataType = 0;
        form->BindReader();
        ASSERT_NE(ReaderTable.ReadMaster, nullptr);
        DataFolder = VARNAK_BIN_DIR "/Data/";
        form->LoadItemList();
        boxes.clear();
    }
    void TearDown() override
    {
        DdsChart::TearDown();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }
};

TEST_F(DdsSampleData, SelectPoint5OnTheLastLowOfEverySampleFuturesMarketFindsItsPoints)
{
    const TDateTime pointFive = EncodeDate(2026, 12, 3);
    int futures = 0;
    for (const std::string &line : form->ItemList->Lines()) {
        if (line.find("00/00") != std::string::npos)
            continue; // a stock
        SCOPED_TRACE(line);
        ++futures;
        TMDIChild *c = Open(line);
        ASSERT_NE(c, nullptr);
        boxes.clear();
        int bar = -1;
        for (int i = 0; i < c->Bars->Count(); ++i)
            if (!c->Bars->XLabel(i).empty() && std::stoi(c->Bars->XLabel(i)) == int(pointFive))
                bar = i;
        ASSERT_GT(bar, 9);
        Trigger("SelectPoint51");
        ASSERT_TRUE(c->DDSPick);
        c->Chart1->Repaint();
        QCoreApplication::processEvents();
        const double low = c->Bars->LowValues[bar], high = c->Bars->HighValues[bar];
        const QPoint p(c->Chart1->BottomAxis->CalcXPosValue(bar),
                       c->Chart1->RightAxis->CalcYPosValue(low + (high - low) / 4));
        QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
        ASSERT_TRUE(c->DDSOn);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "DDS System ") << boxes[0].text;
        EXPECT_EQ(boxes[0].text, "10 Days from P1 to P5");
        ASSERT_TRUE(c->MyDDSsystem);
        const charting::TArrowSeries &arrows = *c->MyDDSsystem->Arrows;
        ASSERT_EQ(arrows.Count(), 6);
        const int points[] = {bar - 9, bar - 7, bar - 5, bar - 3, bar};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(arrows.EndXValues[k], points[k]) << "point " << k + 1;
        EXPECT_EQ(arrows.EndXValues[5], bar + 3) << "the entry point";
        EXPECT_EQ(c->MyDDSsystem->ActualEntryBar, bar + 4);
        c->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(futures, 8);
}

} // namespace
