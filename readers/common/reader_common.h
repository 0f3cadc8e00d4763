// Helpers every reader library carries: linked statically into each, never exported. Here the
// messages to the host, the calendar and the text helpers; the price units, the files and the
// damage report each have a header of their own, all included here.
#pragma once

#include "damage_report.h"
#include "price_units.h"
#include "reader_files.h"
#include "varnak_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
// Stores the host's callback (null: messages go to standard error).
void SetReportCallback(ReportCallback report);
// Formats the message into a 256-byte buffer (a longer text is cut) and hands it to the host's
// callback, or writes it to standard error when no callback is installed.
void ReportMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A text handed to the host's callback (or standard error) as it stands, whatever its length.
void ReportText(const char *text);
// A message box of the library's own, captioned "Data Error": shown through the host's
// VarnakLibraryMessageBox when the host has one, else handed to the report callback (or
// standard error) like any other message.
void ReportDataError(const char *format, ...) __attribute__((format(printf, 1, 2)));
}

namespace varnak::readers
{

// A Microsoft Binary Format single (b[3] the exponent byte) as an IEEE float. Inline: several
// of every record's fields are such numbers.
inline float MbfToFloat(const unsigned char *b)
{
    if (b[3] < 3) {
        return 0.0f;
    }
    const uint32_t bits = (uint32_t(b[2] & 0x80) << 24) | (uint32_t(b[3] - 2) << 23) |
                          (uint32_t(b[2] & 0x7F) << 16) | (uint32_t(b[1]) << 8) | b[0];
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// The inverse, for the programs that write vendor files; values MBF cannot hold give 0.
void FloatToMbf(float value, unsigned char *bytes);

// The civil calendar through day counts from 1970-01-01: the count of a date, and a count back
// to a yyyymmdd date.
int64_t DaysFromCivil(int64_t y, int m, int d);
int32_t CivilFromDays(int64_t z);

// CivilFromDays over the day counts of a file's records as they come: a count up to a week after
// the one before is stepped on in the calendar, any other is converted anew.
class DayDates
{
  public:
    int32_t operator()(int64_t days)
    {
        const int64_t step = days - days_;
        if (known_ && step >= 0 && step <= 7) {
            if (step > 0) {
                StepOn(int(step));
            }
        } else {
            Convert(days);
        }
        days_ = days;
        return date_;
    }
    // The same, and the date's year, month and day.
    int32_t operator()(int64_t days, int &year, int &month, int &day)
    {
        const int32_t date = (*this)(days);
        year = year_;
        month = month_;
        day = day_;
        return date;
    }

  private:
    void Convert(int64_t days);
    // Inline: a file's records step on by a day or a few on nearly every record.
    void StepOn(int step)
    {
        day_ += step;
        // No month is shorter than 28 days: only past the 28th can the month end.
        if (day_ > 28) {
            static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const bool leap = year_ % 4 == 0 && (year_ % 100 != 0 || year_ % 400 == 0);
            const int inMonth = days[month_ - 1] + (month_ == 2 && leap ? 1 : 0);
            if (day_ > inMonth) {
                day_ -= inMonth;
                if (++month_ > 12) {
                    month_ = 1;
                    ++year_;
                }
            }
        }
        date_ = year_ * 10000 + month_ * 100 + day_;
        known_ = year_ <= 9999;
    }
    int64_t days_ = 0;
    int32_t date_ = 0;
    int year_ = 0, month_ = 0, day_ = 0;
    bool known_ = false; // whether date_ is the date of days_ and can be stepped on
};

// While on, the messages of ReportMessage, ReportText and ReportDataError are dropped: an
// opening made again by the damage report tells its trouble its own way.
void HushReports(bool on);

// Cuts trailing blanks and NULs of a field of `width` characters (an all-blank field becomes
// the empty text).
void TrimTrailing(char *text, int width);

// Formats into a reader's static text buffer and returns it.
const char *FormatText(char *buffer, std::size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace varnak::readers
