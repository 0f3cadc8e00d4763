#pragma once
// Prices, dates and bar positions read back from a chart INI. A hand edit or a damaged file can
// hold any number there; one that no bar could carry (1e300 blanked the chart, 3e9 squashed its
// bars onto the bottom line, and each was written back at the close) is read as if its field
// were not in the file, and a bar or a line that cannot stand without it is left out.
#include "readers/include/varnak_reader.h"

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

} // namespace chart
