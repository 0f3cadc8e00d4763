// A chart window of 1,000,000 daily bars, its bars read again through the reader table and the
// first page painted, with no system on and with every chart system on at once: the Jolv
// system of tradesys.so, the TCI colouring and TCI system, the swing system and the Jolv
// projection (Zarvo Plus is never on with the Jolv system, and its block holds 20,000 bars).
#include "../support/error_status.h"
#include "bench/support/chart_fixture.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "core/ini.h"
#include "core/library.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "sysview/TMySWING.h"
#include "sysview/TMyTCIsystem.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Weekday bars from 1990 on a wave with noise, so every system trades throughout.
std::vector<ReaderBar> WaveBars(int n)
{
    return bench_chart::WeekdayBars(n, EncodeDate(1990, 1, 2), [](int k, ReaderBar &b) {
        const double mid = 60 + 10 * std::sin(k / 23.0) + 3 * std::sin(k / 4.1);
        b.open = static_cast<float>(mid + std::sin(k * 1.3));
        b.close = static_cast<float>(mid - std::sin(k * 0.7));
        b.high = std::max(b.open, b.close) + 0.8f;
        b.low = std::min(b.open, b.close) - 0.8f;
        b.volume = 1000;
    });
}

enum : unsigned {
    kJolv = 1,
    kTciColours = 2,
    kTciSystem = 4,
    kSwing = 8,
    kProjection = 16,
    kEvery = 31,
};

// The chart is loaded by the benchmark itself (RecalcChart), with tradesys.so bound.
struct SystemChart : bench_chart::Fixture {
    HMODULE lib = nullptr;

    SystemChart() : bench_chart::Fixture(WaveBars(1'000'000), "Light Crude Oil      CL", false)
    {
        lib = LoadLibrary(std::string(VARNAK_BIN_DIR) + "/tradesys.so");
        if (lib) {
            auto &t = TradesysEntries;
            t.InitTheSystem =
                reinterpret_cast<InitTheSystemFn>(GetProcAddress(lib, "InitTheSystem"));
            t.RunTheSystem = reinterpret_cast<RunTheSystemFn>(GetProcAddress(lib, "RunTheSystem"));
            t.CloseTheSystem =
                reinterpret_cast<CloseTheSystemFn>(GetProcAddress(lib, "CloseTheSystem"));
        }
        TIniFile ini(chart->ChartFilePath(chart->SymbolFile, chart->PeriodSuffix));
        ini.WriteFloat(chart->IniSection, "SwingLIMIT", 2);
    }
    ~SystemChart()
    {
        chart.reset();
        form.reset();
        TradesysEntries = {};
        ReaderTable = TReaderTable{};
        SetMessageBoxHook(nullptr);
        if (lib)
            FreeLibrary(lib);
    }
    // The systems of `on` switched on and every other one off.
    void Switch(unsigned on)
    {
        TMDIChild &c = *chart;
        c.JolvOn = (on & kJolv) != 0;
        c.TCIOn = (on & kTciColours) != 0;
        c.TCIsystemOn = (on & kTciSystem) != 0;
        c.SWINGOn = (on & kSwing) != 0;
        c.JolvProjectionOn = (on & kProjection) != 0;
        if (!c.TCIsystemOn)
            c.MyTCIsystem.reset();
        if (!c.SWINGOn)
            c.MySWING.reset();
    }
};

// Made on first use and released before the application object goes.
std::unique_ptr<SystemChart> &Fixture()
{
    static std::unique_ptr<SystemChart> chart;
    return chart;
}

SystemChart &Get()
{
    if (!Fixture())
        Fixture() = std::make_unique<SystemChart>();
    return *Fixture();
}

void BM_RecalcChart1M(benchmark::State &state)
{
    SystemChart &f = Get();
    if (!f.lib) {
        state.SkipWithError("tradesys.so not found");
        return;
    }
    const unsigned on = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        f.Switch(on);
        f.chart->RecalcChart(nullptr);
        f.chart->Chart1->PaintTo(&f.image, f.image.rect());
        benchmark::DoNotOptimize(f.chart->BarCount);
    }
    // The systems really ran: the Jolv system took the market and the TCI system traded.
    if (((on & kJolv) && !f.chart->JolvOn) ||
        ((on & kTciSystem) && f.chart->TciSystemResult.Position == 0))
        state.SkipWithError("a system did not run");
    static const char *const kNames[] = {"Jolv system", "TCI colours", "TCI system",
                                         "swing system", "Jolv projection"};
    std::string label = on == 0 ? "no system" : on == kEvery ? "every system on" : "";
    for (unsigned k = 0; label.empty() && k < 5; ++k)
        if (on == (1u << k))
            label = std::string(kNames[k]) + " alone";
    state.SetLabel(label);
    if (on & kTciSystem)
        state.counters["tciMarks"] = f.chart->MyTCIsystem->Series->Count();
    if (on & kSwing)
        state.counters["swingPoints"] = f.chart->MySWING->SarPoints->Count();
    if (on & kProjection)
        state.counters["projection"] = f.chart->JolvPro->Count();
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
// No system, every system, then each system alone (the projection reads the Jolv system's
// summary, so alone it draws from the summary the last run left).
BENCHMARK(BM_RecalcChart1M)
    ->Arg(0)
    ->Arg(kEvery)
    ->Arg(kJolv)
    ->Arg(kTciColours)
    ->Arg(kTciSystem)
    ->Arg(kSwing)
    ->Arg(kProjection)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = bench::Main(argc, argv);
    Fixture().reset();
    return status;
}
