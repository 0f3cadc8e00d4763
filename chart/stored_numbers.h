#pragma once
// Prices, dates and bar positions read back from a chart INI. A hand edit or a damaged file can
// hold any number there; one that no bar could carry (1e300 blanked the chart, 3e9 squashed its
// bars onto the bottom line, and each was written back at the close) is read as if its field
// were not in the file, and a bar or a line that cannot stand without it is left out.
#include "readers/include/varnak_reader.h"
#include "shell/globals.h"

#include <cfloat>
#include <cmath>

namespace chart
{

// Whether a stored number can stand for a price, a date or a bar position: finite and below
// the readers' price limit in magnitude, and either 0 or large enough for a bar's
// single-precision price to hold (1e-300 is 0 there).
inline bool UsableStoredNumber(double v)
{
    const double size = std::fabs(v);
    return size < static_cast<double>(VARNAK_PRICE_LIMIT) &&
           (size == 0 || size >= static_cast<double>(FLT_MIN));
}

// The stored number, or `absent` (what the reader gives for a missing field) when no bar could
// carry it.
inline double StoredNumber(double v, double absent = 0)
{
    return UsableStoredNumber(v) ? v : absent;
}

// The calendar the program's dates cover, as day serials: 1 January 0001 to 31 December 9999
// (any time of that day).
inline constexpr double kFirstStoredDay = -693593;
inline constexpr double kLastStoredDay = 2958465;

// Whether a stored number can stand for a date: one a bar could carry, within the calendar.
inline bool UsableStoredDate(double v)
{
    return UsableStoredNumber(v) && v >= kFirstStoredDay && v < kLastStoredDay + 1;
}

inline double StoredDate(double v, double absent = 0)
{
    return UsableStoredDate(v) ? v : absent;
}

// The most bars a chart can hold: a load counts its bars in an int, and no reader or period
// bounds them below that (a text file of minute bars goes on as long as the file does).
inline constexpr double kMostChartBars = 2147483647.0;

// A bar position no chart can reach lies beyond the most bars a chart holds, its spare blank
// bars and a page of blank bars panned past them, on either side. A line or a note drawn to
// the right edge of a long chart lies thousands of bars out, and a stored bar position is not
// held in a bar's single-precision price: the price bound does not apply to it.
inline constexpr double kStoredBarPositionLimit = kMostChartBars + kSpareBarsMax + kBarsPerPageMax;

inline bool UsableStoredBarPosition(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kStoredBarPositionLimit;
}

// What a stored field stands for, and so its bounds.
enum class StoredKind { Price, Date, BarPosition };

inline bool UsableStored(StoredKind kind, double v)
{
    switch (kind) {
    case StoredKind::Date:
        return UsableStoredDate(v);
    case StoredKind::BarPosition:
        return UsableStoredBarPosition(v);
    default:
        return UsableStoredNumber(v);
    }
}

} // namespace chart
