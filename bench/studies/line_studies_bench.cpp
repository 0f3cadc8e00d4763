// The computations of the stochastic, momentum, money flow, parabolic, volatility stop and key
// reversal studies over 10,000 and 1,000,000 bars.
#include "../support/error_status.h"
#include "studies/indicators/key_reversal.h"
#include "studies/indicators/range_oscillators.h"
#include "studies/indicators/stop_and_reverse.h"
#include "studies/indicators/volatility_stop.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Five parallel columns, one entry per bar in each. The studies take the columns as separate
// arguments and the output vectors below are sized from close alone, so the columns must keep one
// length.
struct Bars {
    std::vector<double> open, high, low, close, volume;
};

// The bars depend on n alone, with no random source, so runs can be compared and the shorter
// series is the start of the longer one. The sine and cosine steps largely cancel over time, which
// keeps the price within about 110 of 1000 even after a million bars.
Bars MakeBars(size_t n)
{
    Bars b;
    double price = 1000;
    for (size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        // Stored before the price moves, so each bar opens at the close of the bar before it. Bar
        // 0 opens at 1000 and closes at 1001, because its step is 0 * 3 + 1.
        b.open.push_back(price);
        price += std::sin(x * 0.37) * 3 + std::cos(x * 0.011);
        b.close.push_back(price);
        // The margins cycle with periods 5 and 7, so the distance from low to high repeats only
        // every 35 bars. Bar 8 has its high 5 above the close and its low 3 below.
        b.high.push_back(price + 2 + static_cast<double>(i % 5));
        b.low.push_back(price - 2 - static_cast<double>(i % 7));
        b.volume.push_back(1000 + static_cast<double>(i % 13) * 100);
    }
    return b;
}

void BM_Stochastic(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    // Allocated once ahead of the loop, so the timing leaves out the buffers and each pass writes
    // into the same memory.
    std::vector<double> k(b.close.size()), d(b.close.size());
    for (auto _ : state) {
        // The search for the last bar with a close sits inside the loop, so its cost is part of
        // the figure.
        indicators::Stochastic(b.high, b.low, b.close, indicators::LastBarWithClose(b.close), 5, 3,
                               3, indicators::StochasticKind::Simple, {k, d});
        benchmark::DoNotOptimize(d.data());
    }
    // An item is one bar, so the reported rate is bars per second and the two sizes can be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Momentum(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    std::vector<double> out(b.close.size());
    for (auto _ : state) {
        indicators::Momentum(b.close, indicators::LastBarWithClose(b.close), 13, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MoneyFlow(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    std::vector<double> out(b.close.size());
    for (auto _ : state) {
        indicators::MoneyFlow(b.high, b.low, b.close, b.volume,
                              indicators::LastBarWithClose(b.close), 14, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Parabolic(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The result comes back as an object instead of filling buffers of the caller, so making
        // and destroying it on each pass is timed too.
        auto r = indicators::Parabolic(b.open, b.high, b.low, b.close,
                                       indicators::LastBarWithClose(b.close), {});
        benchmark::DoNotOptimize(r.stop.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VolatilityStop(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto r = indicators::VolatilityStop(b.open, b.high, b.low, b.close,
                                            indicators::LastBarWithClose(b.close), {});
        benchmark::DoNotOptimize(r.point.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KeyReversals(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Takes whole columns without a last bar, so no search for one is timed here.
        auto marks = indicators::KeyReversals(b.open, b.high, b.low, b.close);
        benchmark::DoNotOptimize(marks.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_Stochastic)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Momentum)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoneyFlow)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parabolic)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolatilityStop)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyReversals)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Expands to main, so it has to stand outside the namespace and appear once in the program.
VARNAK_BENCHMARK_MAIN()
