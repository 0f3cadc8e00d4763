/*
 * Writes a DDS trade into the chart's Zarvo Plus block, drives the library over the bars and
 * leaves the result in the chart's summary. The order is fixed: the block's fields first, then the
 * init call, one run call per bar, and the close call that fills the summary. The two volatility
 * sources are process-wide callbacks, and until a setter installs them their readers answer 0 or
 * false. The trade's start and entry bars are read back from the same block.
 */
#include "dds_feed.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "core/numfmt.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "sysview/dds_analysis.h"

#include <cmath>

namespace sysview
{
namespace
{
// A function-local static is built on first use, so a source may be installed even during static
// initialisation elsewhere.
std::function<int(TMDIChild &)> &StopOutSource()
{
    static std::function<int(TMDIChild &)> source;
    return source;
}

std::function<bool(TMDIChild &, double &)> &LastStopSource()
{
    static std::function<bool(TMDIChild &, double &)> source;
    return source;
}

// Packs a date number into decimal digits: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 =
// 20240305.
int Yyyymmdd(int day)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    return y * 10000 + m * 100 + d;
}

int DayOfBar(const TMDIChild &c, int bar)
{
    int day = 0;
    return TryStrToInt(c.Bars->XLabel(bar), day) ? day : 0;
}
} // namespace

int VolatilityStopOutDay(TMDIChild &c)
{
    // Calling an empty std::function throws, hence the test first.
    return StopOutSource() ? StopOutSource()(c) : 0;
}

void SetVolatilityStopOutDaySource(std::function<int(TMDIChild &)> source)
{
    StopOutSource() = std::move(source);
}

bool VolatilityLastStop(TMDIChild &c, double &stop)
{
    return LastStopSource() && LastStopSource()(c, stop);
}

void SetVolatilityLastStopSource(std::function<bool(TMDIChild &, double &)> source)
{
    LastStopSource() = std::move(source);
}

int DdsStartBar(const ::ZarvoPlusBlock &b)
{
    return b.ExtremeBar;
}

int DdsEntryBar(const ::ZarvoPlusBlock &b)
{
    // The library leaves this int32 of the block alone; the feed keeps the entry bar there.
    return b.reserved56;
}

int YearEarlier(int day)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    TDateTime earlier = 0;
    // Stepping back one year can fail just for 29 February, so one day less is enough: 29 February
    // 2024 becomes 28 February 2023.
    if (!TryEncodeDate(y - 1, m, d, earlier))
        TryEncodeDate(y - 1, m, d - 1, earlier);
    return static_cast<int>(std::trunc(earlier));
}

bool FeedDdsStopSystem(TMDIChild &c, const DdsFeed &feed)
{
    const TradesysEntryPoints &t = TradesysEntries;
    if (!c.Bars || !t.InitZarvoPlus || !t.RunZarvoPlus || !t.CloseZarvoPlus)
        return false;
    const TMyCandleSeries &bars = *c.Bars;
    // a. The first and the last bar with a close.
    int last = bars.Count() - 1;
    // Stops at bar 0 without testing it, so the close is tested again below; an empty series
    // leaves -1 here. Both refusals come before the first write to the block.
    while (last > 0 && !(bars.CloseValues[last] > 0))
        --last;
    int first = 0;
    while (first < last && !(bars.CloseValues[first] > 0))
        ++first;
    if (last < 0 || !(bars.CloseValues[last] > 0))
        return false;
    // b.
    ::ZarvoPlusBlock &b = c.ZarvoPlusBlock;
    b.Mode = feed.ddsOn ? 1 : 0;
    b.DdsStartDate = Yyyymmdd(feed.startDay);
    b.DdsEndDate = Yyyymmdd(DayOfBar(c, last));
    b.StartBar = feed.entryBar;
    b.DdsEntryPrice = feed.actualEntry;
    b.reserved56 = feed.actualEntryBar;
    b.ExtremeBar = feed.extremeBar;
    b.DdsSide = feed.side;
    b.reserved61 = feed.entryBarCopy;
    b.reserved69 = feed.entryPriceCopy;
    b.EndDay = 0;
    b.ReferencePrice = 0;
    // c.
    t.InitZarvoPlus(500, c.IniSection.c_str(), c.SymbolFile.c_str(), &c.SystemResult, &b,
                    RoundToItemUnits);
    // Cleared a second time so that the bar loop starts from zero whatever the init call left
    // here.
    b.EndDay = 0;
    b.ReferencePrice = 0;
    // d.
    for (int n = first; n <= last; ++n) {
        // Blank bars between the first and the last close are fed too, under their own chart index
        // n.
        const int day = DayOfBar(c, n);
        if (feed.volatility) {
            int endDay = b.EndDay;
            double reference = b.ReferencePrice;
            ApplyDdsEndDay(feed.stopOutDay, day, bars.CloseValues[n], endDay, reference);
            // Stored before this bar is run, and picked up again from the block on the next one.
            b.EndDay = endDay;
            b.ReferencePrice = reference;
        }
        ReaderBar bar{};
        int y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        bar.year = y;
        bar.month = m;
        bar.day = d;
        bar.date = y * 10000 + m * 100 + d;
        bar.time = 0;
        bar.open = static_cast<float>(bars.OpenValues[n]);
        bar.high = static_cast<float>(bars.HighValues[n]);
        bar.low = static_cast<float>(bars.LowValues[n]);
        bar.close = static_cast<float>(bars.CloseValues[n]);
        t.RunZarvoPlus(&bar, &c.SystemResult, n);
    }
    // e.
    t.CloseZarvoPlus(&c.ZarvoPlusSummary);
    return true;
}

} // namespace sysview
