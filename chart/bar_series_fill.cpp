// Filling the bar series from a finished load.
#include "bar_series_fill.h"

#include "charting/Series.h"
#include "core/numfmt.h"

namespace chart
{

void FillBarSeries(const BarStore &bars, charting::TCandleSeries &series)
{
    series.Clear();
    const int n = bars.Count();
    series.Reserve(n);
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        series.AddCandle(i, bars.open[k], bars.high[k], bars.low[k], bars.close[k],
                         IntToStr(bars.day[k]));
    }
}

} // namespace chart
