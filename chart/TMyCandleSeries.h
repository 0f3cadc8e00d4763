#pragma once
// The chart's bar series: a candle series that knows its chart window. Its own per-bar drawing
// (TCI colouring, hollow up candles) overrides DrawValue.
#include "charting/Charting.h"

class TMDIChild;

class TMyCandleSeries : public charting::TCandleSeries
{
  public:
    // Not in the legend, dates as X values, candle width 4, pen width from the main window's
    // bar width, white up and red down colours, OHLC bars with open and close ticks, bottom and
    // right axes (once attached to a chart), marks hidden, copy pen mode.
    explicit TMyCandleSeries(TMDIChild *chart);

    TMDIChild *Chart() const { return chart_; }

  private:
    TMDIChild *chart_;
};
