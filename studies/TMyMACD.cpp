/*
 * Computes MACD and signal values from the closes and draws them as two lines, as an area of their
 * difference, or as both. Calculate reads the settings, fills the per-bar values and adds the
 * points; Rescale works from those points, so it has to come after it. Calculate itself only adds
 * points, and Clear is what empties the series. The value texts are made from the stored per-bar
 * values and not from the points, so they do not depend on which series are shown.
 */
#include "TMyMACD.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/pane_indicators.h"
#include "study_common.h"

#include <algorithm>
#include <cmath>

using namespace charting;

TMyMACD::TMyMACD(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    PaneAxis = pane_.MakeAxis(-100, 100, 0);
    Histogram = std::make_unique<TAreaSeries>();
    MACDLine = std::make_unique<TLineSeries>();
    SignalLine = std::make_unique<TLineSeries>();
    // The histogram first, so that it is drawn behind the lines.
    for (TChartSeries *s :
         std::initializer_list<TChartSeries *>{Histogram.get(), MACDLine.get(), SignalLine.get()})
        pane_.SetUpSeries(*s, [this](TChartSeries *x, int i, TMouseButton b, TShiftState sh, int px,
                                     int py) { SeriesClick(x, i, b, sh, px, py); });
    Histogram->UseYOrigin = true;
    Histogram->YOrigin = 0;
    SignalLine->LinePen.Style = psDot;
    Histogram->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    MACDLine->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    Annotation = pane_.MakeAnnotation("MACD ");
}

TMyMACD::~TMyMACD()
{
    // The value vectors are declared after the series and so are destroyed before them; with the
    // handlers gone, no late draw event can read them.
    Histogram->OnAfterDrawValues = nullptr;
    MACDLine->OnAfterDrawValues = nullptr;
}

void TMyMACD::Calculate()
{
    // Only the first reader sets the colours. The second one takes periods and switches from the
    // section it is given, under keys prefixed with the study's name.
    Global = studies::ReadStudyParameters(
        *OwnerChart, "MACD Global",
        [this](TCustomIniFile &ini) {
            Color1 = ini.ReadInteger("MACD", "Color1", 65535);
            Color2 = ini.ReadInteger("MACD", "Color2", 65280);
            Per1 = studies::ReadPeriod(ini, "MACD", "Per1", 7);
            Per2 = studies::ReadPeriod(ini, "MACD", "Per2", 14);
            Hist = ini.ReadBool("MACD", "Hist", false);
            Both = ini.ReadBool("MACD", "Both", false);
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            Per1 = studies::ReadPeriod(ini, section, "MACD Per1", 7);
            Per2 = studies::ReadPeriod(ini, section, "MACD Per2", 14);
            Hist = ini.ReadBool(section, "MACD Hist", false);
            Both = ini.ReadBool(section, "MACD Both", false);
        });
    MACDLine->SetSeriesColor(static_cast<TColor>(Color1));
    Histogram->SetSeriesColor(static_cast<TColor>(Color1));
    SignalLine->SetSeriesColor(static_cast<TColor>(Color2));
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const size_t n = bars.close.size();
    PointIndex.assign(n, 0);
    MACDValues.assign(n, 0);
    SignalValues.assign(n, 0);
    // Raised to at least 1 here, so that Macd and the texts work with the same periods.
    Per1 = std::max(Per1, 1);
    Per2 = std::max(Per2, 1);
    LastBar = indicators::LastBarWithClose(bars.close);
    // Used only to tell which bars get a point; the plotted heights come from the two value
    // vectors.
    std::vector<double> drawn(n);
    indicators::Macd(bars.close, LastBar, Per1, Per2, {MACDValues, SignalValues, drawn});
    // With both switches off the lines alone are drawn, with Hist alone the histogram, and with
    // Both all three, whatever Hist says.
    const bool lines = Both || !Hist;
    const bool histogram = Both || Hist;
    for (size_t b = 0; b < n; ++b) {
        if (!indicators::HasPoint(drawn[b]))
            continue;
        const double x = static_cast<double>(b);
        int point = 0;
        if (lines) {
            point = studies::AddPoint(*MACDLine, x, 100 * MACDValues[b]);
            studies::AddPoint(*SignalLine, x, 100 * SignalValues[b]);
        }
        if (histogram)
            point = studies::AddPoint(*Histogram, x, 100 * (MACDValues[b] - SignalValues[b]));
        // When all three are drawn this is the histogram's index; it equals the line's index if
        // the series started out empty, as each gains one point per drawn bar.
        PointIndex[b] = point;
    }
}

void TMyMACD::Clear()
{
    Histogram->Clear();
    MACDLine->Clear();
    SignalLine->Clear();
    PointIndex.clear();
    MACDValues.clear();
    SignalValues.clear();
}

void TMyMACD::Rescale()
{
    AxisMin = AxisMax = 0;
    const TChartAxis *bottom = OwnerChart->Chart1->BottomAxis;
    const double lo = bottom->Minimum(), hi = bottom->Maximum();
    bool first = true;
    auto take = [&](double y) {
        // The first value in view replaces both starting zeros, so the limits come from real
        // points only.
        if (first) {
            AxisMin = AxisMax = y;
            first = false;
        }
        AxisMin = std::min(AxisMin, y);
        AxisMax = std::max(AxisMax, y);
    };
    if (Hist) {
        for (int i = 0; i < Histogram->Count(); ++i)
            if (Histogram->XValue(i) >= lo && Histogram->XValue(i) <= hi)
                take(Histogram->YValue(i));
    } else {
        // The series are filled in the same pass, so point i of the signal line and of the
        // histogram belongs to the same bar as point i of the MACD line, and one X test serves for
        // all.
        for (int i = 0; i < MACDLine->Count(); ++i) {
            if (MACDLine->XValue(i) < lo || MACDLine->XValue(i) > hi)
                continue;
            take(MACDLine->YValue(i));
            if (i < SignalLine->Count())
                take(SignalLine->YValue(i));
            if (Both && i < Histogram->Count())
                take(Histogram->YValue(i));
        }
    }
    // The larger distance from 0 is used on both sides: values from -12 to 30 give an axis from
    // -30 to 30. With no point in view both ends are 0.
    const double m = std::max(std::abs(AxisMin), std::abs(AxisMax));
    AxisMax = m;
    AxisMin = -m;
    PaneAxis->SetMinMax(AxisMin, AxisMax);
}

std::string TMyMACD::ValueText(int bar) const
{
    // A negative bar turns into a huge index here, so the size tests below catch it too and the
    // value reads as 0. Stored values of 0.5 and 0.3 show as Osc 50.00, Avg 30.00 and Dif 20.00.
    const size_t b = static_cast<size_t>(bar);
    const double macd = b < MACDValues.size() ? MACDValues[b] : 0;
    const double signal = b < SignalValues.size() ? SignalValues[b] : 0;
    return Format("MACD (%d,%d)\rOsc %.2f Avg %.2f\rDif %.2f", Per1, Per2, 100 * macd, 100 * signal,
                  100 * (macd - signal));
}

std::string TMyMACD::NameText() const
{
    return Format("MACD (%d,%d)   ", Per1, Per2);
}

void TMyMACD::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    studies::StudySeriesClick(*OwnerChart, Button, "MACD1Click");
}

void TMyMACD::SeriesAfterDrawValues(TChartSeries *)
{
    // LastBar starts at -1, so no value is shown before a Calculate has found a bar.
    if (pane_.PaneMoved() && LastBar >= 0)
        pane_.ShowText(ValueText(LastBar));
}

void TMyMACD::ShowValue(int X)
{
    // The read-out takes the bar's values directly, also before the first drawn point.
    const int bar = pane_.BarAt(X);
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    // The bars are fetched anew and may differ in number from those of the last Calculate, so the
    // index is checked against both. Bar 0 and bars without a positive close show the name only.
    const bool value = bar > 0 && bar <= LastBar && bar < static_cast<int>(MACDValues.size()) &&
                       bar < bars.count() && bars.close[static_cast<size_t>(bar)] > 0;
    pane_.SetText(value ? ValueText(bar) : NameText());
}
