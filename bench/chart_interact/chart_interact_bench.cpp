// One mouse move over a chart window: the bar position, the cursor lines and the status-bar
// read-out of the bar under the mouse (date, prices, change, bar number), on charts of 1,000
// and 1,000,000 daily bars. The step should cost the same whatever the bars loaded.
#include "../support/error_status.h"
#include "bench/support/chart_fixture.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"
#include "ui/statusbar.h"

#include <QApplication>
#include <QComboBox>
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

void BM_MouseMoveStep(benchmark::State &state)
{
    Fixture &f = Get(static_cast<int>(state.range(0)));
    TMDIChild &c = *f.chart;
    VerticalCursorOn = HorizontalCursorOn = true;
    const charting::TRect r = c.Chart1->ChartRect();
    const int x0 = r.Left + r.Width() / 3, x1 = r.Left + 2 * r.Width() / 3;
    const int y = r.Top + r.Height() / 3;
    // The chart passes over the first move after it was shown or scrolled.
    c.Chart1MouseMove({}, x1, y);
    bool left = true;
    for (auto _ : state) {
        c.Chart1MouseMove({}, left ? x0 : x1, y);
        left = !left;
    }
    if (c.Owner()->StatusBar->Text(1).size() < 20)
        state.SkipWithError("no read-out");
}

BENCHMARK(BM_MouseMoveStep)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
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
