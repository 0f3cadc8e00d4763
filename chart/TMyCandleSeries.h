#pragma once
// The chart's bar series: a candle series that knows its chart window. Its own per-bar drawing
// (empty bars left out, the user's up and down colours, hollow up candles, TCI colouring)
// overrides DrawValue.
#include "charting/Charting.h"

class TMDIChild;

class TMyCandleSeries : public charting::TCandleSeries
{
  public:
    // Not in the legend, dates as X values, candle width 4, pen width from the main window's
    // bar width, white up and red down colours, OHLC bars with open and close ticks, bottom and
    // right axes (once attached to a chart), marks hidden, copy pen mode.
    explicit TMyCandleSeries(TMDIChild *chart);

    TMDIChild *Chart() const { return OwnerChart; }

    // Draws bar ValueIndex: an empty bar (close not above 0) right of the window's left edge is
    // not drawn; the others take the colours of the candle style and, with TCI colouring on,
    // the colour of the TCI state at that bar.
    void DrawValue(int ValueIndex) override;
    void DrawAllValues() override;

    // The TCI state (+1 up, -1 down, 0 none) that the bars before bar i leave. The state at a
    // bar follows from the bars alone, so that a bar's colour never depends on which bars were
    // painted before it.
    int TciStateBefore(int i);

    TMDIChild *OwnerChart;
    double TciHigh = 0; // highest high of the four-bar window last evaluated
    double TciLow = 0;  // lowest low of that window
    int TciState = 0;   // state after the bar last drawn

  private:
    // The TCI rule at bar i: +1 or -1 when it fires, 0 when the bar keeps the state before it;
    // sets TciHigh and TciLow when a four-bar window is formed. `formed` tells whether it was.
    int TciRule(int i, bool &formed);

    int lastTciBar_ = -2; // bar whose state TciState holds within the running paint
    // Settings read once per paint.
    bool hollow_ = false;
    int background_ = 0, up_ = 0, down_ = 0, tciUp_ = 0, tciDown_ = 0;
    bool tciOn_ = false;
};
