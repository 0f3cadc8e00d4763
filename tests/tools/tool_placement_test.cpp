// The price tools on a chart: placing them by mouse events through their rows, what they
// draw, where they answer the hit test, and what comes back from the chart INI.
#include "commands/tool_commands.h"
#include "tests/tools/tool_chart_fixture.h"
#include "tools/tool_fields.h"
#include "tools/tool_view.h"

#include <QTest>

#include <algorithm>

using namespace tool_test;
using charting::TRect;

namespace
{
struct PlacedTools : ToolChart {
    // Pixels of the plot: the bars from the first in view, heights in fractions of the plot.
    int Px(double bars) const { return XOf(FirstBar() + bars); }
    int Py(double fraction) const
    {
        const TRect r = chart->Chart1->ChartRect();
        return r.Top + static_cast<int>(fraction * r.Height());
    }
    TDateTime DateAt(int x) { return chart->BarToDateTime(chart->Bars->XScreenToValue(x)); }
    double PriceAt(int y) { return chart->Bars->YScreenToValue(y); }
    int XOfDate(TDateTime d) { return XOf(std::trunc(chart->DateTimeToBar(d))); }

    TMyFIBPRICE &PlaceRetracement(int x1, int y1, int x2, int y2)
    {
        commands::FibonacciPriceindevelopment1Click(*chart);
        const ToolKind &k = Kind("FIBPRICECOUNT");
        Click(k, x1, y1);
        Click(k, x2, y2);
        return *chart->FibPrices.Items.back();
    }
    TMyFibAPP &PlaceProjection(int x1, int y1, int x2, int y2, int x3, int y3)
    {
        commands::FibonacciAlternatePriceProjection1Click(*chart);
        const ToolKind &k = Kind("FIBAPPCOUNT");
        Click(k, x1, y1);
        Click(k, x2, y2);
        Click(k, x3, y3);
        return *chart->FibAPPs.Items.back();
    }
    // True when row y shows the tools' colour over most of [x0, x1).
    static bool Row(const QImage &img, int y, int x0, int x1)
    {
        return Run(img, y, x0, x1) >= (x1 - x0) * 9 / 10;
    }
};
} // namespace

TEST(ToolLabels, RatioAndPriceEachFollowedByTwoBlanks)
{
    EXPECT_EQ(tools::LevelLabel(0.618, 138.2), ".618  138.2000  ");
    EXPECT_EQ(tools::LevelLabel(1, 100), "1.000  100.0000  ");
    EXPECT_EQ(tools::LevelLabel(0, 0.5), ".000  .5000  ");
    EXPECT_EQ(tools::LevelLabel(-0.382, 161.8), "-.382  161.8000  ");
}

TEST_F(PlacedTools, RetracementTakesTwoDraggedClicksAndDrawsItsRows)
{
    commands::FibonacciPriceindevelopment1Click(*chart);
    ASSERT_EQ(chart->FibPrices.size(), 1u);
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Price Setup  Pt 1 ");
    // A second command of any kind while the prompt shows does nothing.
    commands::FibonacciPriceindevelopment1Click(*chart);
    commands::FibonacciAlternatePriceProjection1Click(*chart);
    EXPECT_EQ(chart->FibPrices.size(), 1u);
    EXPECT_TRUE(chart->FibAPPs.empty());
    TMyFIBPRICE &t = *chart->FibPrices[0];
    EXPECT_TRUE(t.Placing && t.FirstPointPending);
    for (auto &u : t.Use)
        u = false;
    t.Use[2] = true; // 61.8
    t.Levels[3] = 25;
    t.Use[3] = true;

    const ToolKind &k = Kind("FIBPRICECOUNT");
    // Moves before the first press change nothing.
    EXPECT_FALSE(Mouse(k, ChartMouse::Move, Px(20), Py(0.5)));
    Click(k, Px(10), Py(0.6), Px(12) - Px(10), Py(0.7) - Py(0.6));
    EXPECT_EQ(t.Point, 1);
    EXPECT_EQ(t.X1, DateAt(Px(12)));
    EXPECT_EQ(t.Y1, PriceAt(Py(0.7)));
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Price Setup  Pt 2 ");
    EXPECT_FALSE(Mouse(k, ChartMouse::Down, Px(40), Py(0.3), charting::mbRight));
    Click(k, Px(40), Py(0.3));
    EXPECT_EQ(t.Point, 2);
    EXPECT_FALSE(t.Placing || t.FirstPointPending);
    EXPECT_FALSE(chart->ChartTool2->Active());
    EXPECT_EQ(t.X2, DateAt(Px(40)));
    EXPECT_GT(t.Y2, t.Y1); // a rising swing
    // No more placement.
    EXPECT_FALSE(Mouse(k, ChartMouse::Down, Px(50), Py(0.5)));

    const QImage img = Grab();
    const int right = Right();
    const int x1 = XOfDate(t.X1), x2 = XOfDate(t.X2);
    // The thick lines at both points, each from its own bar.
    EXPECT_TRUE(Row(img, YOf(t.Y1), x1 + 1, right - 120));
    EXPECT_TRUE(Row(img, YOf(t.Y2), x2 + 1, right - 120));
    // 61.8 % back from the second point, from the second point's bar; 25 % likewise.
    const double p618 = t.Y2 - (t.Y2 - t.Y1) * static_cast<double>(t.Levels[2]) / 100;
    EXPECT_TRUE(Row(img, YOf(p618), x2 + 1, right - 120));
    EXPECT_LT(Run(img, YOf(p618), x1 + 2, x2 - 2), (x2 - x1) / 4); // not before its bar
    EXPECT_TRUE(Row(img, YOf(t.Y2 - (t.Y2 - t.Y1) * 0.25), x2 + 1, right - 120));
    // An unused row draws nothing.
    const double p50 = t.Y2 - (t.Y2 - t.Y1) * 0.5;
    EXPECT_EQ(Run(img, YOf(p50), x2 + 2, right - 120), 0);
    // A label ends at the right edge above its line (text is smoothed: any blue-green ink).
    int ink = 0;
    for (int y = YOf(p618) - 10; y < YOf(p618); ++y)
        for (int x = right - 60; x < right; ++x)
            ink += img.pixelColor(x, y).green() > 60 && img.pixelColor(x, y).red() < 60;
    EXPECT_GT(ink, 10);
}

TEST_F(PlacedTools, ExtensionRowsLieBeyondTheSecondPoint)
{
    commands::FibonacciPriceExtension1Click(*chart);
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Price Extension Setup Pt 1 ");
    TMyFIBPRICEext &t = *chart->FibPriceExts[0];
    for (auto &u : t.Use)
        u = false;
    t.Use[0] = true;
    t.Levels[0] = 50; // half a swing beyond the second point
    t.Use[1] = true;
    t.Levels[1] = -38.2f; // between the points, from the later bar
    const ToolKind &k = Kind("FIBPRICEextCOUNT");
    Click(k, Px(10), Py(0.35));
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Price Extension Setup  Pt 2 ");
    Click(k, Px(30), Py(0.55)); // a falling swing
    ASSERT_EQ(t.Point, 2);
    const QImage img = Grab();
    const int right = Right();
    const double swing = t.Y2 - t.Y1;
    const int x2 = XOfDate(t.X2);
    EXPECT_TRUE(Row(img, YOf(t.Y2 + swing * 0.5), x2 + 1, right - 120));
    EXPECT_LT(YOf(t.Y2), YOf(t.Y2 + swing * 0.5)); // below the second point
    const double between = t.Y2 + swing * static_cast<double>(t.Levels[1]) / 100;
    EXPECT_TRUE(Row(img, YOf(between), x2 + 1, right - 120));
    EXPECT_LT(Run(img, YOf(between), XOfDate(t.X1) + 2, x2 - 2), 3);
}

TEST_F(PlacedTools, ProjectionTakesThreePointsAndProjectsTheSwingFromTheBase)
{
    commands::FibonacciAlternatePriceProjection1Click(*chart);
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Alternate Price Projection Setup - Pt 1  ");
    TMyFibAPP &t = *chart->FibAPPs[0];
    const ToolKind &k = Kind("FIBAPPCOUNT");
    // A move reaches the tool being placed and ends there, even before its point is pressed.
    EXPECT_TRUE(Mouse(k, ChartMouse::Move, Px(5), Py(0.5)));
    EXPECT_EQ(t.X1, 0);
    Click(k, Px(10), Py(0.3));
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Alternate Price Projection Setup  PT 2 ");
    Click(k, Px(25), Py(0.5), 0, Py(0.45) - Py(0.5));
    EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Alternate Price Projection Setup - Bgn Pt.  ");
    EXPECT_EQ(t.Y2, PriceAt(Py(0.45)));
    Click(k, Px(35), Py(0.4));
    EXPECT_EQ(t.Point, 3);
    EXPECT_FALSE(t.Placing);
    EXPECT_FALSE(chart->ChartTool2->Active());
    EXPECT_GT(t.Y1, t.Y2); // the first swing fell: the levels lie below the base

    const QImage img = Grab();
    const int right = Right();
    const int x3 = XOfDate(t.X3);
    const double range = t.Y1 - t.Y2;
    int drawn = 0;
    for (size_t r = 0; r < 15; ++r) {
        if (!t.Use[r])
            continue;
        const int y = YOf(t.Y3 - range * static_cast<double>(t.Levels[r]) * 0.01);
        const TRect plot = chart->Chart1->ChartRect();
        if (y <= plot.Top + 1 || y >= plot.Bottom - 1)
            continue;
        EXPECT_TRUE(Row(img, y, x3 + 1, right - 120)) << "row " << r;
        EXPECT_LT(Run(img, y, XOf(FirstBar() + 1), x3 - 1), 4) << "row " << r;
        ++drawn;
    }
    EXPECT_GE(drawn, 2);
    // Nothing above the base but the guide lines of points 1 and 2.
    EXPECT_EQ(Run(img, YOf(t.Y3 + range * 0.62), x3 + 2, right - 120), 0);
}

TEST_F(PlacedTools, PlacementDragsAndErasesInExclusiveOr)
{
    commands::FibonacciPriceindevelopment1Click(*chart);
    Paint();
    const ToolKind &k = Kind("FIBPRICECOUNT");
    const int x = Px(20);
    ASSERT_TRUE(Mouse(k, ChartMouse::Down, x, Py(0.3)));
    ASSERT_TRUE(Mouse(k, ChartMouse::Move, x, Py(0.6)));
    // The picture on screen: the line at the pointer, none where it was.
    const QImage *pic = chart->Chart1->Picture();
    ASSERT_TRUE(pic);
    const int right = Right();
    EXPECT_GT(Run(*pic, Py(0.6), x + 20, right - 20), (right - x - 40) * 9 / 10);
    EXPECT_EQ(Run(*pic, Py(0.3), x + 20, right - 20), 0);
    EXPECT_TRUE(Mouse(k, ChartMouse::Up, x, Py(0.6)));
    EXPECT_EQ(chart->FibPrices[0]->Y1, PriceAt(Py(0.6)));
}

// Each tool, each point pressed and dragged by an offset: the point lands where the drag ended.
TEST_F(PlacedTools, DraggedPointsLandAtTheRelease)
{
    struct Case {
        const char *kind;
        int point; // 0-based point dragged
        int dx, dy;
    };
    const Case cases[] = {
        {"FIBPRICECOUNT", 0, 0, 0},      {"FIBPRICECOUNT", 0, 15, -30},
        {"FIBPRICECOUNT", 1, -20, 40},   {"FIBPRICEextCOUNT", 0, 8, 8},
        {"FIBPRICEextCOUNT", 1, 30, -5}, {"FIBAPPCOUNT", 0, 10, 20},
        {"FIBAPPCOUNT", 1, -6, -25},     {"FIBAPPCOUNT", 2, 25, 12},
    };
    for (const Case &c : cases) {
        const std::string kind = c.kind;
        const int points = kind == "FIBAPPCOUNT" ? 3 : 2;
        if (kind == "FIBPRICECOUNT")
            commands::FibonacciPriceindevelopment1Click(*chart);
        else if (kind == "FIBPRICEextCOUNT")
            commands::FibonacciPriceExtension1Click(*chart);
        else
            commands::FibonacciAlternatePriceProjection1Click(*chart);
        const ToolKind &k = Kind(c.kind);
        std::vector<std::pair<int, int>> at;
        for (int p = 0; p < points; ++p) {
            const int x = Px(15 + 15 * p), y = Py(0.3 + 0.15 * p);
            const bool drag = p == c.point;
            Click(k, x, y, drag ? c.dx : 0, drag ? c.dy : 0);
            at.emplace_back(x + (drag ? c.dx : 0), y + (drag ? c.dy : 0));
        }
        EXPECT_FALSE(chart->ChartTool2->Active()) << c.kind;
        TDateTime date = 0;
        double price = 0;
        if (kind == "FIBPRICECOUNT") {
            auto &t = *chart->FibPrices.Items.back();
            date = c.point ? t.X2 : t.X1;
            price = c.point ? t.Y2 : t.Y1;
        } else if (kind == "FIBPRICEextCOUNT") {
            auto &t = *chart->FibPriceExts.Items.back();
            date = c.point ? t.X2 : t.X1;
            price = c.point ? t.Y2 : t.Y1;
        } else {
            auto &t = *chart->FibAPPs.Items.back();
            date = c.point == 0 ? t.X1 : c.point == 1 ? t.X2 : t.X3;
            price = c.point == 0 ? t.Y1 : c.point == 1 ? t.Y2 : t.Y3;
        }
        const auto [ex, ey] = at[static_cast<size_t>(c.point)];
        EXPECT_EQ(date, DateAt(ex)) << c.kind << " point " << c.point;
        EXPECT_EQ(price, PriceAt(ey)) << c.kind << " point " << c.point;
    }
}

// The hit test: only the thick lines of the retracement and extension and the base line of
// the projection answer, in the band from 4 pixels above to 3 below, from the point's exact
// bar position to the right edge.
TEST_F(PlacedTools, HitTestBands)
{
    TMyFIBPRICE &r = PlaceRetracement(Px(10), Py(0.6), Px(30), Py(0.35));
    TMyFibAPP &a = PlaceProjection(Px(12), Py(0.2), Px(24), Py(0.3), Px(50), Py(0.75));
    Paint();
    const ToolKind &rk = Kind("FIBPRICECOUNT");
    const ToolKind &ak = Kind("FIBAPPCOUNT");
    const int right = Right();
    const int r1 = YOf(r.Y1), r2 = YOf(r.Y2), base = YOf(a.Y3);
    const int rx1 = XOf(chart->DateTimeToBar(r.X1)), rx2 = XOf(chart->DateTimeToBar(r.X2));
    const int ax3 = XOf(chart->DateTimeToBar(a.X3));
    const double mid = r.Y2 - (r.Y2 - r.Y1) * 0.5;
    struct Case {
        const ToolKind *kind;
        int x, y;
        int expected;
    };
    const Case cases[] = {
        {&rk, rx1 + 5, r1, 0},        {&rk, rx1 + 5, r1 - 4, 0},    {&rk, rx1 + 5, r1 + 3, 0},
        {&rk, rx1 + 5, r1 + 4, -1},   {&rk, rx1 + 5, r1 - 5, -1},   {&rk, rx1 - 1, r1, -1},
        {&rk, right - 1, r1, 0},      {&rk, right, r1, -1},         {&rk, rx2 + 3, r2, 0},
        {&rk, rx2 + 3, YOf(mid), -1}, {&ak, ax3, base, 0},          {&ak, ax3 + 9, base + 3, 0},
        {&ak, ax3 - 1, base, -1},     {&ak, ax3 + 9, base - 5, -1}, {&ak, ax3 + 9, YOf(a.Y1), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.kind->hitTest(*chart, c.x, c.y), c.expected)
            << c.kind->name << " at " << c.x << "," << c.y;
    // A removed tool leaves an empty slot that the hit test passes over.
    chart->FibPrices.Items[0].reset();
    EXPECT_EQ(rk.hitTest(*chart, rx1 + 5, r1), -1);
}

TEST_F(PlacedTools, ProjectionHoverOverAnEarlierToolHoldsThePointBeingPlaced)
{
    TMyFibAPP &placed = PlaceProjection(Px(5), Py(0.2), Px(15), Py(0.3), Px(20), Py(0.5));
    commands::FibonacciAlternatePriceProjection1Click(*chart);
    TMyFibAPP &t = *chart->FibAPPs.Items.back();
    const ToolKind &k = Kind("FIBAPPCOUNT");
    ASSERT_TRUE(Mouse(k, ChartMouse::Down, Px(40), Py(0.7)));
    // On the earlier tool's base line the hover takes the move.
    EXPECT_FALSE(Mouse(k, ChartMouse::Move, Px(60), YOf(placed.Y3)));
    EXPECT_EQ(t.X1, DateAt(Px(40)));
    EXPECT_TRUE(Mouse(k, ChartMouse::Move, Px(60), Py(0.8)));
    EXPECT_EQ(t.X1, DateAt(Px(60)));
}

TEST_F(PlacedTools, ToolsComeBackFromTheChartIniEqual)
{
    PlaceRetracement(Px(10), Py(0.6), Px(30), Py(0.35));
    PlaceRetracement(Px(40), Py(0.2), Px(45), Py(0.8));
    commands::FibonacciPriceExtension1Click(*chart);
    Click(Kind("FIBPRICEextCOUNT"), Px(12), Py(0.4));
    Click(Kind("FIBPRICEextCOUNT"), Px(22), Py(0.5));
    PlaceProjection(Px(12), Py(0.2), Px(24), Py(0.3), Px(50), Py(0.75));
    // A projection stored while it is placed comes back not placing, with its points so far.
    commands::FibonacciAlternatePriceProjection1Click(*chart);
    Click(Kind("FIBAPPCOUNT"), Px(60), Py(0.5));
    chart->FibPrices.Items[0].reset(); // removed: dropped, the rest renumbered

    std::vector<std::string> before;
    before.push_back(tool_fields::Describe(*chart->FibPrices[1]));
    before.push_back(tool_fields::Describe(*chart->FibPriceExts[0]));
    before.push_back(tool_fields::Describe(*chart->FibAPPs[0]));
    before.push_back(tool_fields::Describe(*chart->FibAPPs[1]));
    const int shown = YOf(chart->FibPrices[1]->Y1);
    Reopen();
    const std::string ini = [&] {
        std::string s;
        ReadWholeFile(chart->ChartFilePath(chart->SymbolFile, chart->PeriodSuffix), s);
        return s;
    }();
    EXPECT_NE(ini.find("FIBPRICECOUNT=1"), std::string::npos);
    EXPECT_NE(ini.find("FIBAPPCOUNT=2"), std::string::npos);
    ASSERT_EQ(chart->FibPrices.size(), 1u);
    ASSERT_EQ(chart->FibPriceExts.size(), 1u);
    ASSERT_EQ(chart->FibAPPs.size(), 2u);
    EXPECT_EQ(tool_fields::Describe(*chart->FibPrices[0]), before[0]);
    EXPECT_EQ(tool_fields::Describe(*chart->FibPriceExts[0]), before[1]);
    EXPECT_EQ(tool_fields::Describe(*chart->FibAPPs[0]), before[2]);
    EXPECT_EQ(tool_fields::Describe(*chart->FibAPPs[1]), before[3]);
    TMyFibAPP &partial = *chart->FibAPPs[1];
    EXPECT_EQ(partial.Point, 1);
    EXPECT_FALSE(partial.Placing);
    EXPECT_FALSE(Mouse(Kind("FIBAPPCOUNT"), ChartMouse::Down, Px(70), Py(0.5)));
    // Drawn again where it was.
    const QImage img = Grab();
    EXPECT_EQ(YOf(chart->FibPrices[0]->Y1), shown);
    EXPECT_GT(
        Run(img, shown, XOf(chart->DateTimeToBar(chart->FibPrices[0]->X1)) + 2, Right() - 130), 20);
}

TEST_F(PlacedTools, ToolsWithTheirPointsOffThePageDrawTheLevelsThatCrossIt)
{
    // The last page shows bars 120 on (the last ones blank), prices falling from 140 to 100;
    // the tools' points lie on bars 40 to 110, left of the page, their levels within its
    // prices.
    const double first = FirstBar();
    ASSERT_GT(first, 95);
    TMDIChild &c = *chart;
    auto at = [&](double bar, double &price) {
        price = c.Bars->CloseValues[static_cast<size_t>(bar)];
        return c.BarToDateTime(bar);
    };
    auto only = [](auto &tool, std::vector<float> levels) {
        tool.Use.fill(false);
        for (size_t k = 0; k < levels.size(); ++k) {
            tool.Use[k] = true;
            tool.Levels[k] =
                static_cast<typename std::decay_t<decltype(tool.Levels)>::value_type>(levels[k]);
        }
    };
    auto r = MakeKind<TMyFIBPRICE>(&c);
    r->X1 = at(40, r->Y1);
    r->X2 = at(70, r->Y2);
    r->Point = 2;
    only(*r, {61.8f});
    TMyFIBPRICE &retracement = *r;
    c.FibPrices.Add(std::move(r));
    auto p = MakeKind<TMyFibAPP>(&c);
    p->X1 = at(60, p->Y1);
    p->X2 = at(50, p->Y2);
    p->X3 = at(44, p->Y3);
    p->Point = 3;
    only(*p, {50});
    TMyFibAPP &projection = *p;
    c.FibAPPs.Add(std::move(p));
    // A time tool anchored ten bars left of the page: its 13 and 21 bar levels fall on it, the
    // label of its 10 bar level on the page's left edge.
    auto t = MakeKind<TMyFIBTIME>(&c, kToolColourRef, FIBtime.use, FIBtime.level);
    double unused = 0;
    // (A daily date stands at the end of the bar before its own.)
    t->X1 = t->X2 = at(first - 9, unused);
    t->Y1 = 108;
    t->Y2 = 110;
    only(*t, {10, 13, 21});
    TMyFIBTIME &time = *t;
    c.FibTimes.Add(std::move(t));

    const QImage img = Grab();
    const int right = Right(), left = XOf(first) + 1;
    ASSERT_LT(XOfDate(retracement.X2), 0);
    ASSERT_LT(XOfDate(projection.X3), 0);
    const double p618 = retracement.Y2 - (retracement.Y2 - retracement.Y1) * 0.618;
    const double p50 = projection.Y3 - std::fabs(projection.Y2 - projection.Y1) * 0.5;
    for (double price : {retracement.Y1, retracement.Y2, p618, projection.Y3, p50}) {
        SCOPED_TRACE(price);
        const int y = YOf(price);
        ASSERT_GT(y, chart->Chart1->ChartRect().Top + 12);
        ASSERT_LT(y, chart->Chart1->ChartRect().Bottom - 2);
        EXPECT_GT(Run(img, y, left, right - 130), (right - 130 - left) / 3);
    }
    // Every level row of both has its label at the right edge, over the row.
    for (double price : {retracement.Y1, retracement.Y2, p618, p50}) {
        SCOPED_TRACE(price);
        int ink = 0;
        for (int y = YOf(price) - 10; y < YOf(price); ++y)
            for (int x = right - 40; x < right; ++x)
                ink += img.pixelColor(x, y).green() > 60 && img.pixelColor(x, y).red() < 60;
        EXPECT_GT(ink, 5);
    }
    // The time tool's levels: their labels ("13 Bars") centred on their bars over the base line
    // (its two pixel rows left out), the label of the 10 bar level cut by the page's edge.
    const int yb = YOf(time.Y2);
    for (double level : {13.0, 21.0}) {
        SCOPED_TRACE(level);
        const int x = XOf(first - 10 + level);
        int ink = 0;
        for (int y = yb - 13; y < yb - 2; ++y)
            for (int dx = -20; dx <= 20; ++dx)
                ink +=
                    img.pixelColor(x + dx, y).green() > 60 && img.pixelColor(x + dx, y).red() < 60;
        EXPECT_GT(ink, 10);
    }
    int edge = 0;
    for (int y = yb - 13; y < yb - 2; ++y)
        for (int x = left; x < left + 8; ++x)
            edge += img.pixelColor(x, y).green() > 60 && img.pixelColor(x, y).red() < 60;
    EXPECT_GT(edge, 3);
}

// The tools look dates up in the bar series' own day labels on daily and weekly charts; every
// answer must be the chart's own conversion's, on real, gap, blank and missing dates, and also
// when the labels do not run in order.
TEST_F(PlacedTools, DateIndexAnswersAsTheChartsConversion)
{
    std::vector<ReaderBar> unordered = DailyBars(30);
    std::swap(unordered[10], unordered[20]);
    struct Case {
        const char *name;
        std::vector<ReaderBar> bars;
        std::optional<std::string> period;
    } cases[] = {
        {"daily", DailyBars(200), std::nullopt},
        {"weekly", DailyBars(200), std::string("~W")},
        {"daily out of order", unordered, std::nullopt},
    };
    for (Case &k : cases) {
        SCOPED_TRACE(k.name);
        ReopenOn(k.bars, k.period);
        const int n = chart->Bars->Count();
        ASSERT_GT(n, 2);
        const TDateTime first = chart->BarToDateTime(0);
        const TDateTime last = chart->BarToDateTime(n - 1);
        std::vector<TDateTime> dates = {0,         -3,         first - 10, first,     first + 0.25,
                                        first + 1, first + 5,  first + 6,  last - 40, last - 7.5,
                                        last,      last + 0.5, last + 1,   last + 400};
        for (int i = 0; i < n; i += 7)
            dates.push_back(chart->BarToDateTime(i) + 0.75);
        for (TDateTime d : dates) {
            SCOPED_TRACE(d);
            EXPECT_EQ(chart->ToolBarDates.Position(*chart, d), chart->DateTimeToBar(d));
            EXPECT_EQ(chart->ToolBarDates.Has(*chart, d), chart->FindDateTimeBar(d).has_value());
        }
    }
}
