/*
 * Computes the directional movement lines and draws plus and minus in one pane, with the ADX or
 * the ADXR added according to Switch. Calculate gives a bar its points in all the drawn lines
 * together, so one point number from PointIndex serves every one of them in ShowValue. Clear has
 * to empty the lines before they are calculated again. Clicks and redraws refresh the read-out
 * from the last point of each line.
 */
#include "TMyDMI.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/pane_indicators.h"
#include "study_common.h"

using namespace charting;

TMyDMI::TMyDMI(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    PlusSeries = std::make_unique<TLineSeries>();
    MinusSeries = std::make_unique<TLineSeries>();
    AdxSeries = std::make_unique<TLineSeries>();
    AdxrSeries = std::make_unique<TLineSeries>();
    PaneAxis = pane_.MakeAxis(0, 75, 25);
    // All four lines are set up whatever Switch says, as it can change with the next Calculate. A
    // line that is not wanted simply gets no points.
    for (TLineSeries *s : {PlusSeries.get(), MinusSeries.get(), AdxSeries.get(), AdxrSeries.get()})
        pane_.SetUpSeries(*s, [this](TChartSeries *x, int i, TMouseButton b, TShiftState sh, int px,
                                     int py) { SeriesClick(x, i, b, sh, px, py); });
    // Hooked to one line only, so the text for all of them is written once per drawing. The plus
    // line is the one that does not depend on Switch.
    PlusSeries->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    Annotation = pane_.MakeAnnotation("DMI ");
}

TMyDMI::~TMyDMI()
{
    PlusSeries->OnAfterDrawValues = nullptr;
}

void TMyDMI::Calculate()
{
    Global = studies::ReadStudyParameters(
        *OwnerChart, "DMI Global",
        [this](TCustomIniFile &ini) {
            Color1 = ini.ReadInteger("DMI", "Color1", 65280);
            Color2 = ini.ReadInteger("DMI", "Color2", 65535);
            Color3 = ini.ReadInteger("DMI", "Color3", 255);
            Color4 = ini.ReadInteger("DMI", "Color4", 16777215);
            Period = studies::ReadPeriod(ini, "DMI", "Period", 14);
            Switch = ini.ReadInteger("DMI", "Switch", 0);
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            // Only the period and Switch are read here; the four colours stay as they were.
            Period = studies::ReadPeriod(ini, section, "DMI Period", 14);
            Switch = ini.ReadInteger(section, "DMI Switch", 0);
        });
    PlusSeries->SetSeriesColor(static_cast<TColor>(Color1));
    MinusSeries->SetSeriesColor(static_cast<TColor>(Color2));
    AdxSeries->SetSeriesColor(static_cast<TColor>(Color3));
    AdxrSeries->SetSeriesColor(static_cast<TColor>(Color4));
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const size_t n = bars.close.size();
    PointIndex.assign(n, 0);
    if (Period < 1)
        Period = 1;
    // All four results are computed each time. Switch decides only which of them become points.
    std::vector<double> plus(n), minus(n), adx(n), adxr(n);
    indicators::Directional(bars.high, bars.low, bars.close,
                            indicators::LastBarWithClose(bars.close), Period,
                            {plus, minus, adx, adxr});
    for (size_t b = 0; b < n; ++b) {
        // The plus value decides for the whole bar, and the other lines are not tested on their
        // own. A separate test for each would let their point numbers drift apart, and ShowValue
        // uses one number for all.
        if (!indicators::HasPoint(plus[b]))
            continue;
        const double x = static_cast<double>(b);
        PointIndex[b] = studies::AddPoint(*PlusSeries, x, plus[b]);
        studies::AddPoint(*MinusSeries, x, minus[b]);
        // 1 adds the ADX and 2 the ADXR. With another value both lines stay empty.
        if (Switch == 1)
            studies::AddPoint(*AdxSeries, x, adx[b]);
        if (Switch == 2)
            studies::AddPoint(*AdxrSeries, x, adxr[b]);
    }
}

void TMyDMI::Clear()
{
    PlusSeries->Clear();
    MinusSeries->Clear();
    AdxSeries->Clear();
    AdxrSeries->Clear();
    // The index goes together with the lines, since its numbers refer to points that have just
    // been removed.
    PointIndex.clear();
}

namespace
{
// The value of point `p` of a line, 0 when the line has no such point.
double ValueOf(const TChartSeries &s, int p)
{
    // The lower bound also covers an empty line, for which the callers' Count() - 1 gives -1.
    return p >= 0 && p < s.Count() ? s.YValue(p) : 0;
}
} // namespace

// The signs belong to the format and not to the values: period 14 with 25.31 and 18.04 reads "DMI
// (14)  +25.3  -18.0". The ADX and ADXR points are used only in their own case of Switch.
std::string TMyDMI::ValueText(int plusPoint, int minusPoint, int adxPoint, int adxrPoint) const
{
    const double plus = ValueOf(*PlusSeries, plusPoint), minus = ValueOf(*MinusSeries, minusPoint);
    switch (Switch) {
    case 0:
        return Format("DMI (%.0f)  +%.1f  -%.1f", Period, plus, minus);
    case 1:
        return Format("DMI (%.0f)  +%.1f  -%.1f\rADX %.1f", Period, plus, minus,
                      ValueOf(*AdxSeries, adxPoint));
    case 2:
        return Format("DMI (%.0f)  +%.1f  -%.1f\rADXR %.1f", Period, plus, minus,
                      ValueOf(*AdxrSeries, adxrPoint));
    default:
        return {};
    }
}

// A Switch outside 0 to 2 leaves the present text standing, where ValueText's empty result would
// blank it.
void TMyDMI::FormatValue(int plusPoint, int minusPoint, int adxPoint, int adxrPoint)
{
    if (Switch >= 0 && Switch <= 2)
        pane_.SetText(ValueText(plusPoint, minusPoint, adxPoint, adxrPoint));
}

std::string TMyDMI::NameText() const
{
    return Format("DMI (%.0f)   ", Period);
}

void TMyDMI::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    // Has to come first, because the text below is built from the period, Switch and points as
    // this call leaves them.
    studies::StudySeriesClick(*OwnerChart, Button, "DMI1Click");
    if (Button == mbRight && Annotation) {
        // The text shows the new parameters at once.
        FormatValue(PlusSeries->Count() - 1, MinusSeries->Count() - 1, AdxSeries->Count() - 1,
                    AdxrSeries->Count() - 1);
        Annotation->SetActive(true);
    }
}

void TMyDMI::SeriesAfterDrawValues(TChartSeries *)
{
    if (!pane_.PaneMoved())
        return;
    FormatValue(PlusSeries->Count() - 1, MinusSeries->Count() - 1, AdxSeries->Count() - 1,
                AdxrSeries->Count() - 1);
    // FormatValue only sets the text, so the annotation is switched on separately.
    Annotation->SetActive(true);
}

void TMyDMI::ShowValue(int X)
{
    // The bar's point on the plus line is passed for all four lines. ValueText ignores those that
    // Switch leaves out, and entry 0, no point, gives the name alone.
    const int p = studies::PanePart::PointAt(PointIndex, pane_.BarAt(X));
    if (p > 0 && p < PlusSeries->Count())
        FormatValue(p, p, p, p);
    else
        pane_.SetText(NameText());
}
