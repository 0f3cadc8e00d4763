// The volatility stop over small bar tables: the warm-up and the bar that opens the position,
// the side it opens on, reversals on the close and on penetration, blank bars, the next stop on
// the first blank bar, and the DDS variant (start day, baseline switch, end at the first
// reversal after it).
#include "studies/indicators/pane_indicators.h"
#include "studies/indicators/volatility_stop.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    void Blank() { Add(0, 0, 0, 0); }
};

VolatilityResult RunStop(const Bars &b, VolatilityParams p, const VolatilityDds &dds = {},
                         std::vector<double> day = {})
{
    return VolatilityStop(b.open, b.high, b.low, b.close, LastBarWithClose(b.close), p, dds, day);
}

// `n` bars each with a true range of 2 around a close that rises by `step`.
Bars Steady(int n, double step, double start = 100)
{
    Bars b;
    for (int k = 0; k < n; ++k) {
        const double c = start + k * step;
        b.Add(c, c + 1, c - 1, c);
    }
    return b;
}
} // namespace

TEST(VolatilityStop, WarmUpOpensOnBarPeriodAndDrawsFromTheNext)
{
    // Period 3: bars 0..2 averaged, bar 3 opens without a point, bar 4 carries the first one.
    Bars b = Steady(6, 0.5);
    const VolatilityResult r = RunStop(b, {3, 2.0, 'C'});
    for (int i = 0; i <= 3; ++i) {
        EXPECT_TRUE(std::isnan(r.point[size_t(i)])) << i;
        EXPECT_EQ(r.stopValues[size_t(i)], 0) << i;
    }
    // Every true range is 2, so the average is 2 and the distance 4. Bar 3 closes highest:
    // long, its stop 101.5 - 4 in force on bar 4.
    EXPECT_EQ(r.direction, 1);
    EXPECT_DOUBLE_EQ(r.point[4], 101.5 - 4.0);
    // Bar 3's true range never enters the average; bar 4's does: (2*2 + 2) / 3 = 2.
    EXPECT_DOUBLE_EQ(r.stopValues[4], 102.0 - 4.0);
    EXPECT_DOUBLE_EQ(r.point[5], 102.0 - 4.0);
    EXPECT_DOUBLE_EQ(r.lastStop, 102.5 - 4.0);
    EXPECT_EQ(r.colour[4], 255);
}

TEST(VolatilityStop, OpensLongOnlyOnTheHighestCloseTiesIncluded)
{
    struct Case {
        const char *name;
        double openingClose;
        int direction;
    };
    for (const Case &c : {Case{"higher", 105, 1}, Case{"tie", 102, 1}, Case{"lower", 101, -1}}) {
        Bars b;
        b.Add(100, 101, 99, 100);
        b.Add(102, 103, 101, 102);
        b.Add(c.openingClose, c.openingClose + 1, c.openingClose - 1, c.openingClose);
        const VolatilityResult r = RunStop(b, {2, 1.0, 'C', 1, 2});
        EXPECT_EQ(r.direction, c.direction) << c.name;
        // Short positions take the lowest close of the window as their extreme.
        const double extreme = c.direction == 1 ? std::max(c.openingClose, 102.0) : 100.0;
        EXPECT_DOUBLE_EQ(r.stop, extreme - c.direction * r.distance) << c.name;
    }
}

TEST(VolatilityStop, CloseAndPenetrationReversals)
{
    // Long with a stop of 96.5 on bar 4; bar 4 dips below the stop but closes above it.
    Bars b = Steady(4, 0.5);
    b.Add(101, 102, 95, 100);
    struct Case {
        char type;
        double open;
        int direction;
    };
    for (const Case &c : {Case{'C', 101, 1}, Case{'P', 101, -1}}) {
        Bars t = b;
        t.open[4] = c.open;
        const VolatilityResult r = RunStop(t, {3, 2.0, c.type});
        EXPECT_EQ(r.direction, c.direction) << c.type;
        EXPECT_DOUBLE_EQ(r.point[4], 101.5 - 4.0) << c.type;
    }
    // An open of 0 never counts as through the stop; the open alone below the stop does.
    Bars open0 = Steady(4, 0.5);
    open0.Add(0, 102, 98, 100);
    EXPECT_EQ(RunStop(open0, {3, 2.0, 'P'}).direction, 1);
    Bars openBelow = Steady(4, 0.5);
    openBelow.Add(96, 102, 98, 100);
    const VolatilityResult r = RunStop(openBelow, {3, 2.0, 'P'});
    EXPECT_EQ(r.direction, -1);
    // Reversed at the close: the new short stop is the close plus the distance.
    EXPECT_DOUBLE_EQ(r.stop, 100 + r.distance);
}

TEST(VolatilityStop, BlankBarsArePassedOverAndTheNextStopSitsOnTheFirstBlankBar)
{
    Bars b = Steady(3, 0.5);
    b.Blank(); // a gap inside the chart: no count, no point, no change of the previous close
    b.Add(101.5, 102.5, 100.5, 101.5);
    b.Add(102, 103, 101, 102);
    Bars plain = Steady(3, 0.5);
    plain.Add(101.5, 102.5, 100.5, 101.5);
    plain.Add(102, 103, 101, 102);
    const VolatilityResult gapped = RunStop(b, {3, 2.0, 'C'});
    const VolatilityResult r = RunStop(plain, {3, 2.0, 'C'});
    EXPECT_TRUE(std::isnan(gapped.point[3]));
    EXPECT_DOUBLE_EQ(gapped.point[5], r.point[4]);
    // Without blank bars after the last priced bar there is no next-stop point; with them the
    // first one carries the stop for the next bar.
    EXPECT_EQ(
        std::count_if(r.point.begin(), r.point.end(), [](double v) { return !std::isnan(v); }), 1);
    Bars future = plain;
    future.Blank();
    future.Blank();
    const VolatilityResult f = RunStop(future, {3, 2.0, 'C'});
    EXPECT_DOUBLE_EQ(f.point[5], r.lastStop);
    EXPECT_TRUE(std::isnan(f.point[6]));
    // Too few bars for a position: the next stop is 0 in the long side's colour.
    Bars few = Steady(2, 0.5);
    few.Blank();
    const VolatilityResult none = RunStop(few, {3, 2.0, 'C', 7, 8});
    EXPECT_EQ(none.direction, 0);
    EXPECT_DOUBLE_EQ(none.point[2], 0);
    EXPECT_EQ(none.colour[2], 7);
}

TEST(VolatilityStop, DdsVariantStartsOnItsDaySwitchesAtTheBaselineAndEnds)
{
    // Rising bars: long from the start day; the stop climbs over the baseline, switches to the
    // fixed parameters, and a later drop reverses and ends the run.
    Bars b = Steady(14, 1.0);
    b.Add(105, 106, 90, 91);
    b.Add(91, 92, 90, 91);
    b.Blank();
    std::vector<double> day;
    for (size_t i = 0; i < b.close.size(); ++i)
        day.push_back(1000 + double(i));
    VolatilityDds dds;
    dds.drawing = dds.ddsOn = true;
    dds.startDay = 1006;
    dds.mode = 'L';
    dds.baseline = 104;
    const VolatilityResult r = RunStop(b, {3, 1.0, 'C', 255, 65280}, dds, day);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(std::isnan(r.point[size_t(i)])) << i;
    // The start day's point is 0: no stop was in force on it.
    EXPECT_DOUBLE_EQ(r.point[6], 0);
    EXPECT_DOUBLE_EQ(r.legDay, 1006);
    ASSERT_GT(r.switchDay, 1006);
    EXPECT_EQ(r.params.color1, 0xFFFF);
    EXPECT_DOUBLE_EQ(r.params.con, 4.5);
    // Bars after the switch are drawn yellow while long.
    const size_t switched = size_t(r.switchDay - 1000);
    EXPECT_EQ(r.colour[switched + 1], 0xFFFF);
    // The drop on bar 14 reverses: the run ends there and draws nothing after it.
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.exitDay, 1014);
    EXPECT_TRUE(std::isnan(r.point[15]));
    EXPECT_TRUE(std::isnan(r.point[16]));
}
