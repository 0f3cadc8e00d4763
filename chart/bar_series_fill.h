#pragma once
// Moving the bars a load built into the chart's bar series: bar i at X = i with its date serial
// as X label.
#include "period_bars.h"

namespace charting
{
class TCandleSeries;
}

namespace chart
{

void FillBarSeries(const BarStore &bars, charting::TCandleSeries &series);

} // namespace chart
