// The Fibonacci time tools on daily, weekly and intraday charts: placing them with mouse
// events through their rows, what they draw (levels on real bars, on the blank bars after the
// last one and past the last blank bar), their hit tests, and what comes back from the chart
// INI across reloads, period changes and changes of the blank bars.
#include "commands/tool_commands.h"
#include "core/ini.h"
#include "tests/tools/tool_chart_fixture.h"
#include "tools/bar_values.h"
#include "tools/tool_fields.h"

#include <algorithm>
#include <cmath>

using namespace tool_test;
using charting::TRect;

namespace
{
struct TimeTools : ToolChart {
    void SetUp() override
    {
        ToolChart::SetUp();
        form->FibTimeColor = form->FibTime2Color = form->FibTime3Color = kToolColourRef;
        form->FibAtpColor = form->FibExtColor = kToolColourRef;
    }
    int Py(double fraction) const
    {
        const TRect r = chart->Chart1->ChartRect();
        return r.Top + static_cast<int>(fraction * r.Height());
    }
    // The pixel a click on bar `bar` takes: inside the bar on daily and intraday charts alike.
    int At(double bar) const { return XOf(bar + 0.3); }
    double First() const { return std::ceil(FirstBar()); }
    double LastInView() const { return chart->Chart1->BottomAxis->Maximum(); }
    int LastPriced() const
    {
        int bar = chart->Bars->Count() - 1;
        while (bar > 0 && chart->Bars->CloseValues[bar] == 0)
            --bar;
        return bar;
    }
    double Bar(TDateTime d) { return chart->DateTimeToBar(d); }
    double Low(int bar) const { return chart->Bars->LowValues[bar]; }
    double High(int bar) const { return chart->Bars->HighValues[bar]; }
    std::string Ini()
    {
        std::string s;
        ReadWholeFile(chart->ChartFilePath(chart->SymbolFile, chart->PeriodSuffix), s);
        return s;
    }
    // Pixels of the tools' colour in column x from y0 to y1 (exclusive, either order).
    static int Column(const QImage &img, int x, int y0, int y1)
    {
        int n = 0;
        for (int y = std::min(y0, y1); y < std::max(y0, y1); ++y)
            n += img.pixelColor(x, y) == kToolColour;
        return n;
    }
    // Any ink of the tool's colour (smoothed text included) in the box.
    static int Ink(const QImage &img, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.green() > 60 && c.blue() > 60 && c.red() < 60;
            }
        return n;
    }

    // A Fibonacci time tool of family 1 dragged from (x, y0) to (x, y1) with only `levels`
    // in use.
    TMyFIBTIME &PlaceTime(int x, int y0, int y1, std::vector<int> levels = {})
    {
        commands::FibonacciTime1Click(*chart);
        TMyFIBTIME &t = *chart->FibTimes.Items.back();
        if (!levels.empty()) {
            t.Use.fill(false);
            for (size_t k = 0; k < levels.size(); ++k) {
                t.Use[k] = true;
                t.Levels[k] = levels[k];
            }
        }
        Click(Kind("FIBTIMECOUNT"), x, y0, 0, y1 - y0);
        return t;
    }
    TMyFibATP &PlaceProjection(double b1, double b2, double b3, int y1, int y2, int y3)
    {
        commands::FibonacciTime2Click(*chart);
        const ToolKind &k = Kind("FIBATPCOUNT");
        Click(k, At(b1), y1);
        Click(k, At(b2), y2);
        Click(k, At(b3), y3);
        return *chart->FibATPs.Items.back();
    }
    TMyFibEXT &PlaceExtension(double b1, double b2, int y1, int y2)
    {
        commands::FibonacciTimeExtension1Click(*chart);
        const ToolKind &k = Kind("FIBEXTCOUNT");
        Click(k, At(b1), y1);
        Click(k, At(b2), y2);
        return *chart->FibEXTs.Items.back();
    }
};

// Hourly reader bars: six a day on `days` weekdays from 2004-03-01, prices as DailyBars.
std::vector<ReaderBar> HourlyBars(int days)
{
    std::vector<ReaderBar> out;
    const std::vector<ReaderBar> daily = DailyBars(days);
    for (const ReaderBar &d : daily)
        for (int h = 0; h < 6; ++h) {
            ReaderBar b = d;
            b.time = 1000 + 100 * h;
            const float shift = static_cast<float>(h) * 0.1f;
            b.open += shift;
            b.high += shift;
            b.low += shift;
            b.close += shift;
            out.push_back(b);
        }
    return out;
}
} // namespace

TEST(TimeToolLabels, PercentAndDateTexts)
{
    const std::pair<double, const char *> percent[] = {
        {38, "38%"},      {161.8, "162%"}, {5, "05%"},   {-38, "-38%"},
        {100.62, "101%"}, {0.4, "00%"},    {62.5, "63%"}};
    for (const auto &[level, text] : percent)
        EXPECT_EQ(tools::PercentLabel(level), text) << level;
    EXPECT_EQ(tools::DateTimeLabel(EncodeDate(2004, 3, 1)), "3/1/2004");
    EXPECT_EQ(tools::DateTimeLabel(EncodeDate(2004, 3, 1) + EncodeTime(14, 30, 0, 0)),
              "3/1/2004 2:30:00 PM");
}

TEST_F(TimeTools, TimeToolIsPlacedByOneDragAndDrawsItsLevels)
{
    commands::FibonacciTime1Click(*chart);
    ASSERT_EQ(chart->FibTimes.size(), 1u);
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Time Setup  ");
    // Any tool command while the prompt shows does nothing.
    commands::FibonacciTime21Click(*chart);
    commands::FibonacciTime2Click(*chart);
    commands::FibonacciTime1Click(*chart);
    EXPECT_TRUE(chart->FibTimes2.empty() && chart->FibATPs.empty());
    ASSERT_EQ(chart->FibTimes.size(), 1u);
    TMyFIBTIME &t = *chart->FibTimes[0];
    EXPECT_TRUE(t.Placing && t.FirstPointPending);
    EXPECT_EQ(t.Levels, FIBtime.level);

    // The anchor bar is the bar of the last move, Y1 the press price, Y2 the release price.
    const ToolKind &k = Kind("FIBTIMECOUNT");
    const double anchor = First() + 20;
    EXPECT_FALSE(Mouse(k, ChartMouse::Move, At(anchor), Py(0.1))); // no press yet
    ASSERT_TRUE(Mouse(k, ChartMouse::Down, At(anchor - 3), Py(0.05)));
    EXPECT_FALSE(t.FirstPointPending);
    ASSERT_TRUE(Mouse(k, ChartMouse::Move, At(anchor), Py(0.9)));
    ASSERT_TRUE(Mouse(k, ChartMouse::Up, At(anchor), Py(0.95)));
    EXPECT_FALSE(t.Placing || t.FirstPointPending);
    EXPECT_FALSE(chart->ChartTool2->Active());
    EXPECT_EQ(t.X1, t.X2);
    EXPECT_EQ(std::trunc(Bar(t.X1)), std::trunc(anchor));
    EXPECT_EQ(t.Y1, chart->Bars->YScreenToValue(Py(0.05)));
    EXPECT_EQ(t.Y2, chart->Bars->YScreenToValue(Py(0.95)));
    EXPECT_FALSE(Mouse(k, ChartMouse::Down, At(anchor + 5), Py(0.5))); // placed

    // Dragged down: each level line runs from the base line up to 4 px under its bar's low.
    const QImage img = Grab();
    const int yb = YOf(t.Y2);
    const int bar1 = static_cast<int>(std::trunc(anchor));
    int checked = 0;
    for (size_t r = 0; r < 15; ++r) {
        const int lb = bar1 + t.Levels[r];
        if (!t.Use[r] || lb > LastInView() || lb > LastPriced())
            continue;
        const int x = XOf(lb), end = YOf(Low(lb)) + 4;
        EXPECT_GE(Column(img, x, yb - 1, end + 1), (yb - end) * 9 / 10) << "level " << t.Levels[r];
        EXPECT_EQ(Column(img, x, end - 3, end - 30), 0) << "level " << t.Levels[r];
        ++checked;
    }
    EXPECT_GE(checked, 5);
    // The base line, 2 px thick, from the anchor to the last level line in view.
    EXPECT_GT(Run(img, yb, XOf(bar1) + 2, t.BaseLineEnd - 1), (t.BaseLineEnd - XOf(bar1)) * 9 / 10);
    EXPECT_EQ(t.AnchorDate, std::stod(chart->Bars->XLabel(bar1)));
    // The labels stand under the base line.
    EXPECT_GT(Ink(img, XOf(bar1 + 21) - 20, yb + 1, XOf(bar1 + 21) - 1, yb + 14), 5);
    EXPECT_EQ(Ink(img, XOf(bar1 + 21) - 20, yb - 14, XOf(bar1 + 21) - 1, yb - 3), 0);
}

// Levels on the last real bars, on the blank bars after them and past the last blank bar, from
// above and from below.
TEST_F(TimeTools, TimeLevelsOnBlankBarsAndPastThem)
{
    const int last = LastPriced();
    ASSERT_GT(LastInView(), last + 5); // blank bars in view
    struct Case {
        double y0, y1; // press and release, fraction of the plot
        bool fromBelow;
    };
    for (const Case &c : {Case{0.2, 0.9, true}, Case{0.9, 0.1, false}}) {
        const int pastBlank = static_cast<int>(LastInView()) - (last - 4) + 3;
        TMyFIBTIME &t = PlaceTime(At(last - 4), Py(c.y0), Py(c.y1), {2, 6, pastBlank});
        const int bar1 = static_cast<int>(std::trunc(Bar(t.X1)));
        const QImage img = Grab();
        const int yb = YOf(t.Y2);
        if (!c.fromBelow) {
            // A real bar under the base line: down to 4 px over its high.
            const int end = YOf(High(bar1 + 2)) - 4;
            EXPECT_GE(Column(img, XOf(bar1 + 2), yb, end), (end - yb) * 9 / 10);
        }
        // A blank bar has no prices: its line runs to the top (or bottom) of the price axis.
        const int blank = bar1 + 6;
        ASSERT_EQ(chart->Bars->CloseValues[blank], 0);
        const charting::TChartAxis *axis = chart->Chart1->RightAxis;
        const int axisEnd = YOf(c.fromBelow ? axis->Maximum() : axis->Minimum());
        EXPECT_GE(Column(img, XOf(blank), yb, axisEnd), std::abs(yb - axisEnd) * 9 / 10);
        // Past the last blank bar nothing is drawn and the base line runs to the right edge.
        EXPECT_EQ(t.BaseLineEnd, Right() - 1);
        EXPECT_GT(Run(img, yb, XOf(blank) + 3, Right() - 2), (Right() - XOf(blank) - 6) * 9 / 10);
        chart->FibTimes.Items.back().reset();
    }
}

TEST_F(TimeTools, TimeToolHitTest)
{
    const double anchor = First() + 30;
    TMyFIBTIME &t = PlaceTime(At(anchor), Py(0.3), Py(0.6), {5});
    const ToolKind &k = Kind("FIBTIMECOUNT");
    const int x = XOf(std::trunc(anchor)), ya = YOf(t.Y1), yb = YOf(t.Y2);
    const struct {
        int x, y, expected;
    } cases[] = {
        {x, (ya + yb) / 2, 0},      {x - 4, ya, 0},
        {x + 3, yb - 1, 0},         {x + 4, (ya + yb) / 2, -1},
        {x - 5, (ya + yb) / 2, -1}, {x, ya - 1, -1},
        {x + 100, yb, 0},           {x + 100, yb - 4, 0},
        {x + 100, yb + 3, 0},       {x + 100, yb + 4, -1},
        {x + 100, yb - 5, -1},      {Right() - 1, yb, 0},
        {Right(), yb, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(k.hitTest(*chart, c.x, c.y), c.expected) << c.x - x << "," << c.y - yb;
}

TEST_F(TimeTools, ProjectionTakesThreePointsAndDrawsFractionalLevels)
{
    commands::FibonacciTime2Click(*chart);
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Alternate Time Projection Setup  PT 1 ");
    TMyFibATP &t = *chart->FibATPs[0];
    t.Use.fill(false);
    t.Use[0] = true;
    t.Levels[0] = 38;
    t.Use[1] = true;
    t.Levels[1] = 100;
    const ToolKind &k = Kind("FIBATPCOUNT");
    const double b = First() + 20;
    EXPECT_FALSE(Mouse(k, ChartMouse::Up, At(b), Py(0.5))); // a release before any press
    EXPECT_EQ(t.Point, 0);
    Click(k, At(b), Py(0.1));
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Alternate Time Projection Setup  PT 2 ");
    Click(k, At(b + 10), Py(0.2));
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Alternate Time Projection Setup  BGN PT ");
    EXPECT_EQ(t.Point, 2);
    // The begin point, dragged: X4 follows X3, Y4 is the release price.
    Click(k, At(b + 25), Py(0.05), XOf(b + 20) - XOf(b + 25), Py(0.02) - Py(0.05));
    EXPECT_EQ(t.Point, 3);
    EXPECT_FALSE(chart->ChartTool2->Active());
    EXPECT_EQ(t.X4, t.X3);
    EXPECT_EQ(t.Y4, chart->Bars->YScreenToValue(Py(0.02)));
    EXPECT_EQ(std::trunc(Bar(t.X3)), std::trunc(b + 20));
    EXPECT_FALSE(Mouse(k, ChartMouse::Down, At(b + 40), Py(0.5)));

    // The begin point lies above its bar: the lines run down to 4 px over the highs.
    const QImage img = Grab();
    const double b3 = std::trunc(b + 20);
    const double span = std::fabs(Bar(t.X2) - Bar(t.X1));
    ASSERT_NEAR(span, 10, 0.05);
    const int yb = YOf(t.Y3);
    for (double level : {38.0, 100.0}) {
        const double g = b3 + span * level / 100; // 23.8 and 30 bars on
        const int bar = static_cast<int>(std::trunc(g));
        const int end = YOf(High(bar)) - 4;
        EXPECT_GE(Column(img, XOf(g), yb + 1, end), (end - yb) * 9 / 10) << level;
    }
    // 38 % stands between two bars.
    EXPECT_NE(XOf(b3 + 3.8), XOf(b3 + 3));
    EXPECT_NE(XOf(b3 + 3.8), XOf(b3 + 4));
    // The solid base line from the begin point to the right edge; labels over it.
    EXPECT_GT(Run(img, yb, XOf(b3) + 2, Right() - 2), (Right() - XOf(b3)) * 9 / 10);
    EXPECT_GT(Ink(img, XOf(b3 + 3.8) - 12, yb - 16, XOf(b3 + 3.8) + 12, yb - 1), 5);
}

TEST_F(TimeTools, ProjectionLevelsInTheBlankBarsEndAtTheLastBarWithData)
{
    const int last = LastPriced();
    // Point 3 over the last bars, the swing 10 bars long; 50 % lands on a blank bar.
    TMyFibATP &t = PlaceProjection(last - 30, last - 20, last - 2, Py(0.1), Py(0.1), Py(0.3));
    t.Use.fill(false);
    t.Use[0] = true;
    t.Levels[0] = 50;
    t.Use[1] = true;
    t.Levels[1] = 1000; // past the last bar in view: skipped
    const QImage img = Grab();
    const int yb = YOf(t.Y3);
    const double g = std::trunc(Bar(t.X3)) + std::fabs(Bar(t.X2) - Bar(t.X1)) * 0.5;
    ASSERT_EQ(chart->Bars->CloseValues[static_cast<int>(g)], 0);
    // The last bar with data lies under the base line: down to 4 px over its high.
    const int end = YOf(High(last)) - 4;
    ASSERT_GT(end, yb + 20);
    EXPECT_GE(Column(img, XOf(g), yb + 1, end), (end - yb) * 9 / 10);
    EXPECT_EQ(Column(img, XOf(g), end + 2, end + 40), 0);
}

TEST_F(TimeTools, ExtensionTakesTwoPointsAndExtendsFromTheSecond)
{
    commands::FibonacciTimeExtension1Click(*chart);
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Time Extension Setup  PT 1 ");
    TMyFibEXT &t = *chart->FibEXTs[0];
    t.Use.fill(false);
    t.Use[0] = true;
    t.Levels[0] = 62;
    const ToolKind &k = Kind("FIBEXTCOUNT");
    const double b = First() + 40;
    Click(k, At(b), Py(0.05));
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Time Extension Setup  PT 2 ");
    EXPECT_EQ(t.X3, 0);             // nothing copied before the tool is complete
    Click(k, At(b - 10), Py(0.04)); // point 2 earlier than point 1: the same span
    EXPECT_EQ(t.Point, 3);
    EXPECT_EQ(t.X4, 0);
    EXPECT_FALSE(chart->ChartTool2->Active());
    const QImage img = Grab();
    EXPECT_EQ(t.X3, t.X2);
    EXPECT_EQ(t.Y3, t.Y2);
    const double g = std::trunc(Bar(t.X2)) + std::fabs(Bar(t.X2) - Bar(t.X1)) * 0.62;
    const int bar = static_cast<int>(std::trunc(g));
    const int yb = YOf(t.Y2), end = YOf(High(bar)) - 4;
    EXPECT_GE(Column(img, XOf(g), yb + 1, end), (end - yb) * 9 / 10);
    EXPECT_EQ(Kind("FIBEXTCOUNT").hitTest(*chart, XOf(g) + 20, yb), 0);
}

TEST_F(TimeTools, ProjectionAndExtensionHitTheBaseLineOnly)
{
    const double b = First() + 10;
    TMyFibATP &a = PlaceProjection(b, b + 10, b + 30, Py(0.1), Py(0.2), Py(0.05));
    TMyFibEXT &e = PlaceExtension(b + 5, b + 15, Py(0.9), Py(0.95));
    Paint();
    const ToolKind &ak = Kind("FIBATPCOUNT");
    const ToolKind &ek = Kind("FIBEXTCOUNT");
    const int ax = XOf(Bar(a.X3)), ay = YOf(a.Y3);
    const int ex = XOf(Bar(e.X2)), ey = YOf(e.Y2);
    const struct {
        const ToolKind *kind;
        int x, y, expected;
    } cases[] = {
        {&ak, ax, ay, 0},
        {&ak, ax - 1, ay, -1},
        {&ak, ax + 9, ay - 4, 0},
        {&ak, ax + 9, ay + 4, -1},
        {&ak, Right() - 1, ay + 3, 0},
        {&ak, Right(), ay, -1},
        {&ak, XOf(b), YOf(a.Y1), -1},
        {&ek, ex + 5, ey, 0},
        {&ek, XOf(b + 5), YOf(e.Y1), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.kind->hitTest(*chart, c.x, c.y), c.expected)
            << c.kind->name << " " << c.x << "," << c.y;
}

// A begin point within 4 px of its bar's range has no connector and so no base line; one
// clear of its bar has both. Point 2 on the first bar has no segment from point 1.
TEST_F(TimeTools, ProjectionBaseLineAndSwingFollowTheirBars)
{
    ReopenOn(DailyBars(60)); // every bar in view, bar 0 at the left
    const double b3 = 40;
    const int inside = YOf((Low(40) + High(40)) / 2);
    const struct {
        const char *name;
        int y3;
        bool baseLine;
    } cases[] = {
        {"inside its bar", inside, false},
        {"2 px over its high", YOf(High(40)) - 2, false},
        {"well over its high", YOf(High(40)) - 40, true},
        {"well under its low", YOf(Low(40)) + 40, true},
    };
    for (const auto &c : cases) {
        TMyFibATP &t = PlaceProjection(10, 20, b3, Py(0.1), Py(0.15), c.y3);
        t.Use.fill(false);
        const QImage img = Grab();
        const int y = YOf(t.Y3), x = XOf(std::trunc(Bar(t.X3)));
        const int run = Run(img, y, x + 40, Right() - 2);
        if (c.baseLine) {
            EXPECT_GT(run, (Right() - 42 - x) * 9 / 10) << c.name;
        } else {
            EXPECT_EQ(run, 0) << c.name;
        }
        chart->FibATPs.Items.back().reset();
    }

    // Point 2 on bar 0: its connector, but no segment back to point 1.
    TMyFibATP &t = PlaceProjection(20, 0, b3, Py(0.05), Py(0.1), Py(0.05));
    ASSERT_EQ(std::trunc(Bar(t.X2)), 0);
    const QImage img = Grab();
    const QPoint p1(XOf(20), YOf(t.Y1)), p2(XOf(0), YOf(t.Y2));
    int onSegment = 0;
    for (int i = 2; i < 18; ++i) {
        const int x = p2.x() + (p1.x() - p2.x()) * i / 20, y = p2.y() + (p1.y() - p2.y()) * i / 20;
        for (int dy = -1; dy <= 1; ++dy)
            onSegment += img.pixelColor(x, y + dy) == kToolColour;
    }
    EXPECT_EQ(onSegment, 0);
}

// Every kind stored and read back equal; removed tools dropped; an unfinished projection comes
// back with the points it had and takes no further presses.
TEST_F(TimeTools, ToolsComeBackFromTheChartIniAndUnfinishedOnesStayAsTheyWere)
{
    const double b = First() + 10;
    PlaceTime(At(b), Py(0.2), Py(0.7));
    PlaceTime(At(b + 5), Py(0.2), Py(0.7)); // removed below
    commands::FibonacciTime21Click(*chart);
    Click(Kind("FIBTIME2COUNT"), At(b + 8), Py(0.3));
    commands::FibonacciTime31Click(*chart);
    Click(Kind("FIBTIME3COUNT"), At(b + 12), Py(0.6), 0, 40);
    PlaceProjection(b, b + 10, b + 30, Py(0.1), Py(0.2), Py(0.05));
    PlaceExtension(b + 5, b + 15, Py(0.9), Py(0.95));
    commands::FibonacciTime2Click(*chart);
    Click(Kind("FIBATPCOUNT"), At(b + 40), Py(0.5)); // closed after point 1
    chart->FibTimes.Items[1].reset();
    Paint();

    std::vector<std::string> before = {
        tool_fields::Describe(*chart->FibTimes[0]),  tool_fields::Describe(*chart->FibTimes2[0]),
        tool_fields::Describe(*chart->FibTimes3[0]), tool_fields::Describe(*chart->FibATPs[0]),
        tool_fields::Describe(*chart->FibATPs[1]),   tool_fields::Describe(*chart->FibEXTs[0])};
    const QImage shown = Grab();
    // The prompt of the unfinished projection stands over the tools' lines until the reopening.
    const charting::TRect prompt =
        chart->ChartTool2->Active() ? chart->ChartTool2->Bounds() : charting::TRect{};
    Reopen();
    const std::string ini = Ini();
    for (const char *key :
         {"FIBTIMECOUNT=1", "FIBTIME2COUNT=1", "FIBTIME3COUNT=1", "FIBATPCOUNT=2", "FIBEXTCOUNT=1",
          "FibATPPoint=3", "FibATPPoint=1", "FibEXTPoint=3", "UseThisValue8=233"})
        EXPECT_NE(ini.find(key), std::string::npos) << key;
    ASSERT_EQ(chart->FibTimes.size(), 1u);
    ASSERT_EQ(chart->FibATPs.size(), 2u);
    EXPECT_EQ(tool_fields::Describe(*chart->FibTimes[0]), before[0]);
    EXPECT_EQ(tool_fields::Describe(*chart->FibTimes2[0]), before[1]);
    EXPECT_EQ(tool_fields::Describe(*chart->FibTimes3[0]), before[2]);
    EXPECT_EQ(tool_fields::Describe(*chart->FibATPs[0]), before[3]);
    EXPECT_EQ(tool_fields::Describe(*chart->FibATPs[1]), before[4]);
    EXPECT_EQ(tool_fields::Describe(*chart->FibEXTs[0]), before[5]);
    EXPECT_FALSE(chart->FibTimes[0]->Placing || chart->FibTimes[0]->FirstPointPending);
    // Drawn as before (the removed tool's lines are gone from both pictures alike).
    const QImage again = Grab();
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!(x >= prompt.Left && x < prompt.Right && y >= prompt.Top && y < prompt.Bottom))
                differ += (shown.pixelColor(x, y) == kToolColour) !=
                          (again.pixelColor(x, y) == kToolColour);
    EXPECT_LT(differ, 10);

    // The unfinished projection is not placed further: the presses go on to the chart.
    EXPECT_FALSE(chart->ChartTool2->Active());
    const ToolKind &k = Kind("FIBATPCOUNT");
    EXPECT_FALSE(Mouse(k, ChartMouse::Down, At(b + 50), Py(0.6)));
    EXPECT_FALSE(Mouse(k, ChartMouse::Up, At(b + 50), Py(0.6)));
    EXPECT_EQ(chart->FibATPs[1]->Point, 1);
    EXPECT_EQ(chart->FibATPs[1]->X2, 0);
    EXPECT_EQ(chart->FibATPs[0]->Point, 3);
}

// A tool keeps its dates: the weekly chart has tools of its own, the daily chart gets its own
// back on the same bars, also after the blank bars changed.
TEST_F(TimeTools, ToolsKeepTheirDatesAcrossPeriodsAndBlankBars)
{
    const int last = LastPriced();
    TMyFIBTIME &t = PlaceTime(At(last - 40), Py(0.2), Py(0.8), {5, 13});
    const TDateTime anchor = t.X1;
    // The projection's begin point on a blank bar.
    TMyFibATP &a = PlaceProjection(last - 30, last - 20, last + 10, Py(0.1), Py(0.2), Py(0.5));
    const TDateTime begin = a.X3;
    ASSERT_EQ(std::trunc(Bar(begin)), last + 10);
    const std::string label = chart->Bars->XLabel(last + 10);

    // The weekly chart starts from the daily chart's tools and keeps its own from then on.
    ReopenOn(DailyBars(bars), "~W");
    ASSERT_TRUE(chart->Weekly);
    ASSERT_EQ(chart->FibTimes.size(), 1u);
    EXPECT_NEAR(chart->FibTimes[0]->X1, anchor, 1e-9);
    const QImage weekly = Grab();
    const int wx = XOf(std::trunc(Bar(anchor)));
    EXPECT_GT(Column(weekly, wx, YOf(chart->FibTimes[0]->Y1) + 2, YOf(chart->FibTimes[0]->Y2) - 2),
              20);
    chart->FibTimes.Items[0].reset();
    ReopenOn(DailyBars(bars), "~D");
    ASSERT_FALSE(chart->Weekly);
    ASSERT_EQ(chart->FibTimes.size(), 1u);
    EXPECT_NEAR(chart->FibTimes[0]->X1, anchor, 1e-9);
    EXPECT_EQ(std::trunc(Bar(chart->FibTimes[0]->X1)), last - 40);
    ReopenOn(DailyBars(bars), "~W");
    EXPECT_TRUE(chart->FibTimes.empty());

    // Fewer spare blank bars: the chart still makes the blank bars the begin point's date
    // needs, dated as before, past the page it shows, and the same spare bars beyond it; the
    // tool stays stored unchanged.
    MaxS = 5;
    ReopenOn(DailyBars(bars), "~D");
    ASSERT_EQ(chart->FibATPs.size(), 1u);
    TMyFibATP &cut = *chart->FibATPs[0];
    EXPECT_NEAR(cut.X3, begin, 1e-9);
    EXPECT_EQ(chart->Bars->Count(), last + 11 + 5);
    EXPECT_EQ(chart->Bars->XLabel(last + 10), label);
    EXPECT_EQ(std::trunc(Bar(begin)), last + 10);
    EXPECT_EQ(chart->Chart1->BottomAxis->Maximum(), last + 6);
    MaxS = 20;
    ReopenOn(DailyBars(bars), "~D");
    ASSERT_EQ(chart->FibATPs.size(), 1u);
    EXPECT_NEAR(chart->FibATPs[0]->X3, begin, 1e-9);
    EXPECT_EQ(chart->Bars->XLabel(last + 10), label);
    EXPECT_EQ(std::trunc(Bar(chart->FibATPs[0]->X3)), last + 10);
    const QImage back = Grab();
    EXPECT_GT(Run(back, YOf(chart->FibATPs[0]->Y3), XOf(last + 10) + 2, Right() - 2), 10);
}

TEST_F(TimeTools, IntradayChart)
{
    const std::string keys = "[Test Item]\r\nIntraDay=1\r\nIntraDayTimePeriod=60\r\n";
    chart->close();
    chart.reset();
    AtomicWriteFile(ProgramFolder() + "TST.INI", keys);
    AtomicWriteFile(ProgramFolder() + "TST~I60.INI", keys);
    OpenOn(HourlyBars(40));
    ASSERT_TRUE(chart->IntraDay);
    const int last = LastPriced();
    TMyFIBTIME &t = PlaceTime(At(last - 30), Py(0.1), Py(0.9), {8, 34});
    // The anchor is a bar's date and time.
    EXPECT_NE(t.X1 - std::trunc(t.X1), 0);
    TMyFibEXT &e = PlaceExtension(last - 20, last - 10, Py(0.05), Py(0.04));
    const TDateTime x1 = t.X1, e2 = e.X2;
    const double e2Price = e.Y2;
    const QImage img = Grab();
    const int lb = last - 30 + 8;
    const int yb = YOf(t.Y2), end = YOf(Low(lb)) + 4;
    EXPECT_GE(Column(img, XOf(lb), yb, end), (yb - end) * 9 / 10);
    ReopenOn(HourlyBars(40));
    ASSERT_EQ(chart->FibTimes.size(), 1u);
    EXPECT_NEAR(chart->FibTimes[0]->X1, x1, 1e-9); // 15 significant digits
    EXPECT_EQ(std::trunc(Bar(x1)), last - 30);
    EXPECT_EQ(std::trunc(Bar(chart->FibEXTs[0]->X2)), last - 10);
    EXPECT_NEAR(chart->FibEXTs[0]->X2, e2, 1e-9);
    // 62 % of a ten-bar swing from point 2.
    const QImage again = Grab();
    const double g = last - 10 + 6.2;
    const int eb = YOf(e2Price), eend = YOf(High(static_cast<int>(g))) - 4;
    EXPECT_GE(Column(again, XOf(g), eb + 1, eend), (eend - eb) * 9 / 10);
}
