// The pane oscillators' plain computations over 10,000 and 1,000,000 bars (CCI also at a
// period of 100).
#include "../support/error_status.h"
#include "studies/indicators/pane_indicators.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// No open or volume column, since no study timed here takes one.
struct Bars {
    std::vector<double> high, low, close;
};

// Sizes the three columns first and then fills them by index, so every index below n must be
// written in the loop. The same n gives the same bars on each call.
Bars MakeBars(size_t n)
{
    Bars b;
    b.high.resize(n);
    b.low.resize(n);
    b.close.resize(n);
    double price = 1000;
    for (size_t i = 0; i < n; ++i) {
        // The price moves before it is stored, so bar 0 already closes at 1001 and not at the
        // starting 1000.
        price +=
            std::sin(static_cast<double>(i) * 0.37) * 3 + std::cos(static_cast<double>(i) * 0.011);
        b.close[i] = price;
        // With i = 13 the high is 2 + 3 = 5 above the close and the low 2 + 6 = 8 below it, a
        // range of 13. The smallest range is 4, so high always stays above low.
        b.high[i] = price + 2 + static_cast<double>(i % 5);
        b.low[i] = price - 2 - static_cast<double>(i % 7);
    }
    return b;
}

void BM_Rsi(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    std::vector<double> out(b.close.size());
    for (auto _ : state) {
        indicators::Rsi(b.close, indicators::LastBarWithClose(b.close), 14, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Directional(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    const size_t n = b.close.size();
    // Four separate outputs, each as long as the bars and made before timing starts.
    std::vector<double> plus(n), minus(n), adx(n), adxr(n);
    for (auto _ : state) {
        indicators::Directional(b.high, b.low, b.close, indicators::LastBarWithClose(b.close), 14,
                                {plus, minus, adx, adxr});
        benchmark::DoNotOptimize(adxr.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Takes two arguments from its registration: range(0) is the number of bars and range(1) the
// period. A registration with a single Arg would leave the period without a value.
void BM_Cci(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    const size_t n = b.close.size();
    std::vector<double> cci(n), average(n);
    for (auto _ : state) {
        indicators::Cci(b.high, b.low, b.close, indicators::LastBarWithClose(b.close),
                        static_cast<double>(state.range(1)), 20, {cci, average});
        benchmark::DoNotOptimize(average.data());
    }
    // Counts bars and leaves the period out, so the extra work of a longer period shows as a lower
    // rate: 1,000,000 items per pass at period 20 and at period 100 alike.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Macd(benchmark::State &state)
{
    const Bars b = MakeBars(static_cast<size_t>(state.range(0)));
    const size_t n = b.close.size();
    // All three outputs are reused by every pass, so their allocation stays out of the figure.
    std::vector<double> macd(n), signal(n), drawn(n);
    for (auto _ : state) {
        indicators::Macd(b.close, indicators::LastBarWithClose(b.close), 7, 14,
                         {macd, signal, drawn});
        benchmark::DoNotOptimize(drawn.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_Rsi)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Directional)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Bars, period: the work per bar grows with the period.
BENCHMARK(BM_Cci)
    ->Args({10000, 20})
    ->Args({1000000, 20})
    ->Args({1000000, 100})
    ->Unit(benchmark::kMillisecond);
// Each Arg makes a separate run whose value arrives as range(0), the number of bars to build.
BENCHMARK(BM_Macd)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
VARNAK_BENCHMARK_MAIN()
