// Opening a chart of N daily bars: the load through the reader interface (checks, gap bars,
// blank bars, feeding), the weekly period build, filling the bar series and the first paint of
// the last page onto an off-screen image; and the same through a whole chart window (its
// opening from the chart INI files, RecalcChart and LoadBars through the reader table).
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_series_fill.h"
#include "chart/period_bars.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"

#include "charting/Charting.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace chart;

namespace
{

// N daily bars on consecutive weekdays from 2 January 1950, served as ReadComm serves them.
struct FakeReader {
    std::vector<ReaderBar> bars;
    size_t next = 0;
    explicit FakeReader(int n)
    {
        bars.reserve(static_cast<size_t>(n));
        TDateTime d = EncodeDate(1950, 1, 2);
        for (int k = 0; k < n; ++k) {
            while (DayOfWeek(d) == 1 || DayOfWeek(d) == 7)
                d += 1;
            int y, m, dd;
            DecodeDate(d, y, m, dd);
            ReaderBar b;
            std::memset(&b, 0, sizeof b);
            b.year = y;
            b.month = m;
            b.day = dd;
            b.date = y * 10000 + m * 100 + dd;
            const float base = 100.0f + static_cast<float>(k % 500) * 0.25f;
            b.open = base;
            b.high = base + 2;
            b.low = base - 2;
            b.close = base + 0.5f;
            b.volume = 1000 + k % 77;
            b.openInterest = 5000;
            bars.push_back(b);
            d += (k % 50 == 49) ? 2 : 1; // a missing weekday now and then: gap bars
        }
    }
    int Read(ReaderBar *b)
    {
        if (next >= bars.size())
            return 0;
        *b = bars[next++];
        return 1;
    }
};

void OpenChart(benchmark::State &state, ChartPeriod period, bool paint)
{
    FakeReader reader(static_cast<int>(state.range(0)));
    charting::TChart chart;
    chart.resize(1000, 700);
    chart.SetAutoRepaint(false);
    auto *series = chart.AddSeries<charting::TCandleSeries>();
    series->SetVertAxis(chart.RightAxis);
    QImage image(1000, 700, QImage::Format_RGB32);
    long fed = 0;
    for (auto _ : state) {
        reader.next = 0;
        LoadState s;
        BarStore store;
        LoadSettings set;
        set.period = period;
        LoadHooks hooks;
        hooks.feed = [&](const ReaderBar &, TDateTime, int) { ++fed; };
        BarLoadEngine engine(s, store, set, hooks);
        engine.StartLoad();
        engine.ReadBars([&](ReaderBar *b) { return reader.Read(b); });
        engine.Complete();
        FillBarSeries(store, *series);
        if (paint) {
            chart.SetMaxPointsPerPage(std::min(135, store.Count()));
            chart.BottomAxis->SetAutomatic(false);
            chart.BottomAxis->SetMinMax(store.Count() - 135, store.Count() - 1);
            chart.PaintTo(&image, QRect(0, 0, 1000, 700));
        }
        benchmark::DoNotOptimize(store.close.data());
    }
    benchmark::DoNotOptimize(fed);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The reader table over one FakeReader.
FakeReader *current = nullptr;
int BenchOpen(const char *, int)
{
    current->next = 0;
    return 1;
}
int BenchRead(ReaderBar *b)
{
    return current->Read(b);
}
void BenchClose() {}
const char *BenchName(int)
{
    return "Bench Item";
}

void BM_OpenChartWindow(benchmark::State &state)
{
    FakeReader reader(static_cast<int>(state.range(0)));
    current = &reader;
    QTemporaryDir dir;
    PrepareProgram(dir.path().toStdString() + "/");
    SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
    TReaderTable &entries = ReaderTable;
    entries.OpenComm = BenchOpen;
    entries.ReadComm = BenchRead;
    entries.CloseComm = BenchClose;
    entries.GetName = BenchName;
    DataType = 1;
    MaxP = 135;
    MaxS = 20;
    {
        TMainForm form;
        form.ItemList = std::make_unique<TStringList>();
        form.ItemList->Add("Bench Item           BI");
        QImage image(1000, 700, QImage::Format_RGB32);
        for (auto _ : state) {
            TMDIChild *c = TMDIChild::Open(form, "Bench Item           BI");
            if (!c->Bars)
                c->FormShow(c); // the main window is not shown
            c->Chart1->PaintTo(&image, QRect(0, 0, 1000, 700));
            benchmark::DoNotOptimize(c->BarCount);
            state.PauseTiming();
            for (QMdiSubWindow *w : form.MDIChildren())
                delete w;
            state.ResumeTiming();
        }
    }
    ReaderTable = TReaderTable{};
    SetMessageBoxHook(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenChartWindow)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_OpenDailyChart(benchmark::State &state)
{
    OpenChart(state, ChartPeriod::Daily, true);
}
void BM_LoadDailyBars(benchmark::State &state)
{
    OpenChart(state, ChartPeriod::Daily, false);
}
void BM_OpenWeeklyChart(benchmark::State &state)
{
    OpenChart(state, ChartPeriod::Weekly, true);
}

BENCHMARK(BM_OpenDailyChart)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDailyBars)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWeeklyChart)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
