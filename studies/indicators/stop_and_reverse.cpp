#include "stop_and_reverse.h"

#include "pane_indicators.h"

#include <algorithm>
#include <cmath>

namespace indicators
{

ParabolicResult Parabolic(std::span<const double> open, std::span<const double> high,
                          std::span<const double> low, std::span<const double> close, int last,
                          const ParabolicParams &params, const ParabolicSystem *system,
                          std::span<const double> day)
{
    const size_t n = std::min({open.size(), high.size(), low.size(), close.size()});
    ParabolicResult r;
    r.stop.assign(n + 1, NoPoint);
    r.side.assign(n + 1, 0);
    r.records.assign(n + 1, ParabolicBar{});
    if (n == 0)
        return r;
    const int q = std::clamp(last, 0, static_cast<int>(n) - 1);
    const auto valid = [&](int b) { return close[static_cast<size_t>(b)] != 0; };
    const auto dayOf = [&](int b) {
        return static_cast<size_t>(b) < day.size() ? day[static_cast<size_t>(b)] : 0.0;
    };

    // The first bar of the pass.
    int j = 0;
    if (system)
        while (j <= q && dayOf(j) < system->firstDay)
            ++j;
    else
        while (j <= q && !(close[static_cast<size_t>(j)] > 0))
            ++j;

    // The opening window: four bars with a close.
    int barNumber = 0;
    double hh = 0, ll = 0, prevHigh = 0, prevLow = 0;
    int seen = 0, b = j;
    for (; b <= q && seen < 4; ++b, ++barNumber) {
        if (!valid(b))
            continue;
        ++seen;
        const size_t i = static_cast<size_t>(b);
        if (hh == 0 || high[i] > hh)
            hh = high[i];
        if (ll == 0 || low[i] < ll)
            ll = low[i];
        prevHigh = high[i];
        prevLow = low[i];
    }
    while (b <= q && !valid(b)) {
        ++b;
        ++barNumber;
    }
    const int s = b;
    // No bar with a close at all, or no bar to start on.
    r.barNumber = barNumber;
    if (seen == 0 || static_cast<size_t>(s) >= n)
        return r;

    const size_t si = static_cast<size_t>(s);
    int side;
    double ep, stop, entry;
    if (high[si] >= hh) {
        side = 1;
        entry = open[si] > hh ? open[si] : hh;
        ep = high[si];
        stop = ll;
    } else {
        side = -1;
        entry = open[si] < hh ? open[si] : hh;
        ep = low[si];
        stop = hh;
    }
    double af = params.init;
    int colourSide = side;
    r.records[si].entryBar = s;
    r.records[si].entryPrice = entry;
    const bool gated = system != nullptr;
    const bool thresholdSet = gated && system->threshold > 0;
    bool reached = false;
    const auto grow = [&] {
        if (params.max - 0.01 > af)
            af += params.inc;
    };

    for (b = s; b <= q; ++b) {
        const size_t i = static_cast<size_t>(b);
        ParabolicBar &rec = r.records[i];
        if (b > s)
            rec.entryBar = r.records[i - 1].entryBar;
        if (!valid(b)) {
            ++barNumber;
            continue;
        }
        const double h = high[i], l = low[i], o = open[i];
        const double stopOfBar = stop;
        if (side > 0) {
            if (l < stop) {
                side = -1;
                rec.entryBar = b;
                rec.entryPrice = o < stop ? o : stop;
                stop = ep;
                ep = l;
                af = params.init;
                stop -= std::abs(ep - stop) * af;
                stop = std::max({stop, prevHigh, h});
            } else {
                if (h > ep) {
                    ep = h;
                    grow();
                }
                stop += std::abs(ep - stop) * af;
                stop = std::min({stop, prevLow, l});
            }
        } else {
            if (h > stop) {
                side = 1;
                rec.entryBar = b;
                rec.entryPrice = o > stop ? o : stop;
                stop = ep;
                ep = h;
                af = params.init;
                stop += std::abs(ep - stop) * af;
                stop = std::min({stop, prevLow, l});
            } else {
                if (l < ep) {
                    ep = l;
                    grow();
                }
                stop -= std::abs(ep - stop) * af;
                stop = std::max({stop, prevHigh, h});
            }
        }
        if (stopOfBar > 0) {
            if (!gated) {
                r.stop[i] = stopOfBar;
                r.side[i] = colourSide;
            } else if (thresholdSet) {
                const size_t m = static_cast<size_t>(barNumber);
                const int32_t pos = m < system->barPosition.size() ? system->barPosition[m] : 0;
                if (pos != 0) {
                    if (m < system->barEquity.size() && system->barEquity[m] >= system->threshold)
                        reached = true;
                    if (m > 0 && m - 1 < system->barPosition.size() &&
                        system->barPosition[m - 1] != pos)
                        reached = false;
                    if (dayOf(b) >= system->entryDay && reached) {
                        r.stop[i] = stopOfBar;
                        r.side[i] = colourSide;
                        rec.shown = 1;
                    }
                }
            }
        }
        colourSide = side;
        prevHigh = h;
        prevLow = l;
        rec.direction = side;
        rec.nextStop = stop;
        r.records[i + 1].entryPrice = rec.entryPrice;
        ++barNumber;
    }
    if (stop > 0 && (!gated || thresholdSet)) {
        const size_t i = static_cast<size_t>(q) + 1;
        r.stop[i] = stop;
        r.side[i] = colourSide;
        r.records[i].nextStop = stop;
    }
    r.thresholdReached = reached;
    r.barNumber = barNumber;
    return r;
}

} // namespace indicators
