/*
 * Keeps volume and open interest in step as two series of one pane, so that point r of either
 * stands for the same bar. Calculate reads the settings and adds the points, Rescale fits both
 * axes to the bars in view, and ShowValue and the after-draw hook turn a point into text. The
 * open-interest axis comes from the chart and must be given back to it, while the series on it is
 * owned here, which fixes the order of the destructor. Calculate does not empty the series; Clear
 * does.
 */
#include "TMyVOLOI.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/pane_indicators.h"
#include "shell/globals.h"
#include "study_common.h"

#include <algorithm>

using namespace charting;

namespace
{
// Both patterns need exactly two floating-point conversions, volume first and open interest
// second, because ValueText passes two doubles to whichever one is set.
const char *const kContractFormat = " Vol = %.0f\r OI   = %.0f";
const char *const kTotalFormat = " Total Vol = %.0f\r Total OI   = %.0f";
} // namespace

TMyVOLOI::TMyVOLOI(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    ValueFormat = kContractFormat;
    VolumeBars = std::make_unique<TVolumeSeries>();
    OILine = std::make_unique<TLineSeries>();
    PaneAxis = pane_.MakeAxis(0, 25000, 0);
    const auto click = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                              int y) { SeriesClick(s, i, b, sh, x, y); };
    pane_.SetUpSeries(*VolumeBars, click);
    VolumeBars->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };

    // Open interest has a scale of its own, so it gets a separate axis. Automatic scaling is off
    // so that the limits set here and in Rescale stand; 0 to 25000 only serves until the first
    // Rescale.
    OIAxis = Owner->Chart1->AddCustomAxis();
    OIAxis->SetAutomatic(false);
    OIAxis->SetHorizontal(false);
    OIAxis->SetStartPosition(85);
    OIAxis->SetEndPosition(100);
    OIAxis->SetMinMax(0, 25000);
    OIAxis->SetLabelsOnAxis(false);
    OIAxis->Grid.Visible = false;
    OIAxis->SetLabelStyle(talNone);
    OIAxis->SetVisible(false);
    pane_.SetUpSeries(*OILine, click);
    OILine->SetCustomVertAxis(OIAxis);

    Annotation = pane_.MakeAnnotation("Volume ");
    // The line set is built on the volume series through a plain pointer, so the series has to
    // exist before it and outlive it.
    lines_ = std::make_unique<studies::PaneLineSet>(*Owner, VolumeBars.get(), "VOLOI");
    LineTool = lines_->Tool();
}

TMyVOLOI::~TMyVOLOI()
{
    lines_.reset();
    // VolumeBars is declared before pane_, so it is destroyed after it. A hook left in place could
    // then reach a pane that is gone.
    VolumeBars->OnAfterDrawValues = nullptr;
    // The series refers to OIAxis, so it has to go before the axis is freed.
    OILine.reset();
    if (OwnerChart->Chart1)
        OwnerChart->Chart1->FreeCustomAxis(OIAxis);
}

void TMyVOLOI::Calculate()
{
    studies::ReadIniQuietly(studies::SettingsIniPath(), [this](TCustomIniFile &ini) {
        Color1 = ini.ReadInteger("VOLOI", "Color1", 65280);
        Color2 = ini.ReadInteger("VOLOI", "Color2", 65535);
        VoloiType = ini.ReadInteger("VOLOI", "Type", 1);
        LineColor = ini.ReadInteger("VOLOI", "LineColor", 255);
    });
    VolumeBars->SetSeriesColor(static_cast<TColor>(Color1));
    OILine->SetSeriesColor(static_cast<TColor>(Color2));
    LineTool->Pen.Color = static_cast<TColor>(LineColor);
    // Placed again, with the text in its new wording, by the next drawing.
    Annotation->Shape.Top = 0;
    // The total wording needs both DataType 0 and a type other than 1: DataType 0 with type 2
    // gives it, while type 1 or another DataType gives the contract wording.
    ValueFormat = DataType == 0 && VoloiType != 1 ? kTotalFormat : kContractFormat;

    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const int last = indicators::LastBarWithClose(bars.close);
    // Used for a list the chart does not have, so the loop needs no null tests. It has to live as
    // long as the two references below.
    const std::vector<int> none;
    const std::vector<int> &volume = OwnerChart->Volumes ? *OwnerChart->Volumes : none;
    const std::vector<int> &oi = OwnerChart->OpenInterests ? *OwnerChart->OpenInterests : none;
    for (int b = 0; b <= last; ++b) {
        const size_t i = static_cast<size_t>(b);
        // The negated test also drops a close that is not a number. Skipped bars take no point:
        // with no close at bar 2, bars 0, 1, 3 and 4 become points 0 to 3, so a point number is
        // not a bar number.
        if (!(bars.close[i] > 0) || i >= volume.size())
            continue;
        studies::AddPoint(*VolumeBars, b, volume[i]);
        // Missing open interest is entered as 0 rather than left out, which keeps the point
        // numbers of both series paired.
        studies::AddPoint(*OILine, b, i < oi.size() ? oi[i] : 0);
    }
}

void TMyVOLOI::Clear()
{
    VolumeBars->Clear();
    OILine->Clear();
}

void TMyVOLOI::Rescale()
{
    // With no point in view all four limits stay 0.
    VolumeMin = VolumeMax = OIMin = OIMax = 0;
    const TChartAxis *bottom = OwnerChart->Chart1->BottomAxis;
    const double lo = bottom->Minimum(), hi = bottom->Maximum();
    bool first = true;
    for (int r = 0; r < VolumeBars->Count() && r < OILine->Count(); ++r) {
        const double x = VolumeBars->XValue(r);
        if (x < lo || x > hi)
            continue;
        const double v = VolumeBars->YValue(r), o = OILine->YValue(r);
        // The first point in view seeds the limits. Starting from 0 would hold the minimum there:
        // volumes 300, 120 and 500 give 120 to 500, not 0 to 500.
        if (first) {
            VolumeMin = VolumeMax = v;
            OIMin = OIMax = o;
            first = false;
        }
        VolumeMin = std::min(VolumeMin, v);
        VolumeMax = std::max(VolumeMax, v);
        OIMin = std::min(OIMin, o);
        OIMax = std::max(OIMax, o);
    }
    PaneAxis->SetMinMax(VolumeMin, VolumeMax);
    OIAxis->SetMinMax(OIMin, OIMax);
}

void TMyVOLOI::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    studies::StudySeriesClick(*OwnerChart, Button, "VolumeandOI1Click");
}

void TMyVOLOI::SeriesAfterDrawValues(TChartSeries *)
{
    const int n = VolumeBars->Count();
    // Once the pane has moved, the text is shown again with the figures of the last point, whether
    // or not that point is in view.
    if (pane_.PaneMoved() && n > 0)
        pane_.ShowText(ValueText(VolumeBars->YValue(n - 1),
                                 n - 1 < OILine->Count() ? OILine->YValue(n - 1) : 0));
}

void TMyVOLOI::ShowValue(int X)
{
    const int bar = pane_.BarAt(X);
    const TChartAxis *bottom = OwnerChart->Chart1->BottomAxis;
    for (int r = 0; r < VolumeBars->Count(); ++r) {
        const double x = VolumeBars->XValue(r);
        // The exact comparison works because Calculate passes whole bar numbers as X.
        if (x >= bottom->Minimum() && x <= bottom->Maximum() && x == bar) {
            pane_.SetText(
                ValueText(VolumeBars->YValue(r), r < OILine->Count() ? OILine->YValue(r) : 0));
            return;
        }
    }
    pane_.SetText(ValueText(0, 0));
}

std::string TMyVOLOI::ValueText(double volume, double openInterest) const
{
    // The pattern is one of the two fixed texts above, never outside input.
    return Format(ValueFormat.c_str(), volume, openInterest);
}
