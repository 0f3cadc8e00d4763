/*
 * Draws the change of the close over a set number of bars as a line in its own pane. Calculate
 * reads the settings, computes a value per bar and adds the points, while PointIndex records which
 * point belongs to which bar. Rescale and ShowValue work from those points, so they follow
 * Calculate. Calculate only adds to the line, so Clear has to empty it before a new pass.
 */
#include "TMyMOM.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/range_oscillators.h"
#include "shell/data_types.h"
#include "study_common.h"

#include <algorithm>
#include <cmath>

using namespace charting;

TMyMOM::TMyMOM(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    // The series must exist before the pane and the line set are given it, and its callbacks
    // capture this object.
    MomentumLine = std::make_unique<TLineSeries>();
    PaneAxis = pane_.MakeAxis(0, 25000, 0);
    pane_.SetUpSeries(*MomentumLine, [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh,
                                            int x, int y) { SeriesClick(s, i, b, sh, x, y); });
    MomentumLine->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    Annotation = pane_.MakeAnnotation("Momentum ");
    lines_ = std::make_unique<studies::PaneLineSet>(*Owner, MomentumLine.get(), "MOMENTUM");
    LineTool = lines_->Tool();
}

TMyMOM::~TMyMOM()
{
    // The line set was built on the raw series pointer, so it goes while the series still exists.
    lines_.reset();
    MomentumLine->OnAfterDrawValues = nullptr;
}

void TMyMOM::Calculate()
{
    Global = studies::ReadStudyParameters(
        *OwnerChart, "MOMENTUM Global",
        [this](TCustomIniFile &ini) {
            Color1 = ini.ReadInteger("MOMENTUM", "Color1", 65280);
            Period = studies::ReadPeriod(ini, "MOMENTUM", "Period", 13);
            LineColor = ini.ReadInteger("MOMENTUM", "LineColor", 255);
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            Period = studies::ReadPeriod(ini, section, "MOMENTUM Period", 13);
        });
    MomentumLine->SetSeriesColor(static_cast<TColor>(Color1));
    LineTool->Pen.Color = static_cast<TColor>(LineColor);
    // Placed again, with the new text, by the next drawing.
    Annotation->Shape.Top = 0;
    ValueFormat = " Momentum (%d)  %.0f";
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    PointIndex.assign(bars.close.size(), 0);
    std::vector<double> diff(bars.close.size());
    indicators::Momentum(bars.close, indicators::LastBarWithClose(bars.close), Period, diff);
    for (size_t b = 0; b < diff.size(); ++b) {
        // A bar without a value gets no point and keeps 0 in PointIndex, so point numbers can fall
        // behind bar numbers.
        if (!indicators::HasPoint(diff[b]))
            continue;
        // In the item's price units when a reader converts them.
        const double y =
            ReaderTable.Rconv ? ReaderTable.Rconv(OwnerChart->DataIndex, diff[b]) : diff[b];
        PointIndex[b] = studies::AddPoint(*MomentumLine, static_cast<double>(b), y);
    }
}

void TMyMOM::Clear()
{
    MomentumLine->Clear();
    PointIndex.clear();
}

void TMyMOM::Rescale()
{
    AxisMin = AxisMax = 0;
    const TChartAxis *bottom = OwnerChart->Chart1->BottomAxis;
    const double lo = bottom->Minimum(), hi = bottom->Maximum();
    bool first = true;
    for (int i = 0; i < MomentumLine->Count(); ++i) {
        const double x = MomentumLine->XValue(i);
        // Points carry their bar number as x, so the limits of the chart's bottom axis pick out
        // the bars in view.
        if (x < lo || x > hi)
            continue;
        const double y = MomentumLine->YValue(i);
        if (first) {
            AxisMin = AxisMax = y;
            first = false;
        }
        AxisMin = std::min(AxisMin, y);
        AxisMax = std::max(AxisMax, y);
    }
    // The larger magnitude serves both ends: points of -120 and 80 in view give an axis from -120
    // to 120.
    const double m = std::max(std::abs(AxisMin), std::abs(AxisMax));
    AxisMax = m;
    AxisMin = -m;
    PaneAxis->SetMinMax(AxisMin, AxisMax);
}

void TMyMOM::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    studies::StudySeriesClick(*OwnerChart, Button, "momentumindex1Click");
}

void TMyMOM::SeriesAfterDrawValues(TChartSeries *)
{
    // The count test keeps the index of the last point from becoming -1 on an empty line.
    if (pane_.PaneMoved() && MomentumLine->Count() > 0)
        pane_.ShowText(ValueText(MomentumLine->YValue(MomentumLine->Count() - 1)));
}

void TMyMOM::ShowValue(int X)
{
    const int point = studies::PanePart::PointAt(PointIndex, pane_.BarAt(X));
    // Entry 0 means no point, so such a bar shows the name and period without a value.
    pane_.SetText(point > 0 && point < MomentumLine->Count()
                      ? ValueText(MomentumLine->YValue(point))
                      : NameText());
}

std::string TMyMOM::ValueText(double value) const
{
    return Format(" Momentum (%d)  %.0f", Period, value);
}

std::string TMyMOM::NameText() const
{
    return Format(" Momentum (%d) ", Period);
}
