#include "stop_and_reverse.h"

#include "pane_indicators.h"

#include <algorithm>
#include <cmath>

namespace indicators
{
namespace
{
// What the walk over the bars carries from one bar to the next.
struct WalkState {
    int side;            // 1 long, -1 short
    double ep, stop, af; // the extreme of the position, the stop, the factor
    double prevHigh, prevLow;
    int colourSide;     // the side whose colour the next point takes
    int barNumber;      // bars walked from the first bar of the pass
    bool reached;       // the system's threshold reached by the position held
    int32_t entryBar;   // the entry bar carried from record to record
    double handedPrice; // the entry price a bar with a close hands on to the next record
};

struct WalkInput {
    const double *open, *high, *low, *close;
    std::span<const double> day;
    const ParabolicSystem *system;
    bool thresholdSet;
};

struct WalkOutput {
    double *stop;
    int *side;
    ParabolicBar *records;
};

// The stop held to the bar's and the last bar's low: min(min(stop, a), c). The stop is the
// walk's one dependency from bar to bar, so the two lows are taken together first and the stop
// meets them in one step; the result is the same whenever neither low is NaN (a NaN low keeps
// the order that lets it through).
inline double LimitBelow(double stop, double a, double c)
{
    if (a == a && c == c) [[likely]]
        return std::min(stop, std::min(a, c));
    return std::min({stop, a, c});
}
inline double LimitAbove(double stop, double a, double c)
{
    if (a == a && c == c) [[likely]]
        return std::max(stop, std::max(a, c));
    return std::max({stop, a, c});
}

// Bars s..q, compiled once with the system's gate and once without. The state comes in and
// goes out by value, so that it stays in registers: stores through the output pointers could
// otherwise be taken to change it.
template <bool Gated>
WalkState WalkBars(WalkState w, int s, int q, const ParabolicParams params, const WalkInput in,
                   const WalkOutput out)
{
    const double growBelow = params.max - 0.01;
    for (int b = s; b <= q; ++b) {
        const size_t i = static_cast<size_t>(b);
        // A record starts with the entry of the position held before the bar.
        ParabolicBar rec;
        rec.entryBar = w.entryBar;
        rec.entryPrice = w.handedPrice;
        w.handedPrice = 0;
        if (in.close[i] == 0) {
            ++w.barNumber;
            out.stop[i] = NoPoint;
            out.side[i] = 0;
            out.records[i] = rec;
            continue;
        }
        const double h = in.high[i], l = in.low[i], o = in.open[i];
        const double stopOfBar = w.stop;
        if (w.side > 0) {
            if (l < w.stop) {
                w.side = -1;
                rec.entryBar = b;
                rec.entryPrice = o < w.stop ? o : w.stop;
                w.stop = w.ep;
                w.ep = l;
                w.af = params.init;
                w.stop -= std::abs(w.ep - w.stop) * w.af;
                w.stop = LimitAbove(w.stop, w.prevHigh, h);
            } else {
                if (h > w.ep) {
                    w.ep = h;
                    if (growBelow > w.af)
                        w.af += params.inc;
                }
                w.stop += std::abs(w.ep - w.stop) * w.af;
                w.stop = LimitBelow(w.stop, w.prevLow, l);
            }
        } else {
            if (h > w.stop) {
                w.side = 1;
                rec.entryBar = b;
                rec.entryPrice = o > w.stop ? o : w.stop;
                w.stop = w.ep;
                w.ep = h;
                w.af = params.init;
                w.stop += std::abs(w.ep - w.stop) * w.af;
                w.stop = LimitBelow(w.stop, w.prevLow, l);
            } else {
                if (l < w.ep) {
                    w.ep = l;
                    if (growBelow > w.af)
                        w.af += params.inc;
                }
                w.stop -= std::abs(w.ep - w.stop) * w.af;
                w.stop = LimitAbove(w.stop, w.prevHigh, h);
            }
        }
        double drawn = NoPoint;
        int drawnSide = 0;
        if (stopOfBar > 0) {
            if constexpr (!Gated) {
                drawn = stopOfBar;
                drawnSide = w.colourSide;
            } else if (in.thresholdSet) {
                const ParabolicSystem &sys = *in.system;
                const size_t m = static_cast<size_t>(w.barNumber);
                const int32_t pos = m < sys.barPosition.size() ? sys.barPosition[m] : 0;
                if (pos != 0) {
                    if (m < sys.barEquity.size() && sys.barEquity[m] >= sys.threshold)
                        w.reached = true;
                    if (m > 0 && m - 1 < sys.barPosition.size() && sys.barPosition[m - 1] != pos)
                        w.reached = false;
                    const double day = i < in.day.size() ? in.day[i] : 0.0;
                    if (day >= sys.entryDay && w.reached) {
                        drawn = stopOfBar;
                        drawnSide = w.colourSide;
                        rec.shown = 1;
                    }
                }
            }
        }
        w.colourSide = w.side;
        w.prevHigh = h;
        w.prevLow = l;
        rec.direction = static_cast<int8_t>(w.side);
        rec.nextStop = w.stop;
        w.entryBar = rec.entryBar;
        w.handedPrice = rec.entryPrice;
        out.stop[i] = drawn;
        out.side[i] = drawnSide;
        out.records[i] = rec;
        ++w.barNumber;
    }
    return w;
}
} // namespace

ParabolicResult Parabolic(std::span<const double> open, std::span<const double> high,
                          std::span<const double> low, std::span<const double> close, int last,
                          const ParabolicParams &params, const ParabolicSystem *system,
                          std::span<const double> day)
{
    ParabolicResult r;
    Parabolic(open, high, low, close, last, params, r, system, day);
    return r;
}

void Parabolic(std::span<const double> open, std::span<const double> high,
               std::span<const double> low, std::span<const double> close, int last,
               const ParabolicParams &params, ParabolicResult &r, const ParabolicSystem *system,
               std::span<const double> day)
{
    const size_t n = std::min({open.size(), high.size(), low.size(), close.size()});
    // Every entry of the three lines is written once, in bar order, into lines that already
    // have the size when an earlier call left them: a bar without a point has none drawn,
    // side 0 and an empty record.
    if (r.stop.size() != n + 1 || r.side.size() != n + 1 || r.records.size() != n + 1) {
        r.stop.assign(n + 1, NoPoint);
        r.side.assign(n + 1, 0);
        r.records.assign(n + 1, ParabolicBar{});
    }
    r.thresholdReached = false;
    r.barNumber = 0;
    const WalkOutput out{r.stop.data(), r.side.data(), r.records.data()};
    const auto blank = [&out](size_t from, size_t to) {
        std::fill(out.stop + from, out.stop + to, NoPoint);
        std::fill(out.side + from, out.side + to, 0);
        std::fill(out.records + from, out.records + to, ParabolicBar{});
    };
    if (n == 0) {
        blank(0, 1);
        return;
    }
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
    WalkState w{};
    double hh = 0, ll = 0;
    int seen = 0, b = j;
    for (; b <= q && seen < 4; ++b, ++w.barNumber) {
        if (!valid(b))
            continue;
        ++seen;
        const size_t i = static_cast<size_t>(b);
        if (hh == 0 || high[i] > hh)
            hh = high[i];
        if (ll == 0 || low[i] < ll)
            ll = low[i];
        w.prevHigh = high[i];
        w.prevLow = low[i];
    }
    while (b <= q && !valid(b)) {
        ++b;
        ++w.barNumber;
    }
    const int s = b;
    // No bar with a close at all, or no bar to start on.
    r.barNumber = w.barNumber;
    if (seen == 0 || static_cast<size_t>(s) >= n) {
        blank(0, n + 1);
        return;
    }

    const size_t si = static_cast<size_t>(s);
    double entry;
    if (high[si] >= hh) {
        w.side = 1;
        entry = open[si] > hh ? open[si] : hh;
        w.ep = high[si];
        w.stop = ll;
    } else {
        w.side = -1;
        entry = open[si] < hh ? open[si] : hh;
        w.ep = low[si];
        w.stop = hh;
    }
    w.af = params.init;
    w.colourSide = w.side;
    w.entryBar = s;
    w.handedPrice = entry; // the start bar's record holds the opening entry
    const bool gated = system != nullptr;
    const bool thresholdSet = gated && system->threshold > 0;

    blank(0, si);
    const WalkInput in{open.data(), high.data(), low.data(),  close.data(),
                       day,         system,      thresholdSet};
    w = gated ? WalkBars<true>(w, s, q, params, in, out)
              : WalkBars<false>(w, s, q, params, in, out);
    // The point beyond the last bar: the stop for the next bar. Its record carries no entry bar
    // unless it is the start bar's own, which the window left no bar to compute.
    const size_t beyond = static_cast<size_t>(q) + 1;
    ParabolicBar rec;
    rec.entryPrice = w.handedPrice;
    if (s > q)
        rec.entryBar = s;
    out.stop[beyond] = NoPoint;
    out.side[beyond] = 0;
    if (w.stop > 0 && (!gated || thresholdSet)) {
        out.stop[beyond] = w.stop;
        out.side[beyond] = w.colourSide;
        rec.nextStop = w.stop;
    }
    out.records[beyond] = rec;
    blank(beyond + 1, n + 1);
    r.thresholdReached = w.reached;
    r.barNumber = w.barNumber;
}

} // namespace indicators
