// One paint of a chart page of 10,000 daily bars, without drawing tools and with 1,000 tools of
// each price kind (retracements, extensions, alternate price projections) spread over the
// chart's history as a trader's chart collects them. The page with tools should cost at most
// twice the page without.
#include "bench/support/chart_fixture.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// A random walk from 1980, so that the tools' levels spread over the chart's prices.
std::vector<ReaderBar> WalkBars(int n)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> step(0, 1);
    double price = 1000;
    return bench_chart::WeekdayBars(n, EncodeDate(1980, 1, 1), [&](int, ReaderBar &b) {
        price = std::max(50.0, price + step(rng) * 4);
        b.open = static_cast<float>(price);
        b.high = static_cast<float>(price + 3);
        b.low = static_cast<float>(price - 3);
        b.close = static_cast<float>(price + 1);
        b.volume = 1000;
    });
}

struct Fixture : bench_chart::Fixture {
    Fixture() : bench_chart::Fixture(WalkBars(10000)) {}

    // Tools on swings of the history: points a few to a few dozen bars apart.
    void AddTools(int each)
    {
        TMDIChild &c = *chart;
        std::mt19937 rng(11);
        const int bars = static_cast<int>(bench_chart::gBars.size());
        std::uniform_int_distribution<int> at(1, bars - 60), gap(3, 50);
        auto point = [&](int i, double &y) {
            y = c.Bars->CloseValues[i];
            return c.BarToDateTime(i);
        };
        for (int n = 0; n < each; ++n) {
            const int a = at(rng), b = a + gap(rng), d = b + gap(rng) / 5;
            auto r = MakeKind<TMyFIBPRICE>(&c);
            r->X1 = point(a, r->Y1);
            r->X2 = point(b, r->Y2);
            r->Point = 2;
            c.FibPrices.Add(std::move(r));
            auto e = MakeKind<TMyFIBPRICEext>(&c);
            e->X1 = point(a, e->Y1);
            e->X2 = point(b, e->Y2);
            e->Point = 2;
            c.FibPriceExts.Add(std::move(e));
            auto p = MakeKind<TMyFibAPP>(&c);
            p->X1 = point(a, p->Y1);
            p->X2 = point(b, p->Y2);
            p->X3 = point(d, p->Y3);
            p->Point = 3;
            c.FibAPPs.Add(std::move(p));
        }
    }
    void RemoveTools()
    {
        chart->FibPrices.Clear();
        chart->FibPriceExts.Clear();
        chart->FibAPPs.Clear();
    }
};

// Freed at the end of main, while the program's tables still exist.
std::unique_ptr<Fixture> gFixture;

Fixture &Get()
{
    if (!gFixture)
        gFixture = std::make_unique<Fixture>();
    return *gFixture;
}

void BM_PaintPage(benchmark::State &state)
{
    Fixture &f = Get();
    f.RemoveTools();
    if (state.range(0))
        f.AddTools(static_cast<int>(state.range(0)));
    f.Paint();
    for (auto _ : state)
        f.Paint();
    state.counters["tools"] = static_cast<double>(3 * state.range(0));
}

BENCHMARK(BM_PaintPage)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gFixture.reset();
    return 0;
}
