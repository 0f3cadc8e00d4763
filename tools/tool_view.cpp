/*
 * Places dated drawing tools on a chart: dates become bar positions, and bar positions and prices
 * become pixels. The date index sits in the chart as ToolBarDates, so successive views share it;
 * the ToolView constructor has it checked and rebuilt if stale. From there X and XExact go through
 * Bar, which keeps a few recent answers, to Position and its binary search, or to the chart's own
 * conversion when the bar dates are out of order. The free functions draw and cull level rows and
 * handle the zoom, prompt and pen around a placement.
 */
#include "tool_view.h"

#include "bar_date_index.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/interaction.h"
#include "chart/kinds.h"
#include "chart/pick.h"

#include <algorithm>
#include <cmath>
#include <span>

using namespace charting;

namespace tools
{
namespace
{
using Dates = chart::SeriesBarDates<TCandleSeries>;

Dates DatesOf(const TMDIChild &chart)
{
    // Raw pointers into the chart, owning nothing, and Bars may be null; use the result at once
    // rather than keeping it.
    return Dates{chart.Bars.get(), chart.BarTimes.get()};
}

// A date as the bars are compared with it: intraday to the whole millisecond, as stored dates
// carry.
TDateTime StoredMoment(TDateTime t, bool intraday)
{
    if (!intraday)
        return t;
    // Only the time of day is rounded. A fraction of 0.50000000001 is 43200000.000864 ms, which
    // becomes 43200000 and so exactly 0.5; left a hair above its bar's moment, the date would make
    // the lower-bound search return the next bar.
    const double day = std::trunc(t);
    return day + std::round((t - day) * 86400000.0) / 86400000.0;
}
} // namespace

std::vector<std::string> BarDateIndex::Samples(const TMDIChild &chart) const
{
    std::vector<std::string> out;
    const Dates d = DatesOf(chart);
    const int n = d.Count();
    if (n == 0)
        return out;
    // Nine labels spread evenly from first bar to last: 100 bars give 0, 12, 24, 37, 49, 61, 74,
    // 86 and 99. Short series repeat some bars, which does no harm. The product is taken in 64
    // bits so that it cannot overflow int.
    for (int k = 0; k <= 8; ++k)
        out.emplace_back(d.Label(static_cast<int>(static_cast<long long>(n - 1) * k / 8)));
    return out;
}

bool BarDateIndex::Current(const TMDIChild &chart) const
{
    const Dates d = DatesOf(chart);
    // The cheap comparisons come first, as Samples builds strings. An intraday chart with fewer
    // bar times than bars never counts as current, so each Prepare rebuilds its index.
    return series_ == d.bars && count_ == d.Count() && intraday_ == chart.IntraDay &&
           (!chart.IntraDay || !chart.BarTimes || chart.BarTimes->size() >= size_t(count_)) &&
           samples_ == Samples(chart);
}

void BarDateIndex::Build(TMDIChild &chart)
{
    const Dates d = DatesOf(chart);
    series_ = d.bars;
    count_ = d.Count();
    intraday_ = chart.IntraDay;
    samples_ = Samples(chart);
    moments_.clear();
    const std::span<const int> days =
        chart.Bars ? chart.Bars->NumberLabels() : std::span<const int>();
    // True only with at least one bar and one label for each, so Bars is not null wherever Search
    // takes this branch.
    ownDays_ = !intraday_ && count_ > 0 && days.size() == static_cast<size_t>(count_);
    if (ownDays_) {
        // Every bar is dated by its label: nothing to copy.
        moments_.shrink_to_fit();
        sorted_ = std::is_sorted(days.begin(), days.end());
        return;
    }
    moments_.reserve(static_cast<size_t>(count_ > 0 ? count_ : 0));
    sorted_ = true;
    for (int i = 0; i < count_; ++i) {
        TDateTime moment = 0;
        // A bar without a usable moment is left out, so places in moments_ can differ from bar
        // numbers; each entry therefore carries its own bar.
        if (!chart::detail::BarMoment(d, i, intraday_, moment))
            continue;
        // One step backwards rules out the binary search; Position and Has then ask the chart
        // instead.
        if (!moments_.empty() && moment < moments_.back().first)
            sorted_ = false;
        moments_.emplace_back(moment, i);
    }
}

BarDateIndex::Found BarDateIndex::Search(const TMDIChild &chart, TDateTime t) const
{
    if (ownDays_) {
        const std::span<const int> days = chart.Bars->NumberLabels();
        // Finds the first bar dated at or after t. With days 100, 101 and 103, t = 101.25 gives
        // bar 2, and Position steps back from there.
        const auto at = std::lower_bound(days.begin(), days.end(), t,
                                         [](int day, double v) { return day < v; });
        if (at != days.end())
            return {true, static_cast<int>(at - days.begin())};
        // Within the last bar's day: on the last bar, as the chart's conversion places it.
        if (!intraday_ && !days.empty() && days.back() == std::trunc(t))
            return {true, static_cast<int>(days.size()) - 1, true};
        return {};
    }
    const auto at =
        std::lower_bound(moments_.begin(), moments_.end(), t,
                         [](const std::pair<double, int> &m, double v) { return m.first < v; });
    if (at != moments_.end())
        return {true, at->second};
    if (!intraday_ && !moments_.empty() && moments_.back().first == std::trunc(t))
        return {true, moments_.back().second, true};
    return {};
}

void BarDateIndex::Prepare(TMDIChild &chart)
{
    if (!Current(chart))
        Build(chart);
}

double BarDateIndex::Position(TMDIChild &chart, TDateTime date)
{
    // The full check runs in Prepare; here only what a change of bars always changes.
    if (series_ != chart.Bars.get() || count_ != (chart.Bars ? chart.Bars->Count() : 0))
        Build(chart);
    if (!sorted_)
        return chart.DateTimeToBar(date);
    // Written as a negation so that NaN is turned away along with zero and negative dates.
    if (!(date > 0))
        return 0;
    const TDateTime t = StoredMoment(date, intraday_);
    const Found at = Search(chart, t);
    if (!at.any)
        return 0;
    // On a daily chart a date with a time of day finds the bar after its own, hence the step back:
    // for days 100, 101 and 103, 101.25 finds bar 2 and gives 1 + 0.25. On the last day there is
    // no later bar, so 103.5 is flagged onLast and gives 2 + 0.5.
    const double pos = intraday_   ? at.bar
                       : at.onLast ? at.bar + (t - std::trunc(t))
                                   : (at.bar - 1) + (t - std::trunc(t));
    return pos + 0.0;
}

// Tells a missing bar from a real position 0, which Position cannot. A positive date before the
// first bar still counts as found, because the search accepts any later bar.
bool BarDateIndex::Has(TMDIChild &chart, TDateTime date)
{
    if (series_ != chart.Bars.get() || count_ != (chart.Bars ? chart.Bars->Count() : 0))
        Build(chart);
    if (!sorted_)
        return chart.FindDateTimeBar(date).has_value();
    if (!(date > 0))
        return false;
    return Search(chart, StoredMoment(date, intraday_)).any;
}

ToolView::ToolView(TMDIChild &chart) : chart_(chart), canvas_(*chart.Chart1->Canvas)
{
    chart.ToolBarDates.Prepare(chart);
    TChartAxis *bottom = chart.Chart1->BottomAxis;
    TChartAxis *left = chart.Chart1->LeftAxis;
    right_ = bottom->CalcXPosValue(bottom->Maximum());
    plot_.Left = bottom->CalcXPosValue(bottom->Minimum());
    // One more than the last column, since the rectangle's right and bottom edges are exclusive;
    // Bottom gets the same extra pixel.
    plot_.Right = right_ + 1;
    plot_.Top = left->CalcYPosValue(left->Maximum());
    plot_.Bottom = left->CalcYPosValue(left->Minimum()) + 1;
}

double ToolView::Bar(TDateTime date) const
{
    // Hits are not checked against the bars, so a view must not be kept across a change of them.
    for (size_t k = 0; k < knownCount_; ++k)
        if (known_[k].date == date)
            return known_[k].bar;
    const double bar = chart_.ToolBarDates.Position(chart_, date);
    // The four entries form a ring: a fifth different date overwrites the oldest.
    known_[knownNext_] = Known{date, bar};
    knownNext_ = (knownNext_ + 1) % known_.size();
    knownCount_ = std::min(knownCount_ + 1, known_.size());
    return bar;
}

bool ToolView::Dated(TDateTime date) const
{
    return chart_.ToolBarDates.Has(chart_, date);
}

int ToolView::XOfBar(double bar) const
{
    return chart_.Chart1->BottomAxis->CalcXPosValue(bar);
}

int ToolView::X(TDateTime date) const
{
    return XOfBar(std::trunc(Bar(date)));
}

int ToolView::XExact(TDateTime date) const
{
    return XOfBar(Bar(date));
}

int ToolView::Y(double price) const
{
    return chart_.Chart1->RightAxis->CalcYPosValue(price);
}

TDateTime ToolView::DateAt(int x) const
{
    return chart_.BarToDateTime(chart_.Bars->XScreenToValue(x));
}

double ToolView::PriceAt(int y) const
{
    return chart_.Bars->YScreenToValue(y);
}

// Pair with End, which lifts the clip and resets pen width and style but leaves the pen and font
// colours as set here.
void ToolView::Begin(TColor color) const
{
    canvas_.ClipRectangle(plot_);
    canvas_.Pen.Color = color;
    canvas_.Pen.Style = psSolid;
    canvas_.Font.Color = color;
}

void ToolView::End() const
{
    canvas_.Pen.Width = 1;
    canvas_.Pen.Style = psSolid;
    canvas_.UnClipRectangle();
}

std::string LevelLabel(double ratio, double price)
{
    return FormatFloat(".000", ratio) + "  " + FormatFloat("#.0000", price) + "  ";
}

int ToolView::LabelHeight() const
{
    // Measured once per view, at the first call; a later change of font is not noticed.
    if (labelHeight_ < 0)
        labelHeight_ = canvas_.TextHeight("0");
    return labelHeight_;
}

void DrawRow(const ToolView &view, int x, int y, double ratio, double price, bool withLabel)
{
    TChartCanvas &c = view.Canvas();
    const int h = withLabel ? view.LabelHeight() : 0;
    // Rows outside the plot are clipped away: they are not drawn at all.
    if (!view.RowShows(y, h) || !view.RunsRight(x))
        return;
    c.MoveTo(x, y);
    c.LineTo(view.Right() - 1, y);
    if (withLabel) {
        const std::string label = LevelLabel(ratio, price);
        const int width = c.TextWidth(label);
        c.TextOut(view.Right() - width, y - h, label);
        // The paint's own labels, not those of a rubber band drawn between paints.
        if (c.Pen.Mode != charting::pmXor && c.Pen.Mode != charting::pmNotXor)
            view.Chart().ToolLabelBoxes.push_back({view.Right() - width, y - h, view.Right(), y});
    }
}

bool LabelMayShow(const ToolView &view, int x, int top, const std::string &label)
{
    const TChartCanvas &c = view.Canvas();
    const charting::TRect &r = view.Plot();
    const long long h = c.TextHeight(label);
    // The extra label height on each side makes the test lenient. With a bound of 40 and a height
    // of 12, half is 32, so with the plot's left at 0 a label centred at -32 passes and one at -33
    // does not. The 64-bit sums hold for coordinates far off the page.
    const long long half = c.TextWidthBound(label) / 2 + h;
    return x + half >= r.Left && x - half < r.Right && top + 2 * h > r.Top && top - h < r.Bottom;
}

// Compares bounding boxes only: false is certain, while a slanted line passing just outside a
// corner can still give true.
bool SegmentShows(const ToolView &view, int x0, int y0, int x1, int y1)
{
    const charting::TRect &r = view.Plot();
    return !(std::max(x0, x1) < r.Left || std::min(x0, x1) >= r.Right || std::max(y0, y1) < r.Top ||
             std::min(y0, y1) >= r.Bottom);
}

void HoldZoom(TMDIChild &chart)
{
    chart.Chart1->Zoom->Allow = false;
    chart.Chart1->Zoom->SetActive(false);
}

void ReleaseZoom(TMDIChild &chart)
{
    chart.Chart1->Zoom->Allow = true;
    chart.Chart1->Zoom->SetActive(false);
}

void ShowPrompt(TMDIChild &chart, const std::string &text)
{
    if (chart::PlacementRunning(chart))
        chart::SetPickPrompt(chart, chart::RunningPick(chart), text);
}

void HidePrompt(TMDIChild &chart)
{
    if (chart::PlacementRunning(chart))
        chart::EndPick(chart, chart::RunningPick(chart));
}

bool PromptShown(TMDIChild &chart)
{
    return chart::PickRunning(chart);
}

// Each kind drops its own unfinished tools; kinds without an abandon hook are skipped.
// EndPlacement is not called from here.
void AbandonPlacements(TMDIChild &chart)
{
    for (const ToolKind &kind : ToolKinds())
        if (kind.abandon)
            kind.abandon(chart);
}

void EndPlacement(TMDIChild &chart)
{
    HidePrompt(chart);
    ReleaseZoom(chart);
    // Back to plain copying, as DrawRow records no label boxes while the pen is in an XOR mode.
    chart.Chart1->Canvas->Pen.Mode = charting::pmCopy;
    chart::RefreshMainMenus(chart);
}

} // namespace tools
