#pragma once
// Dates as day numbers since 1899-12-30 with the time of day as the fraction, the form every
// stored date of the program takes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime &date);
// Throws EConvertError "Invalid argument to date encode" for an impossible date.
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime date, int &year, int &month, int &day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);
TDateTime IncMonth(TDateTime date, int months);
// The machine clock: seconds since 1970 UTC. Now() and Date() are its moment in the machine's
// zone. Tests and benchmarks set a moment of their own (an empty function goes back to the
// system clock).
int64_t ClockSeconds();
void SetMachineClock(std::function<int64_t()> clock);
TDateTime Now();
TDateTime Date();
// yyyymmdd as one integer, the form vendor files keep dates in.
int DateToYmd(TDateTime date);
bool TryYmdToDate(int ymd, TDateTime &date);

// Picture formatting: c (the short date m/d/yyyy, then the time as h:nn:ss AM/PM unless it is
// midnight), d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm ampm, '/' and ':'
// as separators, quoted literals. An m right after h or hh means minutes.
std::string FormatDateTime(std::string_view picture, TDateTime value);
// The short date form m/d/yyyy.
std::string DateToStr(TDateTime date);
