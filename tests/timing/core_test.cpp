// The calendar arithmetic and the scrambled fields on their own, and the library's message boxes
// in a plain program that offers no host message box (they go to standard error).

#include "calendar.h"
#include "fields.h"
#include "tables.h"
#include "zarvo_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

using namespace zarvo;
using zarvotest::Tdt;

TEST(Calendar, KnownValues)
{
    // Dates are integers read as yyyymmdd, so 301 is 1 March of year 0, the day with number 1.
    // AddDays is tried over the end of February in a common year (2007) and a leap year (2008),
    // and over a year's end.
    struct Case {
        const char *what;
        int got;
        int want;
    } cases[] = {
        {"DateToDayNumber(20000101)", DateToDayNumber(20000101), 730426},
        {"DateToDayNumber(19821231)", DateToDayNumber(19821231), 724216},
        {"DayNumberToDate(1)", DayNumberToDate(1), 301},
        {"WeekdayOfDate(20000101)", WeekdayOfDate(20000101), 6},
        {"WeekdayOfDate(20070311)", WeekdayOfDate(20070311), 0},
        {"AddDays(20000101, 9999)", AddDays(20000101, 9999), 20270518},
        {"AddDays(20070301, -1)", AddDays(20070301, -1), 20070228},
        {"AddDays(20080228, 1)", AddDays(20080228, 1), 20080229},
        {"AddDays(19991231, 1)", AddDays(19991231, 1), 20000101},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// The span holds 2000, a century year with a 29 February, and 2100, one without, so both century
// rules are crossed. ASSERT stops at the first wrong day, where EXPECT could print a message for
// each of some 80,000 days.
TEST(Calendar, RoundTripAndDifferencesMatchTheCivilCalendar)
{
    using namespace std::chrono;
    const sys_days first{1901y / January / 1};
    const sys_days last{2119y / December / 31};
    const int firstNumber = DateToDayNumber(19010101);
    for (sys_days d = first; d <= last; d += days{1}) {
        const year_month_day ymd{d};
        const int date =
            int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
        const int number = DateToDayNumber(date);
        ASSERT_EQ(DayNumberToDate(number), date);
        ASSERT_EQ(number - firstNumber, (d - first).count()) << date;
        ASSERT_EQ(WeekdayOfDate(date), int(weekday{d}.c_encoding())) << date;
        ASSERT_EQ(DateToTDateTime(date), Tdt(date)) << date;
        // Three quarters of a day are added to show that the time of day is cut off, not rounded
        // up to the next date.
        ASSERT_EQ(TDateTimeToDate(Tdt(date) + 0.75), date) << date;
    }
}

// A span is in calendar days: five business days from Monday 2007-03-05 are 7 days, the next
// Monday. A Sunday with n 0 keeps span 0, so a caller that wants a working day has to move it on
// itself.
TEST(Calendar, BusinessDaysSpan)
{
    struct Case {
        int date;
        int n;
        int span;
    } cases[] = {
        {20070305, 5, 7},                       // Monday
        {20070305, -1, -3},                     // Monday back to Friday
        {20070305, 0, 0},   {20070310, 0, 2},   // Saturday to Monday
        {20070310, -1, -1}, {20070311, 0, 0},   // Sunday stays
        {20070311, 6, 8},   {20070311, -1, -3}, // Sunday back to Thursday
        {20070309, 1, 3},                       // Friday to Monday
        {20070309, 10, 14},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BusinessDaysSpan(c.date, c.n), c.span) << c.date << " n=" << c.n;

    // From any start day no span ends on a Saturday; only a Sunday start with n 0 ends on a Sunday.
    for (int start = 20070304; start <= 20070310; ++start) {
        // Twelve business days are more than two working weeks, so the longest spans cross two
        // weekends in either direction.
        for (int n = -12; n <= 12; ++n) {
            const int end = AddDays(start, BusinessDaysSpan(start, n));
            EXPECT_NE(WeekdayOfDate(end), 6) << start << " n=" << n;
            if (WeekdayOfDate(end) == 0) {
                EXPECT_TRUE(start == 20070304 && n == 0) << start << " n=" << n;
            }
        }
    }
}

TEST(Calendar, ExtremeInputsStayDefined)
{
    // Four billion days do not fit a 32-bit int. The result is held at the last or first date,
    // 9999-12-31 or 0001-01-01, and must not wrap around.
    EXPECT_EQ(AddDays(20000101, INT64_C(4000000000)), 99991231);
    EXPECT_EQ(AddDays(20000101, -INT64_C(4000000000)), 10101);
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
    EXPECT_EQ(TruncToInt(1e300), INT_MAX);
    EXPECT_EQ(TruncToInt(-1e300), INT_MIN);
    EXPECT_EQ(TruncToInt(-2.9), -2);
    // NaN counts as 0, and day 0 of a TDateTime is 1899-12-30.
    EXPECT_EQ(TDateTimeToDate(std::nan("")), 18991230);
    EXPECT_EQ(TDateTimeToDate(1e300), 99991231);
}

TEST(ScrambledFields, RoundTripHidesTheDigitsAndKeepsBlanks)
{
    struct Case {
        const char *plain;
        double value;
    } cases[] = {
        {"  12", 12}, {"0.57", 0.57}, {"  -3", -3}, {"   9", 9}, {" 1.5", 1.5}, {"1e2x", 100},
    };
    for (const Case &c : cases) {
        char field[5] = {};
        std::memcpy(field, c.plain, 4);
        EncodeNumberField4(field);
        for (int i = 0; i < 4; ++i) {
            if (c.plain[i] == ' ')
                EXPECT_EQ(field[i], ' ') << c.plain;
            else
                EXPECT_NE(field[i], c.plain[i]) << c.plain;
        }
        // A number is read as far as it goes: "1e2x" gives 100 and the x is ignored.
        EXPECT_DOUBLE_EQ(DecodeNumberField4(field), c.value) << c.plain;
    }

    char stamp[8];
    std::memset(stamp, 'x', sizeof stamp);
    PutStampText(stamp, 10001);
    // The length is given because the literal holds a zero byte, at which a plain comparison would
    // stop.
    EXPECT_EQ(std::string(stamp, 6), std::string("10001\0", 6));
    EXPECT_EQ(stamp[6], 'x'); // bytes after the zero byte keep their content
    EncodeNumberField8(stamp);
    // The two bytes after the zero byte are scrambled with the rest, but the number ends at the
    // zero byte.
    EXPECT_EQ(DecodeNumberField8(stamp), 10001);
}

TEST(ScrambledFields, WriterRefusesTextThatDoesNotFit)
{
    std::string bytes, error;
    // Five characters cannot go into a four-byte field, and the error text names the culprit. An
    // IMT row has six fields, so a seventh text is refused as well.
    EXPECT_FALSE(TermTableBytes(kImt, {{"1", "12345"}}, bytes, error));
    EXPECT_NE(error.find("12345"), std::string::npos);
    EXPECT_FALSE(TermTableBytes(kImt, {{"1", "2", "3", "4", "5", "6", "7"}}, bytes, error));
    ASSERT_TRUE(TermTableBytes(kMdm, {{"1", "2"}}, bytes, error));
    // An MDM row has seven fields of four bytes. A row given only two texts still takes the full
    // 28, which keeps the rows after it in step.
    EXPECT_EQ(bytes.size(), 28u);
}

TEST(FileNames, CommoditiesAndStockGroups)
{
    // Commodities share one day table, FILE0, and have a term table each. From 100 on the number
    // is a stock group: the name starts with a letter of the term and carries the number less 100,
    // so 105 gives I05, while the groups' shared day table is 00.
    EXPECT_EQ(DayTableName(kImt, 7), "FILE0.IMT");
    EXPECT_EQ(DayTableName(kMdm, 150), "M00.MDM");
    EXPECT_EQ(DayTableName(kLng, 100), "S00.LNG");
    EXPECT_EQ(TermTableName(kImt, 20), "FILE20.IMT");
    EXPECT_EQ(TermTableName(kImt, 105), "I05.IMT");
    EXPECT_EQ(TermTableName(kLng, 150), "S50.LNG");
}

using PlainProgram = zarvotest::ZarvoTest;

// This program exports no host message box, so the library's box text goes to standard error.
TEST_F(PlainProgram, MessageBoxWithoutHostGoesToStandardError)
{
    ::testing::internal::CaptureStderr();
    auto r = Imt();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.status, -1);
    // Here the line break is a newline; a host's message box gets a carriage return at the same
    // place.
    EXPECT_NE(err.find("ZARVO COMM TP FILES for IMT TERM \n  ARE NOT ON YOUR COMPUTER"),
              std::string::npos)
        << err;
}
