// Opening a chart of N daily bars: the load through the reader interface (checks, gap bars,
// blank bars, feeding), the weekly period build, filling the bar series and the first paint of
// the last page onto an off-screen image; and the same through a whole chart window (its
// opening from the chart INI files, RecalcChart and LoadBars through the reader table). Last,
// 1,000,000 five-minute bars in a per-symbol intraday file read by its reader plug-in alone and
// through a whole chart window, so that the window's cost over the reader's is measured in one
// run, with the window's minor page faults per bar; and the resident memory a window of such
// bars takes per bar, between one of 10,000 and one of 1,000,000. (A daily file cannot hold a
// million rising dates inside the years a bar may carry, and the readers keep only the bars in
// rising order of date and time.)
#include "bench/readers/reader_plugin.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_series_fill.h"
#include "chart/period_bars.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"

#include "bench/support/error_status.h"
#include "charting/Charting.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/messagebox.h"
#include "vendor_files.h"

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace chart;

namespace
{

// N daily bars on consecutive weekdays from 2 January 1950, served as ReadComm serves them. The
// calendar starts again at 1950 after 2099, so that every bar keeps a date the readers take.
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
            if (y > 2099) {
                d = EncodeDate(1950, 1, 2);
                DecodeDate(d, y, m, dd);
            }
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
        FillBarSeries(std::move(store), *series);
        if (paint) {
            chart.SetMaxPointsPerPage(std::min(135, store.Count()));
            chart.BottomAxis->SetAutomatic(false);
            chart.BottomAxis->SetMinMax(store.Count() - 135, store.Count() - 1);
            chart.PaintTo(&image, QRect(0, 0, 1000, 700));
        }
        benchmark::DoNotOptimize(series->CloseValues.Values().data());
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

// The main window the chart windows open in (not shown), its item list holding the one bench
// item, and the image their first paint goes to.
struct BenchWindow {
    TMainForm form;
    QImage image{1000, 700, QImage::Format_RGB32};
    BenchWindow()
    {
        form.ItemList = std::make_unique<TStringList>();
        form.ItemList->Add("Bench Item           BI");
    }
};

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
        BenchWindow window;
        TMainForm &form = window.form;
        QImage &image = window.image;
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

// N five-minute bars with the prices of the bench's bars above in a per-symbol intraday file
// (the one item of its folder), made once per size and removed at exit: 78 bars a weekday from
// 9:30 to 15:55 from Thursday 2 January 1975 on, stored as seconds since 1970, so that a million
// bars keep rising dates and times (to 2024).
struct IntradayFolder {
    std::filesystem::path path;
    explicit IntradayFolder(int n)
    {
        using namespace varnak::vendorfiles;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnak-chart-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
        const FakeReader bars(n);
        std::string file;
        file.reserve(28u * bars.bars.size());
        constexpr int64_t kDay = 86400, kPerDay = 78;
        int64_t day = (EncodeDate(1975, 1, 2) - EncodeDate(1970, 1, 1)) + 0.5;
        int64_t slot = 0;
        for (const ReaderBar &b : bars.bars) {
            const int64_t seconds = day * kDay + 9 * 3600 + 30 * 60 + slot * 300;
            file += SymfRecord(int32_t(seconds), b.open, b.high, b.low, b.close, b.volume);
            if (++slot == kPerDay) {
                slot = 0;
                // The next weekday: 1 January 1970 was a Thursday.
                do
                    ++day;
                while ((day + 4) % 7 == 0 || (day + 4) % 7 == 6);
            }
        }
        WriteFile((path / "BI.5").string(), file);
    }
    ~IntradayFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const IntradayFolder &IntradayOf(int n)
{
    static std::map<int, std::unique_ptr<IntradayFolder>> folders;
    auto &f = folders[n];
    if (!f)
        f = std::make_unique<IntradayFolder>(n);
    return *f;
}

// The per-symbol reader plug-in bound into the reader table as the main window binds it, its
// listing read from the folder; loaded once for the run.
bool BindFileReader(const std::string &folder)
{
    bench::ReaderPlugin *p = nullptr;
    try {
        p = &bench::ReaderPlugin::Get("rdsymf");
    } catch (const std::exception &) {
        return false;
    }
    TReaderTable &t = ReaderTable;
    t = TReaderTable{};
    t.ReadMaster = p->ReadMaster;
    t.GetMenuLine = p->GetMenuLine;
    t.GetName = p->GetName;
    t.GetFormat = p->GetFormat;
    t.OpenComm = p->OpenComm;
    t.ReadComm = p->ReadComm;
    t.CloseComm = p->CloseComm;
    t.Rconv = p->Rconv;
    t.Dconv = p->Dconv;
    return t.ReadMaster && t.OpenComm && t.ReadComm && t.CloseComm && t.GetFormat &&
           t.ReadMaster(folder.c_str(), bench::IgnoreReport) == 1;
}

// Minor page faults of the process so far: on a virtual machine every first touch of a page
// costs one, so they count what a machine with cheap faults would hide.
long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The resident memory of the process, in bytes: what its live objects hold. The free memory
// the allocator keeps for later allocations (the lists of a window closed before) is handed
// back first, so that the figure does not depend on what ran before it in the process.
double ResidentBytes()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// One chart window of the item opened (opening, RecalcChart, LoadBars, first paint); returns
// its bar count.
int OpenFileWindow(TMainForm &form, QImage &image)
{
    TMDIChild *c = TMDIChild::Open(form, "Bench Item           BI");
    if (!c->Bars)
        c->FormShow(c); // the main window is not shown
    c->Chart1->PaintTo(&image, QRect(0, 0, 1000, 700));
    return c->BarCount;
}

void CloseWindows(TMainForm &form)
{
    for (QMdiSubWindow *w : form.MDIChildren())
        delete w;
}

// The bars of the item read through the reader table alone: OpenComm, ReadComm to the last
// bar, CloseComm; returns the bars read.
int64_t ReadThroughReader(const std::string &folder)
{
    if (ReaderTable.OpenComm(folder.c_str(), 0) != 1)
        return -1;
    ReaderBar bar;
    double sum = 0;
    int64_t bars = 0;
    while (ReaderTable.ReadComm(&bar) == 1) {
        sum += bar.close;
        ++bars;
    }
    ReaderTable.CloseComm();
    benchmark::DoNotOptimize(sum);
    return bars;
}

// The reader alone: OpenComm, ReadComm to the last bar, CloseComm.
void BM_ReadIntradayThroughReader(benchmark::State &state)
{
    const std::string folder = IntradayOf(static_cast<int>(state.range(0))).path.string() + "/";
    if (!BindFileReader(folder)) {
        state.SkipWithError("rdsymf.so not bound");
        return;
    }
    int64_t bars = 0;
    for (auto _ : state) {
        const int64_t read = ReadThroughReader(folder);
        if (read < 0) {
            state.SkipWithError("OpenComm failed");
            return;
        }
        bars += read;
    }
    ReaderTable = TReaderTable{};
    state.SetItemsProcessed(bars);
}
BENCHMARK(BM_ReadIntradayThroughReader)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A program folder with the per-symbol reader bound over the file of `bars` bars, as the chart
// windows of the benchmarks below read it; unbound again when it goes.
struct FileProgram {
    QTemporaryDir dir;
    std::string folder;
    bool bound = false;
    explicit FileProgram(int bars)
    {
        folder = IntradayOf(bars).path.string() + "/";
        PrepareProgram(dir.path().toStdString() + "/");
        SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
        bound = BindFileReader(folder);
        DataType = 11;
        DataFolder = folder;
        MaxP = 135;
        MaxS = 20;
    }
    ~FileProgram()
    {
        ReaderTable = TReaderTable{};
        SetMessageBoxHook(nullptr);
    }
};

// The same file through a whole chart window of the per-symbol data type: its opening,
// RecalcChart, LoadBars and the first paint. Every iteration also reads the file through the reader
// alone right after, so that `x_read`, the window's time over the reader's, comes from one run
// whatever the load on the machine; `faults_per_bar` counts the window's minor page faults.
void BM_OpenChartWindowIntraday(benchmark::State &state)
{
    FileProgram program(static_cast<int>(state.range(0)));
    if (!program.bound) {
        state.SkipWithError("rdsymf.so not bound");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double windowTotal = 0, readTotal = 0;
    long faults = 0;
    {
        BenchWindow window;
        TMainForm &form = window.form;
        QImage &image = window.image;
        for (auto _ : state) {
            const long faultsBefore = MinorFaults();
            const auto t0 = Clock::now();
            const int bars = OpenFileWindow(form, image);
            const auto t1 = Clock::now();
            faults += MinorFaults() - faultsBefore;
            if (bars < state.range(0))
                state.SkipWithError("bars missing");
            CloseWindows(form);
            const auto t2 = Clock::now();
            if (ReadThroughReader(program.folder) < state.range(0))
                state.SkipWithError("reader read failed");
            const auto t3 = Clock::now();
            windowTotal += seconds(t1 - t0);
            readTotal += seconds(t3 - t2);
            state.SetIterationTime(seconds(t1 - t0));
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_ms"] = readTotal / runs * 1e3;
    state.counters["x_read"] = readTotal > 0 ? windowTotal / readTotal : 0;
    state.counters["faults_per_bar"] =
        static_cast<double>(faults) / runs / static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenChartWindowIntraday)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// The resident memory of an open chart window without studies: the process's resident size
// with a window of 10,000 bars of the intraday file open, then with one of 1,000,000, and
// `bytes_per_bar`, the growth between them over the bars between them.
void BM_ChartWindowMemoryIntraday(benchmark::State &state)
{
    constexpr int Small = 10000, Large = 1000000;
    IntradayOf(Small);
    IntradayOf(Large);
    double small = 0, large = 0;
    for (auto _ : state) {
        for (int bars : {Small, Large}) {
            FileProgram program(bars);
            if (!program.bound) {
                state.SkipWithError("rdsymf.so not bound");
                return;
            }
            BenchWindow window;
            TMainForm &form = window.form;
            QImage &image = window.image;
            if (OpenFileWindow(form, image) < bars)
                state.SkipWithError("bars missing");
            (bars == Small ? small : large) = ResidentBytes();
            CloseWindows(form);
        }
    }
    state.counters["rss_10k_MB"] = small / 1e6;
    state.counters["rss_1M_MB"] = large / 1e6;
    state.counters["bytes_per_bar"] = (large - small) / (Large - Small);
}
BENCHMARK(BM_ChartWindowMemoryIntraday)->Iterations(1)->Unit(benchmark::kMillisecond);

// A chart window of the same file recalculated (RecalcChart reloads its bars through the
// reader) and painted again, as every change of period, study or data does: the daily chart
// the window opens with, and (`/5` in the name) the chart of the file's five-minute bars, whose
// bars carry times.
void RecalcChartWindow(benchmark::State &state, bool intraday)
{
    FileProgram program(static_cast<int>(state.range(0)));
    if (!program.bound) {
        state.SkipWithError("rdsymf.so not bound");
        return;
    }
    {
        BenchWindow window;
        TMainForm &form = window.form;
        QImage &image = window.image;
        TMDIChild *c = TMDIChild::Open(form, "Bench Item           BI");
        if (!c->Bars)
            c->FormShow(c);
        if (intraday) {
            c->IntraDay = true;
            c->Daily = false;
            c->BarMinutes = 5;
            c->RecalcChart(nullptr);
        }
        for (auto _ : state) {
            c->RecalcChart(nullptr);
            c->Chart1->PaintTo(&image, QRect(0, 0, 1000, 700));
            benchmark::DoNotOptimize(c->BarCount);
        }
        if (c->BarCount < state.range(0))
            state.SkipWithError("bars missing");
        CloseWindows(form);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_RecalcChartWindowIntraday(benchmark::State &state)
{
    RecalcChartWindow(state, false);
}
void BM_RecalcChartWindowIntraday5(benchmark::State &state)
{
    RecalcChartWindow(state, true);
}
BENCHMARK(BM_RecalcChartWindowIntraday)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcChartWindowIntraday5)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return bench::RunBenchmarks();
}
