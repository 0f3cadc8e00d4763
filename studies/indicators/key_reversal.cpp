/*
 * Scans the bars once from oldest to newest, carrying the last bar with a close as the reference
 * for the next. A bar gets at most one mark, since one case needs a close below the open and the
 * other a close above it, and the marks come out in bar order.
 */
#include "key_reversal.h"

#include <algorithm>

namespace indicators
{

std::vector<KeyReversalMark> KeyReversals(std::span<const double> open,
                                          std::span<const double> high, std::span<const double> low,
                                          std::span<const double> close,
                                          std::span<const int> colourSide)
{
    // The shortest series sets the end, so no index runs past the others.
    const size_t n = std::min({open.size(), high.size(), low.size(), close.size()});
    const bool tci = !colourSide.empty();
    // Bars beyond the end of colourSide count as 0, which gets no mark under colouring.
    const auto side = [&](size_t i) { return i < colourSide.size() ? colourSide[i] : 0; };
    std::vector<KeyReversalMark> marks;
    double prevHigh = 0, prevLow = 0, prevClose = 0, r = 0;
    for (size_t i = 0; i < n; ++i) {
        if (close[i] == 0)
            continue;
        const double o = open[i], h = high[i], l = low[i], c = close[i];
        if (prevClose > 0) {
            // The extremes of the previous five bars with a close, from the previous bar's.
            double highest = prevHigh, lowest = prevLow;
            // Blank bars do not use up the five: for bar 7 with bar 5 blank, bars 6, 4, 3, 2 and 1
            // are read.
            int seen = 0;
            for (size_t w = i; w-- > 0 && seen < 5;) {
                if (close[w] == 0)
                    continue;
                ++seen;
                highest = std::max(highest, high[w]);
                lowest = std::min(lowest, low[w]);
            }
            // The open tests weigh the previous close by a tenth of the previous bar's range.
            if ((!tci || side(i) > 0) && prevClose - prevClose * r < o && h > o && c < prevClose &&
                c < o && h > highest)
                marks.push_back({static_cast<int>(i), o, h, l + (h - l) * 0.5, c, true});
            else if ((!tci || side(i) < 0) && prevClose + prevClose * r > o && l < o &&
                     c > prevClose && c > o && l < lowest)
                marks.push_back({static_cast<int>(i), o, h - (h - l) * 0.5, l, c, false});
        }
        // Updated after the tests, so that a bar is not compared with itself.
        prevHigh = h;
        prevLow = l;
        prevClose = c;
        r = (h - l) * 0.1;
    }
    return marks;
}

} // namespace indicators
