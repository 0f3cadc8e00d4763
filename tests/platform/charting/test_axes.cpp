// Value-to-pixel and pixel-to-value conversions of the axes: linear, logarithmic, inverted,
// panes of custom axes, and the bottom axis window.
#include "ChartFixture.h"

#include <QFontMetrics>

#include <cmath>
#include <string>
#include <vector>

namespace charting::test
{

namespace
{

// One row of the conversion table. The fraction is counted from the top of the band whichever way
// the axis runs, so on an upright axis it is (max - value) / (max - min), on an inverted one
// (value - min) / (max - min); logarithmic rows take the same ratios of the logarithms.
struct VerticalCase {
    const char *name;
    bool log;
    bool inverted;
    double start, end; // band in percent
    double min, max;
    double value;
    double fraction; // expected place of value in the band, 0 = top, 1 = bottom
};

} // namespace

// Adds nothing to the chart fixture but a suite name of its own. Googletest builds a new fixture
// object per test, so ranges and axes set in one test don't reach the next.
class AxisTest : public ChartTest
{
};

TEST_F(AxisTest, VerticalValueToPixelAndBack)
{
    // Worked rows: 100 on a log scale of 1 to 1000 lies log(1000/100) / log(1000/1) = 1/3 below
    // the top; 125 on an inverted 100 to 200 lies 25/100 below it, since the minimum is then at
    // the top.
    const VerticalCase cases[] = {
        {"linear max at top", false, false, 0, 100, 100, 200, 200, 0.0},
        {"linear min at bottom", false, false, 0, 100, 100, 200, 100, 1.0},
        {"linear middle", false, false, 0, 100, 100, 200, 150, 0.5},
        {"linear quarter", false, false, 0, 100, 0, 1000, 750, 0.25},
        {"log middle decade", true, false, 0, 100, 10, 1000, 100, 0.5},
        {"log max", true, false, 0, 100, 10, 1000, 1000, 0.0},
        {"log one third", true, false, 0, 100, 1, 1000, 100, 1.0 / 3},
        {"inverted max at bottom", false, true, 0, 100, 100, 200, 200, 1.0},
        {"inverted quarter", false, true, 0, 100, 100, 200, 125, 0.25},
        {"inverted log", true, true, 0, 100, 10, 1000, 10, 0.0},
        {"pane top", false, false, 70, 85, -200, 200, 200, 0.0},
        {"pane bottom", false, false, 70, 85, -200, 200, -200, 1.0},
        {"pane zero", false, false, 70, 85, -200, 200, 0, 0.5},
        {"price band 1..99 middle", false, false, 1, 99, 50, 60, 55, 0.5},
    };
    // One series without points serves the whole table and moves to a new custom axis per row, so
    // its own conversions must follow the axis it was last given.
    auto *series = chart->AddSeries<TLineSeries>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TChartAxis *axis = chart->AddCustomAxis();
        series->SetVertAxis(axis);
        axis->SetStartPosition(c.start);
        axis->SetEndPosition(c.end);
        axis->SetLogarithmic(c.log);
        axis->SetInverted(c.inverted);
        axis->SetMinMax(c.min, c.max);

        const TRect cr = chart->ChartRect();
        // Each end of the band is rounded to a whole pixel before the value is placed between
        // them. With a height of 200, a band of 70 to 85 percent runs from 140 to 170, and its
        // middle is 155; interpolating between unrounded ends could differ by a pixel.
        const double top = cr.Top + std::lround(cr.Height() * c.start / 100.0);
        const double bottom = cr.Top + std::lround(cr.Height() * c.end / 100.0);
        EXPECT_EQ(axis->IStartPos(), static_cast<int>(top));
        EXPECT_EQ(axis->IEndPos(), static_cast<int>(bottom));
        const int expected = static_cast<int>(std::lround(top + c.fraction * (bottom - top)));
        EXPECT_EQ(axis->CalcYPosValue(c.value), expected);
        EXPECT_EQ(series->CalcYPosValue(c.value), expected);
        // Back from the pixel: within the value of one pixel.
        const double onePixel = c.log ? c.value * (std::log(c.max / c.min) / (bottom - top))
                                      : (c.max - c.min) / (bottom - top);
        // On a log scale a pixel's worth grows with the value: 100 on 10 to 1000 over 200 pixels
        // gives 100 * ln(100) / 200, about 2.3, where a linear 100 to 200 gives 0.5 throughout.
        EXPECT_NEAR(axis->CalcPosPoint(expected), c.value, onePixel);
        EXPECT_NEAR(series->YScreenToValue(expected), c.value, onePixel);
    }
}

TEST_F(AxisTest, BottomAxisWindowMapsBarsAcrossThePlottingRectangle)
{
    auto *bars = AddBars(300);
    chart->BottomAxis->SetMinMax(100, 235);
    const TRect cr = chart->ChartRect();
    EXPECT_EQ(bars->CalcXPos(100), cr.Left);
    EXPECT_EQ(bars->CalcXPos(235), cr.Right);
    // The window spans 235 - 100 = 135 bars, and 167.5 is 67.5 of them in, exactly half the width.
    const int mid = static_cast<int>(std::lround(cr.Left + cr.Width() * (167.5 - 100) / 135));
    EXPECT_EQ(chart->BottomAxis->CalcXPosValue(167.5), mid);
    // A screen X becomes a bar as trunc(value + 0.5).
    for (int bar : {100, 120, 167, 234}) {
        // The pixel is a rounded position, off by up to half a pixel. The bar comes back as long
        // as bars are wider than a pixel, because the error then stays under half a bar.
        const int x = bars->CalcXPos(bar);
        EXPECT_EQ(static_cast<int>(bars->XScreenToValue(x) + 0.5), bar) << bar;
    }
    // AddBars puts candle i at X = i, so indexes equal the window's ends, and the bars on both
    // ends count as inside.
    EXPECT_EQ(bars->FirstValueIndex(), 100);
    EXPECT_EQ(bars->LastValueIndex(), 235);
}

TEST_F(AxisTest, ZeroWidthRangeAndLogarithmicWithoutPositiveRangeStayFinite)
{
    TChartAxis *axis = chart->RightAxis;
    // An empty range (a pane with no point in the window) is widened by the axis's step on
    // each side, with and without a step of its own; the value stays in the middle.
    for (const double step : {0.0, 0.01, 5.0}) {
        SCOPED_TRACE(step);
        axis->SetIncrement(step);
        for (const double v : {0.0, 123.0, -4.5}) {
            // With a step of 5, the range 123 to 123 becomes 118 to 128; with a step of 0, a width
            // of 1 on each side stands in, giving 122 to 124.
            axis->SetMinMax(v, v);
            const double widened = step > 0 ? step : 1;
            EXPECT_DOUBLE_EQ(axis->Minimum(), v - widened);
            EXPECT_DOUBLE_EQ(axis->Maximum(), v + widened);
            const int mid = (axis->IStartPos() + axis->IEndPos()) / 2;
            EXPECT_NEAR(axis->CalcYPosValue(v), mid, 1);
            // Dividing by a range of zero width would give infinity or NaN here.
            EXPECT_TRUE(std::isfinite(axis->CalcPosPoint(10)));
        }
    }
    // A bar window is taken as it is given.
    chart->BottomAxis->SetMinMax(7, 7);
    EXPECT_EQ(chart->BottomAxis->Minimum(), 7);
    EXPECT_EQ(chart->BottomAxis->Maximum(), 7);
    axis->SetLogarithmic(true);
    axis->SetMinMax(-5, 100); // no log scale possible: the axis maps linearly
    EXPECT_EQ(axis->CalcYPosValue(100), axis->IStartPos());
    EXPECT_EQ(axis->CalcYPosValue(-5), axis->IEndPos());
}

TEST_F(AxisTest, SetMinMaxAndAutomaticScaling)
{
    auto *bars = AddBars(50);
    TChartAxis *price = chart->RightAxis;
    // Automatic: the range of the points inside the bottom axis window, no margin.
    chart->BottomAxis->SetMinMax(10, 19);
    EXPECT_TRUE(price->Automatic());
    // The expected range comes from the candles themselves: bar 10 has the lowest low, 109, and
    // bar 19 the highest high, 120. The starting values lie beyond any price of these bars.
    double lo = 1e9, hi = -1e9;
    for (int i = 10; i <= 19; ++i) {
        lo = std::min(lo, bars->LowValues[i]);
        hi = std::max(hi, bars->HighValues[i]);
    }
    EXPECT_DOUBLE_EQ(price->Minimum(), lo);
    EXPECT_DOUBLE_EQ(price->Maximum(), hi);
    // Setting one end turns only that end's automatic scaling off.
    price->SetMaximum(500);
    EXPECT_FALSE(price->AutomaticMaximum());
    EXPECT_TRUE(price->AutomaticMinimum());
    EXPECT_DOUBLE_EQ(price->Maximum(), 500);
    price->SetMinMax(90, 110);
    EXPECT_FALSE(price->Automatic());
    EXPECT_DOUBLE_EQ(price->Minimum(), 90);
    EXPECT_DOUBLE_EQ(price->Maximum(), 110);
    // Switching automatic scaling off keeps the range in force.
    price->SetAutomatic(true);
    // The bottom window is still 10 to 19, so automatic scaling brings back the range of those
    // bars, not 90 to 110, and switching it off must freeze that.
    price->SetAutomatic(false);
    EXPECT_DOUBLE_EQ(price->Minimum(), lo);
    EXPECT_DOUBLE_EQ(price->Maximum(), hi);
}

TEST_F(AxisTest, ClickedFindsTheAxisUnderThePointer)
{
    AddBars(20);
    chart->BottomAxis->SetMinMax(0, 19);
    const TRect cr = chart->ChartRect();
    const int midX = (cr.Left + cr.Right) / 2, midY = (cr.Top + cr.Bottom) / 2;
    EXPECT_TRUE(chart->BottomAxis->Clicked(midX, cr.Bottom + 3));
    EXPECT_FALSE(chart->BottomAxis->Clicked(midX, midY));
    EXPECT_TRUE(chart->RightAxis->Clicked(cr.Right + 5, midY));
    // Below the plotting rectangle the strip to its right no longer belongs to the right axis.
    EXPECT_FALSE(chart->RightAxis->Clicked(cr.Right + 5, cr.Bottom + 20));
    EXPECT_FALSE(chart->RightAxis->Clicked(midX, midY));
    // Hiding the axis must stop hits at the very point that hit it before.
    chart->RightAxis->SetVisible(false);
    EXPECT_FALSE(chart->RightAxis->Clicked(cr.Right + 5, midY));
}

TEST(FormatFloatTest, PictureFormats)
{
    // A # drops a digit that isn't needed while a 0 forces one, so 3 gives "3.00" but 12 gives
    // "12". Values round to the last place, and one that rounds to zero loses its minus sign.
    struct {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"#,##0.###", 1234567.891, "1,234,567.891"},
        {"#,##0.###", 0.5, "0.5"},
        {"#,##0.###", 12, "12"},
        {"#,##0.###", -1234.5, "-1,234.5"},
        {"0.##", 2.5, "2.5"},
        {"0.#", 1.26, "1.3"},
        {"0.##", 0.001, "0"},
        {"0.00", 3, "3.00"},
        {"#,##0.###", -0.0001, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST_F(AxisTest, FreedCustomAxisLeavesTheChartAndItsSeries)
{
    TChartAxis *a = chart->AddCustomAxis();
    TChartAxis *b = chart->AddCustomAxis();
    auto *s = chart->AddSeries<TLineSeries>();
    s->SetCustomVertAxis(a);
    // Compared relatively, so the test doesn't depend on how many axes a chart has to begin with.
    const size_t before = chart->Axes().size();
    chart->FreeCustomAxis(a);
    EXPECT_EQ(chart->Axes().size(), before - 1);
    EXPECT_EQ(chart->CustomAxisCount(), 1);
    EXPECT_EQ(chart->CustomAxis(0), b);
    // The series falls back to the left axis, though it was never put there, instead of keeping
    // the freed one.
    EXPECT_EQ(s->VertAxis(), chart->LeftAxis);
    chart->FreeCustomAxis(a); // not the chart's any more: nothing happens
    EXPECT_EQ(chart->CustomAxisCount(), 1);
    // A paint walks the remaining axes and series, which would bring out a leftover use of the
    // freed axis.
    chart->Repaint();
}

TEST(SplitLinesTest, CarriageReturnsSeparateLines)
{
    EXPECT_EQ(SplitLines("09:30\r1/2/2004"), (std::vector<std::string>{"09:30", "1/2/2004"}));
    EXPECT_EQ(SplitLines("a\r\rb"), (std::vector<std::string>{"a", "", "b"}));
    // A carriage return with its line feed is one break, and a break at the end adds no empty last
    // line.
    EXPECT_EQ(SplitLines("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(SplitLines("").empty());
}

// A price axis whose ends are round keeps room for the labels between them, which carry more
// decimals: no label runs into the axis title beside them, on the right and on the left.
TEST_F(AxisTest, ValueLabelsBetweenRoundEndsStayClearOfTheAxisTitle)
{
    AddBars(20, 12);
    // Between 12 and 12.05 any label needs at least two decimals, so measuring the end labels
    // alone would reserve too little width.
    struct Range {
        double min, max;
    } ranges[] = {{12, 12.05}, {12, 13}, {1180, 1200}, {0.8, 0.9}, {0, 1000}, {140, 150}};
    for (TChartAxis *axis : {chart->RightAxis, chart->LeftAxis}) {
        chart->Series(0)->SetVertAxis(axis);
        axis->Title.Caption = "Price";
        for (const Range &range : ranges) {
            SCOPED_TRACE(std::to_string(range.min) + ".." + std::to_string(range.max));
            axis->SetMinMax(range.min, range.max);
            std::vector<std::string> labels;
            // The handler collects value labels as the chart paints them; calls that carry a
            // series are passed over. It refers to locals of this loop, so it is removed right
            // after the paint, before the assertion that may leave the test.
            chart->OnGetAxisLabel = [&](TChartAxis *a, TChartSeries *series, int,
                                        std::string &text) {
                if (a == axis && !series)
                    labels.push_back(text);
            };
            Grab();
            chart->OnGetAxisLabel = nullptr;
            // Without this the loop over the labels would pass when nothing was collected.
            ASSERT_GE(labels.size(), 2u);
            const QFontMetrics labelFont(axis->LabelsFont.ToQFont(), chart.get());
            // The title takes one line height off the axis's width. With a caption height of 14
            // and a label 30 wide, LabelSize must be at least 30 + 7 + 14 = 51.
            const int caption = QFontMetrics(axis->Title.Font.ToQFont(), chart.get()).height();
            for (const std::string &label : labels)
                EXPECT_LE(4 + 3 + labelFont.horizontalAdvance(QString::fromStdString(label)),
                          axis->LabelSize() - caption)
                    << label;
        }
        // The right axis gives up its title before the left one is measured.
        axis->Title.Caption.clear();
    }
}

} // namespace charting::test
