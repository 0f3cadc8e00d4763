#pragma once
// Key reversal bars as a plain computation: a bar that makes a new high above the previous five
// bars with a close and closes below both its open and the previous close (bearish), or a new
// low below them closing above both (bullish). A bar whose close is 0 is a blank bar: skipped
// as a candidate and in the look-back.
#include <span>
#include <vector>

namespace indicators
{

// The marker of one bar: bearish over the upper half of the bar, bullish over the lower half,
// both with the bar's own open and close.
struct KeyReversalMark {
    int bar = 0;
    double open = 0, high = 0, low = 0, close = 0;
    bool bearish = false;
};

// `colourSide`, when not empty, is the side of each bar's colour under TCI colouring (1 the up
// colour, -1 the down colour, 0 any other): then only reversals against it are marked, bearish
// ones on up bars and bullish ones on down bars.
std::vector<KeyReversalMark> KeyReversals(std::span<const double> open,
                                          std::span<const double> high, std::span<const double> low,
                                          std::span<const double> close,
                                          std::span<const int> colourSide = {});

} // namespace indicators
