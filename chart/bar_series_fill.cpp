// Filling the bar series from a finished load.
#include "bar_series_fill.h"

#include "charting/Series.h"

#include <utility>

namespace chart
{

void FillBarSeries(BarStore &&bars, charting::TCandleSeries &series)
{
    series.TakeBars(std::move(bars.open), std::move(bars.high), std::move(bars.low),
                    std::move(bars.close), std::move(bars.day));
}

} // namespace chart
