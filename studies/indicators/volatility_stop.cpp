/*
 * Walks the bars once, smoothing the true range into an average and holding a long or short
 * position whose stop trails the best close by a multiple of that average. Once a position is
 * open, each bar is tested against the stop left by the bar before, and only then is the next stop
 * computed. While the DDS variant draws, the same loop restarts the position on the start day, may
 * switch parameters and may end early.
 */
#include "volatility_stop.h"

#include "pane_indicators.h"

#include <algorithm>
#include <cmath>

namespace indicators
{

VolatilityResult VolatilityStop(std::span<const double> open, std::span<const double> high,
                                std::span<const double> low, std::span<const double> close,
                                int last, const VolatilityParams &params, const VolatilityDds &dds,
                                std::span<const double> day, double lastStop)
{
    const size_t n = std::min({open.size(), high.size(), low.size(), close.size()});
    VolatilityResult r;
    r.params = params;
    // At least 1, so the warm-up has a bar and the division by the period is sound.
    r.params.period = std::max(1.0, params.period);
    r.params.type = params.type == 'P' ? 'P' : 'C';
    r.lastStop = lastStop;
    r.point.assign(n, NoPoint);
    r.colour.assign(n, 0);
    r.stopValues.assign(n, 0);
    if (n == 0)
        return r;
    VolatilityParams &p = r.params;
    // The empty case has already returned, so the upper bound is never below 0, as clamp requires.
    const int lastBar = std::clamp(last, 0, static_cast<int>(n) - 1);
    const auto dayOf = [&](size_t b) { return b < day.size() ? day[b] : 0.0; };
    // The warm-up length is fixed at the start: a later parameter switch changes the smoothing,
    // never sends the model back into its warm-up.
    const long long warmUp = static_cast<long long>(p.period);

    int first = 0;
    while (first <= lastBar && !(close[static_cast<size_t>(first)] > 0))
        ++first;
    double prevClose = first <= lastBar ? close[static_cast<size_t>(first)] : 0;
    long long valid = 0;
    double average = 0, extreme = 0, highest = 0, lowest = 0;
    // The colour before any position is the long side's.
    int currentColour = p.color1;
    for (int b = first; b <= lastBar; ++b) {
        const size_t i = static_cast<size_t>(b);
        const double c = close[i];
        if (c == 0)
            continue;
        ++valid;
        if (valid == 1)
            prevClose = c;
        // Measuring from the previous close counts gaps: high 12, low 10, previous close 9 gives
        // 3, not 2.
        const double trueRange = std::max(
            {high[i] - low[i], std::fabs(high[i] - prevClose), std::fabs(low[i] - prevClose)});
        prevClose = c;
        // The bar after the warm-up leaves the average as it is.
        if (valid <= warmUp) {
            // With period 7, bars 1 to 7 are summed and averaged, bar 8 changes nothing, and from
            // bar 9 on the average is (6 * average + range) / 7.
            average += trueRange;
            if (valid == warmUp)
                average /= p.period;
        } else if (valid > warmUp + 1) {
            average = ((p.period - 1) * average + trueRange) / p.period;
        }
        const double distance = average * p.con;
        r.distance = distance;
        if (valid <= warmUp + 1) {
            if (highest == 0 || c > highest)
                highest = c;
            if (lowest == 0 || c < lowest)
                lowest = c;
        }
        if (valid <= warmUp)
            continue;
        if (valid == warmUp + 1) {
            // `highest` already includes this close, so the position opens long only when this
            // close is the highest so far.
            if (c >= highest) {
                r.direction = 1;
                currentColour = p.color1;
                extreme = highest;
                r.stop = extreme - distance;
            } else {
                r.direction = -1;
                currentColour = p.color2;
                extreme = lowest;
                r.stop = extreme + distance;
            }
            continue;
        }
        // Kept before the update below, because the point drawn at this bar is the stop that was
        // in force during it.
        r.stopValues[i] = r.stop;
        const bool penetration = p.type == 'P';
        if (r.direction == 1) {
            // Touching the stop is no reversal. An open of 0 is ignored, as it would lie below any
            // positive stop.
            const bool hit =
                penetration ? (open[i] > 0 && open[i] < r.stop) || low[i] < r.stop : c < r.stop;
            if (hit) {
                r.direction = -1;
                extreme = c;
                r.stop = extreme + distance;
                // The switch is made further down, so only a reversal on a later bar than the
                // switch ends the run.
                if (dds.ddsOn && r.switchDay > 0)
                    r.done = true;
            } else {
                extreme = std::max(extreme, c);
                // The extreme never falls, but the stop can: at extreme 110, a distance growing
                // from 6 to 8 moves it from 104 to 102.
                r.stop = extreme - distance;
            }
        } else {
            const bool hit =
                penetration ? (open[i] > 0 && open[i] > r.stop) || high[i] > r.stop : c > r.stop;
            if (hit) {
                r.direction = 1;
                extreme = c;
                r.stop = extreme - distance;
                if (dds.ddsOn && r.switchDay > 0)
                    r.done = true;
            } else {
                extreme = std::min(extreme, c);
                r.stop = extreme + distance;
            }
        }
        const double today = dayOf(i);
        if (!dds.drawing) {
            r.point[i] = r.stopValues[i];
            r.colour[i] = currentColour;
        } else if (today >= dds.startDay) {
            // Hides the price span `high` within this block. A mode that is neither high nor low
            // starts short but never switches.
            const bool high = dds.mode == 'h' || dds.mode == 'H';
            const bool lowMode = dds.mode == 'l' || dds.mode == 'L';
            if (r.legDay > 0 && today >= r.legDay && dds.baseline > 0 &&
                ((high && r.stop < dds.baseline) || (lowMode && r.stop > dds.baseline))) {
                // Fixed parameters once the stop has crossed the baseline, from the next bar.
                p.color1 = 0xFFFF;
                // `distance` is already computed for this bar, so the new values first act on the
                // next one.
                p.period = 7;
                p.con = 4.5;
                p.type = 'C';
                if (r.switchDay == 0)
                    r.switchDay = static_cast<int>(today);
            }
            // Replaces whatever position the model held, whichever side it was on.
            if (r.legDay == 0) {
                // The DDS position starts at this bar's close; no stop was in force on it.
                r.stopValues[i] = 0;
                extreme = c;
                if (lowMode) {
                    r.direction = 1;
                    r.stop = c - distance;
                } else {
                    r.direction = -1;
                    r.stop = c + distance;
                }
                r.legDay = today;
            }
            r.point[i] = r.stopValues[i];
            r.colour[i] = currentColour;
        }
        // Set after drawing, so a reversal bar's point keeps the colour of the side whose stop was
        // hit.
        currentColour = r.direction == 1 ? p.color1 : p.color2;
        // Overwrites the stop in force with the one for the next bar; `point` keeps the former.
        r.stopValues[i] = r.stop;
        r.lastStop = r.stop;
        if (dds.ddsOn && r.done) {
            r.exitDay = static_cast<int>(today);
            break;
        }
    }
    // The stop for the next bar, on the first blank bar after the last priced one.
    if (!(dds.ddsOn && r.done)) {
        for (size_t b = static_cast<size_t>(lastBar); b < n; ++b)
            if (close[b] == 0) {
                r.point[b] = r.stop;
                r.colour[b] = currentColour;
                break;
            }
    }
    return r;
}

} // namespace indicators
