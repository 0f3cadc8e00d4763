#pragma once
// Moving the bars a load built into the chart's bar series: bar i at X = i with its date serial
// as X label. The store's price and date lists are taken over, not copied.
#include "period_bars.h"

namespace charting
{
class TCandleSeries;
}

namespace chart
{

void FillBarSeries(BarStore &&bars, charting::TCandleSeries &series);

} // namespace chart
