#include "range_oscillators.h"

#include "window_sums.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace indicators
{
namespace
{
double AtLeastOne(double period)
{
    return period < 1 ? 1 : period;
}

// From bar `from` on, in blocks of eight bars whose closes and whose earlier closes (`back`
// bars before each) are all other than 0: out = close - earlier close where the earlier close
// is above 0, 0 elsewhere, two bars to an instruction. Returns the first bar not done.
INDICATORS_WIDE size_t Differences(const double *close, double *out, size_t from, size_t end,
                                   size_t back)
{
    using detail::LoadPair;
    using detail::Pair;
    using Bits = long long __attribute__((vector_size(16)));
    const Pair zero = {};
    for (; from + 8 <= end; from += 8) {
        const double *now = close + from, *then = now - back;
        Pair n[4], t[4];
        Bits blank = {};
        for (int q = 0; q < 4; ++q) {
            n[q] = LoadPair(now + 2 * q);
            t[q] = LoadPair(then + 2 * q);
            blank |= (n[q] == zero) | (t[q] == zero);
        }
        if (blank[0] | blank[1])
            break;
        for (int q = 0; q < 4; ++q) {
            const Bits above = t[q] > zero;
            const Pair kept = reinterpret_cast<Pair>(reinterpret_cast<Bits>(n[q] - t[q]) & above);
            std::memcpy(out + from + 2 * q, &kept, sizeof kept);
        }
    }
    return from;
}

void FillNoPoint(std::span<double> out, size_t n)
{
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, out.size())),
              NoPoint);
}
} // namespace

StochasticKind StochasticKindOf(std::string_view type)
{
    switch (type.empty() ? 'A' : type.front()) {
    case 'F':
        return StochasticKind::Fast;
    case 'S':
        return StochasticKind::Smoothed;
    case 'E':
        return StochasticKind::Exponential;
    case 'A':
        return StochasticKind::Simple;
    default:
        return StochasticKind::Raw;
    }
}

char StochasticLetter(StochasticKind kind)
{
    switch (kind) {
    case StochasticKind::Fast:
        return 'F';
    case StochasticKind::Smoothed:
        return 'S';
    case StochasticKind::Exponential:
        return 'E';
    case StochasticKind::Raw:
        return '?';
    case StochasticKind::Simple:
        break;
    }
    return 'A';
}

int Stochastic(std::span<const double> high, std::span<const double> low,
               std::span<const double> close, int last, double period, double period1,
               double period2, StochasticKind kind, StochasticOut out)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), out.k.size(), out.d.size()});
    FillNoPoint(out.k, close.size());
    FillNoPoint(out.d, close.size());
    last = std::min(last, static_cast<int>(n) - 1);
    const double p = AtLeastOne(period), p1 = AtLeastOne(period1), p2 = AtLeastOne(period2);

    int start = 0;
    while (start <= last && !(close[static_cast<size_t>(start)] > 0 && start > p))
        ++start;
    if (start > last)
        return 0;

    // The windows count back over the bars with a close (other than 0).
    const size_t bars = static_cast<size_t>(last) + 1;
    detail::WindowExtreme<true> highest(detail::WindowLength(p, bars));
    detail::WindowExtreme<false> lowest(detail::WindowLength(p, bars));
    // The raw stochastic of the recent bars (0 before `start` and on a bar of no range) for the
    // first average, and %K as the second one takes it: slowed once the bar has a point.
    const bool averaged = kind == StochasticKind::Fast || kind == StochasticKind::Simple;
    detail::RecentValues raws(averaged ? detail::WindowLength(p1, bars) : 0);
    detail::RecentValues ks(kind == StochasticKind::Simple ? detail::WindowLength(p2, bars) : 0);
    int count = 0, points = 0;
    double s1 = 0, s2 = 0;
    for (int o = 0; o <= last; ++o) {
        const size_t i = static_cast<size_t>(o);
        if (close[i] == 0)
            continue;
        highest.Push(high[i]);
        lowest.Push(low[i]);
        double raw = 0;
        bool point = false;
        if (o >= start) {
            const double hh = highest.Extreme(), ll = lowest.Extreme();
            const double range = hh - ll;
            if (range > 0) {
                raw = (close[i] - ll) * 100 / range;
                ++count;
                point = !(count < p || count < p1 || count < p2);
            }
        }
        if (averaged)
            raws.Push(raw);
        if (kind == StochasticKind::Simple)
            ks.Push(raw);
        if (!point)
            continue;
        double k = raw, d = 0;
        switch (kind) {
        case StochasticKind::Fast:
            d = raws.Sum() / p1;
            break;
        case StochasticKind::Simple:
            k = raws.Sum() / p1;
            ks.Newest() = k;
            d = ks.Sum() / p2;
            break;
        case StochasticKind::Smoothed:
            s1 = s1 - s1 / p1 + raw;
            k = s1 / p1;
            s2 = s2 - s2 / p2 + k;
            d = s2 / p2;
            break;
        case StochasticKind::Exponential:
            s1 = s1 + 2 / (p1 + 1) * (raw - s1);
            k = s1;
            s2 = s2 + 2 / (p2 + 1) * (k - s2);
            d = s2;
            break;
        case StochasticKind::Raw:
            break;
        }
        out.k[i] = k;
        out.d[i] = d;
        ++points;
    }
    return points;
}

INDICATORS_WIDE int Momentum(std::span<const double> close, int last, int period,
                             std::span<double> out)
{
    const size_t n = std::min(close.size(), out.size());
    last = std::min(last, static_cast<int>(n) - 1);
    period = std::max(period, 0);
    // `then` trails the bar by `period` bars with a close once that many have been seen (bar 0
    // before), each step moving it on to the next bar with a close: every bar is passed over
    // at most twice. Over a stretch without blank bars, from `then` to the bar, it trails by a
    // fixed distance, and such a stretch is done many bars at a time.
    const double *c = close.data();
    double *o = out.data();
    size_t then = 0;
    long seen = 0; // bars with a close before the bar
    int points = 0;
    const size_t bars = static_cast<size_t>(last + 1);
    for (size_t i = 0; i < bars;) {
        if (seen > period && static_cast<long>(i) > period) {
            const size_t end = Differences(c, o, i, bars, i - then - 1);
            if (end > i) {
                points += static_cast<int>(end - i);
                seen += static_cast<long>(end - i);
                then += end - i;
                i = end;
                continue;
            }
        }
        if (c[i] == 0) {
            o[i] = NoPoint;
            ++i;
            continue;
        }
        if (seen > period) {
            ++then;
            while (c[then] == 0)
                ++then;
        } else if (seen == period) {
            while (c[then] == 0)
                ++then;
        }
        ++seen;
        double diff = 0;
        if (static_cast<long>(i) > period && c[then] > 0)
            diff = c[i] - c[then];
        o[i] = diff;
        ++points;
        ++i;
    }
    std::fill(out.begin() + std::max(last + 1, 0),
              out.begin() + static_cast<std::ptrdiff_t>(std::min(close.size(), out.size())),
              NoPoint);
    return points;
}

INDICATORS_WIDE int MoneyFlow(std::span<const double> high, std::span<const double> low,
                              std::span<const double> close, std::span<const double> volume,
                              int last, double period, std::span<double> out)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), volume.size(), out.size()});
    FillNoPoint(out, close.size());
    last = std::min(last, static_cast<int>(n) - 1);
    const double p = AtLeastOne(period);
    int first = 0;
    while (first <= last && close[static_cast<size_t>(first)] == 0)
        ++first;
    if (first > last)
        return 0;
    // The window of a bar holds the flows of its last bars with a close after bar 0: a rising
    // bar's flow in `up`, a falling one's in `down`, 0 in the other. The first bar with a close
    // takes a place in the windows but has no typical price (0), like the bars without a close.
    // The bars are taken a chunk at a time, each step over the chunk in a loop of its own that
    // the compiler can run several bars to an instruction; each chunk keeps the flows of the
    // earlier bars its windows reach back to.
    const size_t bars = static_cast<size_t>(last) + 1;
    const size_t window = detail::WindowLength(p, bars);
    constexpr size_t Chunk = 2048;
    std::vector<double> up(Chunk + window), down(Chunk + window), upSums(Chunk), downSums(Chunk);
    std::vector<double> typical(Chunk + 1), ratio(Chunk);
    std::vector<int> slotBars(Chunk);
    size_t kept = 0, dropped = 0;
    // Before any falling flow the market has only risen: an unbounded ratio, an index of 100.
    double r = std::numeric_limits<double>::infinity();
    int points = 0;
    const double *h = high.data(), *l = low.data(), *c = close.data(), *v = volume.data();
    for (size_t begin = static_cast<size_t>(std::max(first, 1)); begin < bars;) {
        const size_t end = std::min(bars, begin + Chunk), count = end - begin;
        // typical[k + 1] is the typical price of bar begin + k, typical[0] that of the bar
        // before the chunk.
        for (size_t k = 0; k <= count; ++k) {
            const size_t i = begin + k - 1;
            const double t = (h[i] + l[i] + c[i]) / 3;
            typical[k] = c[i] == 0 ? 0 : t;
        }
        for (size_t k = 0; k <= count && begin + k <= static_cast<size_t>(first) + 1; ++k)
            typical[k] = 0;
        size_t slots = kept;
        for (size_t k = 0; k < count; ++k) {
            const size_t i = begin + k;
            const double t = typical[k + 1], before = typical[k], flow = t * v[i];
            up[slots] = t > before ? flow : 0;
            down[slots] = t < before ? flow : 0;
            slotBars[slots - kept] = static_cast<int>(i);
            slots += c[i] != 0;
        }
        const std::span<const double> ups(up.data(), slots), downs(down.data(), slots);
        detail::NewestFirstSums<detail::Term::Value>(ups, kept, dropped, window, upSums);
        detail::NewestFirstSums<detail::Term::Value>(downs, kept, dropped, window, downSums);
        const size_t added = slots - kept;
        for (size_t k = 0; k < added; ++k)
            ratio[k] = upSums[k] / downSums[k];
        for (size_t k = 0; k < added; ++k) {
            if (downSums[k] != 0)
                r = ratio[k];
            ratio[k] = r;
        }
        for (size_t k = 0; k < added; ++k)
            ratio[k] = 100 - 100 / (1 + ratio[k]);
        for (size_t k = 0; k < added; ++k) {
            if (slotBars[k] <= first)
                continue;
            out[static_cast<size_t>(slotBars[k])] = ratio[k];
            ++points;
        }
        // Keep the last window - 1 flows at the front for the next chunk.
        const size_t keep = std::min(slots, window - 1);
        std::copy(up.begin() + static_cast<std::ptrdiff_t>(slots - keep),
                  up.begin() + static_cast<std::ptrdiff_t>(slots), up.begin());
        std::copy(down.begin() + static_cast<std::ptrdiff_t>(slots - keep),
                  down.begin() + static_cast<std::ptrdiff_t>(slots), down.begin());
        dropped += slots - keep;
        kept = keep;
        begin = end;
    }
    return points;
}

} // namespace indicators
