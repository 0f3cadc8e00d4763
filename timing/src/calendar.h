// Integer calendar arithmetic of the turning-point method: dates are yyyymmdd ints of the
// proleptic Gregorian calendar, day numbers count from 0000-03-01 (day 1).
#pragma once

#include <cstdint>

namespace zarvo
{

int DateToDayNumber(int date);
int DayNumberToDate(int dayNumber);
int WeekdayOfDate(int date); // 0 Sunday .. 6 Saturday
// n may be any size: the result is kept within 0001-01-01 .. 9999-12-31.
int AddDays(int date, std::int64_t n);
// Calendar days spanned by n business days (Monday to Friday) counted from date.
std::int64_t BusinessDaysSpan(int date, std::int64_t n);

// TDateTime (days since 1899-12-30) of a yyyymmdd date, and back (the fraction is dropped,
// values outside the four-digit years are held at their ends).
double DateToTDateTime(int date);
int TDateTimeToDate(double value);

// Truncation toward zero that is defined for every double: NaN gives 0, values beyond the int
// range give its ends.
int TruncToInt(double value);
std::int64_t TruncToInt64(double value);

bool IsValidDate(int date);

} // namespace zarvo
