// Calendar helpers for yyyymmdd dates.
#pragma once

#include <cstdint>

namespace tradesys
{

struct YearMonthDay {
    int year;
    int month;
    int day;
};

// year = date / 10000, month and day from the remaining digits.
YearMonthDay splitDate(std::int32_t yyyymmdd);

// 0 Sunday to 6 Saturday (Gregorian calendar, Zeller's congruence).
int weekdayOfDate(std::int32_t yyyymmdd);

// True for a real Gregorian date with year 1 to 9999.
bool isValidDate(int year, int month, int day);

// Days since 1899-12-30 (the whole part of a TDateTime); 0 for a date that is not valid.
std::int32_t dayNumber(int year, int month, int day);
std::int32_t dayNumberOfDate(std::int32_t yyyymmdd);

} // namespace tradesys
