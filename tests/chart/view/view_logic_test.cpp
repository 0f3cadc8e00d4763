// The chart view's pure pieces: pane bands, label texts, blank-bar dating.
#include "chart/axis_labels.h"
#include "chart/view.h"
#include "core/datetime.h"

#include <gtest/gtest.h>

#include <string>

using BarPeriod = chart::ChartPeriod;

TEST(PaneBands, ZeroToEightPanes)
{
    struct Row {
        int panes;
        double priceEnd, paneEnd, firstPaneStart, lastPaneStart;
    };
    // Up to six panes every pane is 15 % high; from seven on they share 90 % so the price pane
    // keeps 10 % of the chart.
    const Row rows[] = {
        {0, 99, 100, 0, 0},
        {1, 84, 85, 85, 85},
        {2, 69, 70, 85, 70},
        {3, 54, 55, 85, 55},
        {4, 39, 40, 85, 40},
        {5, 24, 25, 85, 25},
        {6, 9, 10, 85, 10},
        {7, 9, 10, 100 - 90.0 / 7, 10},
        {8, 9, 10, 100 - 90.0 / 8, 10},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.panes);
        const auto l = chart::PaneBands(r.panes, 0);
        EXPECT_DOUBLE_EQ(l.price.start, 1);
        EXPECT_NEAR(l.price.end, r.priceEnd, 1e-9);
        EXPECT_DOUBLE_EQ(l.pricePane.start, 0);
        EXPECT_NEAR(l.pricePane.end, r.paneEnd, 1e-9);
        ASSERT_EQ(static_cast<int>(l.panes.size()), r.panes);
        if (r.panes == 0)
            continue;
        EXPECT_DOUBLE_EQ(l.panes.front().end, 100);
        EXPECT_NEAR(l.panes.front().start, r.firstPaneStart, 1e-9);
        EXPECT_NEAR(l.panes.back().start, r.lastPaneStart, 1e-9);
        // The panes stack without gaps up to the price pane.
        for (size_t m = 1; m < l.panes.size(); ++m)
            EXPECT_NEAR(l.panes[m].end, l.panes[m - 1].start, 1e-9);
        EXPECT_GT(l.price.end, l.price.start);
    }
}

TEST(PaneBands, TurningPointMarginsKeepThePriceBandOpen)
{
    // Three margins: the price band starts at 16 and ends 15 above its pane's end.
    auto l = chart::PaneBands(2, 3);
    EXPECT_DOUBLE_EQ(l.price.start, 16);
    EXPECT_DOUBLE_EQ(l.price.end, 99 - 15 - 30);
    // Five panes would leave the band upside down; the panes give way instead.
    l = chart::PaneBands(5, 3);
    EXPECT_GT(l.price.end, l.price.start);
    EXPECT_NEAR(l.pricePane.end, 40, 1e-9);
}

TEST(AxisLabels, VolumeInKAndM)
{
    const std::pair<const char *, const char *> rows[] = {
        {"999", "999"},      {"1000", "1K"},
        {"1500", "1.5K"},    {"99999", "100K"},
        {"100000", "0.1M"},  {"2500000", "2.5M"},
        {"12,345", "12.3K"}, {"-5000", "-5000"},
        {"abc", "abc"},      {"", ""},
    };
    for (const auto &[in, out] : rows)
        EXPECT_EQ(chart::VolumeLabel(in), out) << in;
}

TEST(AxisLabels, BarDatesDailyWeeklyAndMinute)
{
    const std::string monday = std::to_string(static_cast<int>(EncodeDate(2004, 1, 12)));
    const std::string friday = std::to_string(static_cast<int>(EncodeDate(2004, 1, 9)));
    EXPECT_EQ(chart::BarDateLabel(monday, false, 0, false), "1/12/2004");
    EXPECT_EQ(chart::BarDateLabel(friday, false, 0, false), "1/9/2004"); // a weekly bar's Friday
    EXPECT_EQ(chart::BarDateLabel(monday, true, 930, true), "09:30\r1/12/2004");
    EXPECT_EQ(chart::BarDateLabel(monday, true, 1605, true), "16:05\r1/12/2004");
    EXPECT_EQ(chart::BarDateLabel("x12", false, 0, false), "");
    EXPECT_EQ(chart::BarDateLabel(monday, true, 0, false), ""); // no time for the bar
    EXPECT_EQ(chart::FormatBarTime(930), "09:30");
    EXPECT_EQ(chart::FormatBarTime(0), "00:00");
    EXPECT_EQ(chart::FormatBarTime(1605), "16:05");
}

namespace
{
std::string Ymd(TDateTime d)
{
    return std::to_string(DateToYmd(d));
}

// Labels (yyyymmdd) of n blank bars and the date they leave for the next one.
std::string DateBlankBars(std::optional<BarPeriod> p, chart::BlankBarClock &c, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        long long serial = 0;
        int time = 0;
        EXPECT_TRUE(chart::NextBlankBar(p, c, serial, time));
        out += Ymd(static_cast<double>(serial));
        if (p == BarPeriod::IntraDay)
            out += "@" + std::to_string(time);
        out += " ";
    }
    return out + "-> " + Ymd(c.lastBarDate);
}
} // namespace

TEST(BlankBars, DatedByThePeriod)
{
    struct Row {
        BarPeriod period;
        TDateTime from;
        int n;
        const char *expected;
    };
    const Row rows[] = {
        {BarPeriod::Daily, EncodeDate(2004, 1, 9), 3, "20040109 20040112 20040113 -> 20040114"},
        {BarPeriod::Daily, EncodeDate(2004, 1, 10), 1, "20040112 -> 20040113"}, // from a Saturday
        {BarPeriod::Weekly, EncodeDate(2004, 1, 10), 1, "20040109 -> 20040116"},
        {BarPeriod::Monthly, EncodeDate(2004, 2, 1), 1, "20040131 -> 20040301"},
        {BarPeriod::Monthly, EncodeDate(2004, 12, 1), 1, "20041130 -> 20050101"},
        {BarPeriod::Quarterly, EncodeDate(2004, 12, 31), 1, "20041231 -> 20050331"},
        {BarPeriod::Quarterly, EncodeDate(2004, 3, 31), 1, "20040331 -> 20040630"},
        {BarPeriod::Yearly, EncodeDate(2004, 12, 31), 1, "20041231 -> 20051231"},
    };
    for (const Row &r : rows) {
        chart::BlankBarClock c;
        c.lastBarDate = r.from;
        EXPECT_EQ(DateBlankBars(r.period, c, r.n), r.expected);
    }
}

TEST(BlankBars, IntradayRunsToTheSessionEndThenStartsTheNextDay)
{
    chart::BlankBarClock c;
    c.lastBarDate = EncodeDate(2004, 1, 10); // a Saturday: weekends are not skipped intraday
    c.clock = 1555;
    c.step = 5;
    c.sessionOpen = 930;
    c.sessionClose = 1600;
    EXPECT_EQ(DateBlankBars(BarPeriod::IntraDay, c, 3),
              "20040110@1600 20040111@930 20040111@935 -> 20040111");

    // An invalid step leaves clock and date as they were.
    c.clock = 1000;
    c.step = 77;
    EXPECT_EQ(DateBlankBars(BarPeriod::IntraDay, c, 1), "20040111@1000 -> 20040111");

    // Without a period no bar can be dated.
    long long serial = 0;
    int time = 0;
    EXPECT_FALSE(chart::NextBlankBar(std::nullopt, c, serial, time));
}
