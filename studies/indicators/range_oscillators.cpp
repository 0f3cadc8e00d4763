#include "range_oscillators.h"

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

// The sum of `value(w)` over the last `count` bars with a close other than 0, counting back
// from bar `from` (included).
template <class F> double SumBack(std::span<const double> close, int from, double count, F value)
{
    double sum = 0;
    int seen = 0;
    for (int w = from; w >= 0 && seen < count; --w) {
        if (close[static_cast<size_t>(w)] == 0)
            continue;
        ++seen;
        sum += value(static_cast<size_t>(w));
    }
    return sum;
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

    std::vector<double> hh(n, 0.0), ll(n, 0.0), k(n, 0.0), d(n, 0.0);
    // The raw stochastic of bar w from the arrays; a bar of no range adds nothing.
    const auto raw = [&](size_t w) {
        const double range = hh[w] - ll[w];
        return range > 0 ? (close[w] - ll[w]) * 100 / range : 0.0;
    };
    int count = 0, points = 0;
    double s1 = 0, s2 = 0;
    for (int o = start; o <= last; ++o) {
        const size_t i = static_cast<size_t>(o);
        if (close[i] == 0)
            continue;
        hh[i] = high[i];
        ll[i] = low[i];
        int seen = 0;
        for (int w = o; w >= 0 && seen < p; --w) {
            const size_t j = static_cast<size_t>(w);
            if (close[j] == 0)
                continue;
            ++seen;
            hh[i] = std::max(hh[i], high[j]);
            ll[i] = std::min(ll[i], low[j]);
        }
        if (hh[i] - ll[i] <= 0)
            continue;
        k[i] = raw(i);
        ++count;
        if (count < p || count < p1 || count < p2)
            continue;
        switch (kind) {
        case StochasticKind::Fast:
        case StochasticKind::Simple:
            d[i] = SumBack(close, o, p1, raw) / p1;
            break;
        case StochasticKind::Smoothed:
            s1 = s1 - s1 / p1 + k[i];
            d[i] = s1 / p1;
            break;
        case StochasticKind::Exponential:
            s1 = s1 + 2 / (p1 + 1) * (k[i] - s1);
            d[i] = s1;
            break;
        }
        switch (kind) {
        case StochasticKind::Simple:
            k[i] = d[i];
            d[i] = SumBack(close, o, p2, [&](size_t w) { return k[w]; }) / p2;
            break;
        case StochasticKind::Smoothed:
            k[i] = d[i];
            s2 = s2 - s2 / p2 + k[i];
            d[i] = s2 / p2;
            break;
        case StochasticKind::Exponential:
            k[i] = d[i];
            s2 = s2 + 2 / (p2 + 1) * (k[i] - s2);
            d[i] = s2;
            break;
        case StochasticKind::Fast:
            break;
        }
        out.k[i] = k[i];
        out.d[i] = d[i];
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
