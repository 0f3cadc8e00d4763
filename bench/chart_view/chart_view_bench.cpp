// Scrolling a chart window: one step of the price-box bar by the arrow key with its repaint,
// and one page left and back with the price axis refitted and the chart repainted, on charts
// of 10,000 and 1,000,000 daily bars. Both should cost the same whatever the bars loaded.
#include "../support/error_status.h"
#include "bench/support/chart_fixture.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/view.h"
#include "core/datetime.h"
#include "core/files.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
using bench_chart::Fixture;
using bench_chart::Get;

void BM_ArrowKeyStep(benchmark::State &state)
{
    Fixture &f = Get(static_cast<int>(state.range(0)));
    TMDIChild &c = *f.chart;
    const int home = c.PriceBoxBar - 50;
    c.PriceBoxBar = home;
    bool right = true;
    for (auto _ : state) {
        int key = right ? Qt::Key_Right : Qt::Key_Left;
        c.FormKeyDown(&c, key, {});
        right = !right;
        f.Paint();
    }
}

void BM_PageLeftAndBack(benchmark::State &state)
{
    Fixture &f = Get(static_cast<int>(state.range(0)));
    TMDIChild &c = *f.chart;
    for (auto _ : state) {
        chart::PageLeft(c);
        f.Paint();
        chart::PageRight(c);
        f.Paint();
    }
}

BENCHMARK(BM_ArrowKeyStep)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageLeftAndBack)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = bench::Main(argc, argv);
    bench_chart::ReleaseFixtures();
    return status;
}
