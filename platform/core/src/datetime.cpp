/*
 * Converts between calendar values and a TDateTime, a count of days from 1899-12-30 whose fraction
 * is the time of day. Encoding turns a date into a day number and a time into a share of 86400000
 * milliseconds, and decoding splits the two apart again on their own. The Try forms report bad
 * input by their result, while EncodeDate and EncodeTime throw EConvertError. Now and Date read an
 * installed clock when there is one, otherwise the system's. FormatDateTime builds its text from
 * the decoded parts, and the remaining functions rest on the same encode and decode pair.
 */
#include "core/datetime.h"

#include "core/error.h"

#include <QDateTime>
#include <cctype>
#include <cmath>
#include <ctime>

namespace {
// Row 1 is for leap years. Entry m - 1 is the number of days before month m and entry m the number
// through its end, so the 13th entry lets December be handled like the other months.
const int kCumDays[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                             {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
const char *kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char *kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                            "Thursday", "Friday", "Saturday"};
// Counted with 0001-01-01 as day 1, as DaysFromCivil does: 1898 * 365 + 474 - 18 + 4 + 334 + 30 =
// 693594.
constexpr long kDaysTo1899 = 693594; // days from 0001-01-01 to 1899-12-30

// The month must already be within 1 to 12, because it indexes the table unchecked; TryEncodeDate
// sees to that.
long DaysFromCivil(int y, int m, int d)
{
    int leap = IsLeapYear(y) ? 1 : 0;
    long yy = y - 1;
    return yy * 365 + yy / 4 - yy / 100 + yy / 400 + kCumDays[leap][m - 1] + d;
}
} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month)
{
    // The month is checked before it is used as a table index; 0 days means there is no such
    // month.
    if (month < 1 || month > 12)
        return 0;
    int leap = IsLeapYear(year) ? 1 : 0;
    return kCumDays[leap][month] - kCumDays[leap][month - 1];
}

// On failure `date` is left as it was.
bool TryEncodeDate(int year, int month, int day, TDateTime &date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInAMonth(year, month))
        return false;
    date = double(DaysFromCivil(year, month, day) - kDaysTo1899);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime d = 0;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError("Invalid argument to date encode");
    return d;
}

void DecodeDate(TDateTime date, int &year, int &month, int &day)
{
    // Truncation drops the time of day. The 1 is taken off because the stored count starts at 1
    // while the divisions below need a count from 0.
    long n = long(std::trunc(date)) + kDaysTo1899 - 1; // days since 0001-01-01, 0-based
    // Days before 0001-01-01 decode to 0, 0, 0, which EncodeDate would refuse.
    if (n < 0) {
        year = month = day = 0;
        return;
    }
    // Civil-from-days on 0001-01-01 based counts.
    long d = n;
    // 400 years have 146097 days, a century 36524, four years 1461.
    long y400 = d / 146097;
    d %= 146097;
    long y100 = d / 36524;
    // The last day of a 400-year cycle would start a fifth century. For 0400-12-31 d is 146096,
    // which gives 4; held at 3, the day stays in year 400.
    if (y100 == 4)
        y100 = 3;
    d -= y100 * 36524;
    long y4 = d / 1461;
    d %= 1461;
    long y1 = d / 365;
    // Likewise the 366th day of a leap year gives 1460 / 365 = 4 and has to stay in the fourth
    // year.
    if (y1 == 4)
        y1 = 3;
    d -= y1 * 365;
    year = int(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    int leap = IsLeapYear(year) ? 1 : 0;
    month = 1;
    while (month < 12 && d >= kCumDays[leap][month])
        ++month;
    day = int(d - kCumDays[leap][month - 1] + 1);
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
        msec > 999)
        return false;
    // 18:00 gives 64800000 / 86400000 = 0.75.
    time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime t = 0;
    if (!TryEncodeTime(hour, min, sec, msec, t))
        throw EConvertError("Invalid argument to time encode");
    return t;
}

void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec)
{
    // The fraction is taken without its sign, so -1.25 reads as 6:00, just as 1.25 does.
    double frac = std::fabs(time - std::trunc(time));
    long long ms = std::llround(frac * 86400000.0);
    // A moment within half a millisecond of midnight rounds up to a full day. It is held at
    // 23:59:59.999, since DecodeDate truncates separately and would not move on to the next day.
    if (ms >= 86400000)
        ms = 86399999;
    hour = int(ms / 3600000);
    min = int(ms / 60000 % 60);
    sec = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

// 1 is Sunday and 7 Saturday: day 1, 1899-12-31, gives 1. Adding 7 before the second remainder
// keeps days before that in range, so day 0 gives 7.
int DayOfWeek(TDateTime date)
{
    long n = long(std::trunc(date));
    return int(((n - 1) % 7 + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime date, int months)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    // Months are counted from 0 so that division carries the year: January 2024 plus 1 is 24289,
    // which is year 2024, remainder 1, February.
    long total = long(y) * 12 + (m - 1) + months;
    int ny = int(total / 12), nm = int(total % 12) + 1;
    // A day the new month lacks becomes its last day: 2024-01-31 plus one month is 2024-02-29.
    if (d > DaysInAMonth(ny, nm))
        d = DaysInAMonth(ny, nm);
    double frac = date - std::trunc(date);
    // The time of day is carried over; a result outside years 1 to 9999 makes EncodeDate throw.
    return EncodeDate(ny, nm, d) + frac;
}

namespace
{
// Holds the one clock shared by ClockSeconds, SetMachineClock and Now. An empty function means the
// system's time is used.
std::function<int64_t()> &InstalledClock()
{
    static std::function<int64_t()> clock;
    return clock;
}
} // namespace

int64_t ClockSeconds()
{
    if (const auto &clock = InstalledClock())
        return clock();
    return static_cast<int64_t>(std::time(nullptr));
}

void SetMachineClock(std::function<int64_t()> clock)
{
    InstalledClock() = std::move(clock);
}

TDateTime Now()
{
    // An installed clock gives whole seconds since the epoch, so they are turned into local time
    // here and the milliseconds are 0.
    if (InstalledClock()) {
        const std::time_t s = static_cast<std::time_t>(ClockSeconds());
        std::tm local{};
        if (!localtime_r(&s, &local))
            return 0;
        return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
               EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
    }
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) +
           EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime Date() { return std::trunc(Now()); }

// Packs the date into decimal digits: 2024-03-05 becomes 20240305. TryYmdToDate takes them apart
// again and refuses numbers that form no valid date, such as 0.
int DateToYmd(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return y * 10000 + m * 100 + d;
}

bool TryYmdToDate(int ymd, TDateTime &date)
{
    return TryEncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100, date);
}

// Walks the picture once from left to right. The length of a run of one letter picks the form,
// letter case is ignored for these runs, and characters with no meaning are copied.
std::string FormatDateTime(std::string_view pic, TDateTime value)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    // Looked up in advance, because the hour usually stands before the marker that switches it to
    // the 12-hour form.
    bool ampm = false;
    {
        std::string lower;
        for (char c : pic)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        ampm = lower.find("am/pm") != std::string::npos || lower.find("ampm") != std::string::npos;
    }
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string out;
    // Tells whether an 'm' run means minutes: in "h:mm" it follows the hour, in "mm/dd" it is the
    // month.
    bool lastWasHour = false;
    size_t i = 0;
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < pic.size() && std::tolower(static_cast<unsigned char>(pic[i + n])) == c)
            ++n;
        return n;
    };
    while (i < pic.size()) {
        char c = pic[i];
        char lc = char(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            // Quoted text is copied without its quotes; with no closing quote it runs to the end
            // of the picture.
            size_t j = pic.find(c, i + 1);
            if (j == std::string_view::npos)
                j = pic.size();
            out.append(pic.substr(i + 1, j - i - 1));
            i = j + 1;
            continue;
        }
        if (lc == 'a' && (pic.substr(i, 5) == "am/pm" || pic.substr(i, 5) == "AM/PM")) {
            bool upper = c == 'A';
            out += h < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (lc == 'a' && (pic.substr(i, 4) == "ampm" || pic.substr(i, 4) == "AMPM")) {
            out += h < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        switch (lc) {
        case 'c': {
            // The short date, then the long time unless the moment is midnight exactly.
            out += FormatDateTime("m/d/yyyy", value);
            if (h != 0 || mi != 0 || s != 0 || ms != 0)
                out += " " + FormatDateTime("h:nn:ss AM/PM", value);
            ++i;
            lastWasHour = false;
            continue;
        }
        case 'y': {
            size_t n = count('y');
            out += n <= 2 ? two(y % 100) : std::to_string(y);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'm': {
            size_t n = count('m');
            // Only one or two letters can be minutes; "mmm" and longer are month names even after
            // an hour.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? std::to_string(mi) : two(mi);
            } else if (n == 1)
                out += std::to_string(mo);
            else if (n == 2)
                out += two(mo);
            else if (n == 3)
                out += kShortMonths[mo - 1];
            else
                out += kLongMonths[mo - 1];
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'd': {
            size_t n = count('d');
            int dow = DayOfWeek(value) - 1;
            if (n == 1)
                out += std::to_string(d);
            else if (n == 2)
                out += two(d);
            else if (n == 3)
                out += kShortDays[dow];
            else
                out += kLongDays[dow];
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'h': {
            size_t n = count('h');
            int hh = h;
            if (ampm) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                hh = h % 12;
                if (hh == 0)
                    hh = 12;
            }
            out += n == 1 ? std::to_string(hh) : two(hh);
            i += n;
            lastWasHour = true;
            continue;
        }
        case 'n': {
            size_t n = count('n');
            out += n == 1 ? std::to_string(mi) : two(mi);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 's': {
            size_t n = count('s');
            out += n == 1 ? std::to_string(s) : two(s);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'z': {
            size_t n = count('z');
            std::string z = std::to_string(ms);
            // 7 ms is "007" with "zzz" but "7" with "z".
            if (n >= 3)
                while (z.size() < 3)
                    z.insert(z.begin(), '0');
            out += z;
            i += n;
            continue;
        }
        default:
            out += c;
            ++i;
            // A colon or blank leaves the flag standing, so "h:mm" and "h mm" both give minutes;
            // any other copied character clears it.
            if (c != ':' && c != ' ')
                lastWasHour = lastWasHour && c == ':';
        }
    }
    return out;
}

std::string DateToStr(TDateTime date) { return FormatDateTime("m/d/yyyy", date); }
