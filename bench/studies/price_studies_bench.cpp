// The price-pane studies: their plain computations over 1,000,000 bars, and each study's whole
// Calculate (parameters, computation, filling its lines) on chart windows of 10,000 and
// 1,000,000 daily bars.
#include "../support/error_status.h"
#include "bench/support/chart_fixture.h"
#include "studies/TMyBoll.h"
#include "studies/TMyKeltner.h"
#include "studies/TMyMA1.h"
#include "studies/indicators/price_studies.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Holds the four price columns; spans() bundles them for the studies that take whole bars, while
// Bollinger is given the close column alone. The order in its braces must match the order of the
// members of BarSpans.
struct Bars {
    std::vector<double> open, high, low, close;
    indicators::BarSpans spans() const { return {open, high, low, close}; }
};

Bars MakeBars(size_t n)
{
    Bars b;
    b.open.resize(n);
    b.high.resize(n);
    b.low.resize(n);
    b.close.resize(n);
    double price = 1000;
    for (size_t i = 0; i < n; ++i) {
        price +=
            std::sin(static_cast<double>(i) * 0.37) * 3 + std::cos(static_cast<double>(i) * 0.011);
        // The open is always 1 below the close and the low at least 2 below it, so both lie inside
        // the bar's range. Bar 0 has open 1000, high 1003, low 999 and close 1001.
        b.open[i] = price - 1;
        b.close[i] = price;
        b.high[i] = price + 2 + static_cast<double>(i % 5);
        b.low[i] = price - 2 - static_cast<double>(i % 7);
    }
    return b;
}

// Built on the first call and then shared, read only, by the three plain computations. Each of
// them calls it before its timed loop, so building the million bars is never counted.
const Bars &Million()
{
    static const Bars b = MakeBars(1000000);
    return b;
}

void BM_MovingAverage(benchmark::State &state)
{
    const Bars &b = Million();
    std::vector<double> out(b.close.size());
    // The argument is a switch here and not a size: 0 times the simple average, 1 the exponential
    // one.
    const bool exponential = state.range(0) != 0;
    // Found once before the loop, so the figure covers the average alone.
    const int last = indicators::LastPricedBar(b.close);
    for (auto _ : state) {
        indicators::MovingAverage(b.spans(), last, 4, 14, exponential, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts bars from the data, because range(0) is the switch: using it would report 0 items for
    // the simple average.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.close.size()));
    state.SetLabel(exponential ? "exponential" : "simple, period 14");
}

void BM_Bollinger(benchmark::State &state)
{
    const Bars &b = Million();
    const size_t n = b.close.size();
    std::vector<double> middle(n), upper(n), lower(n);
    const int last = indicators::LastPricedBar(b.close);
    for (auto _ : state) {
        indicators::Bollinger(b.close, last, 20, 2.0, middle, upper, lower);
        benchmark::DoNotOptimize(lower.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_Keltner(benchmark::State &state)
{
    const Bars &b = Million();
    const size_t n = b.close.size();
    std::vector<double> middle(n), upper(n), lower(n);
    const int last = indicators::LastPricedBar(b.close);
    for (auto _ : state) {
        indicators::Keltner(b.spans(), last, 9, 1.0, middle, upper, lower);
        benchmark::DoNotOptimize(lower.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// The study's Calculate on the chart window as the recalculation runs it: emptied, then
// computed and drawn into its lines again.
template <class Study, bool StudyState::*Flag, KindPtr<Study> StudyState::*Object>
void RunCalculate(benchmark::State &state)
{
    // Get keeps one chart window per bar count, so only the first benchmark at a size opens it,
    // and does so outside the timing. The benchmarks that follow share that window, which is why
    // the study is taken off again at the end.
    bench_chart::Fixture &f = bench_chart::Get(static_cast<int>(state.range(0)));
    StudyState &c = *f.chart;
    // Flag and Object are pointers to members, which lets one template switch on and hold any
    // study of the chart state.
    c.*Flag = true;
    if (!(c.*Object))
        c.*Object = MakeKind<Study>(f.chart.get());
    Study &study = *(c.*Object);
    for (auto _ : state) {
        // Part of the timed loop, so the figure includes emptying the lines as well as filling
        // them.
        study.Clear();
        study.Calculate();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Clear has to come before the reset, which destroys the object that the reference study
    // names; nothing may use study after that.
    study.Clear();
    (c.*Object).reset();
    c.*Flag = false;
}

BENCHMARK(BM_MovingAverage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bollinger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keltner)->Unit(benchmark::kMillisecond);
// The flag and the object named here must belong to the same study, since the template accepts any
// pair of matching types.
void BM_CalculateMA1(benchmark::State &state)
{
    RunCalculate<TMyMA1, &StudyState::MA1On, &StudyState::MyMA1>(state);
}
void BM_CalculateBollinger(benchmark::State &state)
{
    RunCalculate<TMyBoll, &StudyState::BOLLOn, &StudyState::MyBoll>(state);
}
void BM_CalculateKeltner(benchmark::State &state)
{
    RunCalculate<TMyKeltner, &StudyState::KELTNEROn, &StudyState::MyKeltner>(state);
}
BENCHMARK(BM_CalculateMA1)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateBollinger)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateKeltner)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Set only when the caller has not chosen a platform, and before QApplication is built,
    // because Qt picks its platform plug-in there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = bench::Main(argc, argv);
    // The windows live in a static map that would otherwise be destroyed after main has returned
    // and app is gone. Keeping the status in a variable leaves room for this step before the
    // return.
    bench_chart::ReleaseFixtures();
    return status;
}
