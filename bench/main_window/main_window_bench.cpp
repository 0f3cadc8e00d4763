// The everyday window commands timed on the real main window, shown at 1600x1000 on the
// offscreen platform, over twelve charts of about 7,000 daily bars each: Windows > Open All
// Charts, Cascade, Tile Horizontally and Tile Vertically over twelve charts, a period change by
// the keypad keys on the chart in front, closing the twelve (as Exit closes them), Print all
// Pages of one chart into a PDF file, and the first chart opened after a start.
// Each runs on two sets of data:
//   memory: the twelve lines of an item list read through the reader table from memory, no
//           studies: what the window code itself costs;
//   sample: the bundled sample data as a user first meets it: the program folder's CSI folder
//           read by its reader plug-in, the item list the start makes of it, and in each
//           chart's INI file the studies a trader keeps on a daily chart (three averages,
//           Bollinger bands, RSI and MACD).
// Each runs without and then with the colour grid lines (View > Zarvo Color Grid Lines, F6),
// the two cases side by side in one run.
// Each reports `x_open`, its time over one chart opened from the item combo on the same data
// (without the grid lines) in the same run, so that the figures compare across machines and
// loads; each command's time includes the events and repaints it leaves behind, as the user
// waits for them.
#include "../support/error_status.h"
#include "chart/TMDIChild.h"
#include "chart/chart_names.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/library.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kCharts = 12;
constexpr int kBars = 7000;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Weekday bars from 4 January 1999 whose prices wander up and down as a market's do.
std::vector<ReaderBar> MarketBars(int n)
{
    return fake_bars::WeekdayBars(n, EncodeDate(1999, 1, 4), [](int k, ReaderBar &b) {
        const float wave = static_cast<float>((k * 37) % 400) * 0.1f;
        const float trend = static_cast<float>(k % 1500) * 0.05f;
        b.open = 60.0f + trend + wave;
        b.close = k % 3 ? b.open + 0.8f : b.open - 1.1f;
        b.high = std::max(b.open, b.close) + 0.6f;
        b.low = std::min(b.open, b.close) - 0.7f;
        b.volume = 1000 + k % 900;
        b.openInterest = 20000;
    });
}

std::string Line(int k)
{
    std::string name = "Market " + std::to_string(k + 1);
    name.resize(20, ' ');
    return name + " M" + std::to_string(k + 1);
}

enum class Data { Memory, Sample };

// The studies stored in every sample chart's INI file.
constexpr const char *kSampleStudies[] = {"MA1", "MA2", "MA3", "BOLL", "RSI", "MACD"};

// The program folder, the shown main window and its item list, made once per set of data.
struct Program {
    Data data;
    bool gridLines = false;
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::string pdf;

    explicit Program(Data d) : data(d)
    {
        PrepareProgram(dir.path().toStdString() + "/");
        SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
        pdf = dir.filePath("pages.pdf").toStdString();
        // The print set-up is answered with a PDF file; every other dialog is cancelled (the
        // item set-up of a start then keeps every item).
        SetModalDialogHook([this](QDialog &d) {
            auto *print = qobject_cast<QPrintDialog *>(&d);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        });
        if (data == Data::Sample) {
            StartOnSample();
            return;
        }
        AtomicWriteFile(ProgramFile("ZV175.INI"),
                        "[Params]\r\nDataType=0\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
        Start();
        DataType = 1;
        ReaderTable = TReaderTable{};
        fake_bars::Bind(ReaderTable);
        ReaderTable.OpenComm = fake_bars::OpenAnyItem;
        MaxP = 135;
        MaxS = 20;
        fake_bars::gBars = MarketBars(kBars);
        form->ItemList = std::make_unique<TStringList>();
        form->ComboBox1->clear();
        for (int k = 0; k < kCharts; ++k) {
            form->ItemList->Add(Line(k));
            form->ComboBox1->addItem(QString::fromStdString(Line(k)));
        }
        form->Menu("SingleCharts1")->SetChecked(false);
    }
    ~Program()
    {
        CloseAll();
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }

    // The main window made and shown as the program's start makes it.
    void Start()
    {
        form = std::make_unique<TMainForm>();
        form->resize(1600, 1000);
        form->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        form->ComboBox1->hidePopup();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the main window did not become active");
        form->Menu("MoonLines1")->SetChecked(gridLines);
    }
    // The colour grid lines on or off, as F6 leaves them, with the open charts repainted.
    void GridLines(bool on)
    {
        gridLines = on;
        form->Menu("MoonLines1")->SetChecked(on);
        for (QMdiSubWindow *w : form->MDIChildren())
            w->widget()->update();
        QCoreApplication::processEvents();
    }

    // The program folder of a build: its plug-ins copied, its sample folder as the data folder,
    // and the studies written into each item's chart INI file.
    void StartOnSample()
    {
        namespace fs = std::filesystem;
        for (const auto &e : fs::directory_iterator(VARNAK_BIN_DIR))
            if (e.is_regular_file() && e.path().extension() == ".so")
                fs::copy_file(e.path(), ProgramFile(e.path().filename().string()));
        AtomicWriteFile(ProgramFile("ZV175.INI"),
                        "[Params]\r\nDataType=0\r\nSingleChart=0\r\nDir=" VARNAK_BIN_DIR
                        "/Data/\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
        Start();
        if (!form->ItemList || form->ItemList->Count() != kCharts)
            std::fprintf(stderr, "the sample folder gave %d items, not twelve\n",
                         form->ItemList ? form->ItemList->Count() : -1);
        for (const std::string &line : form->ItemList->Lines()) {
            std::string symbol = SymbolColumns(line, 6);
            symbol.erase(symbol.find_last_not_of(' ') + 1);
            std::string section = line.substr(0, 20);
            section.erase(section.find_last_not_of(' ') + 1);
            std::string ini = "[" + SafeSectionName(section) + "]\r\n";
            for (const char *key : kSampleStudies)
                ini += std::string(key) + "=1\r\n";
            AtomicWriteFile(ProgramFile(SafeFileNamePart(symbol) + ".INI"), ini);
        }
        // The item list kept as the set-up keeps it, and the program started again on it, as a
        // user's every later start goes.
        form->ItemList->SaveToFile(ProgramFile(form->ListFileName(DataFolder)));
        Restart();
        if (form->ComboBox1->count() != kCharts)
            std::fprintf(stderr, "the combo lists %d items, not twelve\n",
                         form->ComboBox1->count());
    }
    // The program closed with no chart open and started again.
    void Restart()
    {
        CloseAll();
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        Start();
        form->Menu("SingleCharts1")->SetChecked(false);
    }

    void Trigger(const char *name)
    {
        form->Menu(name)->Action()->trigger();
        QCoreApplication::processEvents();
    }
    int Charts() const { return static_cast<int>(form->MDIChildren().size()); }
    void CloseAll()
    {
        for (QMdiSubWindow *w : form->MDIChildren())
            w->close();
        QCoreApplication::processEvents();
    }
    void OpenAll()
    {
        if (Charts() != kCharts)
            Trigger("OpenAllCharts1");
    }
    TMDIChild *Front() const
    {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
    // One chart of the combo opened as a pick from it opens it.
    double OpenOne(int k)
    {
        form->ComboBox1->setCurrentIndex(k);
        const auto t0 = Clock::now();
        form->ComboBox1Click();
        QCoreApplication::processEvents();
        return Seconds(Clock::now() - t0);
    }
};

// Made on first use of its data and removed before the other is made, and before the
// application object goes.
std::unique_ptr<Program> gProgram;
Program &Get(Data data)
{
    if (gProgram && gProgram->data != data) {
        gProgram.reset();
        ReleaseProgram();
    }
    if (!gProgram)
        gProgram = std::make_unique<Program>(data);
    return *gProgram;
}

// One chart opened from the combo with no other chart open and no grid lines, the best of
// five: the unit that every other figure on the same data is given in.
double SingleOpen(Data data)
{
    static std::map<Data, double> best;
    if (best.count(data))
        return best[data];
    Program &p = Get(data);
    const bool gridLines = p.gridLines;
    p.GridLines(false);
    double unit = 1e9;
    for (int i = 0; i < 5; ++i) {
        p.CloseAll();
        unit = std::min(unit, p.OpenOne(0));
    }
    if (data == Data::Sample && !(p.Front() && p.Front()->MA1On && p.Front()->MACDOn))
        std::fprintf(stderr, "the sample chart opened without its stored studies\n");
    p.CloseAll();
    p.GridLines(gridLines);
    return best[data] = unit;
}

// The program on `data` with the grid lines on or off, its one-chart unit taken first: taking
// it closes every chart, so a benchmark that runs first in a run must not have opened its
// charts before.
Program &Ready(Data data, bool gridLines)
{
    SingleOpen(data);
    Program &p = Get(data);
    p.GridLines(gridLines);
    return p;
}

void Report(benchmark::State &state, Data data, double total, double runs)
{
    state.counters["x_open"] = total / runs / SingleOpen(data);
    state.counters["open_ms"] = SingleOpen(data) * 1e3;
}

void BM_OpenOneChart(benchmark::State &state, Data data, bool gridLines)
{
    Program &p = Ready(data, gridLines);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.CloseAll();
        state.ResumeTiming();
        total += p.OpenOne(0);
    }
    p.CloseAll();
    Report(state, data, total, static_cast<double>(state.iterations()));
}

// Each run: `before` (not timed), then `command` timed with the events it leaves; then `after`
// (not timed), which may end the benchmark with an error. The total goes to the report; the
// runs' times are returned in their order.
template <class Before, class Command, class After>
std::vector<double> TimeRuns(benchmark::State &state, Data data, Before before, Command command,
                             After after)
{
    SingleOpen(data);
    double total = 0;
    std::vector<double> times;
    for (auto _ : state) {
        before();
        const auto t0 = Clock::now();
        command();
        QCoreApplication::processEvents();
        const double t = Seconds(Clock::now() - t0);
        total += t;
        times.push_back(t);
        state.SetIterationTime(t);
        if (!after())
            break;
    }
    Report(state, data, total, static_cast<double>(state.iterations()));
    return times;
}
bool Go()
{
    return true;
}

void BM_OpenAllCharts(benchmark::State &state, Data data, bool gridLines)
{
    Program &p = Ready(data, gridLines);
    TimeRuns(
        state, data, [&] { p.CloseAll(); }, [&] { p.Trigger("OpenAllCharts1"); },
        [&] {
            if (p.Charts() != kCharts)
                state.SkipWithError("not every chart opened");
            return true;
        });
}

// A window command over the twelve charts; between runs the charts are cascaded or tiled the
// other way, so that every run moves and resizes each of them.
void Arrange(benchmark::State &state, Data data, bool gridLines, const char *command,
             const char *other)
{
    Program &p = Ready(data, gridLines);
    p.OpenAll();
    TimeRuns(
        state, data, [&] { p.Trigger(other); }, [&] { p.Trigger(command); }, Go);
}
void BM_Cascade(benchmark::State &state, Data data, bool gridLines)
{
    Arrange(state, data, gridLines, "WindowCascadeItem", "WindowTileItem");
}
void BM_TileHorizontally(benchmark::State &state, Data data, bool gridLines)
{
    Arrange(state, data, gridLines, "WindowTileItem", "WindowCascadeItem");
}
void BM_TileVertically(benchmark::State &state, Data data, bool gridLines)
{
    Arrange(state, data, gridLines, "WindowTileItem2", "WindowCascadeItem");
}

// Keypad + on the chart in front (daily to weekly), then keypad - (back to daily), with the
// other eleven charts open behind it; each key is one run, and each way has its own mean.
void BM_PeriodChangeByKey(benchmark::State &state, Data data, bool gridLines)
{
    Program &p = Ready(data, gridLines);
    p.OpenAll();
    bool weekly = false;
    TMDIChild *c = nullptr;
    const std::vector<double> times = TimeRuns(
        state, data,
        [&] {
            if ((c = p.Front()))
                c->Chart1->setFocus();
        },
        [&] {
            if (c)
                QTest::keyClick(c->Chart1, weekly ? Qt::Key_Minus : Qt::Key_Plus,
                                Qt::KeypadModifier);
        },
        [&] {
            if (!c) {
                state.SkipWithError("no chart in front");
                return false;
            }
            weekly = !weekly;
            TMDIChild *now = p.Front();
            if (!now || now->PeriodSuffix != (weekly ? "~W" : ""))
                state.SkipWithError("the period did not change");
            return true;
        });
    double way[2] = {0, 0};
    for (size_t k = 0; k < times.size(); ++k)
        way[k % 2] += times[k];
    const double each = static_cast<double>(times.size() / 2);
    if (each > 0) {
        state.counters["to_weekly_ms"] = way[0] / each * 1e3;
        state.counters["to_daily_ms"] = way[1] / each * 1e3;
    }
}

// The twelve charts closed, each storing its settings, as Exit closes them.
void BM_CloseTwelveCharts(benchmark::State &state, Data data, bool gridLines)
{
    Program &p = Ready(data, gridLines);
    TimeRuns(
        state, data, [&] { p.OpenAll(); }, [&] { p.CloseAll(); }, Go);
}

// File > Print all Pages of the chart in front into a PDF file: sheets of 135 bars, the last
// from the first bar.
void BM_PrintAllPages(benchmark::State &state, Data data, bool gridLines)
{
    Program &p = Ready(data, gridLines);
    p.OpenAll();
    TimeRuns(
        state, data, [] {}, [&] { p.Trigger("PrintallPages1"); }, Go);
    if (TMDIChild *c = p.Front())
        state.counters["pages"] = (c->BarCount + MaxP - 1) / MaxP;
}

// The program started again with no chart open, then one chart picked from the combo; only
// the start itself is left out of the time.
void BM_FirstChartAfterStart(benchmark::State &state, Data data, bool gridLines)
{
    Program &p = Ready(data, gridLines);
    TimeRuns(
        state, data, [&] { p.Restart(); }, [&] { p.OpenOne(0); }, Go);
    p.CloseAll();
}

// Every command on the data in memory first, then on the sample data, so that each set is made
// once.
void RegisterAll()
{
    struct Row {
        const char *name;
        void (*run)(benchmark::State &, Data, bool);
        int iterations;
        bool manual;
        bool sampleOnly;
    };
    const Row rows[] = {
        {"BM_OpenOneChart", BM_OpenOneChart, 5, false, false},
        {"BM_OpenAllCharts", BM_OpenAllCharts, 3, true, false},
        {"BM_Cascade", BM_Cascade, 5, true, false},
        {"BM_TileHorizontally", BM_TileHorizontally, 5, true, false},
        {"BM_TileVertically", BM_TileVertically, 5, true, false},
        {"BM_PeriodChangeByKey", BM_PeriodChangeByKey, 6, true, false},
        {"BM_CloseTwelveCharts", BM_CloseTwelveCharts, 3, true, false},
        {"BM_PrintAllPages", BM_PrintAllPages, 2, true, false},
        {"BM_FirstChartAfterStart", BM_FirstChartAfterStart, 3, true, true},
    };
    for (Data data : {Data::Memory, Data::Sample})
        for (const Row &row : rows)
            for (bool gridLines : {false, true}) {
                if (row.sampleOnly && data != Data::Sample)
                    continue;
                const std::string name = std::string(row.name) +
                                         (data == Data::Memory ? "/memory" : "/sample") +
                                         (gridLines ? "/grid_lines" : "");
                auto *b = benchmark::RegisterBenchmark(name.c_str(), row.run, data, gridLines);
                b->Iterations(row.iterations)->Unit(benchmark::kMillisecond);
                if (row.manual)
                    b->UseManualTime();
            }
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a platform is named (QT_QPA_PLATFORM=xcb times it on an X server).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterAll();
    const int status = bench::Main(argc, argv);
    gProgram.reset();
    ReleaseProgram();
    return status;
}
