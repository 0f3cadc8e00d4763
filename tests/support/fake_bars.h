#pragma once
// A reader of bars held in memory, for chart windows in tests, benchmarks and fuzz targets: the
// reader table's OpenComm, ReadComm and CloseComm over fake_bars::gBars (Open takes item 0
// only, OpenAnyItem every item), and weekday bars to fill it.
#include "core/datetime.h"
#include "shell/data_types.h"
#include "shell/globals.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace fake_bars
{
inline std::vector<ReaderBar> gBars;
inline size_t gNext = 0;

inline int Open(const char *, int item)
{
    gNext = 0;
    return item == 0 ? 1 : 0;
}
// The same bars for whichever item is opened.
inline int OpenAnyItem(const char *, int)
{
    gNext = 0;
    return 1;
}
inline int Read(ReaderBar *bar)
{
    if (gNext >= gBars.size())
        return 0;
    *bar = gBars[gNext++];
    return 1;
}
inline void Close() {}

// The fake reader as the reader table's open, read and close.
inline void Bind(TReaderTable &table)
{
    table.OpenComm = Open;
    table.ReadComm = Read;
    table.CloseComm = Close;
}

// n bars on consecutive weekdays from `first`; `price` sets the prices (and volume) of bar k.
inline std::vector<ReaderBar> WeekdayBars(int n, TDateTime first,
                                          const std::function<void(int, ReaderBar &)> &price)
{
    std::vector<ReaderBar> bars;
    bars.reserve(static_cast<size_t>(n > 0 ? n : 0));
    TDateTime d = first;
    for (int k = 0; k < n; ++k) {
        while (DayOfWeek(d) == 1 || DayOfWeek(d) == 7)
            d += 1;
        int y, m, dd;
        DecodeDate(d, y, m, dd);
        ReaderBar b{};
        b.year = y;
        b.month = m;
        b.day = dd;
        b.date = y * 10000 + m * 100 + dd;
        price(k, b);
        bars.push_back(b);
        d += 1;
    }
    return bars;
}
} // namespace fake_bars
