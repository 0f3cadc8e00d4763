/*
 * Computes a moving average over the chart's bars and draws it as a line, optionally shifted along
 * the bar axis and flanked by two bands at a fraction of the average. Calculate reloads the
 * parameters, adds points to the three lines and records in PointIndex which average point belongs
 * to which displaced bar. ReadOut and PriceBoxText find a bar's point through that index and read
 * the values back from the lines. Clear has to come before a fresh Calculate, which empties no
 * line itself and keeps the size of an existing index.
 */
#include "moving_average_study.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/price_studies.h"
#include "study_common.h"

namespace studies
{

MovingAverageStudy::MovingAverageStudy(TMDIChild *Owner, const MovingAverageKind &kind)
    : OwnerChart(Owner), kind_(kind)
{
    auto click = [this](charting::TChartSeries *s, int i, charting::TMouseButton b,
                        charting::TShiftState sh, int x, int y) { SeriesClick(s, i, b, sh, x, y); };
    ma_ = MakePriceLine(*Owner, click);
    upper_ = MakePriceLine(*Owner, click);
    lower_ = MakePriceLine(*Owner, click);
    // The unique_ptrs own the lines; these public pointers are aliases that stay valid for the
    // study's lifetime, as Clear empties the lines without replacing them.
    MALine = ma_.get();
    UpperBand = upper_.get();
    LowerBand = lower_.get();
}

MovingAverageStudy::~MovingAverageStudy() = default;

void MovingAverageStudy::ReadParameters()
{
    const std::string s = kind_.section;
    const int defPeriod = kind_.defaultPeriod;
    // Both sources hold the same keys and differ only in prefix: with section "MA1", the settings
    // use "Period" and the chart's own set uses "MA1 Period". Color is read from the settings
    // alone.
    auto readKeys = [&](TCustomIniFile &ini, const std::string &section, const std::string &p) {
        Period = ReadPeriod(ini, section, p + "Period", defPeriod, 1);
        Value = ini.ReadInteger(section, p + "Value", 1);
        DispX = ReadDisplacement(ini, section, p + "DispX");
        Band = ini.ReadBool(section, p + "Band", false);
        Expon = ini.ReadBool(section, p + "Expon", false);
        Disp = ini.ReadInteger(section, p + "Disp", 0) != 0;
        Width = StoredBandPercent(ini, section, p + "Width");
    };
    Global = ReadStudyParameters(
        *OwnerChart, s + " Global",
        [&](TCustomIniFile &ini) {
            Color = ini.ReadInteger(s, "Color", kind_.defaultColor);
            readKeys(ini, s, "");
        },
        [&](TCustomIniFile &ini, const std::string &section) { readKeys(ini, section, s + " "); });
}

void MovingAverageStudy::Calculate()
{
    ReadParameters();
    const int width = MainBarWidth();
    for (charting::TLineSeries *line : {MALine, UpperBand, LowerBand}) {
        line->SetSeriesColor(Color);
        line->LinePen.Width = width;
    }
    const ChartBars bars = BarsOf(*OwnerChart);
    const int count = bars.count();
    if (PointIndex.empty()) {
        // A forward shift needs room past the last bar: 100 bars with DispX 5 give 105 entries. A
        // backward shift larger than the bar count gives an empty index instead of a negative
        // size.
        const long n = static_cast<long>(count) + (Disp ? DispX : 0);
        PointIndex.assign(n > 0 ? static_cast<size_t>(n) : 0, 0);
    }
    if (Period < 1)
        Period = 1;
    if (count == 0)
        return;
    const int last = indicators::LastPricedBar(bars.close);
    values_.resize(static_cast<size_t>(count));
    const indicators::BarSpans spans{bars.open, bars.high, bars.low, bars.close};
    const int start =
        indicators::MovingAverage(spans, last, Value, static_cast<int>(Period), Expon, values_);
    if (start < 0)
        return;
    const long indexSize = static_cast<long>(PointIndex.size());
    const bool bands = Band && Width > 0;
    for (int i = start; i <= last; ++i) {
        const long target = static_cast<long>(i) + (Disp ? DispX : 0);
        // Entries are filled up to one bar past the last; points shifted further are drawn but
        // have no entry. The size check matters when an index from an earlier run is kept.
        const bool indexed = target >= 0 && target <= count && target < indexSize;
        // Reset first, so that a bar skipped below for lack of a value reads as having no point.
        if (indexed)
            PointIndex[static_cast<size_t>(target)] = 0;
        const double m = values_[static_cast<size_t>(i)];
        if (!indicators::HasValue(m))
            continue;
        const double x = static_cast<double>(target);
        int point = 0;
        if (target > 0 && m > 0)
            point = AddPoint(*MALine, x, m);
        if (bands) {
            // Width is a fraction: an average of 100 with Width 0.02 gives bands at 102 and 98.
            // Below 1, both bands share the average's sign, so the three lines gain points
            // together and one point index serves them all.
            const double upper = m + Width * m;
            if (target > 0 && upper > 0)
                AddPoint(*UpperBand, x, upper);
            const double lower = m - Width * m;
            if (target > 0 && lower > 0)
                AddPoint(*LowerBand, x, lower);
        }
        if (indexed)
            PointIndex[static_cast<size_t>(target)] = point;
    }
}

namespace
{
// The bands are read at a point only when both hold it (a width of 1 or more leaves the lower
// band without points).
bool BandsAt(const MovingAverageStudy &s, int point)
{
    return s.Band && s.Width > 0 && point < s.UpperBand->Count() && point < s.LowerBand->Count();
}
} // namespace

std::string MovingAverageStudy::ReadOut(int bar, bool priceUnits) const
{
    const int p = ReadablePoint(PointIndex, bar, MALine->Count());
    if (p == 0)
        return {};
    const std::string name = kind_.section;
    const double average = MALine->YValue(p);
    if (BandsAt(*this, p)) {
        const double lower = LowerBand->YValue(p), upper = UpperBand->YValue(p);
        if (priceUnits)
            return Format("   " + name + " %d, %d, %d", PriceUnits(*OwnerChart, lower),
                          PriceUnits(*OwnerChart, average), PriceUnits(*OwnerChart, upper));
        return Format("   " + name + " %.4f, %.4f, %.4f", lower, average, upper);
    }
    if (priceUnits)
        return Format("  " + name + " %d", PriceUnits(*OwnerChart, average));
    return Format("  " + name + " %.4f", average);
}

std::string MovingAverageStudy::PriceBoxText(int bar) const
{
    const int n = ReadablePoint(PointIndex, bar, MALine->Count());
    if (n == 0)
        return {};
    // Steps back over points that are not positive; if none is found, the comparison falls to
    // point 0, whatever it holds.
    int k = n - 1;
    while (k > 0 && !(MALine->YValue(k) > 0))
        --k;
    const double value = MALine->YValue(n);
    const char *sign = value >= MALine->YValue(k) ? "+" : "-";
    std::string text = Format("\r" + std::string(kind_.section) + "(%.0f) %d%s", Period,
                              PriceUnits(*OwnerChart, value), sign);
    if (BandsAt(*this, n))
        text += Format("\r %d, %d", PriceUnits(*OwnerChart, UpperBand->YValue(n)),
                       PriceUnits(*OwnerChart, LowerBand->YValue(n)));
    return text;
}

void MovingAverageStudy::Clear()
{
    MALine->Clear();
    UpperBand->Clear();
    LowerBand->Clear();
    // An empty index is what makes the next Calculate size it for the current bars and shift.
    PointIndex.clear();
    PointIndex.shrink_to_fit();
}

void MovingAverageStudy::SeriesClick(charting::TChartSeries *, int, charting::TMouseButton Button,
                                     charting::TShiftState, int, int)
{
    StudySeriesClick(*OwnerChart, Button, kind_.commandName);
}

} // namespace studies
