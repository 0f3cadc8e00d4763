// The bar building of a chart load over a fake reader stream: daily gap bars, blank future
// bars, the cut step, the checks of each reader bar, intraday steps, and the weekly, monthly,
// quarterly and yearly merges with their labels.
#include "chart/period_bars.h"

#include "core/datetime.h"
#include "ui/messagebox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace chart;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{

// Splits a YYYYMMDD number by integer division: 20040109 gives 20040109 / 10000 = 2004, / 100 %
// 100 = 1 and % 100 = 9.
TDateTime D(int ymd)
{
    return EncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}
// The whole day number, because BarStore::day holds int days and not TDateTime values.
int Day(int ymd)
{
    return static_cast<int>(D(ymd));
}

ReaderBar Bar(int ymd, float o, float h, float l, float c, int32_t v = 10, int32_t oi = 20,
              int32_t time = 0)
{
    ReaderBar b;
    // Zeroing the whole struct gives the fields not set below a fixed value, and MergesAndLabels
    // compares whole bars with memcmp.
    std::memset(&b, 0, sizeof b);
    b.year = ymd / 10000;
    b.month = ymd / 100 % 100;
    b.day = ymd % 100;
    // The date goes in unchecked, so a day such as 20040230 can be built here and handed to the
    // engine as a damaged bar.
    b.date = ymd;
    b.time = time;
    b.open = o;
    b.high = h;
    b.low = l;
    b.close = c;
    b.volume = v;
    b.openInterest = oi;
    return b;
}
ReaderBar Bar(int ymd, float c)
{
    // For a positive close the low is half of it and the high is one above, so no price is 0 and
    // the bar passes the price checks. A close of 0 gives a low of 0 too.
    return Bar(ymd, c, c + 1, c * 0.5f, c);
}

// One load over a list of reader bars, as LoadBars drives the engine.
struct Load {
    // Kept from one Run to the next, as are the bars and the settings. A second Run on the same
    // Load is therefore a reload that starts from the CutDate and PrevLoadEnd the first one left.
    LoadState state;
    BarStore bars;
    LoadSettings set;
    LoadHooks hooks;
    std::vector<std::string> boxes;
    // Runs parallel to fedCounts: fed[i] is the bar handed to the systems and fedCounts[i] the bar
    // count that came with it.
    std::vector<ReaderBar> fed;
    std::vector<int> fedCounts;
    std::vector<int> progress;
    bool closing = false;
    TDateTime today = 0;

    Load()
    {
        // Two blank future bars, which is why the counts below are the real bars + 2 unless a test
        // sets maxS itself.
        set.maxS = 2;
        // The hooks capture this, so a Load has to stay where it was built; a copy would go on
        // writing into the first object.
        hooks.message = [this](const std::string &text, const std::string &caption, unsigned) {
            boxes.push_back(caption + ": " + text);
        };
        hooks.feed = [this](const ReaderBar &b, TDateTime, int count) {
            fed.push_back(b);
            fedCounts.push_back(count);
        };
        hooks.closing = [this] { return closing; };
        hooks.progress = [this](int p) { progress.push_back(p); };
        hooks.today = [this] { return today; };
    }

    // Plays one load in the order StartLoad, ReadBars, Complete. Complete is left out when the
    // program is closing or no bar came in, so an empty stream ends with no blank bars either.
    BarLoadEngine::ReadEnd Run(const std::vector<ReaderBar> &in)
    {
        BarLoadEngine engine(state, bars, set, hooks);
        engine.StartLoad();
        size_t k = 0;
        // Acts as the reader: 1 with the next bar copied out, 0 once the list is used up. The
        // index k lives outside the lambda, so it carries on from call to call.
        const auto end = engine.ReadBars([&](ReaderBar *b) {
            if (k >= in.size())
                return 0;
            *b = in[k++];
            return 1;
        });
        if (end != BarLoadEngine::ReadEnd::Closing && engine.HasBars())
            engine.Complete();
        return end;
    }
    std::vector<int> Days() const { return bars.day; }
};

// --- Daily charts ----------------------------------------------------------------------------

TEST(DailyBars, FridayToTuesdayGetsGapBarsWithWeekendsOffAndOn)
{
    // Friday 9 to Tuesday 13 January 2004. With weekends off just Monday the 12th is filled in, 3
    // bars in all; with weekends on the 10th, 11th and 12th are, 5 bars in all.
    struct Case {
        bool weekends;
        std::vector<int> days; // real and gap bars
    } cases[] = {
        {false, {20040109, 20040112, 20040113}},
        {true, {20040109, 20040110, 20040111, 20040112, 20040113}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.weekends);
        Load l;
        l.set.weekends = c.weekends;
        l.Run({Bar(20040109, 50), Bar(20040113, 52)});
        const size_t real = c.days.size();
        ASSERT_EQ(l.bars.Count(), static_cast<int>(real) + 2);
        for (size_t i = 0; i < real; ++i)
            EXPECT_EQ(l.bars.day[i], Day(c.days[i])) << i;
        // The gap bars stand at price 0 with volume and open interest 0.
        for (size_t i = 1; i + 1 < real; ++i) {
            EXPECT_EQ(l.bars.close[i], 0);
            EXPECT_EQ(l.bars.open[i], 0);
            EXPECT_EQ(l.bars.volume[i], 0);
            EXPECT_EQ(l.bars.openInterest[i], 0);
        }
        EXPECT_EQ(l.bars.close[real - 1], 52);
        // Blank future bars get no volume or open interest entry. The size of volume is thus the
        // number of real and gap bars, and the tests below use it to count bars without the
        // blanks.
        EXPECT_EQ(l.bars.volume.size(), real);
        EXPECT_EQ(l.bars.openInterest.size(), real);
        // Blank future bars skip the weekend even with weekend bars on.
        EXPECT_EQ(l.bars.day[real], Day(20040114));
        EXPECT_EQ(l.bars.day[real + 1], Day(20040115));
        // The systems get every reader bar and a zero-price filler per gap day.
        ASSERT_EQ(l.fed.size(), real);
        // Indices 1 to real - 2 are the gap days; the first and last fed bars are the two from the
        // reader.
        for (size_t i = 1; i + 1 < real; ++i) {
            EXPECT_EQ(l.fed[i].date, c.days[i]);
            EXPECT_EQ(l.fed[i].year, c.days[i] / 10000);
            EXPECT_EQ(l.fed[i].close, 0.0f);
            EXPECT_EQ(l.fed[i].time, 0);
            EXPECT_EQ(l.fedCounts[i], static_cast<int>(i)); // the gap bar's own index
        }
        EXPECT_EQ(l.state.BarCount, l.bars.Count());
    }
}

TEST(DailyBars, BlankBarsAfterAFridayStartOnMondayAndMaxSZeroStillGivesOne)
{
    for (int maxS : {0, -3, 1, 3}) {
        SCOPED_TRACE(maxS);
        Load l;
        l.set.maxS = maxS;
        l.set.weekends = true;
        l.Run({Bar(20040108, 50), Bar(20040109, 51)});
        // A maxS of 0 or -3 still leaves one blank bar: max(0, 1) = max(-3, 1) = 1.
        const int blanks = std::max(maxS, 1);
        ASSERT_EQ(l.bars.Count(), 2 + blanks);
        // Monday to Wednesday. The last bar is Friday the 9th, and the weekend is skipped although
        // weekend bars are switched on.
        const int expected[] = {20040112, 20040113, 20040114};
        for (int k = 0; k < blanks; ++k) {
            EXPECT_EQ(l.bars.day[2 + k], Day(expected[k]));
            EXPECT_EQ(l.bars.close[2 + k], 0);
        }
        EXPECT_EQ(l.bars.volume.size(), 2u);
    }
}

TEST(DailyBars, OutOfOrderBarIsAppendedAsItComesWithoutGapBars)
{
    Load l;
    // From the 7th back to the 5th the date step is negative and from the 5th to the 6th it is one
    // day, so neither leaves a day to fill.
    l.Run({Bar(20040107, 50), Bar(20040105, 49), Bar(20040106, 48)});
    // The comparison takes the first three entries because the blank bars follow them in the same
    // vector.
    EXPECT_THAT(std::vector<int>(l.bars.day.begin(), l.bars.day.begin() + 3),
                ElementsAre(Day(20040107), Day(20040105), Day(20040106)));
}

TEST(DailyBars, CutDateStepsOneBarPerReload)
{
    const std::vector<ReaderBar> week = {Bar(20040105, 1), Bar(20040106, 2), Bar(20040107, 3),
                                         Bar(20040108, 4), Bar(20040109, 5)};
    Load l;
    // The bar dated on the cut is still shown. Thursday's bar is the first past it: it ends the
    // read, stays out of the chart, and its date becomes the new cut.
    l.state.CutDate = D(20040107);
    EXPECT_EQ(l.Run(week), BarLoadEngine::ReadEnd::Stopped);
    // Monday to Wednesday shown; the first blank bar is Thursday, the bar left out.
    EXPECT_EQ(l.bars.close[2], 3);
    EXPECT_EQ(l.bars.day[3], Day(20040108));
    EXPECT_EQ(l.bars.close[3], 0);
    EXPECT_EQ(l.state.CutDate, D(20040108));
    EXPECT_EQ(l.state.PrevLoadEnd, D(20040108));
    // The next plain reload shows Thursday too.
    l.Run(week);
    // The cut now stands on Thursday, so Thursday is shown and Friday's bar stops the load, moving
    // the cut on to the 9th.
    EXPECT_EQ(l.bars.close[3], 4);
    EXPECT_EQ(l.state.CutDate, D(20040109));
    // A reload from a menu command stays at the end of the load before.
    l.set.menuRebuild = true;
    // This cut lies past all the data and would let the whole week through. With menuRebuild set,
    // PrevLoadEnd decides instead. It holds the first date left out, so the load ends before
    // Thursday and index 3 is blank.
    l.state.CutDate = D(20040120);
    l.state.PrevLoadEnd = D(20040108);
    l.Run(week);
    EXPECT_EQ(l.bars.close[2], 3);
    EXPECT_EQ(l.bars.close[3], 0);
}

TEST(DailyBars, CutPastTheDataDatesTheFirstBlankBarOnTheNextWeekday)
{
    Load l;
    l.state.CutDate = D(20040301);
    // Thursday and Friday: the blank bars follow from Monday, none shares a real bar's date.
    EXPECT_EQ(l.Run({Bar(20040108, 1), Bar(20040109, 2)}), BarLoadEngine::ReadEnd::Ended);
    EXPECT_EQ(l.bars.day[2], Day(20040112));
    EXPECT_EQ(l.bars.day[3], Day(20040113));
    // A cut that no bar passes comes back to the last bar read, here from 1 March to 9 January.
    EXPECT_EQ(l.state.CutDate, D(20040109));
}

TEST(DailyBars, CutStoppedOnAWeekendBarMovesTheCutToMonday)
{
    Load l;
    l.set.weekends = true;
    l.state.CutDate = D(20040109);
    l.Run({Bar(20040108, 1), Bar(20040109, 2), Bar(20040110, 3)}); // Thu, Fri, Sat
    // Saturday's bar ends the load, but the cut goes to Monday the 12th and not to Saturday the
    // 10th.
    EXPECT_EQ(l.state.CutDate, D(20040112));
    EXPECT_EQ(l.bars.day[2], Day(20040112)); // blank bars skip the weekend
}

TEST(DailyBars, WhatIfBarIsShownOnlyOnTheFirstWeekdayAfterTheLastBar)
{
    struct Case {
        // The last bar is Friday the 9th. Monday the 12th is the next weekday and is shown; the
        // 13th is one weekday late, and the 10th is a Saturday.
        int whatIfDay;
        bool shown;
    } cases[] = {{20040112, true}, {20040113, false}, {20040110, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.whatIfDay);
        Load l;
        // The values follow the date as open, high, low and close.
        l.set.whatIf = {D(c.whatIfDay), 10, 12, 9, 11};
        l.Run({Bar(20040108, 1), Bar(20040109, 2)}); // Thursday, Friday
        if (c.shown) {
            EXPECT_EQ(l.bars.day[2], Day(20040112));
            EXPECT_EQ(l.bars.close[2], 11);
            EXPECT_EQ(l.bars.high[2], 12);
            EXPECT_EQ(l.bars.day[3], Day(20040113)); // blanks follow from Tuesday
            // Two real bars, the what-if bar and two blank bars: the what-if bar comes on top of
            // the blanks and does not replace one.
            EXPECT_EQ(l.bars.Count(), 2 + 1 + 2);
        } else {
            EXPECT_EQ(l.bars.close[2], 0);
            EXPECT_EQ(l.bars.day[2], Day(20040112));
            EXPECT_EQ(l.bars.Count(), 2 + 2);
        }
        // The what-if bar, like a blank bar, adds no volume entry.
        EXPECT_EQ(l.bars.volume.size(), 2u);
    }
}

TEST(ReaderBarChecks, BadPricesAreSkippedAndBadDatesGetOneBoxALoad)
{
    Load l;
    // 30 February and month 13 do not exist. Both bars are dropped, and the second adds no further
    // box in the same load.
    ReaderBar badDate1 = Bar(20040230, 5);
    ReaderBar badDate2 = Bar(20041301, 5);
    ReaderBar zeroLow = Bar(20040106, 5, 6, 0, 5);
    ReaderBar zeroClose = Bar(20040107, 5, 6, 4, 0);
    l.Run({Bar(20040105, 1), badDate1, zeroLow, zeroClose, badDate2, Bar(20040108, 2)});
    EXPECT_THAT(l.boxes, ElementsAre("Data Error: Invalid Date in data"));
    // Monday, gap Tuesday and Wednesday, Thursday.
    EXPECT_EQ(l.bars.close[0], 1);
    // The zero-price bars of the 6th and 7th are dropped and their days filled as gap bars, which
    // puts Thursday at index 3.
    EXPECT_EQ(l.bars.close[3], 2);
    EXPECT_EQ(l.state.LastReadDate, D(20040108));
    EXPECT_EQ(l.state.LastClose, 2);
    // The gap bars' price of 0 does not enter the closes: the close before Thursday's 2 is still
    // Monday's 1.
    EXPECT_EQ(l.state.PrevClose, 1);
}

TEST(ReaderBarChecks, ESignalZeroCloseBarTakesThePreviousDate)
{
    Load l;
    l.set.dataType = 12;
    // The cut equals the first bar's date, so a bar dated the 7th would normally end the load. The
    // zero-close bar takes the date of the 5th and is kept, where other data types would skip it.
    l.state.CutDate = D(20040105); // no cut test for the zero-close bar
    l.Run({Bar(20040105, 1), Bar(20040107, 0, 0, 0, 0)});
    EXPECT_EQ(l.bars.day[1], Day(20040105));
    EXPECT_EQ(l.bars.close[1], 0);
    EXPECT_EQ(l.bars.volume.size(), 2u);
}

TEST(ReaderBarChecks, ReportsStopAtTheirDateAndClosingStopsAtOnce)
{
    const std::vector<ReaderBar> bars = {Bar(20040105, 1), Bar(20040106, 2), Bar(20040107, 3)};
    for (int report = 0; report < 3; ++report) {
        Load l;
        (report == 0   ? l.set.tciReport
         : report == 1 ? l.set.zarvoPlusReport
                       : l.set.jolvReport) = true;
        // All three dates are set, but just one report flag is on in each pass, so the stop comes
        // from that flag's own date.
        l.set.tciReportDate = l.set.zarvoPlusReportDate = l.set.jolvReportDate = D(20040106);
        EXPECT_EQ(l.Run(bars), BarLoadEngine::ReadEnd::Stopped);
        // The bar dated on the report date is taken, and the one of the 7th no longer is.
        EXPECT_EQ(l.state.LastReadDate, D(20040106));
    }
    // During a report a bar whose date does not encode gets the box like any other.
    Load r;
    r.set.jolvReport = true;
    // Later than all the bars, so the report does not stop this load and it runs to the end of the
    // data.
    r.set.jolvReportDate = D(20040110);
    EXPECT_EQ(r.Run({Bar(20040105, 1), Bar(20040230, 2), Bar(20040106, 3)}),
              BarLoadEngine::ReadEnd::Ended);
    EXPECT_THAT(r.boxes, ElementsAre("Data Error: Invalid Date in data"));
    EXPECT_EQ(r.state.LastReadDate, D(20040106));

    Load l;
    l.closing = true;
    // Closing is already set when the read starts, so no bar is stored, and Run leaves out
    // Complete.
    EXPECT_EQ(l.Run(bars), BarLoadEngine::ReadEnd::Closing);
    EXPECT_EQ(l.bars.Count(), 0);
}

TEST(ReaderBarChecks, SystemsGetNoBarOnOrBefore1989AndProgressRuns)
{
    Load l;
    l.today = D(19890111);
    l.Run({Bar(19881230, 1), Bar(19890101, 2), Bar(19890102, 3), Bar(19890106, 4)});
    ASSERT_FALSE(l.fed.empty());
    for (const ReaderBar &b : l.fed)
        EXPECT_GT(b.date, 19890101);
    // The limit is strict: the bar of 1 January 1989 is held back as well, and the 2nd is the
    // first one fed.
    EXPECT_EQ(l.fed.front().date, 19890102);
    EXPECT_EQ(l.progress.front(), 0);
    // The percentage is days done over days from the first bar to today. 30 December to 11 January
    // is 12 days, the last bar is 7 days in, and 700 / 12 gives 58 in integers.
    EXPECT_EQ(l.progress.back(), 7 * 100 / 12);
}

TEST(ReaderBarChecks, ALoadResetsTheClosesOfTheLoadBefore)
{
    Load l;
    l.Run({Bar(20040105, 7), Bar(20040106, 8)});
    EXPECT_EQ(l.state.LastClose, 8);
    // The state is the one the first load left with LastClose 8, so the zeros below come from the
    // start of this load and not from a fresh object.
    l.Run({});
    EXPECT_EQ(l.state.LastClose, 0);
    EXPECT_EQ(l.state.PrevClose, 0);
    EXPECT_EQ(l.state.LastReadDate, 0);
    EXPECT_EQ(l.bars.Count(), 0);
}

// --- Intraday charts ------------------------------------------------------------------------

TEST(IntradayBars, StepFromBarTimesAndBlankBarTiming)
{
    struct Case {
        std::vector<int> times;
        // Minutes below an hour, and 100 for one hour, so that it adds up in HHMM times: 1100 +
        // 100 = 1200, while 1030 + 20 + 20 carries over to 1110.
        int step;
        std::vector<int> blankTimes;
    } cases[] = {
        {{930, 945, 1000}, 15, {1015, 1030}},
        {{940, 1000}, 20, {1020, 1040}},       // minutes, not the HHMM difference 60
        {{950, 1010, 1030}, 20, {1050, 1110}}, // across the hour
        {{900, 1000, 1100}, 100, {1200, 1300}},
        {{930, 930}, 100, {1030, 1130}}, // two bars at one time: an hour
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        Load l;
        l.set.period = ChartPeriod::IntraDay;
        std::vector<ReaderBar> in;
        for (int t : c.times)
            in.push_back(Bar(20040105, 5, 6, 4, 5, 1, 1, t));
        l.Run(in);
        EXPECT_EQ(l.state.BarStep, c.step);
        const size_t n = c.times.size();
        // Unlike volume, barTimes grows with the blank bars too.
        ASSERT_EQ(l.bars.barTimes.size(), n + 2);
        EXPECT_EQ(l.bars.barTimes[n], c.blankTimes[0]);
        EXPECT_EQ(l.bars.barTimes[n + 1], c.blankTimes[1]);
        // After the load the buffer holds the last blank bar, not the last bar read.
        EXPECT_EQ(l.state.Buffer.time, c.blankTimes[1]);
        EXPECT_EQ(l.state.SessionOpenTime, c.times.front());
        // On an intraday chart this is a number of bars and not a date: three bars and two blanks
        // give 5.
        EXPECT_EQ(l.state.PrevLoadEnd, static_cast<double>(n + 2));
        EXPECT_TRUE(l.fed.empty()); // intraday charts feed no system
    }
}

TEST(IntradayBars, BlankBarsPastMidnightMoveTheDateAndTheCutBecomesTheBarCount)
{
    Load l;
    l.set.period = ChartPeriod::IntraDay;
    // Taken as a bar count here. Ten is never reached, so the cut comes back as 2, the number of
    // real bars.
    l.state.CutDate = 10;
    l.Run({Bar(20040105, 5, 6, 4, 5, 1, 1, 2300), Bar(20040105, 5, 6, 4, 5, 1, 1, 2330)});
    EXPECT_EQ(l.state.CutDate, 2);
    // 2330 plus 30 minutes wraps to 0 on the next day, and the following blank bar is at 30, half
    // past midnight.
    EXPECT_THAT(l.bars.barTimes, ElementsAre(2300, 2330, 0, 30));
    EXPECT_THAT(l.Days(), ElementsAre(Day(20040105), Day(20040105), Day(20040106), Day(20040106)));
    EXPECT_EQ(l.state.LastBarDate, D(20040106));
}

TEST(IntradayBars, CutStopsAtTheBarCount)
{
    Load l;
    l.set.period = ChartPeriod::IntraDay;
    l.state.CutDate = 1;
    std::vector<ReaderBar> in;
    for (int t : {930, 945, 1000, 1015})
        in.push_back(Bar(20040105, 5, 6, 4, 5, 1, 1, t));
    EXPECT_EQ(l.Run(in), BarLoadEngine::ReadEnd::Stopped);
    EXPECT_EQ(l.bars.volume.size(), 2u); // bar counts 0 and 1 pass, 2 > 1 stops
    // The cut has stepped from 1 to 2, so that a further reload would let the counts 0, 1 and 2
    // through.
    EXPECT_EQ(l.state.CutDate, 2);
}

// --- Weekly, monthly, quarterly and yearly charts --------------------------------------------

struct PeriodCase {
    const char *name;
    ChartPeriod period;
    std::vector<ReaderBar> in;
    std::vector<int> labels; // real period bars
};

// Weeks are labelled with a Friday, the other periods with their last calendar day. The year has
// to be part of what tells periods apart, or week 10 of 2003 and 2004, or their first quarters,
// would merge.
TEST(PeriodBars, MergesAndLabels)
{
    // A Saturday bar takes the Friday before it and a Sunday bar the Friday after it: 10 January
    // 2004 becomes the 9th, 18 January the 23rd. February 2004 ends on the 29th.
    const PeriodCase cases[] = {
        {"ISO week 53 then week 1",
         ChartPeriod::Weekly,
         {Bar(20041231, 10), Bar(20050103, 11)},
         {20041231, 20050107}},
        {"one ISO week across the year end",
         ChartPeriod::Weekly,
         {Bar(20071231, 10), Bar(20080101, 11)},
         {20080104}},
        {"week 10 of two years stays apart",
         ChartPeriod::Weekly,
         {Bar(20030305, 10), Bar(20040303, 11)},
         {20030307, 20040305}},
        {"Saturday and Sunday labels",
         ChartPeriod::Weekly,
         {Bar(20040110, 10), Bar(20040118, 11)},
         {20040109, 20040123}},
        {"March 2003 then February 2004: two quarters",
         ChartPeriod::Quarterly,
         {Bar(20030310, 10), Bar(20040210, 11)},
         {20030331, 20040331}},
        {"March 2003 then February 2004: two months",
         ChartPeriod::Monthly,
         {Bar(20030310, 10), Bar(20040210, 11)},
         {20030331, 20040229}},
        {"a month without bars makes no bar",
         ChartPeriod::Monthly,
         {Bar(20040105, 10), Bar(20040303, 11), Bar(20040304, 12)},
         {20040131, 20040331}},
        {"quarters with single bars",
         ChartPeriod::Quarterly,
         {Bar(20040505, 10), Bar(20040705, 11), Bar(20041231, 12)},
         {20040630, 20040930, 20041231}},
        {"years",
         ChartPeriod::Yearly,
         {Bar(20030105, 10), Bar(20031231, 11), Bar(20040102, 12)},
         {20031231, 20041231}},
    };
    for (const PeriodCase &c : cases) {
        SCOPED_TRACE(c.name);
        Load l;
        l.set.period = c.period;
        l.Run(c.in);
        // The size of volume is the number of merged periods without the two blank bars.
        ASSERT_EQ(l.bars.volume.size(), c.labels.size());
        for (size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(l.bars.day[i], Day(c.labels[i])) << i;
        // Every reader bar reaches the systems, not one per period.
        EXPECT_EQ(l.fed.size(), c.in.size());
        // Compared byte for byte: the systems must get the bar as it was read, not the one merged
        // into the period.
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(std::memcmp(&l.fed[i], &c.in[i], sizeof(ReaderBar)), 0);
        EXPECT_EQ(l.bars.Count(), static_cast<int>(c.labels.size()) + 2);
    }
}

TEST(PeriodBars, OpenHighLowCloseVolumeSumAndLastOpenInterestOfAPeriod)
{
    Load l;
    l.set.period = ChartPeriod::Weekly;
    // One week of three days: open 10 from the first, high max(12, 15, 14) = 15, low min(9, 10, 7)
    // = 7, close 8 from the last, volume 100 + 200 + 300 = 600.
    l.Run({Bar(20040105, 10, 12, 9, 11, 100, 1000), Bar(20040106, 11, 15, 10, 14, 200, 2000),
           Bar(20040107, 14, 14, 7, 8, 300, 3000)});
    EXPECT_EQ(l.bars.open[0], 10);
    EXPECT_EQ(l.bars.high[0], 15);
    EXPECT_EQ(l.bars.low[0], 7);
    EXPECT_EQ(l.bars.close[0], 8);
    EXPECT_THAT(l.bars.volume, ElementsAre(600));
    EXPECT_THAT(l.bars.openInterest, ElementsAre(3000)); // the last day's, not the sum
    EXPECT_TRUE(l.bars.barTimes.empty());
}

TEST(PeriodBars, VolumeSumsBeyond32BitsClampInsteadOfWrapping)
{
    Load l;
    l.set.period = ChartPeriod::Monthly;
    const int32_t big = 2000000000;
    l.Run({Bar(20040105, 1, 2, 1, 1, big, -big), Bar(20040106, 1, 2, 1, 1, big, -big),
           Bar(20040205, 1, 2, 1, 1, big, 5)});
    // January's sum of 4000000000 exceeds 2147483647 and is held there. February starts again from
    // its own bar, so its volume is untouched by the clamp.
    EXPECT_THAT(l.bars.volume, ElementsAre(INT32_MAX, big));
    // Open interest is replaced and not added, so two bars of -2000000000 stay within range.
    EXPECT_THAT(l.bars.openInterest, ElementsAre(-big, 5));
}

TEST(PeriodBars, BlankBarsCutStepAndScrollStart)
{
    struct Case {
        const char *name;
        ChartPeriod period;
        int lastBar;
        std::vector<int> blankLabels;
        // One step past the second blank bar. In the weekly case 16 and 23 January lead to the
        // 30th; the monthly case expects 1 July and not a month end.
        int nextScrollDate;
        int pastCut;
        int cutAfter; // CutDate after a load cut at the last bar
    } cases[] = {
        {"weekly",
         ChartPeriod::Weekly,
         20040107,
         {20040116, 20040123},
         20040130,
         20040112,
         20040116},
        {"monthly",
         ChartPeriod::Monthly,
         20040314,
         {20040430, 20040531},
         20040701,
         20040402,
         20040430},
        {"quarterly",
         ChartPeriod::Quarterly,
         20041115,
         {20050331, 20050630},
         20050930,
         20050110,
         20050331},
        {"yearly",
         ChartPeriod::Yearly,
         20040506,
         {20051231, 20061231},
         20071231,
         20050202,
         20051231},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Load l;
        l.set.period = c.period;
        l.Run({Bar(c.lastBar, 10)});
        ASSERT_EQ(l.bars.Count(), 3); // the one open period, then two blank bars
        EXPECT_EQ(l.bars.close[0], 10);
        EXPECT_EQ(l.bars.day[1], Day(c.blankLabels[0]));
        EXPECT_EQ(l.bars.day[2], Day(c.blankLabels[1]));
        EXPECT_EQ(l.state.LastBarDate, D(c.nextScrollDate));
        // Charts of these periods never show the what-if bar.
        Load w;
        w.set.period = c.period;
        // Dated exactly on the first blank bar, so a chart that looked at the what-if bar would
        // have to take it.
        w.set.whatIf = {D(c.blankLabels[0]), 1, 2, 0.5, 1.5};
        w.Run({Bar(c.lastBar, 10)});
        EXPECT_EQ(w.bars.close[1], 0);

        // Cut at the last bar: the first bar past the cut moves the cut one period on.
        Load cut;
        cut.set.period = c.period;
        cut.state.CutDate = D(c.lastBar);
        cut.Run({Bar(c.lastBar, 10), Bar(c.pastCut, 11)});
        // The cut lands on the label of the next period and not on the date of the bar left out:
        // weekly, the bar of 12 January moves it to Friday the 16th.
        EXPECT_EQ(cut.state.CutDate, D(c.cutAfter));
        EXPECT_EQ(cut.bars.volume.size(), 1u);
    }
}

TEST(PeriodHelpers, IsoWeeksAndQuarters)
{
    int y = 0;
    // The week's year comes back through y and can differ from the calendar year: 31 December 2007
    // is in week 1 of 2008, 3 January 2010 in week 53 of 2009.
    EXPECT_EQ(IsoWeekOfDate(D(20041231), y), 53);
    EXPECT_EQ(y, 2004);
    EXPECT_EQ(IsoWeekOfDate(D(20050103), y), 1);
    EXPECT_EQ(IsoWeekOfDate(D(20071231), y), 1);
    EXPECT_EQ(y, 2008);
    EXPECT_EQ(IsoWeekOfDate(D(20100103), y), 53);
    EXPECT_EQ(y, 2009);
    EXPECT_EQ(IsoWeekOfDate(D(20040101), y), 1);
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(QuarterOfDate(EncodeDate(2004, m, 15)), (m - 1) / 3 + 1);
    // This lies some 1900 years before day 0. The result is then 0, which no real quarter from 1
    // to 4 can be mistaken for.
    EXPECT_EQ(QuarterOfDate(0.0 - 700000), 0);
}

} // namespace
