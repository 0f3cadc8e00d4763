// Value tables of the pane oscillators with user lines: warm-up edges, the kinds and their
// running values, gaps (close 0), flat windows and degenerate periods.
#include "studies/indicators/range_oscillators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace indicators;

namespace
{
constexpr double N = NoPoint;

void ExpectTable(const std::vector<double> &got, const std::vector<double> &want,
                 const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << what << " bar " << i << " = " << got[i];
        else
            EXPECT_NEAR(got[i], want[i], 1e-3) << what << " bar " << i;
    }
}

struct Bars {
    std::vector<double> high, low, close;
};

// Eight bars whose windows of three give raw values 25, 80, 83.333 and 66.667 from bar 4 on.
Bars Small()
{
    return {{10, 11, 12, 12, 11, 13, 14, 15},
            {8, 9, 9, 10, 8, 9, 12, 13},
            {9, 10, 11, 10, 9, 12, 13, 13}};
}

struct StoResult {
    std::vector<double> k, d;
    int points;
};
StoResult RunSto(const Bars &b, double period, double p1, double p2, StochasticKind kind)
{
    StoResult r{std::vector<double>(b.close.size(), -1), std::vector<double>(b.close.size(), -1),
                0};
    r.points = Stochastic(b.high, b.low, b.close, LastBarWithClose(b.close), period, p1, p2, kind,
                          {r.k, r.d});
    return r;
}
} // namespace

TEST(Stochastic, KindsOverTheSameBars)
{
    struct Case {
        const char *name;
        StochasticKind kind;
        double p1, p2;
        double k6, d6, k7, d7;
    };
    const Case cases[] = {
        // %D the simple average of the raw values of bars 6 and 5.
        {"fast", StochasticKind::Fast, 2, 1, 83.333, 81.667, 66.667, 75},
        // The second average takes bar 5's raw value, which was never smoothed.
        {"simple", StochasticKind::Simple, 2, 2, 81.667, 80.833, 75, 78.333},
        // Running values start at 0: the first %K is a third of the raw value.
        {"smoothed", StochasticKind::Smoothed, 3, 3, 27.778, 9.259, 40.741, 19.753},
        // With 3 the weight is 2 / 4: the first %K is half of the raw value.
        {"exponential", StochasticKind::Exponential, 3, 3, 41.667, 20.833, 54.167, 37.5},
    };
    for (const Case &c : cases) {
        const StoResult r = RunSto(Small(), 3, c.p1, c.p2, c.kind);
        ExpectTable(r.k, {N, N, N, N, N, N, c.k6, c.k7}, std::string(c.name) + " %K");
        ExpectTable(r.d, {N, N, N, N, N, N, c.d6, c.d7}, std::string(c.name) + " %D");
        EXPECT_EQ(r.points, 2) << c.name;
    }
}

TEST(Stochastic, WarmUpEdgeWithTheDefaults)
{
    Bars b;
    for (int i = 0; i < 14; ++i) {
        b.high.push_back(10 + i % 4);
        b.low.push_back(5 + i % 3);
        b.close.push_back(8 + i % 2);
    }
    const StoResult r = RunSto(b, 5, 3, 3, StochasticKind::Simple);
    // Computing starts after bar 5; five raw values exist at bar 10.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(std::isnan(r.k[static_cast<size_t>(i)])) << i;
    for (int i = 10; i < 14; ++i)
        EXPECT_FALSE(std::isnan(r.k[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(r.points, 4);
}

TEST(Stochastic, GapsFlatWindowsAndPeriods)
{
    // A blank bar (close 0) gets no point and is passed over by the window of the next bars.
    Bars gap = Small();
    gap.close[5] = 0;
    const StoResult g = RunSto(gap, 3, 1, 1, StochasticKind::Fast);
    ExpectTable(g.k, {N, N, N, N, N, N, N, 71.429}, "gap %K");
    ExpectTable(g.d, {N, N, N, N, N, N, N, 71.429}, "gap %D");

    // A window without range gets no point.
    const Bars flat{std::vector<double>(8, 5), std::vector<double>(8, 5),
                    std::vector<double>(8, 5)};
    EXPECT_EQ(RunSto(flat, 1, 1, 1, StochasticKind::Simple).points, 0);

    // Periods below 1 are 1.
    const StoResult zero = RunSto(Small(), 0, -3, 0, StochasticKind::Fast);
    const StoResult one = RunSto(Small(), 1, 1, 1, StochasticKind::Fast);
    ExpectTable(zero.k, one.k, "period 0 %K");
    ExpectTable(zero.d, one.d, "period 0 %D");

    // Blank bars after the data and no bars at all.
    Bars tail = Small();
    tail.high.push_back(0);
    tail.low.push_back(0);
    tail.close.push_back(0);
    EXPECT_EQ(RunSto(tail, 3, 2, 1, StochasticKind::Fast).points, 2);
    EXPECT_EQ(RunSto(Bars{}, 3, 3, 3, StochasticKind::Simple).points, 0);
}

TEST(Stochastic, TypeTextChoosesTheKindAndAnyOtherLetterTheRawOne)
{
    const std::pair<const char *, StochasticKind> cases[] = {
        {"F", StochasticKind::Fast},        {"A", StochasticKind::Simple},
        {"Slow", StochasticKind::Smoothed}, {"E", StochasticKind::Exponential},
        {"", StochasticKind::Simple},       {"a", StochasticKind::Raw},
        {"X", StochasticKind::Raw},         {"f", StochasticKind::Raw},
    };
    for (const auto &[text, kind] : cases)
        EXPECT_EQ(StochasticKindOf(text), kind) << '"' << text << '"';
    for (StochasticKind k : {StochasticKind::Fast, StochasticKind::Simple, StochasticKind::Smoothed,
                             StochasticKind::Exponential})
        EXPECT_EQ(StochasticKindOf(std::string(1, StochasticLetter(k))), k);
}

TEST(Momentum, ValueTables)
{
    struct Case {
        const char *name;
        std::vector<double> close;
        int period;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"plain", {10, 12, 11, 15, 14}, 2, {0, 0, 0, 3, 3}},
        // The blank bar gets no point and is not counted: bar 3 compares with bar 0.
        {"gap", {10, 12, 0, 11, 15, 14}, 2, {0, 0, N, 1, 3, 3}},
        // The comparison bar is the bar itself.
        {"period 0", {10, 12, 11, 15}, 0, {0, 0, 0, 0}},
        {"negative period", {10, 12, 11, 15}, -3, {0, 0, 0, 0}},
        // The data run out at bar 0, whose close is not above 0.
        {"comparison close not above 0", {-5, 0, 0, 0, 12}, 2, {0, N, N, N, 0}},
        {"data run out", {10, 0, 0, 0, 12}, 2, {0, N, N, N, 2}},
        {"blank tail", {10, 12, 11, 15, 0, 0}, 2, {0, 0, 0, 3, N, N}},
    };
    for (const Case &c : cases) {
        std::vector<double> out(c.close.size(), -1);
        Momentum(c.close, LastBarWithClose(c.close), c.period, out);
        ExpectTable(out, c.want, c.name);
    }
}

namespace
{
struct FlowBars {
    std::vector<double> high, low, close, volume;
};
// Typical prices (from bar 1) 10, 9, 11, 11, 10 with money flows 1000, 1800, 1100, 550, 1000.
FlowBars Flow()
{
    return {{10, 11, 10, 12, 12, 11},
            {8, 9, 8, 10, 10, 9},
            {9, 10, 9, 11, 11, 10},
            {100, 100, 200, 100, 50, 100}};
}
std::vector<double> RunMfi(const FlowBars &b, double period)
{
    std::vector<double> out(b.close.size(), -1);
    MoneyFlow(b.high, b.low, b.close, b.volume, LastBarWithClose(b.close), period, out);
    return out;
}
} // namespace

TEST(MoneyFlow, ValueTables)
{
    FlowBars gap = Flow();
    gap.close[2] = 0;
    FlowBars noVolume = Flow();
    noVolume.volume[2] = 0;
    FlowBars lateStart = Flow();
    lateStart.close[0] = 0;
    struct Case {
        const char *name;
        FlowBars bars;
        double period;
        std::vector<double> want;
    };
    const Case cases[] = {
        // Bar 1 rises against bar 0, which has no typical price; bar 4 equals bar 3, adds to
        // neither flow and keeps the ratio of bar 3; bar 5 has only a falling flow.
        {"period 2", Flow(), 2, {N, 100, 35.714, 37.931, 37.931, 0}},
        // The bar after a blank bar rises against it.
        {"gap", gap, 2, {N, 100, N, 100, 100, 0}},
        // A falling bar without volume brings no falling flow.
        {"volume 0", noVolume, 2, {N, 100, 100, 100, 100, 0}},
        // The first bar with a close gets no point.
        {"late start", lateStart, 2, {N, N, 100, 100, 100, 0}},
    };
    for (const Case &c : cases)
        ExpectTable(RunMfi(c.bars, c.period), c.want, c.name);
    ExpectTable(RunMfi(Flow(), 0), RunMfi(Flow(), 1), "period 0 is 1");
    EXPECT_EQ(MoneyFlow({}, {}, {}, {}, -1, 14, {}), 0);
}

// A letter that names no kind: %K is the raw stochastic (the fast kind's %K), %D is 0.
TEST(Stochastic, TheRawKindPlotsTheRawValueAndAZeroD)
{
    Bars b;
    for (int i = 0; i < 30; ++i) {
        b.high.push_back(110 + (i * 7) % 9);
        b.low.push_back(100 - (i * 5) % 7);
        b.close.push_back(102 + (i * 3) % 8);
    }
    const auto fast = RunSto(b, 5, 3, 3, StochasticKind::Fast);
    const auto raw = RunSto(b, 5, 3, 3, StochasticKind::Raw);
    EXPECT_EQ(raw.points, fast.points);
    ASSERT_GT(raw.points, 0);
    for (size_t i = 0; i < b.close.size(); ++i) {
        ASSERT_EQ(HasPoint(raw.k[i]), HasPoint(fast.k[i])) << i;
        if (!HasPoint(fast.k[i]))
            continue;
        EXPECT_EQ(raw.k[i], fast.k[i]) << i;
        EXPECT_EQ(raw.d[i], 0) << i;
    }
}
