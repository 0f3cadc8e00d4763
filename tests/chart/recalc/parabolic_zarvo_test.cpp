// The parabolic Zarvo Plus trade state derived from the Zarvo Plus summary and the SAR records.
#include "chart/parabolic_zarvo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace chart;

namespace
{

struct Record {
    bool Signal = false;
    int Direction = 0;
    int StartBar = 0;
    double EntryPrice = 0;
    double Sar = 0;
};
struct State {
    bool Fresh = false;
    bool SarMoved = false;
    int Direction = 0;
    int EntryDate = 0;
    double EntryPrice = 0;
    double Sar = 0;
    double PrevTradeEquity = 0;
    double OpenEquity = 0;
};

struct Chart {
    std::vector<long long> days;
    std::vector<double> opens, closes;
    ParaBarsView View() const
    {
        ParaBarsView v;
        v.count = static_cast<int>(days.size());
        v.day = [this](int i, long long &d) {
            d = days[static_cast<size_t>(i)];
            return true;
        };
        v.open = [this](int i) { return opens[static_cast<size_t>(i)]; };
        v.close = [this](int i) { return closes[static_cast<size_t>(i)]; };
        return v;
    }
};

TEST(ParabolicZarvoPlus, LongStoppedAtTheOpenOnAGapThenReEntered)
{
    ZarvoSummaryView sum;
    sum.entryDate = 38000.7;
    sum.position = 1;
    sum.sar = 95;
    sum.entryPrice = 100;
    sum.prevTradeEquity = 7;
    sum.openEquity = 3;
    Chart c{{38000, 38001, 38002, 38003, 38004},
            {100, 104, 90, 96, 0},
            {101, 105, 92, 99, 0}}; // bar 4 is a blank future bar
    std::vector<Record> r(5);
    r[0] = {true, 1, 0, 100, 96};
    r[1] = {true, 1, 0, 100, 97};
    r[2] = {true, -1, 2, 92, 106}; // turns short; opens at 90, below the SAR of 97
    r[3] = {true, 1, 3, 98, 93};   // long again from bar 3
    State st;
    st.Sar = 96;
    DeriveParaZarvoPlus(sum, r.data(), r.size(), c.View(), 10.0, st);
    // After bar 2: stopped at the open 90, (90 - 100) x 10; then bar 3 re-enters.
    EXPECT_DOUBLE_EQ(st.PrevTradeEquity, -100);
    EXPECT_EQ(st.Direction, 1);
    EXPECT_FALSE(st.Fresh);
    EXPECT_EQ(st.EntryDate, 38003);
    EXPECT_DOUBLE_EQ(st.EntryPrice, 98);
    EXPECT_DOUBLE_EQ(st.OpenEquity, (99 - 98) * 10.0);
    EXPECT_DOUBLE_EQ(st.Sar, 95); // the larger of the summary SAR and the record's
    EXPECT_TRUE(st.SarMoved);
}

TEST(ParabolicZarvoPlus, ShortStoppedAtTheSarAndUnsignalledBarsTakeTheSummary)
{
    ZarvoSummaryView sum;
    sum.position = -1;
    sum.sar = 110;
    sum.entryPrice = 100;
    sum.sarChanged = true;
    sum.entryDate = 38000;
    sum.openEquity = 5;
    Chart c{{38000, 38001, 38002}, {99, 101, 100}, {98, 104, 100}};
    std::vector<Record> r(3);
    r[0] = {true, -1, 0, 100, 108};
    r[1] = {true, 1, 1, 101, 95}; // turns long; opens at 101, below the SAR 108: exit at SAR
    State st;
    DeriveParaZarvoPlus(sum, r.data(), 2, c.View(), 1.0, st);
    EXPECT_DOUBLE_EQ(st.PrevTradeEquity, 100 - 108.0);
    EXPECT_EQ(st.Direction, 0);
    EXPECT_DOUBLE_EQ(st.OpenEquity, 0);
    EXPECT_DOUBLE_EQ(st.Sar, 110);
    // Bar 2 has no record (only two exist): skipped, never read.
    r[2] = {false, 0, 0, 0, 0};
    DeriveParaZarvoPlus(sum, r.data(), 3, c.View(), 1.0, st);
    EXPECT_EQ(st.Direction, -1);
    EXPECT_TRUE(st.Fresh);
    EXPECT_TRUE(st.SarMoved);
    EXPECT_DOUBLE_EQ(st.OpenEquity, 5);
    EXPECT_EQ(st.EntryDate, 38000);
}

TEST(ParabolicZarvoPlus, ASystemWithoutAStopLeavesTheSarToTheRecords)
{
    // Zarvo Plus has set no stop (0): a short trade's buy stop is the SAR's, not 0.
    ZarvoSummaryView sum;
    sum.position = -1;
    sum.entryDate = 38000;
    sum.entryPrice = 100;
    Chart c{{38000, 38001}, {99, 97}, {98, 96}};
    std::vector<Record> r(2);
    r[0] = {true, -1, 0, 100, 104};
    r[1] = {true, -1, 0, 100, 101};
    State st;
    DeriveParaZarvoPlus(sum, r.data(), 1, c.View(), 1.0, st);
    EXPECT_DOUBLE_EQ(st.Sar, 104);
    DeriveParaZarvoPlus(sum, r.data(), 2, c.View(), 1.0, st);
    EXPECT_DOUBLE_EQ(st.Sar, 101);
    EXPECT_DOUBLE_EQ(st.OpenEquity, 100 - 96.0);
    // A long one took the SAR's already.
    sum.position = 1;
    r[0].Direction = r[1].Direction = 1;
    DeriveParaZarvoPlus(sum, r.data(), 2, c.View(), 1.0, st);
    EXPECT_DOUBLE_EQ(st.Sar, 101);
}

TEST(ParabolicZarvoPlus, BarsBeforeTheEntryKeepTheStateButFreshAndSarMoved)
{
    ZarvoSummaryView sum;
    sum.entryDate = 39000;
    sum.position = 1;
    Chart c{{38000, 38001}, {1, 1}, {1, 1}};
    std::vector<Record> r(2);
    State st;
    st.Fresh = false;
    st.SarMoved = true;
    st.Direction = -1;
    st.EntryPrice = 42;
    DeriveParaZarvoPlus(sum, r.data(), r.size(), c.View(), 1.0, st);
    EXPECT_TRUE(st.Fresh);
    EXPECT_FALSE(st.SarMoved);
    EXPECT_EQ(st.Direction, -1);
    EXPECT_DOUBLE_EQ(st.EntryPrice, 42);
}

TEST(ParabolicZarvoPlus, LastBarWithClose)
{
    const std::vector<double> closes = {5, 6, 0, 0};
    EXPECT_EQ(LastBarWithClose(4, [&](int i) { return closes[static_cast<size_t>(i)]; }), 1);
    EXPECT_EQ(LastBarWithClose(4, [](int) { return 0.0; }), 0);
    EXPECT_EQ(LastBarWithClose(1, [](int) { return 0.0; }), 0);
    EXPECT_EQ(LastBarWithClose(0, [](int) { return 0.0; }), 0);
}

} // namespace
