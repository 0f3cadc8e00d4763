// The price axis fitted to what the window of bars shows.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "annotations.h"
#include "bar_dates.h"
#include "kinds.h"
#include "view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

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
// The bars with a price from bar position min to max.
void TakeBars(Range &r, const TMyCandleSeries &bars, double min, double max)
{
    for (int i = std::max(0, FirstAtOrAfter(bars, min)); i < bars.Count(); ++i) {
        if (bars.XValue(i) > max)
            break;
        if (bars.CloseValues[i] > 0)
            r.Take(bars.HighValues[i], bars.LowValues[i]);
    }
}

// The prices of the objects placed in the window: the trend lines where they cross it, the
// notes, and the points of the drawing tools and of the studies that store them.
void TakeObjectsOnPage(TMDIChild &c, Range &r, double min, double max)
{
    auto take = [&](double price) {
        if (price > 0)
            r.Take(price, price);
    };
    for (int i = 0; i < c.ChartTool1->LineCount(); ++i) {
        const TDrawLine &l = *c.ChartTool1->Line(i);
        const double left = std::max(min, std::min(l.X0, l.X1));
        const double right = std::min(max, std::max(l.X0, l.X1));
        if (left > right)
            continue;
        auto at = [&](double x) {
            return l.X1 == l.X0 ? l.Y0 : l.Y0 + (x - l.X0) * (l.Y1 - l.Y0) / (l.X1 - l.X0);
        };
        if (l.X1 == l.X0) {
            take(l.Y0);
            take(l.Y1);
        } else {
            take(at(left));
            take(at(right));
        }
    }
    for (const auto &note : c.Notes)
        if (note && note->X0() >= min && note->X0() <= max)
            take(note->Y0());
    std::vector<std::pair<double, double>> points;
    for (const StudyKind &kind : StudyKinds())
        if (kind.storedPoints && (!kind.flag || kind.flag(c)))
            kind.storedPoints(c, points);
    for (const ToolKind &kind : ToolKinds())
        if (kind.storedPoints)
            kind.storedPoints(c, points);
    std::erase_if(points, [](const auto &p) { return !(p.first > 0 && std::isfinite(p.first)); });
    if (points.empty())
        return;
    const chart::BarMoments moments = chart::ChartBarMoments(c);
    for (const auto &[date, price] : points)
        if (const std::optional<double> x = chart::AnchorPosition(c, date, moments))
            if (*x >= min && *x <= max)
                take(price);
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

    // A window of blank future bars only has no price of a bar to fit: it fits the objects
    // placed on it, or else shows the prices of the last page of the data (the page End
    // shows), never the range of whatever page was shown before it.
    if (r.lo == 0 && r.hi == 0)
        TakeObjectsOnPage(*this, r, min, max);
    if (r.lo == 0 && r.hi == 0) {
        const int end = chart::LastDataBar(*this) + 1;
        TakeBars(r, bars, end - Chart1->MaxPointsPerPage() - 1, end);
    }
    if (r.lo == 0 && r.hi == 0)
        return;
    axis->SetMinMax(r.lo, r.hi);
    StudyViewChanged(*this, ViewChange::PriceRescale);
}
