/*
 * Computes a relative strength line from the closes and shows it in a pane with a fixed scale, so
 * there is no refitting to the bars in view. Calculate adds the points and fills PointIndex,
 * through which ShowValue finds the value under a screen position. Clear empties both together and
 * has to run before a repeated Calculate, which only adds points.
 */
#include "TMyRSI.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/pane_indicators.h"
#include "study_common.h"

using namespace charting;

TMyRSI::TMyRSI(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    Series = std::make_unique<TLineSeries>();
    PaneAxis = pane_.MakeAxis(0, 100, 20);
    pane_.SetUpSeries(*Series, [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                                      int y) { SeriesClick(s, i, b, sh, x, y); });
    Series->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    Annotation = pane_.MakeAnnotation("RSI ");
}

TMyRSI::~TMyRSI()
{
    // The callback captures this object, so it is taken off before the members are destroyed.
    Series->OnAfterDrawValues = nullptr;
}

void TMyRSI::Calculate()
{
    Global = studies::ReadStudyParameters(
        *OwnerChart, "RSI Global",
        [this](TCustomIniFile &ini) {
            Color = ini.ReadInteger("RSI", "Color", 65280);
            Period = studies::ReadPeriod(ini, "RSI", "Period", 14);
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            Period = studies::ReadPeriod(ini, section, "RSI Period", 14);
        });
    Series->SetSeriesColor(static_cast<TColor>(Color));
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    PointIndex.assign(bars.close.size(), 0);
    // The clamp comes before both the computation and the labels, so the period shown is the one
    // used: 0.5 becomes 1.
    if (Period < 1)
        Period = 1;
    std::vector<double> values(bars.close.size());
    indicators::Rsi(bars.close, indicators::LastBarWithClose(bars.close), Period, values);
    // Bars without a value keep entry 0, which ShowValue answers with the name alone.
    for (size_t b = 0; b < values.size(); ++b)
        if (indicators::HasPoint(values[b]))
            PointIndex[b] = studies::AddPoint(*Series, static_cast<double>(b), values[b]);
}

void TMyRSI::Clear()
{
    Series->Clear();
    PointIndex.clear();
}

void TMyRSI::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    studies::StudySeriesClick(*OwnerChart, Button, "RSI1Click");
}

void TMyRSI::SeriesAfterDrawValues(TChartSeries *)
{
    // After the pane has moved, the text is set from the last point, if there is one.
    if (pane_.PaneMoved() && Series->Count() > 0)
        pane_.ShowText(ValueText(Series->YValue(Series->Count() - 1)));
}

void TMyRSI::ShowValue(int X)
{
    const int point = studies::PanePart::PointAt(PointIndex, pane_.BarAt(X));
    pane_.SetText(point > 0 && point < Series->Count() ? ValueText(Series->YValue(point))
                                                       : NameText());
}

std::string TMyRSI::ValueText(double value) const
{
    return Format("RSI (%.0f)  %.1f", Period, value);
}

std::string TMyRSI::NameText() const
{
    return Format("RSI (%.0f)   ", Period);
}
