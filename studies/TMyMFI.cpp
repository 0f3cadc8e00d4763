/*
 * Draws the money flow values of the chart's bars as one line on an axis from 0 to 100, together
 * with a set of user lines. Calculate reads the settings, passes prices and volumes to
 * indicators::MoneyFlow and notes in PointIndex which point each bar received. ShowValue uses that
 * table to get from a horizontal position to a value, while SeriesAfterDrawValues shows the value
 * of the last point when the pane has moved.
 */
#include "TMyMFI.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/range_oscillators.h"
#include "study_common.h"

#include <algorithm>

using namespace charting;

TMyMFI::TMyMFI(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    MFILine = std::make_unique<TLineSeries>();
    PaneAxis = pane_.MakeAxis(0, 100, 20);
    pane_.SetUpSeries(*MFILine, [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh,
                                       int x, int y) { SeriesClick(s, i, b, sh, x, y); });
    MFILine->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    Annotation = pane_.MakeAnnotation("MFI ");
    lines_ = std::make_unique<studies::PaneLineSet>(*Owner, MFILine.get(), "MFI");
    LineTool = lines_->Tool();
}

TMyMFI::~TMyMFI()
{
    // The line set was given a plain pointer to MFILine, so it goes while the series still exists;
    // LineTool came from the set and must not be used afterwards.
    lines_.reset();
    MFILine->OnAfterDrawValues = nullptr;
}

void TMyMFI::Calculate()
{
    // This default stands unless the first reader runs, as the second one reads no colours.
    int lineColor = 255;
    Global = studies::ReadStudyParameters(
        *OwnerChart, "MFI Global",
        [&](TCustomIniFile &ini) {
            Color = ini.ReadInteger("MFI", "Color", 65280);
            Period = studies::ReadPeriod(ini, "MFI", "Period", 14);
            lineColor = ini.ReadInteger("MFI", "LineColor", 255);
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            Period = studies::ReadPeriod(ini, section, "MFI Period", 14);
        });
    MFILine->SetSeriesColor(static_cast<TColor>(Color));
    // The stored line colour, as the other panes with user lines do.
    LineTool->Pen.Color = static_cast<TColor>(lineColor);
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const size_t n = bars.close.size();
    PointIndex.assign(n, 0);
    if (Period < 1)
        Period = 1;
    // Bars beyond the end of the volume data, or all bars of a chart without any, count with
    // volume 0, so that the arrays passed on have equal length.
    std::vector<double> volume(n, 0.0);
    if (OwnerChart->Volumes)
        for (size_t b = 0; b < n && b < OwnerChart->Volumes->size(); ++b)
            volume[b] = (*OwnerChart->Volumes)[b];
    std::vector<double> values(n);
    indicators::MoneyFlow(bars.high, bars.low, bars.close, volume,
                          indicators::LastBarWithClose(bars.close), Period, values);
    // Bars without a value keep the 0 from the assign above, which ShowValue takes as no point.
    for (size_t b = 0; b < n; ++b)
        if (indicators::HasPoint(values[b]))
            PointIndex[b] = studies::AddPoint(*MFILine, static_cast<double>(b), values[b]);
}

void TMyMFI::Clear()
{
    MFILine->Clear();
    PointIndex.clear();
}

void TMyMFI::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    studies::StudySeriesClick(*OwnerChart, Button, "MoneyFlowIndicator1Click");
}

void TMyMFI::SeriesAfterDrawValues(TChartSeries *)
{
    // Points are added in bar order, so the last one belongs to the latest bar that has a value.
    if (pane_.PaneMoved() && MFILine->Count() > 0)
        pane_.ShowText(ValueText(MFILine->YValue(MFILine->Count() - 1)));
}

void TMyMFI::ShowValue(int X)
{
    const int point = studies::PanePart::PointAt(PointIndex, pane_.BarAt(X));
    // The upper check keeps an index from reading past the end of the line; whatever fails either
    // test shows the name text.
    pane_.SetText(point > 0 && point < MFILine->Count() ? ValueText(MFILine->YValue(point))
                                                        : NameText());
}

std::string TMyMFI::ValueText(double value) const
{
    // Period is a double, so it is printed without decimals: 14.0 appears as 14.
    return Format("MFI (%.0f)  %.1f", Period, value);
}

std::string TMyMFI::NameText() const
{
    return Format("MFI (%.0f) ", Period);
}
