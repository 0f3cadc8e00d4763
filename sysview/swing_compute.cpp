/*
 * Runs a stop-and-reverse system in one pass over price arrays and keeps nothing between calls.
 * Each bar with data adds its swing index to a running sum, the ASI; turning points of the sum and
 * of the prices then open a position, trail its stop or reverse it. Stops and entry prices are
 * copied forward from bar to bar until a rule replaces them. The long and short branches largely
 * mirror each other, and within a bar the turning points must be updated before the position is
 * examined.
 */
#include "swing_compute.h"

#include <algorithm>
#include <cmath>

namespace sysview
{
namespace
{
// The ASI distance from its mark beyond which the stop is pulled to the bar (swing-index units).
constexpr double kTightenDistance = 60;
} // namespace

// Worked example: oy 100, cy 102, o 103, h 106, l 101, c 105 and limit 10 give a 4, b 1, cr 5 and
// d 2. Then n = 3 + 1 + 0.5 = 4.5, and with cr the largest r = 5 + 0.5 = 5.5. The result is 4.5 /
// 5.5 * 50 * (4 / 10), about 16.4.
double SwingIndex(double o, double h, double l, double c, double oy, double cy, double limit)
{
    const double a = std::abs(h - cy), b = std::abs(l - cy), cr = std::abs(h - l),
                 d = std::abs(cy - oy);
    const double n = (c - cy) + 0.5 * (c - o) + 0.25 * (cy - oy);
    const double k = std::max(a, b);
    double r = 0;
    if (a >= b && a >= cr)
        r = a - 0.5 * b + 0.25 * d;
    else if (b >= a && b >= cr)
        r = b - 0.5 * a + 0.25 * d;
    else if (cr >= a && cr >= b)
        r = cr + 0.25 * d;
    // r is 0 when high and low both equal the previous close and that bar opened where it closed;
    // the test keeps the division below defined.
    if (r == 0 || limit == 0)
        return 0;
    return n / r * 50 * (k / limit);
}

SwingRun RunSwingSystem(const SwingBars &bars, double limit)
{
    // The length comes from close alone, so the other three spans must be at least as long.
    // Results after the last bar with a positive close stay 0.
    const int count = static_cast<int>(bars.close.size());
    SwingRun run;
    run.sarByBar.assign(static_cast<size_t>(count), 0.0);
    run.entryByBar.assign(static_cast<size_t>(count), 0.0);
    run.position.assign(static_cast<size_t>(count), 0);
    run.asi.assign(static_cast<size_t>(count), 0.0);
    int last = count - 1;
    while (last >= 0 && !(bars.close[last] > 0))
        --last;

    const auto &H = bars.high;
    const auto &L = bars.low;
    int position = 0, validBars = 0;
    double o = 0, h = 0, l = 0, c = 0, oy = 0, cy = 0;
    double asi = 0, asi1 = 0, asi2 = 0;
    // The hsp and lsp pairs hold the latest high and low turn of the ASI with its price; the ref
    // values are the turns the stop rules last accepted. In the ASI values 0 stands for none.
    double hspAsi = 0, hspPrice = 0, lspAsi = 0, lspPrice = 0;
    double peakHigh = 0, troughLow = 0, refHighAsi = 0, refLowAsi = 0, sar = 0;
    double asiHighMark = 0, asiLowMark = 0;
    bool higherHighSeen = false, lowerLowSeen = false, tightened = false;
    auto &sarBy = run.sarByBar;
    auto &entryBy = run.entryByBar;

    for (int i = 0; i <= last; ++i) {
        // Copied before the data test, so that blank bars also show the stop and entry in force.
        if (i >= 2) {
            sarBy[i] = sarBy[i - 1];
            entryBy[i] = entryBy[i - 1];
        }
        const bool hasData = bars.close[i] != 0;
        if (hasData) {
            // Shifted on bars with data alone, so the previous open and close reach back over
            // blank bars.
            oy = o;
            cy = c;
            o = bars.open[i];
            h = H[i];
            l = L[i];
            c = bars.close[i];
            ++validBars;
            // The first bar has no previous close and merely supplies one to the next.
            if (validBars == 1) {
                run.position[i] = position;
                continue;
            }
            asi2 = asi1;
            asi1 = asi;
            asi += SwingIndex(o, h, l, c, oy, cy, limit);
            run.asi[i] = asi;
            // From the fourth bar with data on, the three sums compared below each include at
            // least one swing index.
            if (validBars < 4) {
                run.position[i] = position;
                continue;
            }

            // Turning points of the ASI and of the prices.
            if (asi1 > asi2 && asi1 > asi) {
                // The middle of three sums is a high turn: 10, 25, 18 makes it 25. It belongs to
                // the previous bar with data, so its price is sought backwards from i - 1, past
                // blank highs.
                hspAsi = asi1;
                for (int k = i - 1; k >= 1; --k)
                    if (H[k] > 0) {
                        hspPrice = H[k];
                        break;
                    }
            }
            if (asi1 < asi2 && asi1 < asi) {
                lspAsi = asi1;
                for (int k = i - 1; k >= 1; --k)
                    if (L[k] > 0) {
                        lspPrice = L[k];
                        break;
                    }
            }
            {
                // Finds a peak in the highs alone, treating equal neighbours as one: highs of 50,
                // 52, 52, 51 set peakHigh to 52 on the last bar. k1 is the nearest different high
                // and k2 the nearest one different from that.
                int k1 = i - 1;
                while (k1 >= 1 && (H[k1] == 0 || H[k1] == h))
                    --k1;
                if (k1 >= 1 && !(H[k1] < h)) {
                    int k2 = k1 - 1;
                    while (k2 >= 1 && (H[k2] == 0 || H[k2] == H[k1]))
                        --k2;
                    if (k2 >= 1 && H[k1] > H[k2])
                        peakHigh = H[k1];
                }
            }
            {
                // The same for the lows: 49, 47, 47, 48 set troughLow to 47.
                int k1 = i - 1;
                while (k1 >= 1 && (L[k1] == 0 || L[k1] == l))
                    --k1;
                if (k1 >= 1 && !(L[k1] > l)) {
                    int k2 = k1 - 1;
                    while (k2 >= 1 && (L[k2] == 0 || L[k2] == L[k1]))
                        --k2;
                    if (k2 >= 1 && L[k1] < L[k2])
                        troughLow = L[k1];
                }
            }

            // The turn prices are kept. With the ASI values cleared, a new position holds its
            // first stop until a new ASI turn appears.
            auto resetRefs = [&] { hspAsi = lspAsi = refHighAsi = refLowAsi = 0; };
            if (position == 0) {
                // A break through the last high turn's price opens a long at that price, or at the
                // open if the bar gapped over it: with a turn at 110, an open of 108 enters at 110
                // and one of 112 at 112. The long side is tested first, so it wins on a bar that
                // breaks both ways.
                if (hspPrice > 0 && h > hspPrice) {
                    entryBy[i] = o > hspPrice ? o : hspPrice;
                    sar = troughLow;
                    sarBy[i] = sar;
                    asiHighMark = asi;
                    resetRefs();
                    position = 1;
                } else if (lspPrice > 0 && l < lspPrice) {
                    entryBy[i] = o < lspPrice ? o : lspPrice;
                    sar = peakHigh;
                    sarBy[i] = sar;
                    asiLowMark = asi;
                    resetRefs();
                    position = -1;
                }
            } else if (position == 1) {
                // A stop of 0 is no stop yet: an entry made before any price trough (long)
                // or peak (short) holds until a later rule sets one.
                if (sar != 0 && l < sar) {
                    // The stop's fill is also the short's entry price: a stop of 100 fills at 100,
                    // or at 98 when the bar opens there.
                    entryBy[i] = o < sar ? o : sar;
                    position = -1;
                    // After a tightened stop the short starts from the price peak, otherwise from
                    // the price of the last ASI high turn. This reads the flag as the previous
                    // bars left it.
                    sar = tightened ? peakHigh : hspPrice;
                    sarBy[i] = sar;
                    resetRefs();
                    asiLowMark = asi;
                    lowerLowSeen = false;
                } else {
                    if (asi > asiHighMark)
                        asiHighMark = asi;
                    if (refHighAsi == 0 && hspAsi != 0) {
                        refHighAsi = hspAsi;
                        lspAsi = 0;
                    }
                    if (refLowAsi == 0 && lspAsi != 0) {
                        // The first low turn since the entry sets the stop to its price, or to
                        // this bar's low if that is lower: a turn at 95 and a low of 93 give 93.
                        refLowAsi = lspAsi;
                        sar = lspPrice;
                        higherHighSeen = false;
                        if (l < sar)
                            sar = l;
                    }
                    if (refHighAsi != 0 || refLowAsi != 0) {
                        // A higher low turn raises the reference, but moves the stop only if a
                        // higher high turn came before it. With low turns of 20 and then 30, the
                        // stop goes to the second one's price if the high turns rose in between,
                        // say from 40 to 55.
                        if (lspAsi > refLowAsi) {
                            refLowAsi = lspAsi;
                            if (higherHighSeen)
                                sar = lspPrice;
                            higherHighSeen = false;
                        }
                        if (hspAsi > refHighAsi) {
                            refHighAsi = hspAsi;
                            higherHighSeen = true;
                        }
                        tightened = false;
                        // A high mark of 150 and a sum of 85 meet this, since 150 - 60 = 90 is
                        // above 85. The low must lie above the stop, so tightening does not loosen
                        // it.
                        if (asiHighMark - kTightenDistance > asi && l > sar) {
                            sar = l;
                            tightened = true;
                        }
                        sarBy[i] = sar;
                    }
                }
            } else {
                // The short side in mirror image: a high above the stop reverses to long at the
                // stop, or at the open if that is higher.
                if (sar != 0 && h > sar) {
                    entryBy[i] = o > sar ? o : sar;
                    position = 1;
                    sar = tightened ? troughLow : lspPrice;
                    sarBy[i] = sar;
                    resetRefs();
                    // The low mark, as the long entry from no position does not do.
                    asiLowMark = asi;
                    higherHighSeen = false;
                } else {
                    // The high mark rises while short as well.
                    if (asi > asiHighMark)
                        asiHighMark = asi;
                    if (refLowAsi == 0 && lspAsi != 0) {
                        refLowAsi = lspAsi;
                        hspAsi = 0;
                    }
                    if (refHighAsi == 0 && hspAsi != 0) {
                        refHighAsi = hspAsi;
                        // The first high turn since the entry sets the stop, raised to this bar's
                        // high if that is above the turn's price.
                        sar = hspPrice;
                        lowerLowSeen = false;
                        if (h > sar)
                            sar = h;
                    }
                    if (refHighAsi != 0 || refLowAsi != 0) {
                        // A lower high turn brings the stop down only after a lower low turn has
                        // been seen.
                        if (hspAsi < refHighAsi) {
                            refHighAsi = hspAsi;
                            if (lowerLowSeen)
                                sar = hspPrice;
                            lowerLowSeen = false;
                        }
                        if (lspAsi < refLowAsi) {
                            refLowAsi = lspAsi;
                            lowerLowSeen = true;
                        }
                        tightened = false;
                        // Measured from the sum at which the short was opened: from -20, a sum of
                        // 45 is beyond -20 + 60 = 40, so the stop drops to the bar's high.
                        if (asiLowMark + kTightenDistance < asi && h < sar) {
                            sar = h;
                            tightened = true;
                        }
                        sarBy[i] = sar;
                    }
                }
            }
        }
        // Recorded after the rules, so a bar that reverses already shows the new side, and a blank
        // bar repeats the one before.
        run.position[i] = position;
    }
    run.validBars = validBars;
    run.finalPosition = position;
    return run;
}

} // namespace sysview
