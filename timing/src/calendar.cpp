/*
 * Turns yyyymmdd ints into running day numbers and back, so that date sums become integer
 * additions. Both conversions start the year in March, which puts the leap day last. AddDays and
 * TDateTimeToDate work on day numbers and hold them within the supported dates before converting
 * back.
 */
#include "calendar.h"

#include <cmath>
#include <limits>

namespace zarvo
{

namespace
{

constexpr int kFirstDate = 10101;   // 0001-01-01
constexpr int kLastDate = 99991231; // 9999-12-31
constexpr int kTDateTimeBase = 18991230;

// Day numbers of the first and last supported dates (computed by DateToDayNumber).
int FirstDayNumber()
{
    static const int value = DateToDayNumber(kFirstDate);
    return value;
}

int LastDayNumber()
{
    static const int value = DateToDayNumber(kLastDate);
    return value;
}

} // namespace

int DateToDayNumber(int x)
{
    std::int64_t y = x / 10000;
    std::int64_t m = x / 100 - 100 * y;
    std::int64_t d = x - 10000 * y - 100 * m;
    if (m > 2) {
        m -= 3;
    } else {
        m += 9;
        y -= 1;
    }
    std::int64_t c = y / 100;
    std::int64_t a = y - 100 * c;
    // Days of whole centuries, years and months, each truncated, plus the day: (153 * m + 2) / 5
    // gives 0, 31, 61 for March, April, May. 1899-12-30 becomes 657436 + 36159 + 275 + 30 =
    // 693900.
    std::int64_t n = (146097 * c) / 4 + TruncToInt64(static_cast<double>(a) * 1461.0 * 0.25) +
                     (153 * m + 2) / 5 + d;
    return static_cast<int>(n);
}

int DayNumberToDate(int n)
{
    // Undoes DateToDayNumber by peeling off centuries, years and months in turn: day 307 leaves
    // month 10, day 1 of year 0, which the last step turns into 0001-01-01.
    std::int64_t t = 4 * static_cast<std::int64_t>(n) - 1;
    std::int64_t y = t / 146097;
    t -= 146097 * y;
    std::int64_t d = t / 4;
    std::int64_t j = (4 * d + 3) / 1461;
    d = 4 * d + 3 - 1461 * j;
    d = (d + 4) / 4;
    std::int64_t m = (5 * d - 3) / 153;
    d = 5 * d - 3 - 153 * m;
    d = (d + 5) / 5;
    y = 100 * y + j;
    if (m < 10) {
        m += 3;
    } else {
        m -= 9;
        y += 1;
    }
    return static_cast<int>(10000 * y + 100 * m + d);
}

int WeekdayOfDate(int x)
{
    std::int64_t y = x / 10000;
    std::int64_t m = x / 100 - 100 * y;
    std::int64_t d = x - 10000 * y - 100 * m;
    if (m > 2) {
        m -= 2;
    } else {
        m += 10;
        y -= 1;
    }
    std::int64_t c = y / 100;
    std::int64_t a = y - 100 * c;
    // Saturday 2000-01-01 counts as month 11 of 1999: 28 + 1 + 99 + 24 + 4 - 38 + 77 = 195, and
    // 195 % 7 = 6.
    return static_cast<int>(((13 * m - 1) / 5 + d + a + a / 4 + c / 4 - 2 * c + 77) % 7);
}

int AddDays(int date, std::int64_t n)
{
    std::int64_t day = static_cast<std::int64_t>(DateToDayNumber(date)) + n;
    // Limited while still 64 bits wide, because the cast below could not hold a huge n.
    if (day < FirstDayNumber())
        day = FirstDayNumber();
    if (day > LastDayNumber())
        day = LastDayNumber();
    return DayNumberToDate(static_cast<int>(day));
}

std::int64_t BusinessDaysSpan(int date, std::int64_t n)
{
    std::int64_t w = WeekdayOfDate(date);
    // Counting from Monday (forward) or Friday (backward) makes every five steps cross one
    // weekend. From a Friday, n = 1 gives c = 4, t = 5 and 7 + 0 - 4 = 3 days, a Monday.
    std::int64_t c = n < 0 ? w - 5 : w - 1;
    std::int64_t t = n + c;
    return (t / 5) * 7 + (t % 5) - c;
}

double DateToTDateTime(int date)
{
    return static_cast<double>(DateToDayNumber(date) - DateToDayNumber(kTDateTimeBase));
}

int TDateTimeToDate(double value)
{
    std::int64_t day =
        static_cast<std::int64_t>(DateToDayNumber(kTDateTimeBase)) + TruncToInt64(value);
    if (day < FirstDayNumber())
        day = FirstDayNumber();
    if (day > LastDayNumber())
        day = LastDayNumber();
    return DayNumberToDate(static_cast<int>(day));
}

int TruncToInt(double value)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::int64_t TruncToInt64(double value)
{
    // Held well inside the int64 range so that sums of a few such values cannot overflow.
    constexpr double kLimit = 4.0e18;
    if (std::isnan(value))
        return 0;
    if (value >= kLimit)
        return static_cast<std::int64_t>(kLimit);
    if (value <= -kLimit)
        return -static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(value);
}

bool IsValidDate(int date)
{
    if (date < kFirstDate || date > kLastDate)
        return false;
    int y = date / 10000;
    int m = date / 100 % 100;
    int d = date % 100;
    if (m < 1 || m > 12 || d < 1)
        return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = kDays[m - 1];
    // Century years need divisibility by 400: February 1900 ends on the 28th, February 2000 on the
    // 29th.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        last = 29;
    return d <= last;
}

} // namespace zarvo
