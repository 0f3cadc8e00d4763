// The parabolic stop-and-reverse over small bar tables: the opening window, reversals (also on
// the start bar), the entry prices, the acceleration factor and its cap, the point beyond the
// last bar, blank bars and the system variant's gating.
#include "studies/indicators/pane_indicators.h"
#include "studies/indicators/stop_and_reverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace indicators;

namespace
{
struct Bars {
    std::vector<double> open, high, low, close;
    void Add(double o, double h, double l, double c)
    {
        open.push_back(o);
        high.push_back(h);
        low.push_back(l);
        close.push_back(c);
    }
};

ParabolicResult RunSar(const Bars &b, ParabolicParams p = {},
                       const ParabolicSystem *system = nullptr, std::vector<double> day = {})
{
    return Parabolic(b.open, b.high, b.low, b.close, LastBarWithClose(b.close), p, system, day);
}

// Four bars of opening window (high 12, low 9), then the bars of the test.
Bars Window()
{
    Bars b;
    b.Add(10, 11, 9, 10);
    b.Add(10, 12, 9.5, 11);
    b.Add(11, 12, 10, 11);
    b.Add(11, 11.5, 10, 11);
    return b;
}

// A flat window (high 10, low 9), then `n` bars each one higher.
Bars Rising(int n)
{
    Bars b;
    for (int k = 0; k < 4; ++k)
        b.Add(9.5, 10, 9, 9.5);
    for (int k = 0; k < n; ++k)
        b.Add(10.75 + k, 11 + k, 10.5 + k, 10.8 + k);
    return b;
}
} // namespace

TEST(Parabolic, StartBarCanReverseAtOnce)
{
    struct Case {
        const char *name;
        double open;
        double entry; // recorded entry of the short position
    };
    // The open beyond the stop is the entry; otherwise the stop itself.
    const Case cases[] = {{"opens above the stop", 11.5, 9}, {"opens below the stop", 8.8, 8.8}};
    for (const Case &c : cases) {
        Bars b = Window();
        b.Add(c.open, 12.5, 8.5, 9); // reaches the window's high: long, stop 9; trades below it
        b.Add(0, 0, 0, 0);           // blank bar after the data
        const ParabolicResult r = RunSar(b);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isnan(r.stop[static_cast<size_t>(i)])) << c.name << i;
        // The reversal bar's point is at the old stop in the old side's colour; the stop for
        // the next bar is the long side's extreme, lifted to the bar's high.
        EXPECT_DOUBLE_EQ(r.stop[4], 9) << c.name;
        EXPECT_EQ(r.side[4], 1) << c.name;
        EXPECT_DOUBLE_EQ(r.stop[5], 12.5) << c.name;
        EXPECT_EQ(r.side[5], -1) << c.name;
        EXPECT_EQ(r.records[4].direction, -1);
        EXPECT_EQ(r.records[4].entryBar, 4);
        EXPECT_DOUBLE_EQ(r.records[4].entryPrice, c.entry) << c.name;
        EXPECT_DOUBLE_EQ(r.records[4].nextStop, 12.5);
        EXPECT_DOUBLE_EQ(r.records[5].nextStop, 12.5);
        EXPECT_DOUBLE_EQ(r.records[5].entryPrice, c.entry);
        EXPECT_EQ(r.records[3].direction, 0);
    }
}

TEST(Parabolic, AccelerationGrowsWithNewHighsUpToItsCap)
{
    struct Case {
        const char *name;
        ParabolicParams params;
        std::vector<double> factors; // from the second bar of the position
    };
    const Case cases[] = {
        {"defaults stop at 0.20",
         {0.2, 0.02, 0.02},
         {0.04, 0.06, 0.08, 0.10, 0.12, 0.14, 0.16, 0.18, 0.20, 0.20, 0.20, 0.20, 0.20}},
        // The factor is never cut back to the maximum.
        {"a step past the maximum stays",
         {0.2, 0.04, 0.02},
         {0.06, 0.10, 0.14, 0.18, 0.22, 0.22, 0.22, 0.22, 0.22}},
    };
    for (const Case &c : cases) {
        const int n = static_cast<int>(c.factors.size()) + 1;
        const Bars b = Rising(n);
        const ParabolicResult r = RunSar(b, c.params);
        // The stop of a bar moves by the factor times the distance to the new high.
        for (size_t k = 0; k < c.factors.size(); ++k) {
            const size_t i = 5 + k;
            const double af = (r.stop[i + 1] - r.stop[i]) / (b.high[i] - r.stop[i]);
            EXPECT_NEAR(af, c.factors[k], 1e-9) << c.name << " bar " << i;
        }
        for (size_t i = 4; i < b.close.size(); ++i) {
            EXPECT_EQ(r.records[i].direction, 1);
            EXPECT_EQ(r.records[i].entryBar, 4);
            EXPECT_DOUBLE_EQ(r.records[i].entryPrice, 10.75); // the open above the window's high
            // After a long bar the next stop is below that bar's low and the one before.
            EXPECT_LE(r.records[i].nextStop, b.low[i]);
            EXPECT_LE(r.records[i].nextStop, b.low[i - 1]);
        }
        // The first stop is the window's low, clamped there by the window's last low.
        EXPECT_DOUBLE_EQ(r.stop[4], 9);
        EXPECT_DOUBLE_EQ(r.stop[5], 9);
    }
}

TEST(Parabolic, ShortDataBlankBarsAndNoBars)
{
    // Fewer than five bars with a close: the only point is on the blank bar after them, at the
    // window's high in the short colour.
    Bars few;
    few.Add(10, 11, 9, 10);
    few.Add(10, 12, 9.5, 11);
    few.Add(11, 12, 10, 11);
    few.Add(0, 0, 0, 0);
    const ParabolicResult r = RunSar(few);
    EXPECT_TRUE(std::isnan(r.stop[2]));
    EXPECT_DOUBLE_EQ(r.stop[3], 12);
    EXPECT_EQ(r.side[3], -1);

    // Without a bar after them nothing is drawn.
    Bars none = few;
    none.open.pop_back();
    none.high.pop_back();
    none.low.pop_back();
    none.close.pop_back();
    for (double s : RunSar(none).stop)
        EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(RunSar(Bars{}).stop.size(), 1u);

    // A blank bar inside the data gets no point and changes nothing.
    Bars gap = Rising(6);
    Bars withGap = gap;
    withGap.open.insert(withGap.open.begin() + 7, 0);
    withGap.high.insert(withGap.high.begin() + 7, 0);
    withGap.low.insert(withGap.low.begin() + 7, 0);
    withGap.close.insert(withGap.close.begin() + 7, 0);
    const ParabolicResult a = RunSar(gap), g = RunSar(withGap);
    EXPECT_TRUE(std::isnan(g.stop[7]));
    EXPECT_DOUBLE_EQ(g.stop[8], a.stop[7]);
    EXPECT_DOUBLE_EQ(g.stop.back(), a.stop.back());
    EXPECT_EQ(g.records[8].entryBar, 4);
}

TEST(Parabolic, SystemVariantShowsPointsOnlyOnceTheThresholdIsReached)
{
    const Bars b = Rising(8); // bars 0..11
    std::vector<double> day;
    for (int i = 0; i < 12; ++i)
        day.push_back(1000 + i);
    // The system starts at bar 1 (its bar 0); its position changes at its bar 9 (chart bar 10),
    // which clears the threshold again.
    std::vector<int32_t> position(12, 1);
    position[9] = position[10] = -1;
    std::vector<double> equity(12, 0);
    equity[6] = 500; // chart bar 7 reaches the threshold
    equity[9] = 500; // and bar 10, whose position changes
    ParabolicSystem system{1001, 1005, 300, equity, position};
    const ParabolicResult r = RunSar(b, {}, &system, day);
    for (int i = 0; i < 12; ++i) {
        const bool shown = i >= 7 && i <= 9;
        EXPECT_EQ(!std::isnan(r.stop[static_cast<size_t>(i)]), shown) << i;
        EXPECT_EQ(r.records[static_cast<size_t>(i)].shown, shown ? 1 : 0) << i;
    }
    EXPECT_FALSE(std::isnan(r.stop[12]));

    // A market without a threshold: no point at all, records still written.
    system.threshold = 0;
    const ParabolicResult none = RunSar(b, {}, &system, day);
    for (double s : none.stop)
        EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(none.records[8].direction, 1);
}

// A result that an earlier call left, over other bars or the system variant, gives what a
// fresh one gives: no stop, side or record of the earlier bars stays behind.
TEST(Parabolic, ReusedResultHoldsNothingOfTheCallBefore)
{
    Bars longer = Rising(40), shorter = Window();
    shorter.Add(11, 11.2, 8, 8.5); // reverses
    shorter.Add(0, 0, 0, 0);       // blank
    shorter.Add(8.5, 9, 8, 8.2);
    std::vector<double> equity(60, 500), day(60);
    std::vector<int32_t> position(60, 1);
    for (size_t i = 0; i < day.size(); ++i)
        day[i] = 40000 + static_cast<double>(i);
    const ParabolicSystem system{40000, 40001, 100, equity, position};
    const auto same = [](const ParabolicResult &a, const ParabolicResult &b) {
        ASSERT_EQ(a.stop.size(), b.stop.size());
        for (size_t i = 0; i < a.stop.size(); ++i) {
            EXPECT_TRUE(std::isnan(a.stop[i]) ? std::isnan(b.stop[i]) : a.stop[i] == b.stop[i])
                << i;
            EXPECT_EQ(a.side[i], b.side[i]) << i;
            EXPECT_EQ(a.records[i].shown, b.records[i].shown) << i;
            EXPECT_EQ(a.records[i].direction, b.records[i].direction) << i;
            EXPECT_EQ(a.records[i].entryBar, b.records[i].entryBar) << i;
            EXPECT_EQ(a.records[i].entryPrice, b.records[i].entryPrice) << i;
            EXPECT_EQ(a.records[i].nextStop, b.records[i].nextStop) << i;
        }
        EXPECT_EQ(a.thresholdReached, b.thresholdReached);
        EXPECT_EQ(a.barNumber, b.barNumber);
    };
    struct Step {
        const Bars *bars;
        const ParabolicSystem *system;
    };
    // Longer bars, then shorter; the system variant, then the plain one; then the same again.
    const Step steps[] = {{&longer, &system}, {&shorter, nullptr}, {&longer, nullptr},
                          {&longer, &system}, {&shorter, &system}, {&shorter, nullptr}};
    ParabolicResult reused;
    for (const Step &st : steps) {
        const Bars &b = *st.bars;
        const std::span<const double> days(day.data(), b.close.size());
        Parabolic(b.open, b.high, b.low, b.close, LastBarWithClose(b.close), {}, reused, st.system,
                  days);
        same(reused, RunSar(b, {}, st.system, {days.begin(), days.end()}));
    }
}
