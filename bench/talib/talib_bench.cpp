// Each study computation against its TA-Lib counterpart on the same 1,000,000 bars. Every
// iteration runs both, one after the other, so that a load on the machine falls on both alike,
// and times each by the processor time of the thread, which the other programs of a shared
// machine do not add to; the time shown is the study's, `talib_ms` TA-Lib's, and `x_talib` the
// study's speed as a multiple of TA-Lib's (TA-Lib's time over the study's: 1 or more is at
// least as fast).
// Where a study draws several lines, TA-Lib computes each of them with its own function.
#include "../support/error_status.h"
#include "studies/indicators/pane_indicators.h"
#include "studies/indicators/price_studies.h"
#include "studies/indicators/range_oscillators.h"
#include "studies/indicators/stop_and_reverse.h"

#include <ta_libc.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

namespace
{
constexpr int Bars = 1000000;

struct Series {
    std::vector<double> open, high, low, close, volume;
    indicators::BarSpans spans() const { return {open, high, low, close}; }
};

// The series a race runs over (its argument "series").
enum SeriesKind {
    // The series of the other study benches with its prices on a tick of 0.01 held as floats,
    // as the readers deliver them, and whole volumes.
    OnTick = 0,
    // The same with prices that use every bit of a double, over which the sums that are exact
    // on prices take the longer way.
    EveryBit = 1,
    // The tick series with 1 % of its bars blank (close 0, in runs of 1 to 5 bars, none among
    // the first 100) and flat runs of 2 to 20 bars (open, high, low and close all equal).
    WithBlanks = 2,
};

Series MakeSeries(SeriesKind kind)
{
    Series b;
    const auto price = [kind](double p) {
        return kind == EveryBit
                   ? p
                   : static_cast<double>(static_cast<float>(std::round(p * 100) / 100));
    };
    double p = 1000;
    for (int i = 0; i < Bars; ++i) {
        const double x = i;
        b.open.push_back(price(p - 1));
        p += std::sin(x * 0.37) * 3 + std::cos(x * 0.011);
        b.close.push_back(price(p));
        b.high.push_back(price(p + 2 + i % 5));
        b.low.push_back(price(p - 2 - i % 7));
        b.volume.push_back(1000 + (i % 13) * 100);
    }
    if (kind == WithBlanks) {
        // A fixed pseudo-random sequence, so that every run sees the same bars.
        unsigned long long state = 0x9E3779B97F4A7C15ULL;
        const auto next = [&state](unsigned range) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<unsigned>((state >> 33) % range);
        };
        int blank = 0;
        for (int i = 100; i < Bars;) {
            const unsigned roll = next(1000);
            if (roll < 3 && blank < Bars / 100) {
                // A run of 1 to 5 blank bars: 3 runs of 3 bars on average every 1,000 bars.
                const int run = 1 + static_cast<int>(next(5));
                for (int k = 0; k < run && i < Bars; ++k, ++i, ++blank) {
                    b.open[i] = b.high[i] = b.low[i] = b.close[i] = 0;
                    b.volume[i] = 0;
                }
            } else if (roll < 6) {
                // A flat run: the prices of its first bar held.
                const int run = 2 + static_cast<int>(next(19));
                const double flat = b.close[i];
                for (int k = 0; k < run && i < Bars; ++k, ++i)
                    b.open[i] = b.high[i] = b.low[i] = b.close[i] = flat;
            } else {
                ++i;
            }
        }
    }
    TA_Initialize();
    return b;
}

const Series &SeriesOf(benchmark::State &state)
{
    static const Series onTick = MakeSeries(OnTick);
    switch (state.range(0)) {
    case EveryBit: {
        static const Series everyBit = MakeSeries(EveryBit);
        return everyBit;
    }
    case WithBlanks: {
        static const Series withBlanks = MakeSeries(WithBlanks);
        return withBlanks;
    }
    default:
        return onTick;
    }
}

// Output lines, reused by every iteration.
struct Lines {
    std::vector<double> a = std::vector<double>(Bars), b = std::vector<double>(Bars),
                        c = std::vector<double>(Bars), d = std::vector<double>(Bars);
};

template <class Ours, class Theirs> void Race(benchmark::State &state, Ours ours, Theirs theirs)
{
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double oursTotal = 0, theirsTotal = 0;
    for (auto _ : state) {
        const double t0 = now();
        ours();
        const double t1 = now();
        theirs();
        const double t2 = now();
        oursTotal += t1 - t0;
        theirsTotal += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["talib_ms"] = theirsTotal / runs * 1e3;
    state.counters["x_talib"] = oursTotal > 0 ? theirsTotal / oursTotal : 0;
    state.SetItemsProcessed(state.iterations() * Bars);
}

int outBeg = 0, outCount = 0;

void BM_SimpleAverage(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    const int last = indicators::LastPricedBar(s.close);
    Race(
        state, [&] { indicators::MovingAverage(s.spans(), last, 1, 14, false, o.a); },
        [&] { TA_SMA(0, Bars - 1, s.close.data(), 14, &outBeg, &outCount, t.a.data()); });
}

void BM_MedianAverage(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    const int last = indicators::LastPricedBar(s.close);
    Race(
        state, [&] { indicators::MovingAverage(s.spans(), last, 5, 14, false, o.a); },
        [&] {
            TA_MEDPRICE(0, Bars - 1, s.high.data(), s.low.data(), &outBeg, &outCount, t.b.data());
            TA_SMA(0, Bars - 1, t.b.data(), 14, &outBeg, &outCount, t.a.data());
        });
}

void BM_ExponentialAverage(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    const int last = indicators::LastPricedBar(s.close);
    Race(
        state, [&] { indicators::MovingAverage(s.spans(), last, 1, 14, true, o.a); },
        [&] { TA_EMA(0, Bars - 1, s.close.data(), 14, &outBeg, &outCount, t.a.data()); });
}

void BM_Bollinger(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    const int last = indicators::LastPricedBar(s.close);
    Race(
        state, [&] { indicators::Bollinger(s.close, last, 20, 2.0, o.a, o.b, o.c); },
        [&] {
            TA_BBANDS(0, Bars - 1, s.close.data(), 20, 2.0, 2.0, TA_MAType_SMA, &outBeg, &outCount,
                      t.a.data(), t.b.data(), t.c.data());
        });
}

// TA-Lib has no Keltner channel: its centre is the EMA of the typical price, its width the
// average true range.
void BM_Keltner(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    const int last = indicators::LastPricedBar(s.close);
    Race(
        state, [&] { indicators::Keltner(s.spans(), last, 9, 1.0, o.a, o.b, o.c); },
        [&] {
            TA_TYPPRICE(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), &outBeg,
                        &outCount, t.d.data());
            TA_EMA(0, Bars - 1, t.d.data(), 9, &outBeg, &outCount, t.a.data());
            TA_ATR(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), 9, &outBeg, &outCount,
                   t.b.data());
        });
}

void BM_Rsi(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    Race(
        state, [&] { indicators::Rsi(s.close, indicators::LastBarWithClose(s.close), 14, o.a); },
        [&] { TA_RSI(0, Bars - 1, s.close.data(), 14, &outBeg, &outCount, t.a.data()); });
}

// The ADX study draws the ADX line.
void BM_Adx(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    Race(
        state,
        [&] {
            indicators::Directional(s.high, s.low, s.close, indicators::LastBarWithClose(s.close),
                                    14, {o.a, o.b, o.c, {}});
        },
        [&] {
            TA_ADX(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), 14, &outBeg, &outCount,
                   t.a.data());
        });
}

// The DMI study draws +DI, -DI and the ADXR (or the ADX).
void BM_Dmi(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    Race(
        state,
        [&] {
            indicators::Directional(s.high, s.low, s.close, indicators::LastBarWithClose(s.close),
                                    14, {o.a, o.b, o.c, o.d});
        },
        [&] {
            TA_PLUS_DI(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), 14, &outBeg,
                       &outCount, t.a.data());
            TA_MINUS_DI(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), 14, &outBeg,
                        &outCount, t.b.data());
            TA_ADXR(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), 14, &outBeg,
                    &outCount, t.c.data());
        });
}

// The CCI study draws the CCI and its simple average.
void BM_Cci(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    Race(
        state,
        [&] {
            indicators::Cci(s.high, s.low, s.close, indicators::LastBarWithClose(s.close), 20, 20,
                            {o.a, o.b});
        },
        [&] {
            TA_CCI(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), 20, &outBeg, &outCount,
                   t.a.data());
            TA_SMA(0, outCount - 1, t.a.data(), 20, &outBeg, &outCount, t.b.data());
        });
}

void BM_Macd(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    Race(
        state,
        [&] {
            indicators::Macd(s.close, indicators::LastBarWithClose(s.close), 7, 14,
                             {o.a, o.b, o.c});
        },
        [&] {
            TA_MACD(0, Bars - 1, s.close.data(), 7, 14, 9, &outBeg, &outCount, t.a.data(),
                    t.b.data(), t.c.data());
        });
}

void BM_Stochastic(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    Race(
        state,
        [&] {
            indicators::Stochastic(s.high, s.low, s.close, indicators::LastBarWithClose(s.close), 5,
                                   3, 3, indicators::StochasticKind::Simple, {o.a, o.b});
        },
        [&] {
            TA_STOCH(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), 5, 3, TA_MAType_SMA,
                     3, TA_MAType_SMA, &outBeg, &outCount, t.a.data(), t.b.data());
        });
}

void BM_Momentum(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    Race(
        state,
        [&] { indicators::Momentum(s.close, indicators::LastBarWithClose(s.close), 13, o.a); },
        [&] { TA_MOM(0, Bars - 1, s.close.data(), 13, &outBeg, &outCount, t.a.data()); });
}

void BM_MoneyFlow(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines o, t;
    Race(
        state,
        [&] {
            indicators::MoneyFlow(s.high, s.low, s.close, s.volume,
                                  indicators::LastBarWithClose(s.close), 14, o.a);
        },
        [&] {
            TA_MFI(0, Bars - 1, s.high.data(), s.low.data(), s.close.data(), s.volume.data(), 14,
                   &outBeg, &outCount, t.a.data());
        });
}

void BM_Parabolic(benchmark::State &state)
{
    const Series &s = SeriesOf(state);
    Lines t;
    // The result's lines are reused, as TA-Lib's output buffer is, and are in memory before
    // the timing starts, as that buffer is.
    indicators::ParabolicResult r;
    const int last = indicators::LastBarWithClose(s.close);
    indicators::Parabolic(s.open, s.high, s.low, s.close, last, {}, r);
    Race(
        state, [&] { indicators::Parabolic(s.open, s.high, s.low, s.close, last, {}, r); },
        [&] {
            TA_SAR(0, Bars - 1, s.high.data(), s.low.data(), 0.02, 0.2, &outBeg, &outCount,
                   t.a.data());
        });
}
} // namespace

// Every race runs over the tick series (series:0) and the one with blank bars (series:2);
// those whose sums take a shorter way over prices on a tick also over prices that use every bit
// (series:1).
#define RACE(name)                                                                                 \
    BENCHMARK(name)                                                                                \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->ArgName("series")                                                                        \
        ->Arg(OnTick)                                                                              \
        ->Arg(WithBlanks)
#define RACE_BOTH(name) RACE(name)->Arg(EveryBit)
RACE_BOTH(BM_SimpleAverage);
RACE_BOTH(BM_MedianAverage);
RACE(BM_ExponentialAverage);
RACE_BOTH(BM_Bollinger);
RACE(BM_Keltner);
RACE(BM_Rsi);
RACE(BM_Adx);
RACE(BM_Dmi);
RACE(BM_Cci);
RACE(BM_Macd);
RACE(BM_Stochastic);
RACE(BM_Momentum);
RACE(BM_MoneyFlow);
RACE(BM_Parabolic);
VARNAK_BENCHMARK_MAIN()
