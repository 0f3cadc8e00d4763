// The price studies' computations over plain bar arrays, against hand-checked values at the end
// of the warm-up and after it, with bars without a price, equal closes and a zero open.
#include "studies/indicators/price_studies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace indicators;

namespace
{
// Add appends to all four columns, so one index means the same bar in each; tests then overwrite
// single entries, such as close[10] = 0, to take a price away.
struct Bars {
    std::vector<double> open, high, low, close;
    void Add(double o, double h, double l, double c)
    {
        open.push_back(o);
        high.push_back(h);
        low.push_back(l);
        close.push_back(c);
    }
    BarSpans Spans() const { return {open, high, low, close}; }
    int Last() const { return LastPricedBar(close); }
};

// Closes 1, 2, 3 ... with high = close + 1, low = close - 1, open = close - 0.5.
Bars Rising(int n)
{
    Bars b;
    for (int i = 0; i < n; ++i)
        b.Add(i + 0.5, i + 2, i, i + 1);
    return b;
}
} // namespace

TEST(LastPricedBar, WalksBackOverBarsWithoutAPriceButNotBelowBarZero)
{
    EXPECT_EQ(LastPricedBar(std::vector<double>{}), -1);
    EXPECT_EQ(LastPricedBar(std::vector<double>{1, 2, 0, -1}), 1);
    EXPECT_EQ(LastPricedBar(std::vector<double>{5, 0, 0}), 0);
    // Bar 0 is returned though it has no price either, so a result of 0 does not prove that a
    // price exists.
    EXPECT_EQ(LastPricedBar(std::vector<double>{0, 0}), 0);
}

TEST(StudyPrice, EveryPriceCodeAndTheBarWithoutAPrice)
{
    Bars b;
    b.Add(11, 13, 10, 13);
    b.Add(11, 13, 10, 0);
    // Code 4 expects (13 + 10 + 13) / 3 = 12 and code 5 (13 + 10) / 2 = 11.5.
    const struct {
        int code;
        double price;
    } cases[] = {{0, 13}, {1, 13}, {2, 10}, {3, 13}, {4, 12}, {5, 11.5}, {6, 11}, {7, 13}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(StudyPrice(b.Spans(), c.code, 0), c.price) << c.code;
        // Bar 1 differs from bar 0 only in its close, so a zero close voids even the codes that
        // read the open or the low.
        EXPECT_EQ(StudyPrice(b.Spans(), c.code, 1), 0) << c.code;
    }
}

TEST(MovingAverage, SimpleStartsAfterThePeriodAndAveragesTheLastPrices)
{
    const Bars b = Rising(20);
    std::vector<double> out(20);
    EXPECT_EQ(MovingAverage(b.Spans(), b.Last(), 1, 7, false, out), 8);
    EXPECT_TRUE(std::isnan(out[7]));
    EXPECT_DOUBLE_EQ(out[8], (3 + 4 + 5 + 6 + 7 + 8 + 9) / 7.0); // bars 2 to 8
    EXPECT_DOUBLE_EQ(out[19], (14 + 15 + 16 + 17 + 18 + 19 + 20) / 7.0);
}

TEST(MovingAverage, ABarWithoutAPriceHasNoValueAndTheWindowReachesFurtherBack)
{
    Bars b = Rising(20);
    b.close[10] = 0;
    std::vector<double> out(20);
    MovingAverage(b.Spans(), b.Last(), 1, 7, false, out);
    EXPECT_TRUE(std::isnan(out[10]));
    // Bar 10 is skipped, so seven prices reach from bar 11 back to bar 4, whose close is 5.
    EXPECT_DOUBLE_EQ(out[11], (12 + 10 + 9 + 8 + 7 + 6 + 5) / 7.0);
    // A zero open is skipped the same way by the open's average.
    Bars z = Rising(20);
    z.open[9] = 0;
    MovingAverage(z.Spans(), z.Last(), 6, 3, false, out);
    // The first call left an average here, so the NaN shows that a call overwrites old output.
    EXPECT_TRUE(std::isnan(out[9]));
    EXPECT_DOUBLE_EQ(out[10], (10.5 + 8.5 + 7.5) / 3.0);
}

TEST(MovingAverage, ExponentialStartsFromTheCloseOfTheStartBar)
{
    const Bars b = Rising(12);
    std::vector<double> out(12);
    const int start = MovingAverage(b.Spans(), b.Last(), 5, 3, true, out);
    ASSERT_EQ(start, 4);
    // The factor is 2 / (period + 1) = 0.5. The start bar is smoothed once from its own close:
    // out[4] = 5, then out[5] = 5 + (6 - 5) * 0.5 = 5.5.
    const double k = 2.0 / 4;
    const double first = 5 + ((6 + 4) / 2.0 - 5) * k; // close 5, (H + L) / 2 = 5
    EXPECT_DOUBLE_EQ(out[4], first);
    EXPECT_DOUBLE_EQ(out[5], first + (6 - first) * k);
}

TEST(MovingAverage, NoBarPastThePeriodGivesNothing)
{
    const Bars b = Rising(5);
    std::vector<double> out(5);
    EXPECT_EQ(MovingAverage(b.Spans(), b.Last(), 1, 7, false, out), -1);
    // The vector began as zeros: the call fills it with NaN even when it returns -1.
    for (double v : out)
        EXPECT_TRUE(std::isnan(v));
}

TEST(Bollinger, MeanAndPopulationDeviationOfTheLastCloses)
{
    const std::vector<double> close{10, 10, 10, 1, 2, 3, 4, 0, 5};
    std::vector<double> m(close.size()), u(close.size()), l(close.size());
    ASSERT_EQ(Bollinger(close, LastPricedBar(close), 4, 1.0, m, u, l), 5);
    EXPECT_DOUBLE_EQ(m[6], 2.5);
    // Closes 1 to 4 have squared deviations summing to 5; dividing by 4, not 3, gives 1.25.
    EXPECT_DOUBLE_EQ(u[6], 2.5 + std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(l[6], 2.5 - std::sqrt(1.25));
    // The bar without a price repeats the values before it; the next one skips it.
    EXPECT_DOUBLE_EQ(m[7], m[6]);
    EXPECT_DOUBLE_EQ(u[7], u[6]);
    EXPECT_DOUBLE_EQ(m[8], (2 + 3 + 4 + 5) / 4.0);
}

TEST(Bollinger, EqualClosesMakeTheBandsMeetAndALowBandMayGoBelowZero)
{
    std::vector<double> close(25, 100.1);
    std::vector<double> m(25), u(25), l(25);
    ASSERT_EQ(Bollinger(close, 24, 20, 2.0, m, u, l), 21);
    // The comparison is exact: 100.1 has no exact double, so a rounding residue in the deviation
    // would part the bands.
    EXPECT_EQ(u[21], m[21]);
    EXPECT_EQ(l[21], m[21]);
    const std::vector<double> wide{1, 1, 1, 1, 9, 1};
    std::vector<double> m2(6), u2(6), l2(6);
    Bollinger(wide, 5, 3, 2.0, m2, u2, l2);
    // Closes 1, 1, 9 have mean 3.67 and deviation 3.77, so the low band is about -3.88.
    EXPECT_LT(l2[4], 0);
}

TEST(Keltner, SeedsWithTheSimpleAverageAndStartsAfterTwiceThePeriod)
{
    Bars b;
    b.Add(10, 11, 9, 10);
    b.Add(12, 13, 11, 12);
    b.Add(12, 14, 10, 12);
    b.Add(15, 16, 12, 15);
    b.Add(0, 0, 0, 0);
    b.Add(16, 17, 13, 16);
    std::vector<double> m(6), u(6), l(6);
    ASSERT_EQ(Keltner(b.Spans(), b.Last(), 2, 1.0, m, u, l), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isnan(m[static_cast<size_t>(i)])) << i;
    // Before the first channel value a bar without a price shows the close of the start bar.
    EXPECT_EQ(m[4], 10);
    EXPECT_EQ(u[4], 10);
    // The (H + L + C) / 3 prices are 10, 12, 12, 14.3333 and 15.3333. The seed is 11, and steps of
    // 2/3 from bar 1 on give 11.6667, 11.8889, 13.5185 and 14.7284.
    EXPECT_NEAR(m[5], 14.728395061728394, 1e-12);
    // The band is 3.75 away: ranges 2, 2, 4, 4, 4 start at 2 and move halfway each time, to 3, 3.5
    // and 3.75.
    EXPECT_NEAR(u[5], 18.478395061728392, 1e-12);
    EXPECT_NEAR(l[5], 10.978395061728394, 1e-12);
}

TEST(Keltner, FlatBarsOrAZeroWidthPutTheBandsOnTheCentre)
{
    Bars b;
    for (int i = 0; i < 30; ++i)
        b.Add(50 + i, 50 + i, 50 + i, 50 + i);
    std::vector<double> m(30), u(30), l(30);
    Keltner(b.Spans(), b.Last(), 9, 2.0, m, u, l);
    EXPECT_TRUE(std::isnan(m[17]));
    ASSERT_FALSE(std::isnan(m[18])); // the 19th bar with a price
    // Prices rise by 1 a bar, yet the width is 0: it comes from high minus low, without the gap to
    // the previous close.
    EXPECT_EQ(u[18], m[18]);
    EXPECT_EQ(l[29], m[29]);
}

TEST(FibonacciLevels, TheSevenLevelsInTheirOrder)
{
    const auto v = FibonacciLevels(120, 100);
    // The last four are 0.618 * 20 = 12.36 below the low, above the high, below the high and above
    // the low.
    const double want[7] = {120, 100, 110, 87.64, 132.36, 107.64, 112.36};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(v[i], want[i], 1e-9) << i;
}

TEST(FibonacciAnchorBar, FirstBarOnOrAfterTheDayOrTheMoment)
{
    const std::vector<double> days{100, 101, 103, 104};
    EXPECT_EQ(FibonacciAnchorBar(days, {}, 102), 2);
    // Without bar times the fraction is dropped, so 101.7 still finds day 101.
    EXPECT_EQ(FibonacciAnchorBar(days, {}, 101.7), 1);
    EXPECT_EQ(FibonacciAnchorBar(days, {}, 105), -1);
    const std::vector<double> intraday{100, 100, 100};
    const std::vector<int> times{900, 1000, 1100};
    EXPECT_EQ(FibonacciAnchorBar(intraday, times, 100 + 10.0 / 24), 1);
    // Half past ten falls between the bars at 1000 and 1100, so the later one is taken.
    EXPECT_EQ(FibonacciAnchorBar(intraday, times, 100 + 10.5 / 24), 2);
}
