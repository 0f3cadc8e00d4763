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

TEST(SwingRun, EntersAtTheSwingHighAndReversesAtAWorseOpen)
{
    const SwingRun run = RunSwingSystem(EntryAndReversal().View(), 1);
    const std::vector<double> entry = {0, 0, 0, 0, 13, 13, 9};
    // Long: the stop at the latest price trough (10); short: at the ASI high's price (15).
    const std::vector<double> sar = {0, 0, 0, 0, 10, 10, 15};
    const std::vector<int> position = {0, 0, 0, 0, 1, 1, -1};
    EXPECT_EQ(run.entryByBar, entry);
    EXPECT_EQ(run.sarByBar, sar);
    EXPECT_EQ(run.position, position);
    EXPECT_EQ(run.validBars, 7);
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
