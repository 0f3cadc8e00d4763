#pragma once
// A chart window of n daily bars loaded through a fake reader (prices in hundredths), one per
// size, opened once and painted off screen, for the chart benchmarks.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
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
inline std::vector<ReaderBar> gBars;
inline size_t gNext = 0;

inline int Open(const char *, int)
{
    gNext = 0;
    return 1;
}
inline int Read(ReaderBar *bar)
{
    if (gNext >= gBars.size())
        return 0;
    *bar = gBars[gNext++];
    return 1;
}
inline void Close() {}

// n bars on consecutive weekdays from `first`; `price` sets the prices (and volume) of bar k.
inline std::vector<ReaderBar> WeekdayBars(int n, TDateTime first,
                                          const std::function<void(int, ReaderBar &)> &price)
{
    std::vector<ReaderBar> bars;
    bars.reserve(static_cast<size_t>(n));
    TDateTime d = first;
    for (int k = 0; k < n; ++k) {
        while (DayOfWeek(d) == 1 || DayOfWeek(d) == 7)
            d += 1;
        int y, m, dd;
        DecodeDate(d, y, m, dd);
        ReaderBar b{};
        b.year = y;
        b.month = m;
        b.day = dd;
        b.date = y * 10000 + m * 100 + dd;
        price(k, b);
        bars.push_back(b);
        d += 1;
    }
    return bars;
}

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
        ReaderTable.OpenComm = Open;
        ReaderTable.ReadComm = Read;
        ReaderTable.CloseComm = Close;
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

inline Fixture &Get(int n)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[n];
    if (!f)
        f = std::make_unique<Fixture>(n);
    return *f;
}
} // namespace bench_chart
