// The swing index of one bar and the swing system's run over small hand-checked series.
#include "sysview/swing_compute.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sysview;

namespace
{

TEST(SwingIndex, EachCaseOfTheRange)
{
    struct Case {
        const char *what;
        double o, h, l, c, oy, cy, limit, expected;
    };
    const Case cases[] = {
        {"A largest", 10, 12, 10, 11, 9, 9, 1, 150},
        {"B largest", 10, 10, 7, 8, 10, 10, 2, -75},
        {"range largest", 10, 12, 8, 11, 9, 10, 1, 1.75 / 4.25 * 100},
        {"A equal to B above the range: first case", 12, 12, 12, 12, 10, 10, 1, 200},
        {"range equal to A above B: first case", 10, 12, 10, 11, 10, 10, 4, 18.75},
        {"no range to measure", 10, 10, 10, 10, 10, 10, 1, 0},
        {"no limit", 10, 12, 10, 11, 9, 9, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_NEAR(SwingIndex(k.o, k.h, k.l, k.c, k.oy, k.cy, k.limit), k.expected, 1e-9);
    }
}

struct Bars {
    std::vector<double> o, h, l, c;
    void Add(double open, double high, double low, double close)
    {
        o.push_back(open);
        h.push_back(high);
        l.push_back(low);
        c.push_back(close);
    }
    void InsertBlank(size_t at)
    {
        for (auto *v : {&o, &h, &l, &c})
            v->insert(v->begin() + static_cast<long>(at), 0.0);
    }
    SwingBars View() const { return {o, h, l, c}; }
};

// An ASI high on bar 2 (high 13), broken by bar 4; bar 6 opens below the stop.
Bars EntryAndReversal()
{
    Bars b;
    b.Add(10, 11, 9, 10);
    b.Add(10, 12, 10, 11);
    b.Add(11, 13, 11, 12);
    b.Add(12, 12.5, 10, 10.5);
    b.Add(11, 14, 11, 13.5);
    b.Add(13.5, 15, 13, 14.5);
    b.Add(9, 9.5, 8, 8.5);
    return b;
}

// Falling highs find no price peak, so the short taken on bar 4 (the low of the ASI low on
// bar 2 broken) starts with a stop of 0; bar 5 makes a higher high all the same. The ASI
// high on bar 5 sets the stop on bar 6, pulled to that bar's high as the ASI has risen more
// than 60 above the short's mark; bar 7 breaks it.
Bars FirstShortBeforeAnyPeak()
{
    Bars b;
    b.Add(20, 21, 19, 20);
    b.Add(20, 20.9, 19.5, 20.5);
    b.Add(20.5, 20.8, 18, 18.5);
    b.Add(18.5, 20.6, 18.4, 20);
    b.Add(19.5, 20.4, 17.5, 18);
    b.Add(18, 20.3, 17.8, 20);
    b.Add(20, 20.2, 18.5, 18.8);
    b.Add(19.5, 21, 19.4, 20.8);
    return b;
}

TEST(SwingRun, EntriesStopsAndReversals)
{
    struct Case {
        const char *what;
        Bars bars;
        std::vector<double> entry, sar;
        std::vector<int> position;
    };
    const Case cases[] = {
        // Long: the stop at the latest price trough (10); bar 6 opens below it and reverses
        // at its open; short: at the ASI high's price (15).
        {"enters at the swing high and reverses at a worse open",
         EntryAndReversal(),
         {0, 0, 0, 0, 13, 13, 9},
         {0, 0, 0, 0, 10, 10, 15},
         {0, 0, 0, 0, 1, 1, -1}},
        // A stop of 0 stops nothing: the short holds through bar 5's higher high until the
        // stop set on bar 6 is broken on bar 7, which reverses at that stop.
        {"a first short with stop 0 holds to the next signal",
         FirstShortBeforeAnyPeak(),
         {0, 0, 0, 0, 18, 18, 18, 20.2},
         {0, 0, 0, 0, 0, 0, 20.2, 17.5},
         {0, 0, 0, 0, -1, -1, -1, 1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const SwingRun run = RunSwingSystem(k.bars.View(), 1);
        EXPECT_EQ(run.entryByBar, k.entry);
        EXPECT_EQ(run.sarByBar, k.sar);
        EXPECT_EQ(run.position, k.position);
        EXPECT_EQ(run.validBars, static_cast<int>(k.entry.size()));
    }
}

TEST(SwingRun, FewerThanFourBarsWithDataOrNoLimitGiveNothing)
{
    Bars b = EntryAndReversal();
    for (auto *v : {&b.o, &b.h, &b.l, &b.c})
        v->resize(3);
    const SwingRun few = RunSwingSystem(b.View(), 1);
    EXPECT_EQ(few.sarByBar, std::vector<double>(3, 0.0));
    EXPECT_EQ(few.entryByBar, std::vector<double>(3, 0.0));

    const SwingRun noLimit = RunSwingSystem(EntryAndReversal().View(), 0);
    EXPECT_EQ(noLimit.sarByBar, std::vector<double>(7, 0.0));
    EXPECT_EQ(noLimit.asi, std::vector<double>(7, 0.0));
}

TEST(SwingRun, ABarWithoutDataRepeatsTheBarBeforeIt)
{
    const SwingRun plain = RunSwingSystem(EntryAndReversal().View(), 1);
    for (size_t at : {2u, 5u, 6u}) {
        SCOPED_TRACE(at);
        Bars b = EntryAndReversal();
        b.InsertBlank(at);
        const SwingRun gap = RunSwingSystem(b.View(), 1);
        EXPECT_EQ(gap.sarByBar[at], gap.sarByBar[at - 1]);
        EXPECT_EQ(gap.entryByBar[at], gap.entryByBar[at - 1]);
        for (size_t i = 0; i < plain.sarByBar.size(); ++i) {
            const size_t j = i < at ? i : i + 1;
            EXPECT_EQ(gap.sarByBar[j], plain.sarByBar[i]) << i;
            EXPECT_EQ(gap.entryByBar[j], plain.entryByBar[i]) << i;
        }
    }
}

} // namespace
