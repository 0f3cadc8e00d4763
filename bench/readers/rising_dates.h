#pragma once
// The bars of the reader benchmarks' files. A reader leaves out every bar out of date order, and
// no daily file holds a million rising dates inside the years a bar may carry (1850 to 2100):
// each file holds kFileBars bars on the days from 1950-01-01 on (to 2035-07-23), and a run reads
// it kReads times over, kBars bars in all.
#include "reader_common.h"
#include "reader_plugin.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace bench
{

constexpr int kFileBars = 31250, kReads = 32, kBars = kFileBars * kReads;

// The yyyymmdd date of bar k, one calendar day after bar k - 1.
inline int32_t DateOf(int k)
{
    static const int64_t first = varnak::readers::DaysFromCivil(1950, 1, 1);
    return varnak::readers::CivilFromDays(first + k);
}

// One benchmark iteration: kReads openings of `item` in `folder`, each read to its end (`csi`:
// GetMenuLine(0) after the opening, as the host calls it for the CSI reader). The bars read are
// added to `bars`; false, with the state's error set, when an opening fails or gives other than
// kFileBars bars.
inline bool ReadFileOverAndOver(benchmark::State &state, ReaderPlugin &p, const std::string &folder,
                                int item, bool csi, int64_t &bars)
{
    for (int n = 0; n < kReads; ++n) {
        if (p.OpenComm(folder.c_str(), item) != 1) {
            state.SkipWithError("OpenComm failed");
            return false;
        }
        if (csi) {
            p.GetMenuLine(0);
        }
        double sum = 0;
        const int64_t read = p.ReadToEnd(sum);
        if (read != kFileBars) {
            state.SkipWithError("wrong number of bars");
            return false;
        }
        bars += read;
        benchmark::DoNotOptimize(sum);
    }
    return true;
}

} // namespace bench
