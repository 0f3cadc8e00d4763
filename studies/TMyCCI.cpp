/*
 * Computes the CCI from the chart's bars and draws it in its own pane, with a moving average as a
 * second line when Switch is set. Calculate reads the parameters and adds the points, and Clear
 * empties both lines and the index before a repeat. The read-out shows the last point after the
 * pane has moved, or the bar under a given screen position.
 */
#include "TMyCCI.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/pane_indicators.h"
#include "study_common.h"

using namespace charting;

TMyCCI::TMyCCI(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    CCILine = std::make_unique<TLineSeries>();
    CCIAverageLine = std::make_unique<TLineSeries>();
    PaneAxis = pane_.MakeAxis(-200, 200, 25);
    for (TLineSeries *s : {CCILine.get(), CCIAverageLine.get()})
        pane_.SetUpSeries(*s, [this](TChartSeries *x, int i, TMouseButton b, TShiftState sh, int px,
                                     int py) { SeriesClick(x, i, b, sh, px, py); });
    // One line's handler is enough, because the text it writes covers both lines.
    CCILine->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    Annotation = pane_.MakeAnnotation("CCI ");
}

TMyCCI::~TMyCCI()
{
    // The handler captures this and must not run while the members are being destroyed.
    CCILine->OnAfterDrawValues = nullptr;
}

void TMyCCI::Calculate()
{
    Global = studies::ReadStudyParameters(
        *OwnerChart, "CCI Global",
        [this](TCustomIniFile &ini) {
            Color1 = ini.ReadInteger("CCI", "Color1", 65280);
            Color2 = ini.ReadInteger("CCI", "Color2", 65535);
            Period = studies::ReadPeriod(ini, "CCI", "Period", 20);
            maCCI = studies::ReadPeriod(ini, "CCI", "maCCI", 20);
            Switch = ini.ReadBool("CCI", "Switch", false);
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            // The colours are not read here and keep their values.
            Period = studies::ReadPeriod(ini, section, "CCI Period", 20);
            maCCI = studies::ReadPeriod(ini, section, "CCI maCCI", 20);
            Switch = ini.ReadBool(section, "CCI Switch", false);
        });
    CCILine->SetSeriesColor(static_cast<TColor>(Color1));
    CCIAverageLine->SetSeriesColor(static_cast<TColor>(Color2));
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const size_t n = bars.close.size();
    PointIndex.assign(n, 0);
    // Raised after both readers may have set it, so the calculation gets a period of at least 1.
    if (Period < 1)
        Period = 1;
    // With Switch off the average array is empty, so the second loop below does nothing and that
    // line gets no points.
    std::vector<double> cci(n), average(Switch ? n : 0);
    indicators::Cci(bars.high, bars.low, bars.close, indicators::LastBarWithClose(bars.close),
                    Period, maCCI, {cci, average});
    for (size_t b = 0; b < n; ++b)
        if (indicators::HasPoint(cci[b]))
            PointIndex[b] = studies::AddPoint(*CCILine, static_cast<double>(b), cci[b]);
    for (size_t b = 0; b < average.size(); ++b)
        if (indicators::HasPoint(average[b]))
            studies::AddPoint(*CCIAverageLine, static_cast<double>(b), average[b]);
}

void TMyCCI::Clear()
{
    CCILine->Clear();
    CCIAverageLine->Clear();
    PointIndex.clear();
}

std::string TMyCCI::ValueText(int point) const
{
    // A point outside the line reads as 0. With period 20 and a value of 104.26 the text is "CCI
    // (20)  104.3 ".
    const double cci = point >= 0 && point < CCILine->Count() ? CCILine->YValue(point) : 0;
    if (Switch && point >= 0 && point < CCIAverageLine->Count())
        return Format("CCI (%.0f)  %.1f \rMA (%d)  %.1f", Period, cci, maCCI,
                      CCIAverageLine->YValue(point));
    return Format("CCI (%.0f)  %.1f ", Period, cci);
}

std::string TMyCCI::NameText() const
{
    return Format("CCI (%.0f)   ", Period);
}

void TMyCCI::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    studies::StudySeriesClick(*OwnerChart, Button, "CCI2Click");
}

void TMyCCI::SeriesAfterDrawValues(TChartSeries *)
{
    if (pane_.PaneMoved() && CCILine->Count() > 0)
        pane_.ShowText(ValueText(CCILine->Count() - 1));
}

void TMyCCI::ShowValue(int X)
{
    // A bar without a point has entry 0 and shows only the name. The upper test keeps an index
    // that no longer fits the line from being used.
    const int point = studies::PanePart::PointAt(PointIndex, pane_.BarAt(X));
    pane_.SetText(point > 0 && point < CCILine->Count() ? ValueText(point) : NameText());
}
