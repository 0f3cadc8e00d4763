// Every study computation handed any int as its period (the ends of the int range, 0, negative,
// the bar count and one either side of it) and, for the stops, factors that no double holds or
// that are no number: each returns without reading or writing outside its buffers, without
// overflowing and without sizing memory by the period, and a period longer than the bars gives
// no point at all. Run under the sanitizers, any overflow or stray access fails the test.
#include "studies/indicators/pane_indicators.h"
#include "studies/indicators/price_studies.h"
#include "studies/indicators/range_oscillators.h"
#include "studies/indicators/stop_and_reverse.h"
#include "studies/indicators/volatility_stop.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace indicators;

namespace
{
constexpr int Count = 40;

struct Bars {
    std::vector<double> open, high, low, close, volume;
    Bars()
    {
        for (int i = 0; i < Count; ++i) {
            // A wave with one bar without a price, so that every study meets a gap.
            const double c = i == 17 ? 0 : 100 + 10 * std::sin(i * 0.7);
            open.push_back(c == 0 ? 0 : c - 0.5);
            high.push_back(c == 0 ? 0 : c + 2);
            low.push_back(c == 0 ? 0 : c - 2);
            close.push_back(c);
            volume.push_back(c == 0 ? 0 : 1000 + i);
        }
    }
    int Last() const { return LastPricedBar(close); }
    BarSpans Spans() const { return {open, high, low, close}; }
};

const int kPeriods[] = {INT_MIN,   INT_MIN + 1, -1,        0,           1,           2,
                        Count - 1, Count,       Count + 1, INT_MAX / 2, INT_MAX - 1, INT_MAX};

int Drawn(const std::vector<double> &v)
{
    int n = 0;
    for (double x : v)
        n += !std::isnan(x);
    return n;
}

std::string Named(int period)
{
    return "period " + std::to_string(period);
}
} // namespace

TEST(EdgePeriods, PriceStudiesTakeAnyIntAndDrawNothingBeyondTheBars)
{
    const Bars b;
    for (int period : kPeriods) {
        SCOPED_TRACE(Named(period));
        for (bool exponential : {false, true}) {
            std::vector<double> out(Count, -1);
            const int start = MovingAverage(b.Spans(), b.Last(), 1, period, exponential, out);
            if (period >= b.Last()) {
                EXPECT_EQ(start, -1);
                EXPECT_EQ(Drawn(out), 0);
            } else {
                EXPECT_GT(Drawn(out), 0);
            }
        }
        std::vector<double> m(Count, -1), u(Count, -1), l(Count, -1);
        const int start = Bollinger(b.close, b.Last(), period, 2, m, u, l);
        if (period >= b.Last()) {
            EXPECT_EQ(start, -1);
            EXPECT_EQ(Drawn(m) + Drawn(u) + Drawn(l), 0);
        }
        // The channel's first values need more than twice the period in bars with a price (a
        // blank bar before them repeats the start bar's close).
        Keltner(b.Spans(), b.Last(), period, 2, m, u, l);
        if (period >= Count / 2) {
            for (size_t i = 0; i < b.close.size(); ++i)
                EXPECT_TRUE(b.close[i] == 0 || std::isnan(m[i])) << i;
        }
    }
}

TEST(EdgePeriods, PaneOscillatorsTakeAnyInt)
{
    const Bars b;
    for (int period : kPeriods) {
        SCOPED_TRACE(Named(period));
        std::vector<double> out(Count), a(Count), c(Count), d(Count);
        Rsi(b.close, b.Last(), period, out);
        RsiLookback(period);
        Directional(b.high, b.low, b.close, b.Last(), period, {out, a, c, d});
        AdxLookback(period);
        for (int ma : {period, 1, 20}) {
            Cci(b.high, b.low, b.close, b.Last(), period, ma, {out, a});
            Cci(b.high, b.low, b.close, b.Last(), 20, period, {out, a});
        }
        CciLookback(period);
        for (int other : {period, 1, 14}) {
            Macd(b.close, b.Last(), period, other, {out, a, c});
            Macd(b.close, b.Last(), other, period, {out, a, c});
            if (period >= Count) {
                EXPECT_EQ(Drawn(c), 0);
            }
            MacdLookback(period, other);
        }
        for (StochasticKind kind :
             {StochasticKind::Fast, StochasticKind::Simple, StochasticKind::Smoothed,
              StochasticKind::Exponential, StochasticKind::Raw}) {
            Stochastic(b.high, b.low, b.close, b.Last(), period, 3, 3, kind, {out, a});
            if (period >= Count) {
                EXPECT_EQ(Drawn(out) + Drawn(a), 0);
            }
            Stochastic(b.high, b.low, b.close, b.Last(), 5, period, period, kind, {out, a});
        }
        Momentum(b.close, b.Last(), period, out);
        MoneyFlow(b.high, b.low, b.close, b.volume, b.Last(), period, out);
    }
}

TEST(EdgePeriods, StopsTakeAnyIntPeriodAndAnyFactor)
{
    const Bars b;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int period : kPeriods) {
        SCOPED_TRACE(Named(period));
        for (double con : {3.0, 0.0, -1e39, 1e39, inf, -inf, nan}) {
            VolatilityParams p;
            p.period = period;
            p.con = con;
            const VolatilityResult r = VolatilityStop(b.open, b.high, b.low, b.close, b.Last(), p);
            EXPECT_EQ(r.point.size(), b.close.size());
        }
    }
    for (double v : {0.0, -1.0, 1e39, -1e39, inf, -inf, nan, 1e-300}) {
        SCOPED_TRACE(v);
        for (int which = 0; which < 3; ++which) {
            ParabolicParams p;
            (which == 0 ? p.max : which == 1 ? p.inc : p.init) = v;
            const ParabolicResult r = Parabolic(b.open, b.high, b.low, b.close, b.Last(), p);
            EXPECT_EQ(r.stop.size(), b.close.size() + 1);
        }
    }
}
