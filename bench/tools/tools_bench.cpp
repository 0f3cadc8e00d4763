// One paint of a chart page of 10,000 daily bars, without drawing tools and with 1,000 tools of
// each price kind (retracements, extensions, alternate price projections) spread over the
// chart's history as a trader's chart collects them; with 1,000 of each other kind drawn by
// the tools' levels (the three time families, the time projection and extension, Elliott
// waves); and with 1,000 trend lines. The page with tools should cost at most twice the page
// without.
#include "../support/error_status.h"
#include "bench/support/chart_fixture.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "shell/tool_settings.h"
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

    // A tool point on bar i: the bar's date, its close as the price.
    TDateTime Point(int i, double &y)
    {
        y = chart->Bars->CloseValues[i];
        return chart->BarToDateTime(i);
    }

    // Tools on swings of the history: points a few to a few dozen bars apart.
    void AddTools(int each)
    {
        TMDIChild &c = *chart;
        std::mt19937 rng(11);
        const int bars = static_cast<int>(bench_chart::gBars.size());
        std::uniform_int_distribution<int> at(1, bars - 60), gap(3, 50);
        for (int n = 0; n < each; ++n) {
            const int a = at(rng), b = a + gap(rng), d = b + gap(rng) / 5;
            auto r = MakeKind<TMyFIBPRICE>(&c);
            r->X1 = Point(a, r->Y1);
            r->X2 = Point(b, r->Y2);
            r->Point = 2;
            c.FibPrices.Add(std::move(r));
            auto e = MakeKind<TMyFIBPRICEext>(&c);
            e->X1 = Point(a, e->Y1);
            e->X2 = Point(b, e->Y2);
            e->Point = 2;
            c.FibPriceExts.Add(std::move(e));
            auto p = MakeKind<TMyFibAPP>(&c);
            p->X1 = Point(a, p->Y1);
            p->X2 = Point(b, p->Y2);
            p->X3 = Point(d, p->Y3);
            p->Point = 3;
            c.FibAPPs.Add(std::move(p));
        }
    }
    // The other kinds on the same swings; a time tool's anchor and base at its first point.
    void AddOtherTools(int each)
    {
        TMDIChild &c = *chart;
        std::mt19937 rng(13);
        const int bars = static_cast<int>(bench_chart::gBars.size());
        std::uniform_int_distribution<int> at(1, bars - 60), gap(3, 50);
        for (int n = 0; n < each; ++n) {
            const int a = at(rng), b = a + gap(rng), d = b + gap(rng) / 5, e = d + gap(rng) / 5;
            const TimeLevelTable *tables[] = {&FIBtime, &FIBtime2, &FIBtime3};
            ToolList<TMyFIBTIME> *lists[] = {&c.FibTimes, &c.FibTimes2, &c.FibTimes3};
            for (size_t k = 0; k < 3; ++k) {
                auto t = MakeKind<TMyFIBTIME>(&c, 0x00FFFF, tables[k]->use, tables[k]->level);
                t->X1 = t->X2 = Point(a, t->Y1);
                Point(b, t->Y2);
                lists[k]->Add(std::move(t));
            }
            auto p = MakeKind<TMyFibATP>(&c);
            p->X1 = Point(a, p->Y1);
            p->X2 = Point(b, p->Y2);
            p->X3 = Point(d, p->Y3);
            p->X4 = Point(e, p->Y4);
            p->Point = 3;
            c.FibATPs.Add(std::move(p));
            auto x = MakeKind<TMyFibEXT>(&c);
            x->X1 = Point(a, x->Y1);
            x->X2 = Point(b, x->Y2);
            x->Point = 3;
            c.FibEXTs.Add(std::move(x));
            auto w = MakeKind<TMyELLIOTTWAVE>(&c);
            for (size_t k = 0; k < 6; ++k)
                w->X[k] = Point(a + static_cast<int>(k) * (b - a) / 5, w->Y[k]);
            w->PointCount = 6;
            c.ElliottWaves.Add(std::move(w));
        }
    }
    // Trend lines on the same swings, dated at their ends.
    void AddTrendLines(int each)
    {
        TMDIChild &c = *chart;
        std::mt19937 rng(17);
        const int bars = static_cast<int>(bench_chart::gBars.size());
        std::uniform_int_distribution<int> at(1, bars - 60), gap(3, 50);
        for (int n = 0; n < each; ++n) {
            const int a = at(rng), b = a + gap(rng);
            c.ChartTool1->AddLine(a, c.Bars->CloseValues[a], b, c.Bars->CloseValues[b]);
            c.LineStartDates.push_back(c.BarToDateTime(a));
            c.LineEndDates.push_back(c.BarToDateTime(b));
        }
    }
    void RemoveTools()
    {
        chart->FibPrices.Clear();
        chart->FibPriceExts.Clear();
        chart->FibAPPs.Clear();
        chart->FibTimes.Clear();
        chart->FibTimes2.Clear();
        chart->FibTimes3.Clear();
        chart->FibATPs.Clear();
        chart->FibEXTs.Clear();
        chart->ElliottWaves.Clear();
        chart->ChartTool1->ClearLines();
        chart->LineStartDates.clear();
        chart->LineEndDates.clear();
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

// A page painted with range(0) tools of each kind `add` places (none: the bare page), the
// tools counted `kinds` to a range.
void PaintWith(benchmark::State &state, void (Fixture::*add)(int), int kinds)
{
    Fixture &f = Get();
    f.RemoveTools();
    if (state.range(0))
        (f.*add)(static_cast<int>(state.range(0)));
    f.Paint();
    for (auto _ : state)
        f.Paint();
    state.counters["tools"] = static_cast<double>(kinds * state.range(0));
}

void BM_PaintPage(benchmark::State &state)
{
    PaintWith(state, &Fixture::AddTools, 3);
}

BENCHMARK(BM_PaintPage)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PaintPageOtherKinds(benchmark::State &state)
{
    PaintWith(state, &Fixture::AddOtherTools, 6);
}

BENCHMARK(BM_PaintPageOtherKinds)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PaintPageTrendLines(benchmark::State &state)
{
    PaintWith(state, &Fixture::AddTrendLines, 1);
}

BENCHMARK(BM_PaintPageTrendLines)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = bench::Main(argc, argv);
    gFixture.reset();
    return status;
}
