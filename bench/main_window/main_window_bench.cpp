// The everyday window commands timed on the real main window, shown at 1600x1000 on the
// offscreen platform, with the twelve lines of an item list of about 7,000 daily bars each
// (read through the reader table from memory): Windows > Open All Charts, Cascade, Tile
// Horizontally and Tile Vertically over twelve charts, a period change by the keypad keys on
// the chart in front, closing the twelve, and Print all Pages of one chart into a PDF file.
// Each reports `x_open`, its time over one chart opened from the item combo in the same run,
// so that the figures compare across machines and loads; each command's time includes the
// events and repaints it leaves behind, as the user waits for them.
#include "chart/TMDIChild.h"
#include "core/datetime.h"
#include "core/files.h"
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

// The program folder, the shown main window and its item list, made once for the run.
struct Program {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::string pdf;

    Program()
    {
        PrepareProgram(dir.path().toStdString() + "/");
        SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
        pdf = dir.filePath("pages.pdf").toStdString();
        // The print set-up is answered with a PDF file; every other dialog is cancelled.
        SetModalDialogHook([this](QDialog &d) {
            auto *print = qobject_cast<QPrintDialog *>(&d);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        });
        AtomicWriteFile(ProgramFile("ZV175.INI"),
                        "[Params]\r\nDataType=0\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
        form = std::make_unique<TMainForm>();
        form->resize(1600, 1000);
        form->show();
        QCoreApplication::processEvents();
        form->ComboBox1->hidePopup();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the main window did not become active");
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

// Made on first use and removed before the application object goes.
std::unique_ptr<Program> gProgram;
Program &Get()
{
    if (!gProgram)
        gProgram = std::make_unique<Program>();
    return *gProgram;
}

// One chart opened from the combo with no other chart open, the best of five: the unit that
// every other figure is given in.
double SingleOpen()
{
    static double best = 0;
    if (best > 0)
        return best;
    Program &p = Get();
    best = 1e9;
    for (int i = 0; i < 5; ++i) {
        p.CloseAll();
        best = std::min(best, p.OpenOne(0));
    }
    p.CloseAll();
    return best;
}

void Report(benchmark::State &state, double total, double runs)
{
    state.counters["x_open"] = total / runs / SingleOpen();
    state.counters["open_ms"] = SingleOpen() * 1e3;
}

void BM_OpenOneChart(benchmark::State &state)
{
    Program &p = Get();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.CloseAll();
        state.ResumeTiming();
        total += p.OpenOne(0);
    }
    p.CloseAll();
    Report(state, total, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OpenOneChart)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_OpenAllCharts(benchmark::State &state)
{
    Program &p = Get();
    SingleOpen();
    double total = 0;
    for (auto _ : state) {
        p.CloseAll();
        const auto t0 = Clock::now();
        p.Trigger("OpenAllCharts1");
        const double t = Seconds(Clock::now() - t0);
        total += t;
        state.SetIterationTime(t);
        if (p.Charts() != kCharts)
            state.SkipWithError("not every chart opened");
    }
    Report(state, total, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OpenAllCharts)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A window command over the twelve charts; between runs the charts are cascaded or tiled the
// other way, so that every run moves and resizes each of them.
void Arrange(benchmark::State &state, const char *command, const char *other)
{
    Program &p = Get();
    SingleOpen();
    p.OpenAll();
    double total = 0;
    for (auto _ : state) {
        p.Trigger(other);
        const auto t0 = Clock::now();
        p.Trigger(command);
        const double t = Seconds(Clock::now() - t0);
        total += t;
        state.SetIterationTime(t);
    }
    Report(state, total, static_cast<double>(state.iterations()));
}
void BM_Cascade(benchmark::State &state)
{
    Arrange(state, "WindowCascadeItem", "WindowTileItem");
}
void BM_TileHorizontally(benchmark::State &state)
{
    Arrange(state, "WindowTileItem", "WindowCascadeItem");
}
void BM_TileVertically(benchmark::State &state)
{
    Arrange(state, "WindowTileItem2", "WindowCascadeItem");
}
BENCHMARK(BM_Cascade)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileHorizontally)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileVertically)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Keypad + on the chart in front (daily to weekly), then keypad - (back to daily), with the
// other eleven charts open behind it; each key is one run.
void BM_PeriodChangeByKey(benchmark::State &state)
{
    Program &p = Get();
    SingleOpen();
    p.OpenAll();
    double total = 0;
    bool weekly = false;
    for (auto _ : state) {
        TMDIChild *c = p.Front();
        if (!c) {
            state.SkipWithError("no chart in front");
            break;
        }
        c->Chart1->setFocus();
        const auto t0 = Clock::now();
        QTest::keyClick(c->Chart1, weekly ? Qt::Key_Minus : Qt::Key_Plus, Qt::KeypadModifier);
        QCoreApplication::processEvents();
        const double t = Seconds(Clock::now() - t0);
        total += t;
        state.SetIterationTime(t);
        weekly = !weekly;
        TMDIChild *now = p.Front();
        if (!now || now->PeriodSuffix != (weekly ? "~W" : ""))
            state.SkipWithError("the period did not change");
    }
    Report(state, total, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PeriodChangeByKey)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

// The twelve charts closed, each storing its settings, as Exit closes them.
void BM_CloseTwelveCharts(benchmark::State &state)
{
    Program &p = Get();
    SingleOpen();
    double total = 0;
    for (auto _ : state) {
        p.OpenAll();
        const auto t0 = Clock::now();
        p.CloseAll();
        const double t = Seconds(Clock::now() - t0);
        total += t;
        state.SetIterationTime(t);
    }
    Report(state, total, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CloseTwelveCharts)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// File > Print all Pages of the chart in front into a PDF file: 52 sheets of 135 bars, the
// last from the first bar.
void BM_PrintAllPages(benchmark::State &state)
{
    Program &p = Get();
    SingleOpen();
    p.OpenAll();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        p.Trigger("PrintallPages1");
        const double t = Seconds(Clock::now() - t0);
        total += t;
        state.SetIterationTime(t);
    }
    state.counters["pages"] = (kBars + 134) / 135;
    Report(state, total, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PrintAllPages)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gProgram)
        gProgram->CloseAll();
    gProgram.reset();
    ReleaseProgram();
    return 0;
}
