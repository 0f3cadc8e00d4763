#pragma once
// Key reversal marks on the price pane: a candle in the key reversal colour over the upper half
// of a bearish key reversal bar or the lower half of a bullish one. The marks are rebuilt after
// each drawing of the chart, so they follow the bar colours of that drawing; a change shows in
// the paint it asks for.
#include "charting/Charting.h"

#include <memory>

class TMDIChild;

class TMyKeyReversalDay
{
  public:
    explicit TMyKeyReversalDay(TMDIChild *Owner);
    ~TMyKeyReversalDay();

    void Calculate();
    void Clear();

    TMDIChild *OwnerChart;
    std::unique_ptr<charting::TCandleSeries> Series;
};
