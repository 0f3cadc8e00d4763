// The CCI and the stochastic compute their windows with sliding forms (window sums four bars at
// a time, deques for the highest high and lowest low). Here they are held against the plain
// back-scan from every bar over random series with gaps, flat stretches, bars of no range and
// leading bars without a positive close, for several periods.
#include "studies/indicators/pane_indicators.h"
#include "studies/indicators/range_oscillators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace indicators;

namespace
{
double AtLeastOne(double period)
{
    return period < 1 ? 1 : period;
}

// ---- Straightforward references: every window counted back from its own bar ----------------

int ReferenceCci(std::span<const double> high, std::span<const double> low,
                 std::span<const double> close, int last, double period, int maPeriod, CciOut out)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), out.cci.size()});
    std::fill(out.cci.begin(), out.cci.end(), NoPoint);
    std::fill(out.average.begin(), out.average.end(), NoPoint);
    last = std::min(last, static_cast<int>(n) - 1);
    const double p = AtLeastOne(period);
    int first = 0;
    while (first <= last && !(close[static_cast<size_t>(first)] > 0))
        ++first;
    if (first > last)
        return 0;
    auto typical = [&](size_t i) { return (high[i] + low[i] + close[i]) * (1.0 / 3); };
    std::vector<double> values(n, 0.0);
    std::vector<size_t> window;
    int points = 0;
    for (int b = first; b <= last; ++b) {
        const size_t i = static_cast<size_t>(b);
        if (close[i] == 0)
            continue;
        window.clear();
        for (int k = b; k >= 0 && static_cast<double>(window.size()) < p; --k)
            if (close[static_cast<size_t>(k)] != 0)
                window.push_back(static_cast<size_t>(k));
        const double j = static_cast<double>(window.size());
        double sum = 0;
        for (size_t k : window)
            sum += typical(k);
        const double mean = sum / j;
        double dev = 0;
        for (size_t k : window)
            dev += std::abs(mean - typical(k));
        dev /= j;
        if (std::all_of(window.begin(), window.end(),
                        [&](size_t k) { return typical(k) == typical(i); }))
            dev = 0; // equal prices: no deviation, whatever the rounding of their mean
        const double cci = dev == 0 ? 0 : (typical(i) - mean) * 100 / (1.5 * dev);
        out.cci[i] = std::clamp(cci, -200.0, 200.0);
        values[i] = b > p ? cci : 0;
        ++points;
    }
    if (out.average.size() >= n && maPeriod > 0) {
        for (int b = first; b <= last; ++b) {
            const size_t i = static_cast<size_t>(b);
            if (close[i] == 0)
                continue;
            double sum = 0;
            int added = 0;
            for (int k = b; k >= 1 && added < maPeriod; --k)
                if (values[static_cast<size_t>(k)] != 0) {
                    sum += values[static_cast<size_t>(k)];
                    ++added;
                }
            out.average[i] = sum / maPeriod;
        }
    }
    return points;
}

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

int ReferenceStochastic(std::span<const double> high, std::span<const double> low,
                        std::span<const double> close, int last, double period, double period1,
                        double period2, StochasticKind kind, StochasticOut out)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), out.k.size(), out.d.size()});
    std::fill(out.k.begin(), out.k.end(), NoPoint);
    std::fill(out.d.begin(), out.d.end(), NoPoint);
    last = std::min(last, static_cast<int>(n) - 1);
    const double p = AtLeastOne(period), p1 = AtLeastOne(period1), p2 = AtLeastOne(period2);
    int start = 0;
    while (start <= last && !(close[static_cast<size_t>(start)] > 0 && start > p))
        ++start;
    if (start > last)
        return 0;
    std::vector<double> hh(n, 0.0), ll(n, 0.0), k(n, 0.0), d(n, 0.0);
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

// ---- Random series -------------------------------------------------------------------------

struct Series {
    std::string name;
    std::vector<double> high, low, close;
};

// A random walk of `n` bars: about one bar in twelve a gap (close 0), runs of flat bars, bars
// of no range (limit moves), and on request a few leading bars whose close is not above 0.
Series RandomSeries(const std::string &name, size_t n, unsigned seed, bool leadingOdd)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(-1.5, 1.5), spread(0, 2.5), u(0, 1);
    Series s{name, {}, {}, {}};
    double price = 50 + 50 * u(rng);
    size_t flat = 0;
    for (size_t i = 0; i < n; ++i) {
        double h, l, c;
        if (leadingOdd && i < 4) {
            c = i % 2 ? 0 : -3.25;
            h = c + 1;
            l = c - 1;
        } else if (u(rng) < 1.0 / 12) {
            h = l = c = 0;
        } else {
            if (flat == 0 && u(rng) < 0.03)
                flat = 1 + static_cast<size_t>(u(rng) * 30);
            if (flat > 0) {
                --flat;
                h = l = c = price; // no range, the same prices: flat windows
            } else {
                price = std::max(1.0, price + step(rng));
                c = price;
                const bool limit = u(rng) < 0.05;
                h = limit ? c : c + spread(rng);
                l = limit ? c : c - spread(rng);
            }
        }
        s.high.push_back(h);
        s.low.push_back(l);
        s.close.push_back(c);
    }
    return s;
}

std::vector<Series> AllSeries()
{
    return {RandomSeries("empty", 0, 1, false),      RandomSeries("one bar", 1, 2, false),
            RandomSeries("seven bars", 7, 3, false), RandomSeries("500 bars", 500, 4, false),
            RandomSeries("odd start", 400, 5, true), RandomSeries("3000 bars", 3000, 6, false)};
}

// Equal up to the rounding of a few operations; a point where the reference has one.
void ExpectSame(const std::vector<double> &got, const std::vector<double> &want,
                const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    int reported = 0;
    for (size_t i = 0; i < want.size() && reported < 5; ++i) {
        const bool ok = std::isnan(want[i]) ? std::isnan(got[i])
                                            : std::abs(got[i] - want[i]) <=
                                                  1e-12 * std::max(1.0, std::abs(want[i]));
        if (!ok) {
            ADD_FAILURE() << what << " bar " << i << ": " << got[i] << " want " << want[i];
            ++reported;
        }
    }
}
} // namespace

TEST(WindowForms, CciMatchesTheBackScan)
{
    for (const Series &s : AllSeries()) {
        const size_t n = s.close.size();
        for (double period : {1.0, 2.0, 5.0, 14.0, 20.0, 20.5, 55.0, 700.0, 1500.0}) {
            for (int ma : {0, 1, 3, 20, 1000}) {
                const std::string what =
                    s.name + " period " + std::to_string(period) + " ma " + std::to_string(ma);
                std::vector<double> cci(n), avg(n), refCci(n), refAvg(n);
                // `last` short of the end as well as at it.
                for (int last : {LastBarWithClose(s.close), static_cast<int>(n) / 2}) {
                    const int got = Cci(s.high, s.low, s.close, last, period, ma, {cci, avg});
                    const int want =
                        ReferenceCci(s.high, s.low, s.close, last, period, ma, {refCci, refAvg});
                    EXPECT_EQ(got, want) << what;
                    ExpectSame(cci, refCci, what + " CCI");
                    ExpectSame(avg, refAvg, what + " average");
                }
            }
        }
    }
}

TEST(WindowForms, StochasticMatchesTheBackScan)
{
    struct Periods {
        double p, p1, p2;
    };
    const Periods periods[] = {{1, 1, 1},     {5, 3, 3},       {14, 3, 3},
                               {3.5, 2.5, 4}, {20, 7, 1},      {2, 12, 30},
                               {100, 10, 10}, {1500, 2, 1100}, {0, -2, 0}};
    const StochasticKind kinds[] = {StochasticKind::Fast, StochasticKind::Simple,
                                    StochasticKind::Smoothed, StochasticKind::Exponential};
    for (const Series &s : AllSeries()) {
        const size_t n = s.close.size();
        for (const Periods &q : periods) {
            for (StochasticKind kind : kinds) {
                const std::string what = s.name + " " + std::string(1, StochasticLetter(kind)) +
                                         " (" + std::to_string(q.p) + "," + std::to_string(q.p1) +
                                         "," + std::to_string(q.p2) + ")";
                std::vector<double> k(n), d(n), refK(n), refD(n);
                for (int last : {LastBarWithClose(s.close), static_cast<int>(n) / 2}) {
                    const int got =
                        Stochastic(s.high, s.low, s.close, last, q.p, q.p1, q.p2, kind, {k, d});
                    const int want = ReferenceStochastic(s.high, s.low, s.close, last, q.p, q.p1,
                                                         q.p2, kind, {refK, refD});
                    EXPECT_EQ(got, want) << what;
                    ExpectSame(k, refK, what + " %K");
                    ExpectSame(d, refD, what + " %D");
                }
            }
        }
    }
}
