// Live values replayed into an open live chart through the local data manager: each value is
// queued by the data manager, notified to the main window, taken by the local connection's pump
// and applied to the chart's latest bar, its price axis and its title. The cost of one value must
// not grow with the bars loaded (1,000 against 1,000,000). The main window is not shown, so the
// repaint that follows is left out here (bench/chart_view measures a page's paint).
#include "../support/error_status.h"
#include "bench/support/chart_fixture.h"
#include "chart/live_updates.h"
#include "core/files.h"
#include "readers/live/esignal_client.h"
#include "readers/live/esignal_reader.h"
#include "services/streaming_data.h"
#include "services/vendor_settings.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr int kTicks = 100000;

struct LiveChart {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    TMDIChild *chart = nullptr;
    bool started = false;

    explicit LiveChart(int bars)
    {
        streaming::LocalDataManager::Stop();
        ResetEsignalClient();
        ResetEsignalTable();
        const std::string root = dir.path().toStdString() + "/";
        PrepareProgram(root);
        SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
        QDir().mkpath(QString::fromStdString(root + "manager"));
        SetVendorSettingsFolder(root);
        AtomicWriteFile(root + "winros.ini", "[winros]\r\nStartPath=" + root + "manager/\r\n");
        AtomicWriteFile(root + "manager/datamanager.ini", "[DataManager]\r\nTickInterval=0\r\n");
        AtomicWriteFile(root + "ESIGsymbols.txt", "BEN,Bench Item\r\n");

        // The live data type bound: the client connects, the symbol list is read. The history
        // then comes through the bench reader; the live link is the real one.
        AtomicWriteFile(root + "ZV175.INI", "[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
        form = std::make_unique<TMainForm>();
        form->resize(1100, 700);
        form->show();
        QCoreApplication::processEvents();
        form->ComboBox1->hidePopup();
        DataType = 12;
        form->BindReader();
        form->LiveUpdates = true;
        for (int n = 0; n < 1000000 && !DataManagerReady; ++n)
            QCoreApplication::processEvents();
        started = DataManagerReady;
        if (!started)
            return;
        form->LoadItemList();
        form->LiveUpdates = true;
        const std::string line = form->ItemList->Lines()[0];
        fake_bars::Bind(ReaderTable);
        MaxP = 135;
        MaxS = 20;
        bench_chart::gBars = bench_chart::SawBars(bars);
        form->OpenChartWindow(line);
        QCoreApplication::processEvents();
        QMdiSubWindow *sub = form->MdiArea->subWindowList().back();
        sub->resize(1000, 600);
        chart = qobject_cast<TMDIChild *>(sub->widget());
        // Hidden from here on: the repaint after each value is left out of the measure.
        form->hide();

        // The clock stands in the last bar's day: the blank bars after it lie ahead.
        int lastBar = chart->BarCount - 1;
        while (lastBar > 0 && chart->Bars->CloseValues[lastBar] == 0)
            --lastBar;
        const double day = std::atof(chart->Bars->XLabel(lastBar).c_str()) + 0.5;
        SetLiveUpdateClock([day] { return day; });

        // The symbol's slot as the reader leaves it after a load: bars handed out, registered.
        EsignalReadMaster("", nullptr);
        EsignalSlot &slot = EsignalSymbolTable[0];
        slot.Bars = std::make_unique<std::vector<ReaderBar>>();
        slot.IntervalMinutes = 1;
        slot.LiveRegistered = true;
        EsignalLibrary->DbcAddDMSymbol(LocalConnection, "BEN", 1);
        std::vector<double> prices(kTicks);
        for (int i = 0; i < kTicks; ++i)
            prices[size_t(i)] = 100.0 + (i % 41) * 0.25;
        streaming::LocalDataManager::Instance()->SetTicks("BEN", std::move(prices));
    }
    ~LiveChart()
    {
        SetLiveUpdateClock(nullptr);
        form.reset();
        streaming::LocalDataManager::Stop();
        ResetEsignalClient();
        ResetEsignalTable();
        ReleaseProgram();
    }
};

void BM_LiveTick(benchmark::State &state)
{
    LiveChart live(static_cast<int>(state.range(0)));
    if (!live.started) {
        state.SkipWithError("the local data manager did not start");
        return;
    }
    streaming::LocalDataManager &manager = *streaming::LocalDataManager::Instance();
    int last = live.chart->BarCount - 1;
    while (last > 0 && live.chart->Bars->CloseValues[last] == 0)
        --last;
    for (auto _ : state) {
        manager.ReplayTicks();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(live.chart->Bars->CloseValues[last]);
    }
    state.counters["bars"] = static_cast<double>(live.chart->BarCount);
}
BENCHMARK(BM_LiveTick)->Arg(1000)->Arg(1000000)->Iterations(kTicks)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = bench::Main(argc, argv);
    return status;
}
