#include "range_oscillators.h"

#include "window_sums.h"

#include <algorithm>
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
    default:
        return StochasticKind::Simple;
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
        }
        out.k[i] = k;
        out.d[i] = d;
        ++points;
    }
    return points;
}

int Momentum(std::span<const double> close, int last, int period, std::span<double> out)
{
    const size_t n = std::min(close.size(), out.size());
    FillNoPoint(out, close.size());
    last = std::min(last, static_cast<int>(n) - 1);
    period = std::max(period, 0);
    int points = 0;
    for (int t = 0; t <= last; ++t) {
        const size_t i = static_cast<size_t>(t);
        if (close[i] == 0)
            continue;
        double diff = 0;
        if (t > period) {
            // The bar reached after counting period + 1 bars with a close, t included.
            int k = period, j = t;
            while (k >= 0 && j >= 0) {
                if (close[static_cast<size_t>(j)] != 0)
                    --k;
                --j;
            }
            ++j;
            const double then = close[static_cast<size_t>(j)];
            if (then > 0)
                diff = close[i] - then;
        }
        out[i] = diff;
        ++points;
    }
    return points;
}

int MoneyFlow(std::span<const double> high, std::span<const double> low,
              std::span<const double> close, std::span<const double> volume, int last,
              double period, std::span<double> out)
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
    std::vector<double> tp(n, 0.0), mf(n, 0.0);
    // Before any falling flow the market has only risen: an unbounded ratio, an index of 100.
    double r = std::numeric_limits<double>::infinity();
    int points = 0;
    for (int t = first + 1; t <= last; ++t) {
        const size_t i = static_cast<size_t>(t);
        if (close[i] == 0)
            continue;
        tp[i] = (high[i] + low[i] + close[i]) / 3;
        mf[i] = tp[i] * volume[i];
        double up = 0, down = 0;
        int seen = 0;
        for (int w = t; w > 0 && seen < p; --w) {
            const size_t j = static_cast<size_t>(w);
            if (close[j] == 0)
                continue;
            ++seen;
            if (tp[j] > tp[j - 1])
                up += mf[j];
            else if (tp[j] < tp[j - 1])
                down += mf[j];
        }
        if (down != 0)
            r = up / down;
        out[i] = 100 - 100 / (1 + r);
        ++points;
    }
    return points;
}

} // namespace indicators
