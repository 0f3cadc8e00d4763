// The window studies compute their windows with sliding forms (window sums many bars at a
// time over chunks of bars, deques for the highest high and lowest low, a trailing bar for
// momentum, a ring of recent ADX values). Here they are held against the plain back-scan from
// every bar over random series with gaps, flat stretches, bars of no range and leading bars
// without a positive close, for several periods.
#include "studies/indicators/pane_indicators.h"
#include "studies/indicators/price_studies.h"
#include "studies/indicators/range_oscillators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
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
        return range <= 0 ? 0.0 : (close[w] - ll[w]) * 100 / range;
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
        // The running values pass over a NaN raw value; its bar gets no point.
        if (std::isnan(k[i]) &&
            (kind == StochasticKind::Smoothed || kind == StochasticKind::Exponential))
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
        case StochasticKind::Raw:
            d[i] = 0;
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
        case StochasticKind::Raw:
            break;
        }
        out.k[i] = k[i];
        out.d[i] = d[i];
        points += !std::isnan(k[i]);
    }
    return points;
}

int ReferenceMomentum(std::span<const double> close, int last, int period, std::span<double> out)
{
    std::fill(out.begin(), out.end(), NoPoint);
    last = std::min(last, static_cast<int>(close.size()) - 1);
    period = std::max(period, 0);
    int points = 0;
    for (int t = 0; t <= last; ++t) {
        const size_t i = static_cast<size_t>(t);
        if (close[i] == 0)
            continue;
        double diff = 0;
        if (t > period) {
            int k = period, j = t;
            while (k >= 0 && j >= 0) {
                if (close[static_cast<size_t>(j)] != 0)
                    --k;
                --j;
            }
            const double then = close[static_cast<size_t>(j + 1)];
            if (then > 0)
                diff = close[i] - then;
        }
        out[i] = diff;
        ++points;
    }
    return points;
}

int ReferenceMoneyFlow(std::span<const double> high, std::span<const double> low,
                       std::span<const double> close, std::span<const double> volume, int last,
                       double period, std::span<double> out)
{
    const size_t n = close.size();
    std::fill(out.begin(), out.end(), NoPoint);
    last = std::min(last, static_cast<int>(n) - 1);
    const double p = AtLeastOne(period);
    int first = 0;
    while (first <= last && close[static_cast<size_t>(first)] == 0)
        ++first;
    if (first > last)
        return 0;
    std::vector<double> tp(n, 0.0), mf(n, 0.0);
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

// Returns the start bar, like Bollinger.
int ReferenceBollinger(std::span<const double> close, int last, int period, double width,
                       std::span<double> middle, std::span<double> upper, std::span<double> lower)
{
    for (auto line : {middle, upper, lower})
        std::fill(line.begin(), line.end(), NoPoint);
    period = std::max(period, 1);
    int start = period + 1;
    while (start <= last && !(close[static_cast<size_t>(start)] > 0))
        ++start;
    if (start > last)
        return -1;
    double mean = 0, dev = 0;
    for (int b = start; b <= last; ++b) {
        const size_t i = static_cast<size_t>(b);
        if (close[i] != 0) {
            std::vector<double> window; // newest first
            for (int k = b; k >= 0 && static_cast<int>(window.size()) < period; --k)
                if (close[static_cast<size_t>(k)] != 0)
                    window.push_back(close[static_cast<size_t>(k)]);
            const double n = static_cast<double>(window.size());
            double sum = 0;
            for (double c : window)
                sum += c;
            mean = sum / n;
            double var = 0;
            for (double c : window)
                var += (c - mean) * (c - mean);
            const bool equal =
                std::all_of(window.begin(), window.end(), [&](double c) { return c == close[i]; });
            var = equal ? 0 : var / n;
            dev = var > 0 ? std::sqrt(var) * width : 0;
        }
        middle[i] = mean;
        upper[i] = mean + dev;
        lower[i] = mean - dev;
    }
    return start;
}

// The directional lines with the ADXR of each bar found by a scan back over the ADX values of
// all earlier bars.
int ReferenceDirectional(std::span<const double> high, std::span<const double> low,
                         std::span<const double> close, int last, double period, DirectionalOut out)
{
    const size_t n =
        std::min({high.size(), low.size(), close.size(), out.plusDI.size(), out.minusDI.size()});
    for (auto line : {out.plusDI, out.minusDI, out.adx, out.adxr})
        std::fill(line.begin(), line.end(), NoPoint);
    const bool withAdx = out.adx.size() >= n;
    const bool withAdxr = out.adxr.size() >= n;
    last = std::min(last, static_cast<int>(n) - 1);
    const double p = AtLeastOne(period);

    int start = 0;
    while (start <= last && close[static_cast<size_t>(start)] == 0)
        ++start;
    if (start > last)
        return 0;
    // The ADX of each bar once it has settled (0 before, and on bars without a point); the
    // ADXR pairs a bar with one about `period` bars back.
    std::vector<double> work(n, 0.0);
    double prevHigh = high[static_cast<size_t>(start)];
    double prevLow = low[static_cast<size_t>(start)];
    double prevClose = close[static_cast<size_t>(start)];
    double trT = 0, pdmT = 0, mdmT = 0, adxT = 0;
    int count = 0, points = 0;
    for (int b = start + 1; b <= last; ++b) {
        const size_t i = static_cast<size_t>(b);
        const double h = high[i], l = low[i], c = close[i];
        if (c == 0)
            continue;
        ++count;
        const double tr = std::max({h - l, std::abs(h - prevClose), std::abs(l - prevClose)});
        trT = count <= p ? trT + tr : trT + tr - trT / p;
        if (trT == 0)
            continue;
        double up = 0, down = 0;
        if (h > prevHigh || l < prevLow) {
            up = h - prevHigh;
            down = prevLow - l;
        }
        if (up >= down)
            down = 0;
        else
            up = 0;
        if (count <= p) {
            pdmT += up;
            mdmT += down;
        } else {
            pdmT = pdmT + up - pdmT / p;
            mdmT = mdmT + down - mdmT / p;
            const double plus = pdmT / trT, minus = mdmT / trT;
            // Two movement totals of 0 carry no direction: DX 0.
            const double dx = plus + minus > 0 ? std::abs(plus - minus) / (plus + minus) * 100 : 0;
            if (count <= 2 * p) {
                adxT += dx;
                if (count == 2 * p)
                    adxT /= p;
            } else {
                adxT = ((p - 1) * adxT + dx) / p;
            }
        }
        out.plusDI[i] = std::min(75.0, pdmT / trT * 100);
        out.minusDI[i] = std::min(75.0, mdmT / trT * 100);
        // The ADX line shows 0 until the first average of DX is complete.
        if (withAdx)
            out.adx[i] = count >= 2 * p ? std::min(75.0, adxT) : 0;
        work[i] = count > 2 * p ? adxT : 0;
        double adxr = 0;
        if (count > 3 * p) {
            int k = 0;
            for (int back = 1; back < b && k < p; ++back)
                if (work[i - static_cast<size_t>(back)] != 0)
                    ++k;
            if (k == p && work[i - static_cast<size_t>(k)] == 0)
                ++k;
            adxr = (work[i] + work[i - static_cast<size_t>(k)]) / 2;
        }
        if (withAdxr)
            out.adxr[i] = std::min(75.0, adxr);
        prevHigh = h;
        prevLow = l;
        prevClose = c;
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
                                    StochasticKind::Smoothed, StochasticKind::Exponential,
                                    StochasticKind::Raw};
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

TEST(WindowForms, MomentumMoneyFlowAndBollingerMatchTheBackScan)
{
    for (const Series &s : AllSeries()) {
        const size_t n = s.close.size();
        // A volume for each bar, now and then none.
        std::vector<double> volume(n);
        for (size_t i = 0; i < n; ++i)
            volume[i] = i % 17 == 3 ? 0 : static_cast<double>(100 + (i * 7919) % 1000);
        for (int period : {0, 1, 2, 5, 13, 20, 700, 1500}) {
            const std::string what = s.name + " period " + std::to_string(period);
            for (int last : {LastBarWithClose(s.close), static_cast<int>(n) / 2}) {
                std::vector<double> got(n), want(n);
                EXPECT_EQ(Momentum(s.close, last, period, got),
                          ReferenceMomentum(s.close, last, period, want))
                    << what;
                ExpectSame(got, want, what + " momentum");
                EXPECT_EQ(MoneyFlow(s.high, s.low, s.close, volume, last, period, got),
                          ReferenceMoneyFlow(s.high, s.low, s.close, volume, last, period, want))
                    << what;
                ExpectSame(got, want, what + " money flow");
                if (last < 0)
                    continue;
                std::vector<double> u(n), l(n), refU(n), refL(n);
                EXPECT_EQ(Bollinger(s.close, last, period, 2.0, got, u, l),
                          ReferenceBollinger(s.close, last, period, 2.0, want, refU, refL))
                    << what;
                ExpectSame(got, want, what + " Bollinger middle");
                ExpectSame(u, refU, what + " Bollinger upper");
                ExpectSame(l, refL, what + " Bollinger lower");
            }
        }
    }
}

TEST(WindowForms, AdxrMatchesTheBackScan)
{
    for (const Series &s : AllSeries()) {
        const size_t n = s.close.size();
        for (double period : {1.0, 2.0, 5.0, 7.5, 14.0, 20.0, 700.0, 1500.0}) {
            const std::string what = s.name + " period " + std::to_string(period);
            for (int last : {LastBarWithClose(s.close), static_cast<int>(n) / 2}) {
                std::vector<double> plus(n), minus(n), adx(n), adxr(n);
                std::vector<double> refPlus(n), refMinus(n), refAdx(n), refAdxr(n);
                EXPECT_EQ(
                    Directional(s.high, s.low, s.close, last, period, {plus, minus, adx, adxr}),
                    ReferenceDirectional(s.high, s.low, s.close, last, period,
                                         {refPlus, refMinus, refAdx, refAdxr}))
                    << what;
                ExpectSame(plus, refPlus, what + " +DI");
                ExpectSame(minus, refMinus, what + " -DI");
                ExpectSame(adx, refAdx, what + " ADX");
                ExpectSame(adxr, refAdxr, what + " ADXR");
            }
        }
    }
}

// The values of Bollinger, money flow, momentum, the stochastic and the directional lines on
// prices as the readers deliver them (floats on a tick, where the window sums of Bollinger take
// running totals) and on prices using every bit: to the last bit those of the back-scan, which
// adds each window up from its newest bar (and, for the directional lines, moves each total on
// by itself).
TEST(WindowForms, WindowStudiesAndTheDirectionalLinesEqualTheBackScanToTheLastBit)
{
    const auto identical = [](const std::vector<double> &got, const std::vector<double> &want,
                              const std::string &what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i)
            if (!(std::isnan(want[i]) ? std::isnan(got[i]) : got[i] == want[i])) {
                ADD_FAILURE() << what << " bar " << i << ": " << got[i] << " want " << want[i];
                return;
            }
    };
    const auto onTick = [](std::vector<double> &v) {
        for (double &x : v)
            x = static_cast<double>(static_cast<float>(std::round(x * 100) / 100));
    };
    for (bool tick : {true, false}) {
        for (Series s : AllSeries()) {
            if (tick) {
                onTick(s.high);
                onTick(s.low);
                onTick(s.close);
            }
            const size_t n = s.close.size();
            std::vector<double> volume(n);
            for (size_t i = 0; i < n; ++i)
                volume[i] = i % 17 == 3 ? 0 : static_cast<double>(100 + (i * 7919) % 1000);
            for (int period : {1, 3, 14, 20, 700}) {
                const std::string what =
                    s.name + (tick ? " on a tick" : "") + " period " + std::to_string(period);
                const int last = LastBarWithClose(s.close);
                std::vector<double> got(n), want(n), u(n), l(n), refU(n), refL(n), d(n), refD(n);
                if (last >= 0) {
                    Bollinger(s.close, last, period, 2.0, got, u, l);
                    ReferenceBollinger(s.close, last, period, 2.0, want, refU, refL);
                    identical(got, want, what + " Bollinger middle");
                    identical(u, refU, what + " Bollinger upper");
                    identical(l, refL, what + " Bollinger lower");
                }
                MoneyFlow(s.high, s.low, s.close, volume, last, period, got);
                ReferenceMoneyFlow(s.high, s.low, s.close, volume, last, period, want);
                identical(got, want, what + " money flow");
                Momentum(s.close, last, period, got);
                ReferenceMomentum(s.close, last, period, want);
                identical(got, want, what + " momentum");
                std::vector<double> plus(n), minus(n), adx(n), adxr(n);
                std::vector<double> refPlus(n), refMinus(n), refAdx(n), refAdxr(n);
                Directional(s.high, s.low, s.close, last, period, {plus, minus, adx, adxr});
                ReferenceDirectional(s.high, s.low, s.close, last, period,
                                     {refPlus, refMinus, refAdx, refAdxr});
                identical(plus, refPlus, what + " +DI");
                identical(minus, refMinus, what + " -DI");
                identical(adx, refAdx, what + " ADX");
                identical(adxr, refAdxr, what + " ADXR");
                for (StochasticKind kind : {StochasticKind::Fast, StochasticKind::Simple}) {
                    Stochastic(s.high, s.low, s.close, last, period, 3, 3, kind, {got, d});
                    ReferenceStochastic(s.high, s.low, s.close, last, period, 3, 3, kind,
                                        {want, refD});
                    identical(got, want, what + " stochastic %K");
                    identical(d, refD, what + " stochastic %D");
                }
            }
        }
    }
}

namespace
{
// The simple average as a plain back-scan: at each bar from the first one above the period
// with a close above 0, the last `period` prices other than 0 up to it, added from the newest.
std::vector<double> BackScanAverage(const BarSpans &b, int last, int code, int period)
{
    std::vector<double> out(b.close.size(), NoValue);
    period = std::max(period, 1);
    int start = period + 1;
    while (start <= last && !(b.close[static_cast<size_t>(start)] > 0))
        ++start;
    for (int i = start; i <= last; ++i) {
        if (StudyPrice(b, code, i) == 0)
            continue;
        double sum = 0;
        int taken = 0;
        for (int j = i; j >= 0 && taken < period; --j) {
            const double q = StudyPrice(b, code, j);
            if (q == 0)
                continue;
            sum += q;
            ++taken;
        }
        out[static_cast<size_t>(i)] = sum / taken;
    }
    return out;
}

// Bars with an open, for the price codes.
struct PricedSeries {
    std::string name;
    std::vector<double> open, high, low, close;
    BarSpans spans() const { return {open, high, low, close}; }
};

// Edge series of `n` bars: prices on a tick held as floats (whose sums are exact in any order)
// or using every bit, with blank bars (close 0) at the start, inside or at the end, lows and
// opens of 0 on bars with a close, or a NaN open, high, low or close on one bar, or all of it
// across chunks of bars.
std::vector<PricedSeries> EdgeSeries(size_t n)
{
    const auto make = [n](const std::string &name, bool tick) {
        std::mt19937 rng(static_cast<unsigned>(name.size() * 131 + n));
        std::uniform_real_distribution<double> step(-1.5, 1.5), spread(0, 2.5);
        const auto price = [tick](double p) {
            return tick ? static_cast<double>(static_cast<float>(std::round(p * 100) / 100)) : p;
        };
        PricedSeries s{name, {}, {}, {}, {}};
        double p = 60;
        for (size_t i = 0; i < n; ++i) {
            p = std::max(1.0, p + step(rng));
            s.open.push_back(price(p + step(rng)));
            s.close.push_back(price(p));
            s.high.push_back(price(p + spread(rng)));
            s.low.push_back(price(p - spread(rng)));
        }
        return s;
    };
    const auto blank = [](PricedSeries &s, size_t from, size_t to) {
        for (size_t i = from; i < std::min(to, s.close.size()); ++i)
            s.open[i] = s.high[i] = s.low[i] = s.close[i] = 0;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<PricedSeries> all;
    for (bool tick : {true, false}) {
        const std::string kind = tick ? " on a tick" : " using every bit";
        all.push_back(make("plain" + kind, tick));
        PricedSeries s = make("leading blanks" + kind, tick);
        blank(s, 0, 6);
        all.push_back(s);
        s = make("interior blanks" + kind, tick);
        for (size_t at = 3; at < n; at += 11)
            blank(s, at, at + 1 + at % 5);
        all.push_back(s);
        s = make("trailing blanks" + kind, tick);
        blank(s, n - std::min<size_t>(n, 7), n);
        all.push_back(s);
        // A low or an open of 0 on a bar with a close: no price by that code.
        s = make("zero lows and opens" + kind, tick);
        for (size_t at = 2; at + 2 < n; at += 13) {
            s.low[at] = 0;
            s.open[at + 1 + at % 2] = 0;
        }
        all.push_back(s);
        for (std::vector<double> PricedSeries::*line :
             {&PricedSeries::open, &PricedSeries::high, &PricedSeries::low, &PricedSeries::close}) {
            s = make("a NaN" + kind, tick);
            if (n > 0)
                (s.*line)[n / 3] = nan;
            all.push_back(s);
        }
        // Blanks and NaN together, a NaN bar also right after a blank one and on the last bar.
        s = make("blanks and NaN" + kind, tick);
        blank(s, 0, 2);
        for (size_t at = 5; at < n; at += 97)
            blank(s, at, at + 1 + at % 5);
        for (size_t at : {n / 4, n / 2, n / 2 + 6, n - 1})
            if (at < n)
                s.high[at] = s.low[at] = s.close[at] = s.open[at] = nan;
        all.push_back(s);
    }
    return all;
}

// Equal to the last bit: NaN where the other is NaN, else the same value.
bool Identical(const std::vector<double> &got, const std::vector<double> &want,
               const std::string &what)
{
    for (size_t i = 0; i < want.size(); ++i)
        if (!(std::isnan(want[i]) ? std::isnan(got[i]) : got[i] == want[i])) {
            ADD_FAILURE() << what << " bar " << i << ": " << got[i] << " want " << want[i];
            return false;
        }
    return true;
}
} // namespace

// Every price code, over edge series short and long (across chunks of bars), periods 1, a
// usual one, the bar count and beyond it: to the last bit the back-scan's values. A NaN
// price blanks only the windows that hold it.
TEST(WindowForms, SimpleAverageEqualsTheBackScanToTheLastBit)
{
    for (size_t n : {size_t{40}, size_t{6000}}) {
        for (const PricedSeries &s : EdgeSeries(n)) {
            const int last = LastPricedBar(s.close);
            for (int code = 0; code <= 7; ++code)
                for (int period : {1, 14, 20, static_cast<int>(n), static_cast<int>(n) + 5}) {
                    const std::string what = s.name + " of " + std::to_string(n) + " code " +
                                             std::to_string(code) + " period " +
                                             std::to_string(period);
                    std::vector<double> got(n);
                    MovingAverage(s.spans(), last, code, period, false, got);
                    Identical(got, BackScanAverage(s.spans(), last, code, period), what);
                }
        }
    }
}

// One NaN close among 6,000 bars: the windows after it recover once it has left them.
TEST(WindowForms, SimpleAverageRecoversOnePeriodAfterANaN)
{
    PricedSeries s = EdgeSeries(6000).front();
    s.close[1000] = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> got(s.close.size());
    MovingAverage(s.spans(), LastPricedBar(s.close), 1, 14, false, got);
    for (size_t i = 990; i < 1020; ++i)
        EXPECT_EQ(std::isnan(got[i]), i >= 1000 && i < 1014) << i;
}

// The stochastic over the same edge series with NaN highs, lows and closes: the windows of
// the other bars pass over a NaN high or low, as the back-scan from each bar does.
TEST(WindowForms, StochasticEqualsTheBackScanOnEdgeSeries)
{
    const StochasticKind kinds[] = {StochasticKind::Fast, StochasticKind::Simple,
                                    StochasticKind::Smoothed, StochasticKind::Exponential,
                                    StochasticKind::Raw};
    for (size_t n : {size_t{40}, size_t{6000}}) {
        for (const PricedSeries &s : EdgeSeries(n)) {
            const int last = LastBarWithClose(s.close);
            for (double period : {1.0, 3.0, 20.0, 40.0, static_cast<double>(n) + 5})
                for (StochasticKind kind : kinds) {
                    const std::string what = s.name + " of " + std::to_string(n) + " " +
                                             std::string(1, StochasticLetter(kind)) + " period " +
                                             std::to_string(period);
                    std::vector<double> k(n), d(n), refK(n), refD(n);
                    const int got =
                        Stochastic(s.high, s.low, s.close, last, period, 3, 3, kind, {k, d});
                    const int want = ReferenceStochastic(s.high, s.low, s.close, last, period, 3, 3,
                                                         kind, {refK, refD});
                    EXPECT_EQ(got, want) << what;
                    Identical(k, refK, what + " %K") && Identical(d, refD, what + " %D");
                }
        }
    }
}

// A NaN high two bars back: the window of period 3 keeps the bars before it.
TEST(WindowForms, StochasticWindowKeepsTheBarsBeforeANaNHigh)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> high{10, 10, 10, 10, 14, nan, 12}, low{8, 8, 8, 8, 9, 9, 10},
        close{9, 9, 9, 9, 10, 11, 13};
    std::vector<double> k(7), d(7);
    Stochastic(high, low, close, 6, 3, 1, 1, StochasticKind::Fast, {k, d});
    // Bar 6: highest high 14 (bar 4), lowest low 9: (13 - 9) / (14 - 9).
    EXPECT_DOUBLE_EQ(k[6], 80);
    EXPECT_TRUE(std::isnan(k[5]));
}

// Momentum and money flow over the edge series: momentum's blocks of bars stopped by blank runs
// and NaN closes, on the bar and on the bar it is measured from; money flow's chunks closed up
// over blank bars, with the first bar with a close (which has no index) among them.
TEST(WindowForms, MomentumAndMoneyFlowEqualTheBackScanOnEdgeSeries)
{
    for (size_t n : {size_t{40}, size_t{6000}}) {
        for (const PricedSeries &s : EdgeSeries(n)) {
            const int last = LastBarWithClose(s.close);
            // A volume for each bar, now and then none.
            std::vector<double> volume(n);
            for (size_t i = 0; i < n; ++i)
                volume[i] = i % 17 == 3 ? 0 : static_cast<double>(100 + (i * 7919) % 1000);
            for (int period : {0, 1, 13, 70, static_cast<int>(n) + 5}) {
                const std::string what =
                    s.name + " of " + std::to_string(n) + " period " + std::to_string(period);
                std::vector<double> got(n), want(n);
                EXPECT_EQ(Momentum(s.close, last, period, got),
                          ReferenceMomentum(s.close, last, period, want))
                    << what;
                Identical(got, want, what + " momentum");
                EXPECT_EQ(MoneyFlow(s.high, s.low, s.close, volume, last, period, got),
                          ReferenceMoneyFlow(s.high, s.low, s.close, volume, last, period, want))
                    << what;
                Identical(got, want, what + " money flow");
            }
        }
    }
}

// Stretches of bars of different kinds one after the other: prices on a tick at levels across
// several powers of two, prices using every bit, and prices on a fine binary step (the finest
// that the sums of a window at their level hold exactly, or one bit finer), each stretch as
// long as or shorter than the blocks of bars the average takes at a time. Whatever the kind
// of the bars before, each bar's value is the back-scan's to the last bit.
TEST(WindowForms, SimpleAverageEqualsTheBackScanAcrossStretchesOfDifferentPrices)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> step(-0.3, 0.3), spread(0, 0.8);
    enum Kind { Tick, EveryBit, Binary };
    struct Stretch {
        Kind kind;
        double level;
        int bits; // the step of Binary: 2^-bits
    };
    const auto price = [](const Stretch &part, double p) {
        if (part.kind == Tick)
            return static_cast<double>(static_cast<float>(std::round(p * 100) / 100));
        if (part.kind == Binary) {
            // An odd multiple of the step, so of no coarser one.
            const double units = std::round(std::ldexp(p, part.bits));
            return std::ldexp(std::fmod(units, 2) == 0 ? units + 1 : units, -part.bits);
        }
        return p;
    };
    // At 130 a window of 14 takes sums of 22 terms up to 2^12, at 0.75 up to 2^5: steps of
    // 2^-41 and 2^-48 are the finest they hold exactly.
    const Stretch order[] = {
        {Tick, 60, 0},      {EveryBit, 60, 0},   {Tick, 60, 0},     {Tick, 3000, 0},
        {Binary, 130, 42},  {Tick, 130, 0},      {Binary, 130, 41}, {Tick, 30, 0},
        {Tick, 0.75, 0},    {Binary, 0.75, 48},  {Tick, 1000, 0},   {Tick, 0.75, 0},
        {Binary, 0.75, 48}, {EveryBit, 3000, 0}, {Tick, 200, 0},    {Tick, 1000, 0}};
    for (size_t length : {size_t{2048}, size_t{1500}}) {
        PricedSeries s{"stretches of " + std::to_string(length), {}, {}, {}, {}};
        for (const Stretch &part : order) {
            double p = part.level;
            for (size_t i = 0; i < length; ++i) {
                p = std::max(part.level * 0.8, p + step(rng) * part.level / 100);
                s.open.push_back(price(part, p + step(rng) * part.level / 100));
                s.close.push_back(price(part, p));
                s.high.push_back(price(part, p + spread(rng) * part.level / 100));
                s.low.push_back(price(part, p - spread(rng) * part.level / 100));
            }
        }
        const size_t n = s.close.size();
        const int last = LastPricedBar(s.close);
        for (int code : {1, 4, 5})
            for (int period : {1, 14, 20, 2100}) {
                std::vector<double> got(n);
                MovingAverage(s.spans(), last, code, period, false, got);
                Identical(got, BackScanAverage(s.spans(), last, code, period),
                          s.name + " code " + std::to_string(code) + " period " +
                              std::to_string(period));
            }
    }
}
