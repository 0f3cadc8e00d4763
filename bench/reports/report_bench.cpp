// The TCI report over 1,000 items of 250 daily bars each (a market of its top list): the run that
// opens, computes and closes each item's chart and collects its line, and the pages of the result
// written to PDF.
#include "../support/error_status.h"
#include "bench/support/chart_fixture.h"
#include "commands/report_commands.h"
#include "core/numfmt.h"
#include "core/stringlist.h"
#include "reporting/report.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace
{

void BM_TciReport1000Items(benchmark::State &state)
{
    const int items = static_cast<int>(state.range(0));
    bench_chart::Fixture f(bench_chart::SawBars(250), bench_chart::kBenchItem, false);
    // Every item of the list reads the same bars: the fixture's reader opens only its first
    // item, and the run skips (and names) the items whose chart could not be read.
    ReaderTable.OpenComm = fake_bars::OpenAnyItem;
    // The report runs over the charts of a main window on screen, one chart in front.
    f.form->show();
    QCoreApplication::processEvents();
    f.form->ComboBox1->clear();
    f.form->ItemList = std::make_unique<TStringList>();
    for (int i = 0; i < items; ++i) {
        // A market of the TCI top list, so that every item gives a line.
        std::string line = Format("SOYBEANS %-11d", i);
        line += " S" + std::to_string(i);
        f.form->ItemList->Add(line);
        f.form->ComboBox1->addItem(QString::fromStdString(line));
    }
    f.form->ComboBox1->setCurrentIndex(0);
    f.form->OpenChartWindow(f.form->ItemList->Lines().front());
    QCoreApplication::processEvents();
    const std::string pdf = f.dir.path().toStdString() + "/report.pdf";
    size_t lines = 0;
    for (auto _ : state) {
        commands::TrptTCIpreview driver(*f.form);
        driver.FormShow();
        driver.ShowReport = [&](const reporting::Report &r) {
            std::string error;
            reporting::WritePdf(r, pdf, error);
        };
        driver.Button1Click();
        lines = driver.Page.items.size();
        if (!driver.Page.incomplete.empty())
            state.SkipWithError(driver.Page.incomplete.c_str());
        else if (lines != static_cast<size_t>(items))
            state.SkipWithError("a line is missing: not every item was reported");
        else if (f.form->MDIChildCount() != 1)
            state.SkipWithError("a chart of the run outlived it");
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TciReport1000Items)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = bench::Main(argc, argv);
    return status;
}
