#pragma once
// The bars of the reader benchmarks' files. A reader leaves out every bar that is not later than
// the bar before it, and no daily file holds a million rising dates inside the years a bar may
// carry (1850 to 2100): each file holds kFileBars bars on the days from 1950-01-01 on (to
// 2035-07-23), and a run reads it kReads times over, kBars bars in all.
#include "reader_common.h"

#include <cstdint>

namespace bench
{

constexpr int kFileBars = 31250, kReads = 32, kBars = kFileBars * kReads;

// The yyyymmdd date of bar k, one calendar day after bar k - 1.
inline int32_t DateOf(int k)
{
    static const int64_t first = varnak::readers::DaysFromCivil(1950, 1, 1);
    return varnak::readers::CivilFromDays(first + k);
}

} // namespace bench
