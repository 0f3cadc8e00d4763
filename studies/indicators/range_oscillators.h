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
// simple %D, S slowed with smoothed averages, E slowed with exponential averages.
enum class StochasticKind { Fast, Simple, Smoothed, Exponential };
// The kind of a stored type text by its first character (upper case only); an empty or unknown
// text is the default kind, A.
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
// Returns the number of points written.
int Stochastic(std::span<const double> high, std::span<const double> low,
               std::span<const double> close, int last, double period, double period1,
               double period2, StochasticKind kind, StochasticOut out);

} // namespace indicators
