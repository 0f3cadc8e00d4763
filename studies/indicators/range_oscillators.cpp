#include "range_oscillators.h"

#include <algorithm>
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

} // namespace indicators
