// Position/date conversion over bar labels and bar times, on date and intraday charts.
#include "chart/bar_dates.h"

#include "core/numfmt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chart;

namespace
{

struct Bars {
    std::vector<std::string> labels;
    std::vector<int32_t> times;
    int Count() const { return static_cast<int>(labels.size()); }
    std::string_view Label(int i) const { return labels[static_cast<size_t>(i)]; }
    bool Time(int i, int32_t &t) const
    {
        if (static_cast<size_t>(i) >= times.size())
            return false;
        t = times[static_cast<size_t>(i)];
        return true;
    }
};

// Daily bars: bar i dated first + i, except where `labels` says otherwise.
Bars DailyBars(int first, int count)
{
    Bars b;
    for (int i = 0; i < count; ++i)
        b.labels.push_back(IntToStr(first + i));
    return b;
}

TDateTime At(int day, int hhmm)
{
    return day + EncodeTime(hhmm / 100, hhmm % 100, 0, 0);
}

TEST(BarDates, DailyChartConversions)
{
    Bars b = DailyBars(37995, 8); // bar 5 is dated 38000
    struct Case {
        double x;
        TDateTime date;
    } toDate[] = {{5.25, 38000.25},   {5.0, 38000}, {-2.5, 37995 - 0.5}, {-2.0, 37995}, {8.3, 0},
                  {7.999, 38002.999}, {100, 0}};
    for (const Case &c : toDate)
        EXPECT_DOUBLE_EQ(PositionToDate(b, c.x, false), c.date) << c.x;
    EXPECT_DOUBLE_EQ(*DateToPosition(b, 38000.25, false), 5.25);
    EXPECT_DOUBLE_EQ(*DateToPosition(b, 38000.0, false), 4.0);
    EXPECT_DOUBLE_EQ(*DateToPosition(b, 37990.5, false), -0.5); // before the first bar
    // Within the last bar's day: on the last bar, though no bar follows it.
    EXPECT_DOUBLE_EQ(*DateToPosition(b, 38002.75, false), 7.75);
    // Beyond the last bar is told apart from bar 0.
    EXPECT_FALSE(DateToPosition(b, 38003.5, false).has_value());
    EXPECT_FALSE(DateToPosition(b, 38003, false).has_value());
    EXPECT_FALSE(DateToPosition(b, 0, false).has_value());
    EXPECT_FALSE(DateToPosition(b, -5, false).has_value());
    EXPECT_FALSE(DateToPosition(Bars{}, 38000, false).has_value());
    EXPECT_EQ(PositionToDate(Bars{}, 0, false), 0);
}

TEST(BarDates, DatesWithAFractionRoundTripOnDailyAndWeeklyCharts)
{
    Bars daily = DailyBars(38000, 20);
    Bars weekly;
    for (int i = 0; i < 20; ++i)
        weekly.labels.push_back(IntToStr(38001 + 7 * i));
    for (const Bars *b : {&daily, &weekly})
        for (double x = -0.75; x < 20; x += 0.37) {
            if (x - std::trunc(x) == 0)
                continue;
            const TDateTime t = PositionToDate(*b, x, false);
            ASSERT_GT(t, 0);
            const auto back = DateToPosition(*b, t, false);
            ASSERT_TRUE(back.has_value()) << x;
            EXPECT_NEAR(*back, x, 1e-9) << x;
            EXPECT_NEAR(PositionToDate(*b, *back, false), t, 1e-9) << x;
        }
}

TEST(BarDates, WeekendMapsIntoTheFridayCell)
{
    Bars b = DailyBars(37999, 9);        // bar 8 = 38007
    b.labels.push_back(IntToStr(38010)); // bar 9 three days later (a Monday after a Friday)
    const TDateTime saturdayNoon = 38008.5;
    EXPECT_DOUBLE_EQ(*DateToPosition(b, saturdayNoon, false), 8.5);
    EXPECT_DOUBLE_EQ(PositionToDate(b, 8.5, false), 38007.5);
}

TEST(BarDates, LabelsThatAreNotNumbersAreSkipped)
{
    Bars b = DailyBars(38000, 4);
    b.labels[1] = "x1";
    b.labels[2] = "";
    EXPECT_DOUBLE_EQ(PositionToDate(b, 1.5, false), 38003.5);
    EXPECT_DOUBLE_EQ(*DateToPosition(b, 38001.5, false), 2.5); // bar 3 answers
}

TEST(BarDates, IntradayChartConversions)
{
    Bars b;
    const int times[] = {930, 945, 1000, 1015, 1030, 1045};
    for (int t : times) {
        b.labels.push_back("38000");
        b.times.push_back(t);
    }
    EXPECT_DOUBLE_EQ(PositionToDate(b, 4.49, true), At(38000, 1030));
    EXPECT_DOUBLE_EQ(PositionToDate(b, 3.5, true), At(38000, 1030));
    EXPECT_DOUBLE_EQ(PositionToDate(b, -0.7, true), At(38000, 930));
    EXPECT_EQ(PositionToDate(b, 6.3, true), 0);
    EXPECT_DOUBLE_EQ(*DateToPosition(b, At(38000, 1022), true), 4.0);
    EXPECT_DOUBLE_EQ(*DateToPosition(b, At(38000, 1030), true), 4.0);
    EXPECT_DOUBLE_EQ(*DateToPosition(b, At(37999, 1200), true), 0.0);
    EXPECT_FALSE(DateToPosition(b, At(38000, 1100), true).has_value());
    // Every bar round-trips through its date and time.
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(*DateToPosition(b, PositionToDate(b, i, true), true), i);
    // A bar time that is no time of day is skipped.
    b.times[4] = 1075;
    EXPECT_DOUBLE_EQ(PositionToDate(b, 4, true), At(38000, 1045));
    b.times[4] = 2400;
    EXPECT_DOUBLE_EQ(*DateToPosition(b, At(38000, 1022), true), 5.0);
}

} // namespace

// Read once, the bar moments answer every date as the scan over the labels does: in order, with
// labels that are no date, with dates out of order, and on intraday bars.
TEST(BarDates, MomentsReadOnceAnswerAsTheScan)
{
    Bars inOrder = DailyBars(37995, 40);
    Bars gaps = inOrder;
    gaps.labels[0] = "";
    gaps.labels[7] = "x";
    gaps.labels[39] = "-";
    Bars outOfOrder = inOrder;
    std::swap(outOfOrder.labels[10], outOfOrder.labels[20]);
    outOfOrder.labels[30] = IntToStr(37990);
    Bars intraday;
    for (int i = 0; i < 30; ++i) {
        intraday.labels.push_back(IntToStr(38000 + i / 10));
        intraday.times.push_back(930 + (i % 10) * 15);
    }
    intraday.times[12] = 2500; // no time of day
    struct Case {
        const char *what;
        const Bars *bars;
        bool intraday;
    } cases[] = {{"in order", &inOrder, false},
                 {"labels that are no date", &gaps, false},
                 {"out of order", &outOfOrder, false},
                 {"intraday", &intraday, true}};
    for (const Case &c : cases) {
        const BarMoments moments(*c.bars, c.intraday);
        for (double t = 37980; t < 38050; t += 0.125) {
            const TDateTime date = c.intraday ? t + 0.4 + 0.0001 * (t - 37980) : t;
            EXPECT_EQ(moments.Position(date), DateToPosition(*c.bars, date, c.intraday))
                << c.what << " " << date;
        }
        EXPECT_FALSE(moments.Position(0).has_value()) << c.what;
        EXPECT_FALSE(moments.Position(-3).has_value()) << c.what;
    }
}
