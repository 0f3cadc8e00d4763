// The price axis fitted to what the window of bars shows.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "bar_dates.h"
#include "kinds.h"

#include <algorithm>
#include <cmath>

using namespace charting;

namespace
{
// hi and lo start unset (0); every value seen widens them.
struct Range {
    double hi = 0, lo = 0;
    void Take(double h, double l)
    {
        if (hi == 0)
            hi = h;
        if (lo == 0)
            lo = l;
        if (h > hi)
            hi = h;
        if (l < lo)
            lo = l;
    }
};

// First point whose X is not below x (the X values of a bar series ascend).
int FirstAtOrAfter(const TChartSeries &s, double x)
{
    // Searched through the list's indexing: a bar series' X list holds its indices unstored.
    return charting::PartitionIndex(0, s.Count(), [&](int i) { return s.XValues[i] < x; });
}

// The date serial of a bar, or false when the bar is not there or its label is no number.
bool BarDay(const TChartSeries &s, int i, long long &day)
{
    if (i < 0 || i >= s.Count())
        return false;
    return chart::LabelToDay(s.XLabel(i), day);
}

// A system's stop widens the range while its date lies strictly inside the window.
void TakeStop(Range &r, const TChartSeries &bars, double min, double max, int year, int month,
              int day, double price)
{
    if (!(price > 0))
        return;
    TDateTime date = 0;
    if (!TryEncodeDate(year & 0xFFFF, month & 0xFFFF, day & 0xFFFF, date))
        return;
    const long long d = static_cast<long long>(std::trunc(date));
    long long right = 0, left = 0;
    if (!BarDay(bars, static_cast<int>(std::trunc(max - 1)), right) ||
        !BarDay(bars, static_cast<int>(std::trunc(min + 1)), left))
        return;
    if (right > d && left < d) {
        if (price < r.lo)
            r.lo = price;
        if (price > r.hi)
            r.hi = price;
    }
}
} // namespace

void TMDIChild::RescalePriceAxis()
{
    TChartAxis *axis = Chart1->RightAxis;
    axis->SetAutomatic(false);
    if (!Bars)
        return;
    const double min = Chart1->BottomAxis->Minimum();
    const double max = Chart1->BottomAxis->Maximum();
    Range r;

    // Bars from the one just left of the window to the window's right end; the series' last
    // point is never looked at. Only the bars in that X range are visited, so the cost follows
    // the window, not the bars loaded.
    const TMyCandleSeries &bars = *Bars;
    const int last = bars.Count() - 1;
    for (int i = FirstAtOrAfter(bars, min - 1); i < last; ++i) {
        const double x = bars.XValue(i);
        if (x > max)
            break;
        if (bars.CloseValues[i] != 0)
            r.Take(bars.HighValues[i], bars.LowValues[i]);
    }
    // Projection candles.
    if (JolvProjectionOn && JolvPro)
        for (int j = 0; j < JolvPro->Count(); ++j) {
            const double x = JolvPro->XValue(j);
            if (x >= min && x <= max)
                r.Take(JolvPro->HighValues[j], JolvPro->LowValues[j]);
        }
    // The studies drawn over the bars (bands, channels) widen the range by what they draw at
    // the bars inside the window: a window that ends between two bars (the scroll bar's)
    // takes neither of the bars beyond its edges.
    for (const StudyKind &kind : StudyKinds())
        if (kind.fitPriceAxis && (!kind.flag || kind.flag(*this)))
            kind.fitPriceAxis(*this, static_cast<int>(std::ceil(min)),
                              static_cast<int>(std::floor(max)), r.lo, r.hi);

    // Bars of the window again, with the bar count as the end.
    const int count = std::min(BarCount, bars.Count());
    for (double k = std::trunc(min); k < max; k += 1) {
        if (k >= count)
            break;
        if (k < 0)
            continue;
        const int i = static_cast<int>(k);
        const double x = bars.XValue(i);
        if (x < min || x > max)
            continue;
        if (!(bars.CloseValues[i] > 0))
            continue;
        r.Take(bars.HighValues[i], bars.LowValues[i]);
    }
    // System stops inside the window.
    if (JolvOn)
        TakeStop(r, bars, min, max, SystemSummary.StopYear, SystemSummary.StopMonth,
                 SystemSummary.StopDay, SystemSummary.Stop);
    if (ZarvoPlusOn)
        TakeStop(r, bars, min, max, ZarvoPlusSummary.StopYear, ZarvoPlusSummary.StopMonth,
                 ZarvoPlusSummary.StopDay, ZarvoPlusSummary.DatedStop);

    // A window of blank future bars only has no price to fit: the axis keeps its range, so
    // that what is placed there (panned past the last bar) takes the prices it is placed at,
    // not the 0 of a range of nothing.
    if (r.lo == 0 && r.hi == 0)
        return;
    axis->SetMinMax(r.lo, r.hi);
    StudyViewChanged(*this, ViewChange::PriceRescale);
}
