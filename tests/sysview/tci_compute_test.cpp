// The TCI market table's name matching and the system's run over a small hand-checked series.
#include "sysview/tci_compute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sysview;

namespace
{

TEST(TciMarketTable, NamesMatchByTheTableRules)
{
    struct Case {
        const char *name;
        int rank;
        double factor;
        double value;
        bool matched;
    };
    const Case cases[] = {
        // A '-' skips the rest of a word, up to and including its blank or hyphen.
        {"BRITISH POUND", 2, 0.46, 62500, true},
        {"CANADIAN DOLLAR", 3, 1.88, 100000, true},
        // The mini contract's row comes before the plain one.
        {"MINI S&P 500", 13, 1.64, 50, true},
        {"S&P 500 INDEX", 13, 1.64, 250, true},
        {"gold comex", 7, 2.26, 100, true},
        // No row: the defaults.
        {"PALLADIUM", 99, 1.43, 1000, false},
        // After a partial match the search goes on at the mismatching character.
        {"CCORN", 99, 1.43, 1000, false},
        // Only the first 20 characters count.
        {"XXXXXXXXXXXXXXXXXXXXCOFFEE", 99, 1.43, 1000, false},
        {"XXXXXXXXXXXXXXCOFFEE", 4, 0.51, 375, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool matched = !c.matched;
        const TciMarket m = LookupTciMarket(c.name, matched);
        EXPECT_EQ(matched, c.matched);
        EXPECT_EQ(m.Rank, c.rank);
        EXPECT_DOUBLE_EQ(m.Factor, c.factor);
        EXPECT_DOUBLE_EQ(m.ValuePerPoint, c.value);
    }
}

TEST(TciMarketTable, PatternsNeverReadPastTheName)
{
    EXPECT_FALSE(TciPatternMatches("", "GOLD"));
    EXPECT_FALSE(TciPatternMatches("GOL", "GOLD"));
    EXPECT_TRUE(TciPatternMatches("XGOLD", "GOLD"));
    EXPECT_FALSE(TciPatternMatches("B", "B-POUND"));
}

// Bars 0 to 14 rise by one a bar; bar 15 turns the trend down, bar 16 opens below the stop.
struct Series {
    std::vector<double> open, high, low, close;
    std::vector<int> day;
    void Add(double o, double h, double l, double c)
    {
        open.push_back(o);
        high.push_back(h);
        low.push_back(l);
        close.push_back(c);
        day.push_back(40000 + static_cast<int>(day.size()));
    }
    TciBars Bars() const { return {open, high, low, close, day}; }
};

Series TurnAndGap()
{
    Series s;
    for (int i = 0; i < 15; ++i) {
        const double c = 100 + i;
        s.Add(c, c + 0.5, c - 0.5, c);
    }
    s.Add(105, 105.5, 104.5, 105);
    s.Add(99, 99.5, 98, 98.5);
    return s;
}

TEST(TciRun, EntryTurnStopAndReversalAtTheOpen)
{
    const Series s = TurnAndGap();
    std::vector<TciMark> marks;
    const TciMarket market; // 1.43, 1000 per point
    const TciState st = RunTciSystem(s.Bars(), market, marks);

    // The long entered on bar 10 shows no mark; the turn on bar 15 places the stop
    // low - ATR x factor, ATR = (4 x 1.5 + 9.5) / 5.
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].bar, 15);
    EXPECT_TRUE(marks[0].longPosition);
    EXPECT_NEAR(marks[0].value, 104.5 - 3.1 * 1.43, 1e-9);
    EXPECT_NEAR(st.TurnStop, 104.5 - 3.1 * 1.43, 1e-9);

    // Bar 16 opens below the stop: the long leaves at the open and reverses there.
    EXPECT_EQ(st.Position, -1);
    EXPECT_DOUBLE_EQ(st.EntryPrice, 99);
    EXPECT_DOUBLE_EQ(st.TradeEquity, (99 - 110) * 1000.0);
    EXPECT_DOUBLE_EQ(st.EntryDate, 40016);
    EXPECT_TRUE(st.Entered);
    EXPECT_DOUBLE_EQ(st.Sar, 0);
    EXPECT_DOUBLE_EQ(st.LastClose, 98.5);
}

TEST(TciRun, TheFirstTenBarsAndBarsWithoutDataTakeNoPart)
{
    Series s;
    for (int i = 0; i < 10; ++i)
        s.Add(100 + i, 100.5 + i, 99.5 + i, 100 + i);
    std::vector<TciMark> marks;
    EXPECT_EQ(RunTciSystem(s.Bars(), {}, marks).Position, 0);

    // Bar 10's average true range is its own range over five.
    s.Add(110, 110.5, 109.5, 110);
    TciState st = RunTciSystem(s.Bars(), {}, marks);
    EXPECT_DOUBLE_EQ(st.Atr, 1.0 / 5);
    EXPECT_EQ(st.Position, 1);
    EXPECT_DOUBLE_EQ(st.EntryPrice, 110);

    // A bar without data after it changes nothing.
    s.Add(0, 0, 0, 0);
    const TciState again = RunTciSystem(s.Bars(), {}, marks);
    EXPECT_EQ(again.Position, st.Position);
    EXPECT_DOUBLE_EQ(again.Atr, st.Atr);
    EXPECT_TRUE(marks.empty());
}

} // namespace
