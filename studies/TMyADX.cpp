/*
 * Computes the ADX from the chart's bars and draws it as one line in its own pane. Calculate reads
 * the parameters, adds the points and notes each bar's point in PointIndex, through which
 * ShowValue turns a screen position into a value. Calculate removes no old points itself, so Clear
 * belongs before a repeat.
 */
#include "TMyADX.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/pane_indicators.h"
#include "study_common.h"

using namespace charting;

TMyADX::TMyADX(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    Series = std::make_unique<TLineSeries>();
    PaneAxis = pane_.MakeAxis(0, 75, 25);
    pane_.SetUpSeries(*Series, [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                                      int y) { SeriesClick(s, i, b, sh, x, y); });
    Series->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    Annotation = pane_.MakeAnnotation("ADX ");
}

TMyADX::~TMyADX()
{
    // The handler captures this, so it is unhooked before the members are destroyed.
    Series->OnAfterDrawValues = nullptr;
}

void TMyADX::Calculate()
{
    Global = studies::ReadStudyParameters(
        *OwnerChart, "ADX Global",
        [this](TCustomIniFile &ini) {
            Color3 = ini.ReadInteger("ADX", "Color3", 255);
            Period = studies::ReadPeriod(ini, "ADX", "Period", 9);
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            // This reader takes the period alone and leaves Color3 as it was.
            Period = studies::ReadPeriod(ini, section, "ADX Period", 9);
        });
    Series->SetSeriesColor(static_cast<TColor>(Color3));
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const size_t n = bars.close.size();
    PointIndex.assign(n, 0);
    if (Period < 1)
        Period = 1;
    // The plus and minus arrays are filled but not drawn. The empty fourth output is the ADXR,
    // which this study does not use.
    std::vector<double> plus(n), minus(n), adx(n);
    indicators::Directional(bars.high, bars.low, bars.close,
                            indicators::LastBarWithClose(bars.close), Period,
                            {plus, minus, adx, {}});
    for (size_t b = 0; b < n; ++b)
        if (indicators::HasPoint(adx[b]))
            PointIndex[b] = studies::AddPoint(*Series, static_cast<double>(b), adx[b]);
}

void TMyADX::Clear()
{
    Series->Clear();
    PointIndex.clear();
}

void TMyADX::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    studies::StudySeriesClick(*OwnerChart, Button, "ADX1Click");
}

void TMyADX::SeriesAfterDrawValues(TChartSeries *)
{
    // With no points there is no last value, and the text stays as it is.
    if (pane_.PaneMoved() && Series->Count() > 0)
        pane_.ShowText(ValueText(Series->YValue(Series->Count() - 1)));
}

void TMyADX::ShowValue(int X)
{
    // Entry 0 means that the bar has no point, hence the test for more than 0. Such bars show the
    // name without a value.
    const int point = studies::PanePart::PointAt(PointIndex, pane_.BarAt(X));
    pane_.SetText(point > 0 && point < Series->Count() ? ValueText(Series->YValue(point))
                                                       : NameText());
}

std::string TMyADX::ValueText(double value) const
{
    return Format("ADX (%.0f)  %.1f", Period, value);
}

std::string TMyADX::NameText() const
{
    return Format("ADX (%.0f)   ", Period);
}
