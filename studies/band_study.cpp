/*
 * Holds the lines, parameters and point index that a derived band study computes into.
 * BeginCalculate belongs at the start of a calculation, since it sets the period, the width and
 * the size of PointIndex; ReadOut and FitPriceAxis only read the finished points. The object owns
 * the three lines through private pointers and offers plain ones beside them.
 */
#include "band_study.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "study_common.h"

#include <algorithm>

namespace studies
{

BandStudy::BandStudy(TMDIChild *Owner, const BandKind &kind) : OwnerChart(Owner), kind_(kind)
{
    auto click = [this](charting::TChartSeries *s, int i, charting::TMouseButton b,
                        charting::TShiftState sh, int x, int y) { SeriesClick(s, i, b, sh, x, y); };
    upper_ = MakePriceLine(*Owner, click);
    middle_ = MakePriceLine(*Owner, click);
    lower_ = MakePriceLine(*Owner, click);
    UpperBand = upper_.get();
    MiddleLine = middle_.get();
    LowerBand = lower_.get();
}

BandStudy::~BandStudy() = default;

void BandStudy::BeginCalculate()
{
    const std::string s = kind_.section;
    auto readKeys = [&](TCustomIniFile &ini, const std::string &section) {
        Period = ReadPeriod(ini, section, kind_.periodKey, kind_.defaultPeriod);
        Width = StoredWidth(ini, section, kind_.widthKey);
    };
    // The colour is read by the first reader only, so it has no value per chart.
    Global = ReadStudyParameters(
        *OwnerChart, s + " Global",
        [&](TCustomIniFile &ini) {
            Color = ini.ReadInteger(s, "Color", 65280);
            readKeys(ini, s);
        },
        readKeys);
    for (charting::TLineSeries *line : {UpperBand, MiddleLine, LowerBand})
        line->SetSeriesColor(Color);
    // An index that already exists keeps its size; Clear has to empty it before a new bar count is
    // taken up.
    if (PointIndex.empty())
        PointIndex.assign(static_cast<size_t>(BarsOf(*OwnerChart).count()), 0);
    if (Period < 1)
        Period = 1;
}

std::string BandStudy::ReadOut(const std::string &label, int bar, bool priceUnits) const
{
    // Entry 0 marks a bar without a point, so point 0 itself gives no read-out.
    const int p = ReadablePoint(PointIndex, bar, LowerBand->Count());
    if (p == 0 || p >= MiddleLine->Count() || p >= UpperBand->Count())
        return {};
    const double lower = LowerBand->YValue(p), middle = MiddleLine->YValue(p),
                 upper = UpperBand->YValue(p);
    // The label becomes part of the pattern, so it must hold no percent sign.
    if (priceUnits)
        return Format(label + "%d,%d,%d", PriceUnits(*OwnerChart, lower),
                      PriceUnits(*OwnerChart, middle), PriceUnits(*OwnerChart, upper));
    return Format(label + "%.4f,%.4f,%.4f", lower, middle, upper);
}

void BandStudy::Clear()
{
    UpperBand->Clear();
    MiddleLine->Clear();
    LowerBand->Clear();
    PointIndex.clear();
    PointIndex.shrink_to_fit();
}

void BandStudy::SeriesClick(charting::TChartSeries *, int, charting::TMouseButton Button,
                            charting::TShiftState, int, int)
{
    StudySeriesClick(*OwnerChart, Button, kind_.commandName);
}

void BandStudy::FitPriceAxis(int first, int last, double &low, double &high) const
{
    // Point p must be the same bar in both bands, as X comes from the upper one. Limits 50 and 60
    // with bands 48 and 64 become 48 and 64.
    const int n = std::min(UpperBand->Count(), LowerBand->Count());
    for (int p = 0; p < n; ++p) {
        const double x = UpperBand->XValue(p);
        if (x < first || x > last)
            continue;
        high = std::max(high, UpperBand->YValue(p));
        low = std::min(low, LowerBand->YValue(p));
    }
}

} // namespace studies
