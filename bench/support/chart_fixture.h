#pragma once
// A chart window of n daily bars loaded through a fake reader (prices in hundredths), one per
// size, opened once and painted off screen, for the chart benchmarks.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench_chart
{
using fake_bars::gBars;
using fake_bars::WeekdayBars;
// The chart benchmarks' usual bars: a saw of prices from 1900 on.
inline std::vector<ReaderBar> SawBars(int n)
{
    return WeekdayBars(n, EncodeDate(1900, 1, 1), [](int k, ReaderBar &b) {
        const float base = 100.0f + static_cast<float>(k % 500) * 0.25f;
        b.open = base;
        b.high = base + 2;
        b.low = base - 2;
        b.close = k % 2 ? base + 1 : base - 1;
        b.volume = 1000;
    });
}

inline const std::string kBenchItem = "Bench Item           BEN";

// A chart window on the given bars (read through the reader table from gBars), shown at
// 1000x600; with `activate` it is also loaded and its first page painted.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMDIChild> chart;
    QImage image{1000, 600, QImage::Format_RGB32};

    explicit Fixture(int n) : Fixture(SawBars(n)) {}
    explicit Fixture(std::vector<ReaderBar> bars, const std::string &line = kBenchItem,
                     bool activate = true)
    {
        PrepareProgram(dir.path().toStdString());
        SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
        DataType = 1;
        DataFolder = dir.path().toStdString();
        ReaderTable = TReaderTable{};
        fake_bars::Bind(ReaderTable);
        ReaderTable.Rconv = [](int, double p) { return static_cast<int>(p * 100 + 0.5); };
        ReaderTable.Dconv = [](int, double raw) { return raw / 100; };
        form = std::make_unique<TMainForm>();
        MaxP = 135;
        MaxS = 20;
        form->UpBarColor = 0x00FF00;
        form->DownBarColor = 0x0000FF;
        form->Menu("PriceBox1")->SetChecked(true);
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(0);
        gBars = std::move(bars);
        chart = std::make_unique<TMDIChild>(form.get());
        chart->setWindowTitle(QString::fromStdString(line));
        chart->resize(1000, 600);
        chart->show();
        QCoreApplication::processEvents();
        if (!activate)
            return;
        chart->FormActivate(chart.get());
        chart->Chart1->SetAutoRepaint(false);
        Paint();
    }
    void Paint() { chart->Chart1->PaintTo(&image, image.rect()); }
};

inline std::map<int, std::unique_ptr<Fixture>> &Fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    return fixtures;
}

inline Fixture &Get(int n)
{
    auto &f = Fixtures()[n];
    if (!f)
        f = std::make_unique<Fixture>(n);
    return *f;
}

// Every fixture made by Get closed while the application still runs: a chart window closed
// after it writes to a status bar that is gone.
inline void ReleaseFixtures()
{
    Fixtures().clear();
}
} // namespace bench_chart
