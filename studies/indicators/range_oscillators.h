#pragma once
// The oscillators of the panes that carry user lines, as plain computations over a chart's
// bars: the stochastic, momentum and the money flow index. The shape is that of
// pane_indicators.h: spans of bar prices, `last` the last bar computed, caller buffers with NaN
// (NoPoint) for a bar without a point.
#include "pane_indicators.h"

#include <span>
#include <string_view>

namespace indicators
{

// --- Stochastic ---
// The four kinds by their letter: F fast (%K raw, %D its simple average), A slowed with a
// simple %D, S slowed with smoothed averages, E slowed with exponential averages; any other
// letter gives the raw stochastic as %K and 0 as %D.
enum class StochasticKind { Fast, Simple, Smoothed, Exponential, Raw };
// The kind of a stored type text by its first character (upper case only, so "a" is no A); an
// empty text is the default kind, A.
StochasticKind StochasticKindOf(std::string_view type);
char StochasticLetter(StochasticKind kind);

struct StochasticOut {
    std::span<double> k; // %K per bar
    std::span<double> d; // %D per bar
};
// The raw stochastic of each bar is its close within the highest high and lowest low of the
// last `period` bars with a close. Bars are computed from the first bar with a close above 0
// whose position exceeds `period`; a bar gets a point once `period`, `period1` and `period2`
// raw values exist. Periods below 1 count as 1. The simple averages count back over bars with
// a close (bars of no range count, adding nothing); the running values of S and E start at 0.
// A NaN high, low or close is passed over by the windows of the other bars; its own bar has a
// NaN range or raw value, which is counted but gets no point, blanks the simple averages whose
// windows hold it and leaves the running values of S and E as they were. Returns the number
// of points written.
int Stochastic(std::span<const double> high, std::span<const double> low,
               std::span<const double> close, int last, double period, double period1,
               double period2, StochasticKind kind, StochasticOut out);

// --- Momentum ---
// The close of each bar minus the close `period` bars with a close earlier (bars with close 0
// are not counted; when the data run out first, bar 0). A bar with a close gets a point: 0 up to
// bar `period` and where the earlier close is not above 0. A negative period counts as 0.
// Returns the number of points written.
int Momentum(std::span<const double> close, int last, int period, std::span<double> out);

// --- Money flow index ---
// The money flow of a bar is its typical price (high + low + close) / 3 times its volume. From
// one bar after the first bar with a close, each bar with a close gets 100 - 100 / (1 + R), R
// the flow of the rising bars over that of the falling ones among its last `period` bars with a
// close (bar 0 never counted; a bar compares its typical price with that of the bar before it,
// which is 0 for a bar without one). A bar whose window holds no falling flow keeps the R of
// the bar before; before any falling flow the index is 100. A period below 1 counts as 1.
int MoneyFlow(std::span<const double> high, std::span<const double> low,
              std::span<const double> close, std::span<const double> volume, int last,
              double period, std::span<double> out);

} // namespace indicators
