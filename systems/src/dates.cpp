/*
 * Splits yyyymmdd numbers into their parts and turns them into a weekday or a count of days, using
 * integer arithmetic alone. The date forms split the number first and hand the parts on. The day
 * count checks that they name a real date, while the weekday takes them as they come.
 */
#include "dates.h"

namespace tradesys
{

YearMonthDay splitDate(std::int32_t yyyymmdd)
{
    const int year = yyyymmdd / 10000;
    const int month = (yyyymmdd - year * 10000) / 100;
    const int day = yyyymmdd % 100;
    return {year, month, day};
}

int weekdayOfDate(std::int32_t yyyymmdd)
{
    const YearMonthDay d = splitDate(yyyymmdd);
    long long year = d.year;
    long long month = d.month;
    // Zeller's congruence counts January and February as months 13 and 14 of the year before.
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    const long long k = year % 100;
    const long long j = year / 100;
    // h: 0 Saturday, 1 Sunday, ... 6 Friday
    long long h = (d.day + (13 * (month + 1)) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    if (h < 0)
        h += 7;
    // Shifts h so that Sunday is 0: a Friday, h = 6, gives 12 % 7 = 5.
    return static_cast<int>((h + 6) % 7);
}

bool isValidDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= last;
}

std::int32_t dayNumber(int year, int month, int day)
{
    if (!isValidDate(year, month, day))
        return 0;
    // Days from the civil calendar (proleptic Gregorian), then shifted to 1899-12-30.
    long long y = year;
    const long long m = month;
    // Years run from March here, which puts the leap day last.
    y -= m <= 2 ? 1 : 0;
    const long long era = y / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long daysSince1970 = era * 146097 + doe - 719468;
    return static_cast<std::int32_t>(daysSince1970 + 25569);
}

std::int32_t dayNumberOfDate(std::int32_t yyyymmdd)
{
    const YearMonthDay d = splitDate(yyyymmdd);
    return dayNumber(d.year, d.month, d.day);
}

} // namespace tradesys
