// Paint costs of the chart component.
//   BM_PaintCandlePage/<bars>: one paint of a candle series of <bars> bars showing a 135-bar page;
//     the cost should not depend on the bars loaded.
//   BM_FullChart: one full paint of a 1600x1000 chart with a price series, three line studies
//     and three study panes stacked by the paint hooks, as a chart window sets them up.
//   BM_FullChartWidgetRepaint: the same as a shown widget (paint and copy to the screen).
//   BM_RubberBandMove: one rubber-band step outside a paint (erase and redraw in XOR).
// Pass --save=<file.png> to write the full chart's picture.
#include "../support/error_status.h"
#include "charting/Charting.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using namespace charting;

namespace
{

// Prices and labels repeat every 135 bars, so the last page of 1,000 bars and of 1,000,000
// bars holds the same picture and only the number of bars loaded differs.
void FillBars(TCandleSeries *bars, int n)
{
    bars->Reserve(n);
    const double k = 2 * 3.14159265358979 / 135;
    for (int i = 0; i < n; ++i) {
        const double open = 1000 + 60 * std::sin(i * k) + 15 * std::sin(i * 5 * k);
        const double close = 1000 + 60 * std::sin((i + 1) * k) + 15 * std::sin((i + 1) * 5 * k);
        bars->AddCandle(i, open, std::max(open, close) + 4, std::min(open, close) - 4, close,
                        std::to_string(30000 + i % 135));
    }
}

std::unique_ptr<TChart> CandleChart(int n)
{
    auto chart = std::make_unique<TChart>();
    chart->resize(1600, 1000);
    auto *bars = chart->AddSeries<TCandleSeries>();
    bars->SetVertAxis(chart->RightAxis);
    FillBars(bars, n);
    chart->BottomAxis->SetMinMax(n - 135, n);
    return chart;
}

void BM_PaintCandlePage(benchmark::State &state)
{
    auto chart = CandleChart(static_cast<int>(state.range(0)));
    QImage img(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        chart->PaintTo(&img, img.rect());
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_PaintCandlePage)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct FullChart {
    std::unique_ptr<TChart> chart;
    TChartAxis *panes[3] = {};
};

FullChart MakeFullChart()
{
    FullChart f;
    f.chart = std::make_unique<TChart>();
    TChart *c = f.chart.get();
    c->resize(1600, 1000);
    c->Title.Text = {"BENCH  Daily"};
    c->LeftAxis->SetVisible(false);
    c->LeftAxis->SetMinMax(0, 1000);
    const int n = 5000;
    auto *bars = c->AddSeries<TCandleSeries>();
    bars->SetVertAxis(c->RightAxis);
    FillBars(bars, n);
    for (int k = 0; k < 3; ++k) {
        TChartAxis *pane = c->AddCustomAxis();
        pane->SetOtherSide(true);
        pane->SetMinMax(0, 100);
        f.panes[k] = pane;
        auto *study = c->AddSeries<TLineSeries>();
        study->SetVertAxis(pane);
        study->SetSeriesColor(RGB(0, 128 * k, 255 - 100 * k));
        study->Reserve(n);
        for (int i = 0; i < n; ++i)
            study->AddXY(i, 50 + 40 * std::sin(i * (0.1 + 0.05 * k)));
    }
    c->BottomAxis->SetMinMax(n - 135, n);
    c->RightAxis->SetMinMax(bars->LowValues[n - 135] - 100, bars->HighValues[n - 135] + 100);
    TChartAxis **panes = f.panes;
    c->OnBeforeDrawAxes = [c] {
        c->RightAxis->SetStartPosition(1);
        c->RightAxis->SetEndPosition(99);
        c->LeftAxis->SetStartPosition(0);
        c->LeftAxis->SetEndPosition(100);
    };
    c->OnAfterDraw = [c, panes] {
        for (int k = 0; k < 3; ++k) {
            c->RightAxis->SetEndPosition(c->RightAxis->EndPosition() - 15);
            c->LeftAxis->SetEndPosition(c->LeftAxis->EndPosition() - 15);
            panes[k]->SetStartPosition(c->LeftAxis->EndPosition());
            panes[k]->SetEndPosition(c->LeftAxis->EndPosition() + 15);
            c->Canvas->Pen.Color = clBlack;
            c->Canvas->Pen.Style = psSolid;
            const int y = panes[k]->CalcYPosValue(panes[k]->Maximum());
            c->Canvas->MoveTo(c->BottomAxis->CalcXPosValue(c->BottomAxis->Minimum()), y);
            c->Canvas->LineTo(c->BottomAxis->CalcXPosValue(c->BottomAxis->Maximum()), y);
        }
    };
    return f;
}

void BM_FullChart(benchmark::State &state)
{
    FullChart f = MakeFullChart();
    QImage img(1600, 1000, QImage::Format_RGB32);
    f.chart->PaintTo(&img, img.rect()); // settle the pane bands
    for (auto _ : state) {
        f.chart->PaintTo(&img, img.rect());
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_FullChart)->Unit(benchmark::kMillisecond);

// The same chart as a shown widget: paint into its picture and copy that to the screen.
void BM_FullChartWidgetRepaint(benchmark::State &state)
{
    FullChart f = MakeFullChart();
    f.chart->show();
    f.chart->Repaint();
    QApplication::processEvents();
    for (auto _ : state)
        f.chart->Repaint();
}
BENCHMARK(BM_FullChartWidgetRepaint)->Unit(benchmark::kMillisecond);

void BM_RubberBandMove(benchmark::State &state)
{
    FullChart f = MakeFullChart();
    f.chart->show();
    f.chart->grab();
    TChartCanvas *c = f.chart->Canvas;
    c->Pen.Mode = pmXor;
    c->Pen.Color = clRed;
    int x = 100;
    for (auto _ : state) {
        c->MoveTo(100, 100);
        c->LineTo(x, 500);
        ++x;
        if (x > 1400)
            x = 100;
        c->MoveTo(100, 100);
        c->LineTo(x, 500);
    }
    c->Pen.Mode = pmCopy;
    QApplication::processEvents();
}
BENCHMARK(BM_RubberBandMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--save=", 7) == 0) {
            FullChart f = MakeFullChart();
            QImage img(1600, 1000, QImage::Format_RGB32);
            f.chart->PaintTo(&img, img.rect());
            f.chart->PaintTo(&img, img.rect());
            img.save(QString::fromLocal8Bit(argv[i] + 7));
            return 0;
        }
    }
    const int status = bench::Main(argc, argv);
    return status;
}
