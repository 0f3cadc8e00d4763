// Value tables of the pane oscillators: worked examples, warm-up edges, flat series, gaps
// (bars with close 0), blank bars after the data, and the degenerate periods.
#include "studies/indicators/pane_indicators.h"

#include <gtest/gtest.h>

#include <vector>

using namespace indicators;

namespace
{
constexpr double N = NoPoint;

// Expected tables use NaN for "no point"; values compare to `tol`.
void ExpectTable(const std::vector<double> &got, const std::vector<double> &want, double tol,
                 const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << what << " bar " << i << " = " << got[i];
        else
            EXPECT_NEAR(got[i], want[i], tol) << what << " bar " << i;
    }
}

std::vector<double> RunRsi(const std::vector<double> &close, double period)
{
    std::vector<double> out(close.size(), -1);
    Rsi(close, LastBarWithClose(close), period, out);
    return out;
}
} // namespace

TEST(LastBarWithClose, SkipsBlankBarsAtTheEndButStopsAtBarZero)
{
    EXPECT_EQ(LastBarWithClose(std::vector<double>{}), -1);
    EXPECT_EQ(LastBarWithClose(std::vector<double>{5, 6, 0, 0}), 1);
    EXPECT_EQ(LastBarWithClose(std::vector<double>{0, 0, 0}), 0);
    EXPECT_EQ(LastBarWithClose(std::vector<double>{5, -1}), 0); // a negative close is no price here
}

TEST(Rsi, ValueTables)
{
    struct Case {
        const char *name;
        std::vector<double> close;
        double period;
        std::vector<double> want;
    } cases[] = {
        // Average gain 1.25, average loss 0.25 at the third change.
        {"worked example", {10, 11, 10, 12}, 2, {N, 0, 0, 100 - 100.0 / 6}},
        // No losses: RS is 0, so the RSI stays 0 (not 100).
        // A window without losses is 100, as the money-flow index has it.
        {"only rising", {1, 2, 3, 4, 5, 6}, 2, {N, 0, 0, 100, 100, 100}},
        {"period 1", {10, 12, 11, 13, 9}, 1, {N, 0, 0, 100, 0}},
        {"period 0 is 1", {10, 12, 11}, 0, {N, 0, 0}},
        // Neither gains nor losses: 0, at every period.
        {"flat", {7, 7, 7, 7}, 2, {N, 0, 0, 0}},
        {"flat, period 1", {7, 7, 7, 7, 7}, 1, {N, 0, 0, 0, 0}},
        // Gains and then a flat stretch: the average gain stays above 0 and no loss came.
        {"rising, then flat", {1, 2, 3, 3, 3, 3}, 2, {N, 0, 0, 100, 100, 100}},
        {"rising, then flat, period 1", {1, 2, 2, 2}, 1, {N, 0, 0, 0}},
        // A loss and then a flat stretch: the average loss decays but stays above 0.
        {"mixed, then flat",
         {10, 12, 11, 11, 11},
         2,
         {N, 0, 0, 100 - 100 / (0.5 / 0.25 + 1), 100 - 100 / (0.25 / 0.125 + 1)}},
        {"only falling", {6, 5, 4, 3}, 1, {N, 0, 0, 0}},
        // A gap gets no point; the next bar compares with the last close.
        {"gap", {10, 11, 0, 10, 12}, 2, {N, 0, N, 0, 100 - 100.0 / 6}},
        {"leading gap", {0, 10, 11, 10, 12}, 2, {N, N, 0, 0, 100 - 100.0 / 6}},
        {"blank bars after the data", {10, 11, 10, 12, 0, 0}, 2, {N, 0, 0, 100 - 100.0 / 6, N, N}},
        {"one bar", {10}, 14, {N}},
        {"no closes", {0, 0, 0}, 14, {N, N, N}},
    };
    for (const Case &c : cases)
        ExpectTable(RunRsi(c.close, c.period), c.want, 1e-9, c.name);
}

TEST(Rsi, RunningAverageAfterTheWarmUp)
{
    // Period 2: after the first average the weights are 1/2 of the old and the new change.
    const auto out = RunRsi({10, 11, 10, 12, 11}, 2);
    // avgUp = (1.25 + 0) / 2, avgDown = (0.25 + 1) / 2.
    EXPECT_NEAR(out[4], 100 - 100 / (0.625 / 0.625 + 1), 1e-9);
    EXPECT_EQ(RsiLookback(14), 15);
    // The first settled value sits at the lookback in a series without gaps.
    const auto rising = RunRsi({1, 2, 1, 2, 1, 2, 1}, 3);
    EXPECT_EQ(rising[3], 0);
    EXPECT_GT(rising[static_cast<size_t>(RsiLookback(3))], 0);
}

namespace
{
struct Bars {
    std::vector<double> high, low, close;
};
Bars WorkedDmiBars()
{
    return {{10, 11, 12, 11, 13, 14, 13, 15},
            {8, 9, 10, 9, 10, 12, 11, 12},
            {9, 10, 11, 10, 12, 13, 12, 14}};
}
struct DmiLines {
    std::vector<double> plus, minus, adx, adxr;
    int points = 0;
};
DmiLines RunDmi(const Bars &b, double period)
{
    const size_t n = b.close.size();
    DmiLines l{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
               std::vector<double>(n)};
    l.points = Directional(b.high, b.low, b.close, LastBarWithClose(b.close), period,
                           {l.plus, l.minus, l.adx, l.adxr});
    return l;
}
} // namespace

TEST(Directional, WorkedExample)
{
    const DmiLines l = RunDmi(WorkedDmiBars(), 2);
    EXPECT_EQ(l.points, 7);
    ExpectTable(l.plus, {N, 50, 50, 25, 50, 50, 26.47, 50}, 0.01, "+DI");
    ExpectTable(l.minus, {N, 0, 0, 25, 10, 5.56, 26.47, 10.98}, 0.01, "-DI");
    // 0 while the first average of DX builds (counts 1 to 3), then the ADX.
    ExpectTable(l.adx, {N, 0, 0, 0, 33.33, 56.67, 28.33, 46.17}, 0.01, "ADX");
    ExpectTable(l.adxr, {N, 0, 0, 0, 0, 0, 0, (46.17 + 56.67) / 2}, 0.01, "ADXR");
    EXPECT_EQ(AdxLookback(2), 4);
}

TEST(Directional, MovesAndCaps)
{
    // Outside bar with equal moves up and down counts as up; an inside bar has no movement.
    Bars b{{10, 12, 11}, {8, 6, 7}, {9, 9, 9}};
    DmiLines l = RunDmi(b, 14);
    EXPECT_NEAR(l.plus[1], 2.0 / 6 * 100, 1e-9);
    EXPECT_EQ(l.minus[1], 0);
    EXPECT_NEAR(l.plus[2], 2.0 / (6 + 4) * 100, 1e-9); // inside bar adds range, no movement

    // A strong rise: +DI 100 is drawn at 75.
    Bars up{{10, 20, 30}, {9, 19, 29}, {10, 20, 30}};
    l = RunDmi(up, 2);
    EXPECT_EQ(l.plus[1], 75);
    EXPECT_EQ(l.plus[2], 75);
}

TEST(Directional, FlatSeriesGapsAndNoRange)
{
    // Flat bars with no range: the true-range total stays 0, so no bar gets a point.
    Bars flat{{5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}};
    EXPECT_EQ(RunDmi(flat, 2).points, 0);

    // Bars that range but never move beyond the previous bar: movement totals 0 after the
    // warm-up, DX 0/0 gives 0 (no NaN anywhere).
    Bars inside{{6, 6, 6, 6, 6, 6, 6}, {4, 4, 4, 4, 4, 4, 4}, {5, 5, 5, 5, 5, 5, 5}};
    const DmiLines l = RunDmi(inside, 2);
    EXPECT_EQ(l.points, 6);
    for (size_t i = 1; i < l.adx.size(); ++i) {
        EXPECT_EQ(l.plus[i], 0);
        EXPECT_EQ(l.adx[i], 0) << i;
        EXPECT_EQ(l.adxr[i], 0) << i;
    }

    // A gap bar gets no point in any line and is not the previous bar of the next one.
    Bars gap = WorkedDmiBars();
    gap.high.insert(gap.high.begin() + 3, 0);
    gap.low.insert(gap.low.begin() + 3, 0);
    gap.close.insert(gap.close.begin() + 3, 0);
    const DmiLines g = RunDmi(gap, 2);
    const DmiLines w = RunDmi(WorkedDmiBars(), 2);
    EXPECT_TRUE(std::isnan(g.plus[3]));
    EXPECT_TRUE(std::isnan(g.adx[3]));
    EXPECT_NEAR(g.plus[4], w.plus[3], 1e-9);
    EXPECT_NEAR(g.adx[7], w.adx[6], 1e-9);

    Bars none{{0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(RunDmi(none, 14).points, 0);
}

TEST(Directional, AdxrPairsAcrossAGap)
{
    // 3P + 2 bars of a rising, ranging market, with a gap exactly P bars before the last bar:
    // the last ADXR pairs with the bar P + 1 back.
    const double p = 2;
    Bars b;
    for (int i = 0; i < 12; ++i) {
        const double h = 10 + (i % 4) * 2 + i * 0.5;
        b.high.push_back(h);
        b.low.push_back(h - 2 - i % 3);
        b.close.push_back(h - 1);
    }
    const size_t last = b.close.size() - 1;
    const DmiLines before = RunDmi(b, p);
    b.high[last - 2] = b.low[last - 2] = b.close[last - 2] = 0;
    const DmiLines l = RunDmi(b, p);
    ASSERT_FALSE(std::isnan(l.adxr[last]));
    ASSERT_LT(l.adx[last], 75); // uncapped, so the line shows the work values
    ASSERT_LT(l.adx[last - 3], 75);
    // The ADX work values are the ADX line once it has settled.
    EXPECT_NEAR(l.adxr[last], (l.adx[last] + l.adx[last - 3]) / 2, 1e-9);
    EXPECT_FALSE(std::isnan(before.adxr[last]));
}

namespace
{
struct CciLines {
    std::vector<double> cci, average;
    int points = 0;
};
CciLines RunCci(const std::vector<double> &close, double period, int maPeriod, bool average = true)
{
    const size_t n = close.size();
    CciLines l{std::vector<double>(n), average ? std::vector<double>(n) : std::vector<double>()};
    l.points =
        Cci(close, close, close, LastBarWithClose(close), period, maPeriod, {l.cci, l.average});
    return l;
}
} // namespace

TEST(Cci, ValueTables)
{
    // Flat: every mean deviation is 0, every value 0.
    CciLines l = RunCci({5, 5, 5, 5}, 3, 2);
    ExpectTable(l.cci, {0, 0, 0, 0}, 0, "flat");
    ExpectTable(l.average, {0, 0, 0, 0}, 0, "flat average");
    // Also at prices whose sum over the window does not divide back to them exactly, and after
    // a move into the flat stretch once the window holds only the flat prices.
    for (double price : {0.7, 97.3, 1234.56}) {
        std::vector<double> close(30, price);
        close[0] = price + 1;
        const CciLines f = RunCci(close, 20, 5);
        for (int b = 21; b < 30; ++b) {
            EXPECT_EQ(f.cci[static_cast<size_t>(b)], 0) << price << " bar " << b;
            EXPECT_EQ(f.average[static_cast<size_t>(b)], 0) << price << " bar " << b;
        }
        EXPECT_NE(f.cci[5], 0) << price; // the first bar still in the window
    }

    // Short windows at the start: bar 1 has a window of two.
    l = RunCci({10, 12, 11}, 3, 1);
    // Window (10, 12): mean 11, deviation 1, CCI (12 - 11) / (0.015 x 1).
    EXPECT_NEAR(l.cci[1], 100 / 1.5, 1e-9);
    EXPECT_EQ(l.points, 3);
}

TEST(Cci, ClipsTheDrawnValueButAveragesTheRealOne)
{
    // Ten bars at 100, then one at 110: the window of 10 holds nine of 100 and the 110; mean
    // 101, deviation 1.8, CCI 9 / (0.015 x 1.8) = 333.3.
    std::vector<double> close(15, 100.0);
    close.push_back(110);
    const CciLines l = RunCci(close, 10, 1);
    EXPECT_EQ(l.cci[15], 200);
    EXPECT_NEAR(l.average[15], 9 / (0.015 * 1.8), 1e-9);
    const CciLines down = RunCci(
        std::vector<double>{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 90}, 10, 1);
    EXPECT_EQ(down.cci[12], -200);
}

TEST(Cci, AverageStartsAfterThePeriodAndRampsUp)
{
    // Period 20, average of 20: the first value the average takes in is bar 21's, divided by 20.
    std::vector<double> close;
    for (int i = 0; i < 40; ++i)
        close.push_back(100 + (i % 5) * 1.5 + i * 0.1);
    const CciLines l = RunCci(close, 20, 20);
    for (int b = 0; b <= 20; ++b)
        EXPECT_EQ(l.average[static_cast<size_t>(b)], 0) << b;
    // The unclipped value of bar 21 equals the drawn one here (it lies inside the range).
    ASSERT_LT(std::abs(l.cci[21]), 200);
    EXPECT_NEAR(l.average[21], l.cci[21] / 20, 1e-9);
    EXPECT_EQ(CciLookback(20), 21);
}

TEST(Cci, GapsAndDegeneratePeriods)
{
    // A gap gets no point on either line and leaves the windows of the following bars.
    const CciLines g = RunCci({10, 12, 0, 11, 13}, 3, 2);
    const CciLines w = RunCci({10, 12, 11, 13}, 3, 2);
    EXPECT_TRUE(std::isnan(g.cci[2]));
    EXPECT_TRUE(std::isnan(g.average[2]));
    EXPECT_NEAR(g.cci[4], w.cci[3], 1e-9);
    EXPECT_EQ(g.points, 4);

    // An average over 0 or fewer values gives no average points instead of a division by 0.
    const CciLines zero = RunCci({10, 12, 11, 13, 12}, 2, 0);
    for (double v : zero.average)
        EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(zero.points, 5);
    // The average line left out: only the CCI is written.
    EXPECT_EQ(RunCci({10, 12, 11}, 2, 5, false).points, 3);
    // A period below 1 counts as 1: a window of one bar has no deviation.
    const CciLines one = RunCci({10, 12, 11}, 0, 1);
    ExpectTable(one.cci, {0, 0, 0}, 0, "period 0");
    EXPECT_EQ(RunCci({0, 0}, 20, 20).points, 0);
}

namespace
{
struct MacdLines {
    std::vector<double> macd, signal, drawn;
    int points = 0;
};
MacdLines RunMacd(const std::vector<double> &close, int fast, int slow)
{
    const size_t n = close.size();
    MacdLines l{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
    l.points = Macd(close, LastBarWithClose(close), fast, slow, {l.macd, l.signal, l.drawn});
    return l;
}
} // namespace

TEST(Macd, ValueTable)
{
    const MacdLines l = RunMacd({10, 11, 12}, 7, 14);
    const double fast1 = 10 + 1 * 2.0 / 8, slow1 = 10 + 1 * 2.0 / 15;
    const double fast2 = fast1 + (12 - fast1) * 2 / 8, slow2 = slow1 + (12 - slow1) * 2 / 15;
    ExpectTable(l.macd, {0, fast1 - slow1, fast2 - slow2}, 1e-12, "MACD");
    const double sig2 = (fast1 - slow1) + ((fast2 - slow2) - (fast1 - slow1)) * 0.2;
    ExpectTable(l.signal, {0, fast1 - slow1, sig2}, 1e-12, "signal");
    EXPECT_EQ(l.points, 0);
}

TEST(Macd, WarmUpEdge)
{
    std::vector<double> close;
    for (int i = 0; i < 29; ++i)
        close.push_back(100 + i % 4);
    // 28 bars: no point, but every bar has its values for the read-out.
    std::vector<double> first28(close.begin(), close.begin() + 28);
    const MacdLines l28 = RunMacd(first28, 7, 14);
    EXPECT_EQ(l28.points, 0);
    EXPECT_NE(l28.macd[27], 0);
    const MacdLines l29 = RunMacd(close, 7, 14);
    EXPECT_EQ(l29.points, 1);
    EXPECT_EQ(l29.drawn[28], 1);
    EXPECT_EQ(MacdLookback(7, 14), 28);
    EXPECT_EQ(MacdLookback(14, 7), 28);
}

TEST(Macd, FlatSeriesGapsAndPeriods)
{
    const MacdLines flat = RunMacd(std::vector<double>(40, 50.0), 3, 5);
    for (size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(flat.macd[i], 0);
        EXPECT_EQ(flat.signal[i], 0);
    }
    EXPECT_EQ(flat.points, 40 - 10);

    // A gap keeps its entries at 0, leaves the averages and is not counted.
    std::vector<double> close{10, 11, 12, 13, 14, 15};
    std::vector<double> gapped{10, 11, 0, 12, 13, 14, 15};
    const MacdLines a = RunMacd(close, 1, 2), b = RunMacd(gapped, 1, 2);
    EXPECT_EQ(b.macd[2], 0);
    EXPECT_TRUE(std::isnan(b.drawn[2]));
    EXPECT_NEAR(b.macd[6], a.macd[5], 1e-12);
    EXPECT_EQ(a.points, b.points);
    // Periods below 1 are 1.
    const MacdLines z = RunMacd(close, 0, -3);
    const MacdLines o = RunMacd(close, 1, 1);
    EXPECT_EQ(z.points, o.points);
    EXPECT_EQ(RunMacd({0, 0, 0}, 7, 14).points, 0);
}
