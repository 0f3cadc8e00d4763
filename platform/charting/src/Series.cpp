/*
 * Holds the points of chart series in parallel value lists, maps them to pixels through the axes,
 * paints them and finds the point under a click. The lists of a series share one index, so adding
 * or deleting a point touches each registered list, and labels and colours are kept in step beside
 * them. Edits end in Changed() or a plain Invalidate() on the parent chart. When painting,
 * DrawAllValues gets the index range from VisibleRange, then calls DrawValue per point and
 * DrawMarks last; the series kinds replace single steps of this. Clicks take the same route
 * through Clicked, VisibleRange and ClickedIndex, so hit tests have to agree with what DrawValue
 * paints.
 */
#include "charting/Series.h"

#include "charting/Chart.h"
#include "core/large_lists.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace charting
{

namespace
{
// A label that is the canonical text of an int ("38001", "-5"; not "007", "+5" or "5.0").
bool WholeNumberText(const std::string &text, int &value)
{
    // from_chars must consume the whole text, so "5.0" and "12a" fail, and a number too large for
    // int fails through ec. value may already be overwritten when the result is false ("007"
    // leaves 7 in it), so callers use it only on true.
    const char *first = text.data(), *last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || ptr != last)
        return false;
    // Leading zeros and "-0" are refused because to_string could not give them back: "007" would
    // return as "7". XLabel and LabelsToText rely on this round trip being exact.
    return (text[0] != '0' || text.size() == 1) && text != "-0" &&
           (text[0] != '-' || text.size() < 2 || text[1] != '0');
}

// Projects the point on the segment, clamps the position t to the two ends and rounds the distance
// to whole pixels. For (5,3) and the segment (0,0)-(10,0), t is 0.5, the nearest point is (5,0)
// and the result is 3. A segment of no length gets t = 0, which avoids the division and measures
// to its single point.
int DistanceToSegment(int px, int py, int x0, int y0, int x1, int y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = x0 + t * dx, cy = y0 + t * dy;
    return static_cast<int>(std::lround(std::hypot(px - cx, py - cy)));
}
} // namespace

// In an index list the value at i is i itself and v_ is not consulted. Both forms throw
// std::out_of_range for a bad index; a negative i becomes a huge size_t, which at() refuses.
double TChartValueList::Value(int i) const
{
    if (indexed_) {
        if (i < 0 || static_cast<size_t>(i) >= indices_)
            throw std::out_of_range("TChartValueList::Value");
        return static_cast<double>(i);
    }
    return v_.at(static_cast<size_t>(i));
}

// Gives the real vector, first writing out 0, 1, 2... if the list was only an index count. Though
// const, that first call changes v_ and indexed_, and the list stays in stored form until
// SetIndices. Whoever needs to write to values that may be indices has to come through here.
std::vector<double> &TChartValueList::Stored() const
{
    if (indexed_) {
        v_.clear();
        large_lists::Reserve(v_, indices_);
        large_lists::Prefault(v_.data(), indices_ * sizeof(double));
        v_.resize(indices_);
        for (size_t k = 0; k < indices_; ++k)
            v_[k] = static_cast<double>(k);
        // Cleared last: if an allocation above throws, the list is still a valid index list,
        // because Value() ignores v_ in that state.
        indexed_ = false;
    }
    return v_;
}

// Makes the list stand for 0 to n-1 without storing a single double. In this code XValues is the
// list treated this way, which is why the others are written through v_ directly.
void TChartValueList::SetIndices(size_t n)
{
    std::vector<double>().swap(v_); // the room of an earlier list is not kept
    indexed_ = true;
    indices_ = n;
}

// The first write to an index list expands it to stored values, even if the new value equals the
// index. A bad index throws before the owner is told of a change.
void TChartValueList::SetValue(int i, double value)
{
    Stored().at(static_cast<size_t>(i)) = value;
    if (owner_)
        owner_->Changed();
}

TChartSeries::TChartSeries()
{
    // Registered lists are the ones that adding, Delete, Clear and TakeIndexedPoints walk through.
    // A derived series registers its further lists in its own constructor, so they keep the same
    // length as these two.
    RegisterList(&XValues);
    RegisterList(&YValues);
}

// Leaves the chart first, so that it does not go on holding a pointer to a destroyed series.
TChartSeries::~TChartSeries()
{
    if (chart_)
        chart_->DetachSeries(this);
}

// Moves the series from one chart to another; null just takes it off its chart. The early return
// keeps a series from being attached twice to the same chart. chart_ already names the new chart
// when AttachSeries runs, so anything called from there sees the final parent.
void TChartSeries::SetParentChart(TChart *chart)
{
    if (chart_ == chart)
        return;
    if (chart_)
        chart_->DetachSeries(this);
    chart_ = chart;
    if (chart_)
        chart_->AttachSeries(this);
}

// For changes that can move the axes: the layout is marked as out of date before the repaint is
// requested. Changes of colour or label text call Invalidate() alone. A series without a chart can
// be filled freely, as nothing happens here.
void TChartSeries::Changed()
{
    if (chart_) {
        chart_->LayoutChanged();
        chart_->Invalidate();
    }
}

void TChartSeries::SetActive(bool a)
{
    if (active_ != a) {
        active_ = a;
        Changed();
    }
}

void TChartSeries::SetSeriesColor(TColor c)
{
    color_ = c;
    // While the chart is painting no repaint is requested, so code that sets a colour during a
    // paint does not ask for the next one.
    if (chart_ && !chart_->Painting())
        chart_->Invalidate();
}

// An axis set on the series wins over the chart's bottom axis. Without a chart the result is null
// even if an axis was set, so callers test it.
TChartAxis *TChartSeries::HorizAxis() const
{
    if (!chart_)
        return nullptr;
    if (horiz_)
        return horiz_;
    return chart_ ? chart_->BottomAxis : nullptr;
}

TChartAxis *TChartSeries::VertAxis() const
{
    if (!chart_)
        return nullptr;
    if (vert_)
        return vert_;
    return chart_ ? chart_->LeftAxis : nullptr;
}

// Null returns the series to the chart's bottom axis.
void TChartSeries::SetHorizAxis(TChartAxis *a)
{
    horiz_ = a;
    Changed();
}

void TChartSeries::SetVertAxis(TChartAxis *a)
{
    vert_ = a;
    Changed();
}

// Appends the X value, label and colour of one point and returns its index; the caller must add
// the Y and other values, or the lists differ in length. An x equal to the next index only raises
// indices_. The signbit test is for -0.0 as the first x: it compares equal to 0, but an index list
// would give it back without its sign.
int TChartSeries::AppendPoint(double x, const std::string &label, TColor color)
{
    const int n = Count();
    // Equal X values still count as sorted. Once false, the flag stays so until Clear or
    // TakeIndexedPoints, even if the offending point is deleted.
    if (n > 0 && x < XValues[n - 1])
        sorted_ = false;
    // The next index keeps an index list as it is (bars added after bars taken over).
    if (XValues.indexed_ && x == static_cast<double>(n) && !std::signbit(x))
        ++XValues.indices_;
    else
        XValues.Stored().push_back(x);
    // Labels take no room until the first one that is not empty. If that arrives at index 5,
    // labels_ is first padded with five empty strings so that label and point share an index; from
    // then on empty labels are stored too.
    if (!label.empty() || hasLabels_) {
        if (!hasLabels_) {
            labels_.resize(static_cast<size_t>(n));
            hasLabels_ = true;
        }
        int number = 0;
        // Number labels stay ints as long as each new one is canonical. The first other label, an
        // empty one included, turns all of them into text.
        if (numbers_ && WholeNumberText(label, number))
            numberLabels_.push_back(number);
        else {
            LabelsToText();
            labels_.push_back(label);
        }
    }
    // colors_ covers the points from colorsFrom_ to the last one. With 100 plain points and then a
    // red one, colorsFrom_ is 100 and colors_ holds one entry; after that clDefault is stored as
    // well, to keep the tail complete.
    if (color != clDefault || !colors_.empty()) {
        if (colors_.empty())
            colorsFrom_ = static_cast<size_t>(n);
        colors_.push_back(color);
    }
    return n;
}

// Swaps the int labels for their text, one for one. No label changes its look, since each int
// prints as the canonical text it stands for. Does nothing when the labels are text already, so
// callers need not check.
void TChartSeries::LabelsToText()
{
    if (!numbers_)
        return;
    labels_.clear();
    labels_.reserve(numberLabels_.size());
    for (int v : numberLabels_)
        labels_.push_back(std::to_string(v));
    numberLabels_.clear();
    numberLabels_.shrink_to_fit();
    numbers_ = false;
}

// Replaces all points at once: X becomes 0 to n-1, where n is the length of the longest vector
// given. A vector of exactly n values is moved into its list without copying. A list with no
// vector, or one of another length, is filled with zeros: with 4 closes and 3 opens, all 4 opens
// become 0.
void TChartSeries::TakeIndexedPoints(
    std::vector<std::pair<TChartValueList *, std::vector<double> *>> values,
    std::vector<int> &&labels)
{
    size_t n = 0;
    for (const auto &v : values)
        n = std::max(n, v.second->size());
    XValues.SetIndices(n);
    for (auto *l : lists_) {
        if (l == &XValues)
            continue;
        auto given =
            std::find_if(values.begin(), values.end(), [l](const auto &v) { return v.first == l; });
        if (given != values.end() && given->second->size() == n)
            l->v_ = std::move(*given->second);
        else
            l->v_.assign(n, 0.0);
    }
    labels_.clear();
    labels_.shrink_to_fit();
    colors_.clear();
    colorsFrom_ = 0;
    // Read before labels is moved from below.
    hasLabels_ = !labels.empty();
    numbers_ = hasLabels_;
    numberLabels_ = std::move(labels);
    // Brings the labels to one per point: 3 labels for 5 points get two zeros at the end, which
    // show as "0", and surplus labels are cut off.
    numberLabels_.resize(hasLabels_ ? n : 0);
    sorted_ = true;
    Changed();
}

// Adds one point to all lists. Lists other than X and Y receive y as a filler, which keeps the
// lengths equal and gives AddCandle and AddArrow a slot to overwrite at the returned index.
int TChartSeries::AddXY(double x, double y, const std::string &label, TColor color)
{
    const int i = AppendPoint(x, label, color);
    YValues.v_.push_back(y);
    for (auto *l : lists_)
        if (l != &XValues && l != &YValues)
            l->v_.push_back(y);
    Changed();
    return i;
}

// Adds many points with a single Changed() at the end. The longer of x and y is cut to the shorter
// one, and if either is empty nothing changes.
void TChartSeries::AddXYs(std::span<const double> x, std::span<const double> y,
                          std::span<const TColor> colors)
{
    const size_t n = std::min(x.size(), y.size());
    if (n == 0)
        return;
    const size_t start = static_cast<size_t>(Count());
    // Order is checked first across the seam between old and new points, then inside the new ones;
    // the loop stops at the first descent.
    if (sorted_ && (start > 0 && x[0] < XValues[static_cast<int>(start) - 1]))
        sorted_ = false;
    for (size_t i = 1; sorted_ && i < n; ++i)
        if (x[i] < x[i - 1])
            sorted_ = false;
    // Unlike AppendPoint, this always expands an index list, even if the new X values would
    // continue it.
    std::vector<double> &xs = XValues.Stored();
    xs.insert(xs.end(), x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    YValues.v_.insert(YValues.v_.end(), y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    for (auto *l : lists_)
        if (l != &XValues && l != &YValues)
            l->v_.insert(l->v_.end(), y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    if (hasLabels_) {
        // An empty label is no whole number: the labels become text, as AddXY makes them.
        LabelsToText();
        labels_.resize(start + n);
    }
    // Colours count only if there is one for each new point; a shorter span is ignored as a whole.
    // If earlier points have colours, the tail is then padded with clDefault: 100 points with
    // colorsFrom_ 90, plus 5 new ones, give 100 + 5 - 90 = 15 entries.
    const bool ownColors = colors.size() >= n;
    if (ownColors || !colors_.empty()) {
        if (colors_.empty())
            colorsFrom_ = start;
        if (ownColors)
            colors_.insert(colors_.end(), colors.begin(),
                           colors.begin() + static_cast<std::ptrdiff_t>(n));
        else
            colors_.resize(start + n - colorsFrom_, clDefault);
    }
    Changed();
}

// The count before adding serves as x, so a series filled only this way has X equal to the index.
int TChartSeries::AddY(double y, const std::string &label, TColor color)
{
    return AddXY(Count(), y, label, color);
}

// A null point is an ordinary point of colour clNone. Its values and label are stored and it takes
// up an index, so the points after it keep their places.
int TChartSeries::AddNullXY(double x, double y, const std::string &label)
{
    return AddXY(x, y, label, clNone);
}

// Also resets the modes, not just the contents: X is an ordinary stored list again, labels are off
// and the series counts as sorted.
void TChartSeries::Clear()
{
    for (auto *l : lists_) {
        l->v_.clear();
        l->indexed_ = false;
        l->indices_ = 0;
    }
    labels_.clear();
    numberLabels_.clear();
    numbers_ = false;
    colors_.clear();
    colorsFrom_ = 0;
    hasLabels_ = false;
    sorted_ = true;
    Changed();
}

// An index out of range is ignored. XValues must be expanded first: taking 2 out of 0, 1, 2, 3
// leaves 0, 1, 3, which are no longer indices. X values are not renumbered, and sorted_ can stay
// as it is because removing a point cannot break an order.
void TChartSeries::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    for (auto *l : lists_) {
        std::vector<double> &v = l->Stored();
        v.erase(v.begin() + index);
    }
    if (hasLabels_ && numbers_)
        numberLabels_.erase(numberLabels_.begin() + index);
    else if (hasLabels_)
        labels_.erase(labels_.begin() + index);
    // Removing a point inside the coloured tail drops its entry; removing one before it shifts the
    // tail's start, so with colorsFrom_ 90, deleting point 10 makes it 89. The decrement cannot go
    // below zero, as k is smaller than colorsFrom_ there.
    if (!colors_.empty()) {
        const auto k = static_cast<size_t>(index);
        if (k >= colorsFrom_)
            colors_.erase(colors_.begin() + static_cast<std::ptrdiff_t>(k - colorsFrom_));
        else
            --colorsFrom_;
        if (colors_.empty())
            colorsFrom_ = 0;
    }
    Changed();
}

// n is the total number of points expected, not the number to be added, and must not be negative:
// the cast would make it huge and reserve would throw.
void TChartSeries::Reserve(int n)
{
    for (auto *l : lists_)
        if (!l->indexed_) // an index list needs no room for the indices appended to it
            l->v_.reserve(static_cast<size_t>(n));
    labels_.reserve(static_cast<size_t>(n));
}

// Gives an empty string for a bad index as well as for a point without a label. Number labels are
// turned into text on each call; NumberLabel and NumberLabels avoid that.
std::string TChartSeries::XLabel(int i) const
{
    if (!hasLabels_ || i < 0 || i >= Count())
        return {};
    const auto k = static_cast<size_t>(i);
    if (numbers_)
        return k < numberLabels_.size() ? std::to_string(numberLabels_[k]) : std::string();
    return k < labels_.size() ? labels_[k] : std::string();
}

// value is left untouched when the result is false.
bool TChartSeries::NumberLabel(int i, long long &value) const
{
    if (!hasLabels_ || !numbers_ || i < 0 || i >= Count())
        return false;
    const auto k = static_cast<size_t>(i);
    if (k >= numberLabels_.size())
        return false;
    value = numberLabels_[k];
    return true;
}

// A view into the series, not a copy: adding points, changing labels or clearing can make it
// invalid. It is empty when the labels are text or when there is not exactly one number per point.
std::span<const int> TChartSeries::NumberLabels() const
{
    if (!hasLabels_ || !numbers_ || numberLabels_.size() != static_cast<size_t>(Count()))
        return {};
    return numberLabels_;
}

// The first label set on a series without any creates empty ones for all points. A label that is
// not a canonical whole number turns number labels into text before it is stored.
void TChartSeries::SetXLabel(int i, const std::string &label)
{
    if (i < 0 || i >= Count())
        return;
    if (!hasLabels_) {
        labels_.resize(static_cast<size_t>(Count()));
        hasLabels_ = true;
    }
    int number = 0;
    if (numbers_ && WholeNumberText(label, number))
        numberLabels_[static_cast<size_t>(i)] = number;
    else {
        LabelsToText();
        labels_[static_cast<size_t>(i)] = label;
    }
    if (chart_ && !chart_->Painting())
        chart_->Invalidate();
}

TColor TChartSeries::ValueColor(int i) const
{
    if (colors_.empty() || i < 0)
        return clDefault;
    const auto k = static_cast<size_t>(i);
    // The test against colorsFrom_ has to come first, since the unsigned subtraction after it
    // would wrap around.
    if (k < colorsFrom_ || k - colorsFrom_ >= colors_.size())
        return clDefault;
    return colors_[k - colorsFrom_];
}

// Extends the coloured tail forwards when the point lies before it. With 10 points and no colours,
// setting point 7 makes three entries and colorsFrom_ 7; setting point 4 next puts three more in
// front and colorsFrom_ becomes 4. Setting clDefault outside the tail needs no entry, as
// ValueColor gives that already.
void TChartSeries::SetValueColor(int i, TColor c)
{
    if (i < 0 || i >= Count())
        return;
    const auto k = static_cast<size_t>(i);
    if (colors_.empty() || k < colorsFrom_) {
        if (c == clDefault)
            return;
        // The colours reach from this point to the last one.
        if (colors_.empty())
            colors_.assign(static_cast<size_t>(Count()) - k, clDefault);
        else
            colors_.insert(colors_.begin(), colorsFrom_ - k, clDefault);
        colorsFrom_ = k;
    }
    colors_[k - colorsFrom_] = c;
    if (chart_ && !chart_->Painting())
        chart_->Invalidate();
}

// Only clDefault falls back to the series colour; clNone passes through unchanged.
TColor TChartSeries::PointColor(int i) const
{
    const TColor c = ValueColor(i);
    return c == clDefault ? color_ : c;
}

// Takes the first value if the series is sorted and searches all of them otherwise. An empty
// series gives 0, which callers cannot tell from a real 0 without looking at Count().
double TChartSeries::MinXValue() const
{
    if (Count() == 0)
        return 0;
    if (sorted_)
        return XValues[0];
    const auto &x = XValues.Values();
    return *std::min_element(x.begin(), x.end());
}

double TChartSeries::MaxXValue() const
{
    if (Count() == 0)
        return 0;
    if (sorted_)
        return XValues[Count() - 1];
    const auto &x = XValues.Values();
    return *std::max_element(x.begin(), x.end());
}

int TChartSeries::CalcXPos(int index) const
{
    // Value() is the checked access, so a bad index throws here.
    return CalcXPosValue(XValues.Value(index));
}

int TChartSeries::CalcYPos(int index) const
{
    return CalcYPosValue(YValues.Value(index));
}

// Without an axis the position is 0, so a series that has no chart can be asked without harm to
// the caller.
int TChartSeries::CalcXPosValue(double v) const
{
    auto *a = HorizAxis();
    return a ? a->CalcPosValue(v) : 0;
}

int TChartSeries::CalcYPosValue(double v) const
{
    auto *a = VertAxis();
    return a ? a->CalcPosValue(v) : 0;
}

double TChartSeries::XScreenToValue(int px) const
{
    auto *a = HorizAxis();
    return a ? a->CalcPosPoint(px) : 0;
}

double TChartSeries::YScreenToValue(int py) const
{
    auto *a = VertAxis();
    return a ? a->CalcPosPoint(py) : 0;
}

// Finds the first and last index to draw, both inclusive, or -1 and -1 if nothing is visible.
// Callers test first < 0. A series that does not use the window gets all its points.
void TChartSeries::VisibleRange(int &first, int &last) const
{
    first = last = -1;
    const int n = Count();
    if (n == 0)
        return;
    if (!UsesWindow()) {
        first = 0;
        last = n - 1;
        return;
    }
    auto *a = HorizAxis();
    if (!a)
        return;
    double lo = a->Minimum(), hi = a->Maximum();
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return; // a window that is not a number shows nothing
    // The axis may hold its limits in reverse order; the searches below need lo <= hi.
    if (lo > hi)
        std::swap(lo, hi);
    const TChartValueList &x = XValues;
    if (sorted_) {
        // lower_bound and upper_bound over the X values, through the list's own indexing.
        const int b = PartitionIndex(0, n, [&](int i) { return x[i] < lo; });
        // Searching on from b is enough, as no earlier point can pass. With X values 0 to 9 and a
        // window from 2.5 to 6, b is 3 and e is 7, so the range is 3 to 6. If the window falls
        // between two neighbouring points, b equals e and nothing is visible.
        const int e = PartitionIndex(b, n, [&](int i) { return !(hi < x[i]); });
        if (b == e)
            return;
        first = b;
        last = e - 1;
        return;
    }
    // Unsorted points give the span from the first to the last match, which can include points
    // outside the window: X values 1, 9, 2 with a window of 0 to 3 give 0 to 2.
    for (int i = 0; i < n; ++i) {
        if (x[i] >= lo && x[i] <= hi) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
}

// Does the whole search for one end; code that needs both ends should call VisibleRange once.
int TChartSeries::FirstValueIndex() const
{
    int f, l;
    VisibleRange(f, l);
    return f;
}

int TChartSeries::LastValueIndex() const
{
    int f, l;
    VisibleRange(f, l);
    return l;
}

TChartCanvas *TChartSeries::Canvas() const
{
    return chart_ ? chart_->Canvas : nullptr;
}

// Only widens lo and hi and never resets them, so the caller must set starting values and can pass
// the same pair through several series. Null points do not count.
void TChartSeries::ValueRange(int first, int last, double &lo, double &hi) const
{
    for (int i = first; i <= last; ++i) {
        if (IsNull(i))
            continue;
        const double v = YValues[i];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

void TChartSeries::DrawValue(int) {}

void TChartSeries::DrawAllValues()
{
    int first, last;
    VisibleRange(first, last);
    if (first < 0)
        return;
    // Count() is read again on each pass, so the loop still ends in time if drawing a point
    // changes the number of points.
    for (int i = first; i <= last && i < Count(); ++i)
        DrawValue(i);
    if (Marks.Visible)
        DrawMarks(first, last);
}

void TChartSeries::DrawMarks(int first, int last)
{
    for (int i = first; i <= last && i < Count(); ++i)
        if (!IsNull(i))
            DrawMark(i, CalcXPos(i), CalcYPos(i));
}

// A click outside drawnArea_, when that is set, hits nothing, even where a point's pixels would
// lie there. The derived series replace just ClickedIndex, so this limit holds for them too.
int TChartSeries::Clicked(int x, int y) const
{
    if (drawnArea_ && !drawnArea_->Contains(x, y))
        return -1;
    return ClickedIndex(x, y);
}

// Hits within 3 pixels in both directions count. Where points overlap, the one with the lowest
// index wins, not the nearest.
int TChartSeries::ClickedIndex(int x, int y) const
{
    int first, last;
    VisibleRange(first, last);
    if (first < 0)
        return -1;
    for (int i = first; i <= last; ++i) {
        if (IsNull(i))
            continue;
        if (std::abs(CalcXPos(i) - x) <= 3 && std::abs(CalcYPos(i) - y) <= 3)
            return i;
    }
    return -1;
}

// Draws one symbol centred on x, y; HorizSize and VertSize are half sizes, so the symbol reaches
// that far to each side. color is used unless the pointer's brush has a colour of its own.
void TChartSeries::DrawPointer(const TSeriesPointer &p, int x, int y, TColor color)
{
    auto *c = Canvas();
    if (!c || !p.Visible || p.Style == psNothing)
        return;
    TCanvasStateGuard guard(*c);
    c->Pen = p.Pen;
    c->Brush.Color = p.Brush.Color == clDefault ? color : p.Brush.Color;
    c->Brush.Style = p.Brush.Style;
    const int h = p.HorizSize, v = p.VertSize;
    switch (p.Style) {
    case psCircle:
        c->Ellipse(x - h, y - v, x + h + 1, y + v + 1);
        break;
    case psTriangle:
        c->Polygon({{x - h, y + v}, {x, y - v}, {x + h, y + v}});
        break;
    case psDownTriangle:
        c->Polygon({{x - h, y - v}, {x + h, y - v}, {x, y + v}});
        break;
    case psDiamond:
        c->Polygon({{x, y - v}, {x + h, y}, {x, y + v}, {x - h, y}});
        break;
    case psCross:
        // A cross has no inside to fill, so the pen takes the fill colour; otherwise the colour of
        // the point would not show.
        c->Pen.Color = c->Brush.Color;
        c->Line(x - h, y, x + h + 1, y);
        c->Line(x, y - v, x, y + v + 1);
        break;
    case psDiagCross:
    case psStar:
        c->Pen.Color = c->Brush.Color;
        c->Line(x - h, y - v, x + h + 1, y + v + 1);
        c->Line(x - h, y + v, x + h + 1, y - v - 1);
        // A star is the diagonal cross with an upright one over it.
        if (p.Style == psStar) {
            c->Line(x - h, y, x + h + 1, y);
            c->Line(x, y - v, x, y + v + 1);
        }
        break;
    case psSmallDot:
        c->Pen.Color = c->Brush.Color;
        c->Line(x, y, x + 1, y);
        break;
    default:
        c->Rectangle(x - h, y - v, x + h + 1, y + v + 1);
        break;
    }
}

// Writes the point's label or its formatted Y value in a box above x, y. Nothing is drawn for an
// empty text, so points without a label get no empty box.
void TChartSeries::DrawMark(int index, int x, int y)
{
    auto *c = Canvas();
    if (!c)
        return;
    std::string text =
        Marks.Style == smsLabel ? XLabel(index) : FormatFloat("#,##0.###", YValues[index]);
    if (text.empty())
        return;
    TCanvasStateGuard guard(*c);
    // Set before measuring, because the size of the box depends on the font.
    c->Font = Marks.Font;
    const int w = c->TextWidth(text) + 4, h = c->TextHeight(text) + 2;
    // The box ends 4 pixels above the point. For w = 25 and h = 14 at (100, 50) it runs from 88 to
    // 113 and from 32 to 46; writing the right edge as x - w / 2 + w keeps the full width when w
    // is odd.
    TRect r{x - w / 2, y - h - 4, x - w / 2 + w, y - 4};
    if (!Marks.Transparent) {
        c->Pen = TChartPen{};
        c->Pen.Color = Marks.ShadowColor;
        c->Brush = TChartBrush{Marks.BackColor, bsSolid};
        c->Rectangle(r);
    }
    c->TextOut(r.Left + 2, r.Top + 1, text);
}

// ---- candles ------------------------------------------------------------------------------

TCandleSeries::TCandleSeries()
{
    // The close needs no further list: it is kept as the Y value, so whatever the base class does
    // with Y applies to it.
    RegisterList(&OpenValues);
    RegisterList(&HighValues);
    RegisterList(&LowValues);
}

// Takes over whole columns of bars, placed at X 0, 1, 2... The four vectors should be of equal
// length, since a shorter one is replaced by zeros in TakeIndexedPoints.
void TCandleSeries::TakeBars(std::vector<double> &&open, std::vector<double> &&high,
                             std::vector<double> &&low, std::vector<double> &&close,
                             std::vector<int> &&labels)
{
    TakeIndexedPoints(
        {{&OpenValues, &open}, {&HighValues, &high}, {&LowValues, &low}, {&YValues, &close}},
        std::move(labels));
}

int TCandleSeries::AddCandle(double x, double open, double high, double low, double close,
                             const std::string &label, TColor color)
{
    const int i = AddXY(x, close, label, color);
    // AddXY filled the other lists with the close; put the real prices in.
    const auto k = static_cast<size_t>(i);
    Raw(OpenValues)[k] = open;
    Raw(HighValues)[k] = high;
    Raw(LowValues)[k] = low;
    return i;
}

// Low and high span the whole candle, so open and close are not looked at.
void TCandleSeries::ValueRange(int first, int last, double &lo, double &hi) const
{
    for (int i = first; i <= last; ++i) {
        if (IsNull(i))
            continue;
        lo = std::min(lo, LowValues[i]);
        hi = std::max(hi, HighValues[i]);
    }
}

// Forgets the last candle of the previous paint; otherwise csLine would start with a line from
// there to the first visible candle.
void TCandleSeries::DrawAllValues()
{
    havePrev_ = false;
    TChartSeries::DrawAllValues();
}

void TCandleSeries::DrawValue(int i)
{
    auto *c = Canvas();
    if (!c || i < 0 || i >= Count())
        return;
    const TColor pc = ValueColor(i);
    // Leaves prevX_ and prevY_ alone, so in csLine the line runs on across a null candle to the
    // next real one.
    if (pc == clNone)
        return;
    const double open = OpenValues[i], high = HighValues[i], low = LowValues[i],
                 close = CloseValues[i];
    // A close equal to the open counts as up. A colour set on the candle itself takes precedence
    // over both direction colours.
    const bool up = close >= open;
    const TColor col = pc != clDefault ? pc : (up ? UpCloseColor : DownCloseColor);
    const int x = CalcXPos(i);
    const int yo = CalcYPosValue(open), yh = CalcYPosValue(high), yl = CalcYPosValue(low),
              yc = CalcYPosValue(close);
    // Half the width on each side of x, at least 1 so that narrow candles keep a visible body or
    // tick: CandleWidth 7 gives 3, and CandleWidth 1 gives 1.
    const int half = std::max(1, CandleWidth / 2);
    TCanvasStateGuard guard(*c);
    c->Pen = Pen;
    c->Pen.Width = std::max(1, Pen.Width);
    switch (CandleStyle) {
    case csCandleBar:
        c->Pen.Color = col;
        c->Line(x, yh, x, yl + 1);
        if (ShowOpenTick)
            c->Line(x - half, yo, x, yo);
        if (ShowCloseTick)
            c->Line(x + 1, yc, x + half + 1, yc);
        break;
    case csLine: {
        c->Pen.Color = pc != clDefault ? pc : SeriesColor();
        // Each candle joins itself to the one drawn before it, so this style depends on DrawValue
        // being called in index order.
        if (havePrev_)
            c->Line(prevX_, prevY_, x, yc);
        havePrev_ = true;
        prevX_ = x;
        prevY_ = yc;
        break;
    }
    case csCandleStick:
    case csOpenClose:
    default: {
        const TColor outline = pc != clDefault ? pc : (Pen.Visible ? Pen.Color : col);
        c->Pen.Color = outline;
        // The outline is drawn even if Pen is switched off; in that case it has the colour of the
        // body, so no separate border shows.
        c->Pen.Visible = true;
        if (CandleStyle != csOpenClose)
            c->Line(x, yh, x, yl + 1);
        const int top = std::min(yo, yc), bottom = std::max(yo, yc);
        c->Brush = TChartBrush{col, bsSolid};
        // With open and close on the same pixel row the body has no height, so a horizontal line
        // stands in for it.
        if (bottom - top < 1)
            c->Line(x - half, top, x + half + 1, top);
        else
            c->Rectangle(x - half, top, x + half + 1, bottom + 1);
        break;
    }
    }
}

// The whole height from high to low can be clicked, with 2 pixels to spare, and half the candle
// width plus 1, at least 2, to each side. CandleWidth 7 thus accepts 4 pixels left and right.
int TCandleSeries::ClickedIndex(int x, int y) const
{
    int first, last;
    VisibleRange(first, last);
    if (first < 0)
        return -1;
    const int half = std::max(2, CandleWidth / 2 + 1);
    for (int i = first; i <= last; ++i) {
        if (IsNull(i))
            continue;
        const int px = CalcXPos(i);
        if (std::abs(px - x) > half)
            continue;
        int yh = CalcYPosValue(HighValues[i]), yl = CalcYPosValue(LowValues[i]);
        // On an inverted axis the high lies below the low on the screen.
        if (yh > yl)
            std::swap(yh, yl);
        if (y >= yh - 2 && y <= yl + 2)
            return i;
    }
    return -1;
}

// ---- lines ------------------------------------------------------------------------------------

TLineSeries::TLineSeries()
{
    Pointer.Visible = false;
}

// The range goes into first_ and last_, not into locals, because DrawValue needs last_ to know
// which point closes the line. Lines, pointers and marks are drawn in separate passes, so that no
// line crosses a pointer or a text already drawn.
void TLineSeries::DrawAllValues()
{
    VisibleRange(first_, last_);
    if (first_ < 0)
        return;
    for (int i = first_; i <= last_ && i < Count(); ++i)
        DrawValue(i);
    if (Pointer.Visible)
        for (int i = first_; i <= last_ && i < Count(); ++i)
            if (!IsNull(i))
                DrawPointer(Pointer, CalcXPos(i), CalcYPos(i), PointColor(i));
    if (Marks.Visible)
        DrawMarks(first_, last_);
}

void TLineSeries::DrawValue(int i)
{
    auto *c = Canvas();
    if (!c || i < 0 || i >= Count() || IsNull(i))
        return;
    TCanvasStateGuard guard(*c);
    c->Pen = Pen;
    // The line reaches the edges of the window: the first visible point is joined to the one
    // before it and the last to the one after it.
    auto segment = [&](int a, int b) {
        // A null point at either end drops the segment, which leaves a gap in the line. This also
        // covers the first point of all, which has none before it.
        if (a < 0 || b >= Count() || IsNull(a) || IsNull(b))
            return;
        // A segment has the colour of its later point.
        c->Pen.Color = PointColor(b);
        c->Line(CalcXPos(a), CalcYPos(a), CalcXPos(b), CalcYPos(b));
    };
    if (Pen.Visible && Pen.Style != psClear) {
        // Each point draws the segment that leads to it, so none is drawn twice. With points 3 to
        // 6 visible, the segments run from 2-3 to 5-6, and point 6 adds 6-7.
        segment(i - 1, i);
        if (i == last_)
            segment(i, i + 1);
    }
}

// Starts one point before the window, since the segment entering from the left is drawn too. The
// point itself is tested before the segment to the next one; on a segment the end nearer in x is
// returned, and the earlier one if both are equally near. The result can therefore lie one index
// outside the visible range.
int TLineSeries::ClickedIndex(int x, int y) const
{
    int first, last;
    VisibleRange(first, last);
    if (first < 0)
        return -1;
    for (int i = std::max(0, first - 1); i <= last && i < Count(); ++i) {
        if (IsNull(i))
            continue;
        const int xi = CalcXPos(i), yi = CalcYPos(i);
        if (std::abs(xi - x) <= 3 && std::abs(yi - y) <= 3)
            return i;
        if (i + 1 < Count() && !IsNull(i + 1)) {
            const int xj = CalcXPos(i + 1), yj = CalcYPos(i + 1);
            if (DistanceToSegment(x, y, xi, yi, xj, yj) <= 3)
                return std::abs(x - xi) <= std::abs(x - xj) ? i : i + 1;
        }
    }
    return -1;
}

// Draws each unbroken run of points as one polyline in the series colour. Colours of single
// points, pointers and marks have no effect here, except that a null point ends the run.
void TFastLineSeries::DrawAllValues()
{
    auto *c = Canvas();
    VisibleRange(first_, last_);
    if (!c || first_ < 0 || !Pen.Visible || Pen.Style == psClear)
        return;
    TCanvasStateGuard guard(*c);
    c->Pen = Pen;
    c->Pen.Color = SeriesColor();
    std::vector<TPoint> run;
    // One point more on each side, so that the line reaches the edges of the window, but never
    // beyond the ends of the series.
    const int from = std::max(0, first_ - 1), to = std::min(Count() - 1, last_ + 1);
    for (int i = from; i <= to; ++i) {
        if (IsNull(i)) {
            c->Polyline(run);
            run.clear();
            continue;
        }
        run.push_back({CalcXPos(i), CalcYPos(i)});
    }
    c->Polyline(run);
}

// ---- points -----------------------------------------------------------------------------------

TPointSeries::TPointSeries()
{
    // The pointer is all that DrawValue paints here, and DrawPointer does nothing if it is not
    // visible.
    Pointer.Visible = true;
}

void TPointSeries::DrawValue(int i)
{
    if (i < 0 || i >= Count() || IsNull(i))
        return;
    DrawPointer(Pointer, CalcXPos(i), CalcYPos(i), PointColor(i));
}

int TPointSeries::ClickedIndex(int x, int y) const
{
    int first, last;
    VisibleRange(first, last);
    if (first < 0)
        return -1;
    for (int i = last; i >= first; --i) { // the point drawn last lies on top
        if (IsNull(i))
            continue;
        // The hit area is the pointer's bounding box, so the corners around a circle count as
        // well.
        if (std::abs(CalcXPos(i) - x) <= Pointer.HorizSize &&
            std::abs(CalcYPos(i) - y) <= Pointer.VertSize)
            return i;
    }
    return -1;
}

// ---- area -------------------------------------------------------------------------------------

TAreaSeries::TAreaSeries() = default;

// The area reaches down to YOrigin, so that value must fit on the axis too. With no visible point
// the range is left alone, and the origin does not stretch the axis by itself.
void TAreaSeries::ValueRange(int first, int last, double &lo, double &hi) const
{
    TChartSeries::ValueRange(first, last, lo, hi);
    if (UseYOrigin && first >= 0) {
        lo = std::min(lo, YOrigin);
        hi = std::max(hi, YOrigin);
    }
}

void TAreaSeries::DrawAllValues()
{
    auto *c = Canvas();
    VisibleRange(first_, last_);
    if (!c || first_ < 0)
        return;
    auto *va = VertAxis();
    // The base line is the origin or, without one, the lower end of the axis. Screen y grows
    // downwards, so that is the larger of the two ends, whichever way the axis runs.
    const int base =
        UseYOrigin ? CalcYPosValue(YOrigin) : (va ? std::max(va->IStartPos(), va->IEndPos()) : 0);
    const int from = std::max(0, first_ - 1), to = std::min(Count() - 1, last_ + 1);
    {
        TCanvasStateGuard guard(*c);
        // No pen, or the sides and the base of each polygon would be outlined as well.
        c->Pen.Visible = false;
        c->Brush.Color = AreaBrush.Color == clDefault ? SeriesColor() : AreaBrush.Color;
        c->Brush.Style = AreaBrush.Style;
        std::vector<TPoint> poly;
        // Closes the current run down to the base line and fills it. The points (10,5) and (20,8)
        // with base 50 get (20,50) and (10,50) added, in that order, so that the outline does not
        // cross itself. A lone point between nulls has no area and is dropped.
        auto flush = [&]() {
            if (poly.size() >= 2) {
                poly.push_back({poly.back().X, base});
                poly.push_back({poly.front().X, base});
                c->Polygon(poly);
            }
            poly.clear();
        };
        for (int i = from; i <= to; ++i) {
            if (IsNull(i)) {
                flush();
                continue;
            }
            poly.push_back({CalcXPos(i), CalcYPos(i)});
        }
        flush();
    }
    // The line comes after the fill so that it is not covered. This call also sets first_ and
    // last_ anew, draws the pointers and marks.
    TLineSeries::DrawAllValues();
}

// ---- volume -----------------------------------------------------------------------------------

TVolumeSeries::TVolumeSeries() = default;

// The columns stand on YOrigin, so the axis has to include it as soon as a point is visible.
void TVolumeSeries::ValueRange(int first, int last, double &lo, double &hi) const
{
    TChartSeries::ValueRange(first, last, lo, hi);
    if (UseYOrigin && first >= 0) {
        lo = std::min(lo, YOrigin);
        hi = std::max(hi, YOrigin);
    }
}

// A column is a single vertical line from the base to the value, so its width is that of Pen. The
// base must be worked out as in ClickedIndex, or clicks and picture no longer agree.
void TVolumeSeries::DrawValue(int i)
{
    auto *c = Canvas();
    if (!c || i < 0 || i >= Count() || IsNull(i))
        return;
    auto *va = VertAxis();
    const int base =
        UseYOrigin ? CalcYPosValue(YOrigin) : (va ? std::max(va->IStartPos(), va->IEndPos()) : 0);
    TCanvasStateGuard guard(*c);
    c->Pen = Pen;
    c->Pen.Color = PointColor(i);
    const int x = CalcXPos(i);
    c->Line(x, base, x, CalcYPos(i));
}

int TVolumeSeries::ClickedIndex(int x, int y) const
{
    int first, last;
    VisibleRange(first, last);
    if (first < 0)
        return -1;
    auto *va = VertAxis();
    const int base =
        UseYOrigin ? CalcYPosValue(YOrigin) : (va ? std::max(va->IStartPos(), va->IEndPos()) : 0);
    for (int i = first; i <= last; ++i) {
        // Half the pen width plus 1, at least 2: a pen of width 8 accepts 5 pixels to each side.
        if (IsNull(i) || std::abs(CalcXPos(i) - x) > std::max(2, Pen.Width / 2 + 1))
            continue;
        const int yv = CalcYPos(i);
        // A value below the origin makes the column hang down from the base, hence the min and
        // max.
        if (y >= std::min(base, yv) - 2 && y <= std::max(base, yv) + 2)
            return i;
    }
    return -1;
}

// ---- arrows -----------------------------------------------------------------------------------

TArrowSeries::TArrowSeries()
{
    // The start of an arrow is the ordinary X and Y value, and its tip lies in these two lists.
    // VisibleRange looks at XValues, so where the window applies it is the start that decides
    // whether an arrow is drawn.
    RegisterList(&EndXValues);
    RegisterList(&EndYValues);
    Marks.Visible = false;
}

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const std::string &label,
                           TColor color)
{
    // AddXY has to run first, as it creates the slots in the two end lists, filled with y0, that
    // are overwritten below.
    const int i = AddXY(x0, y0, label, color);
    const auto k = static_cast<size_t>(i);
    Raw(EndXValues)[k] = x1;
    Raw(EndYValues)[k] = y1;
    return i;
}

// Both ends count, so that an arrow pointing above or below its start still fits on the axis.
void TArrowSeries::ValueRange(int first, int last, double &lo, double &hi) const
{
    for (int i = first; i <= last; ++i) {
        if (IsNull(i))
            continue;
        lo = std::min({lo, YValues[i], EndYValues[i]});
        hi = std::max({hi, YValues[i], EndYValues[i]});
    }
}

void TArrowSeries::DrawValue(int i)
{
    auto *c = Canvas();
    if (!c || i < 0 || i >= Count() || IsNull(i))
        return;
    const int x0 = CalcXPos(i), y0 = CalcYPos(i);
    const int x1 = CalcXPosValue(EndXValues[i]), y1 = CalcYPosValue(EndYValues[i]);
    const TColor col = PointColor(i);
    TCanvasStateGuard guard(*c);
    c->Pen = Pen;
    c->Pen.Color = col;
    c->Line(x0, y0, x1, y1);
    const double len = std::hypot(x1 - x0, y1 - y0);
    // An arrow whose ends fall on the same pixel has no direction; dividing by its length would
    // fail, so it gets no head.
    if (len > 0) {
        const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
        // The head's base lies ArrowHeight back from the tip, and its corners half of ArrowWidth
        // to each side, along the perpendicular (-uy, ux). An arrow from (0,0) to (100,0) with
        // height 10 and width 6 has the tip (100,0) and the corners (90,3) and (90,-3).
        const double bx = x1 - ux * ArrowHeight, by = y1 - uy * ArrowHeight;
        const double hw = ArrowWidth / 2.0;
        c->Brush = TChartBrush{col, bsSolid};
        c->Polygon({{x1, y1},
                    {static_cast<int>(std::lround(bx - uy * hw)),
                     static_cast<int>(std::lround(by + ux * hw))},
                    {static_cast<int>(std::lround(bx + uy * hw)),
                     static_cast<int>(std::lround(by - ux * hw))}});
    }
}

// The mark belongs to the tip of the arrow, not to its start.
void TArrowSeries::DrawMarks(int first, int last)
{
    for (int i = first; i <= last && i < Count(); ++i)
        if (!IsNull(i))
            DrawMark(i, CalcXPosValue(EndXValues[i]), CalcYPosValue(EndYValues[i]));
}

// Measures to the shaft from start to tip; the wider part of the head is not tested separately.
int TArrowSeries::ClickedIndex(int x, int y) const
{
    int first, last;
    VisibleRange(first, last);
    if (first < 0)
        return -1;
    for (int i = first; i <= last; ++i) {
        if (IsNull(i))
            continue;
        if (DistanceToSegment(x, y, CalcXPos(i), CalcYPos(i), CalcXPosValue(EndXValues[i]),
                              CalcYPosValue(EndYValues[i])) <= 3)
            return i;
    }
    return -1;
}

// ---- shapes -----------------------------------------------------------------------------------

TChartShape::TChartShape()
{
    // A shape is drawn and hit by its two corners, x0_, y0_ and x1_, y1_, and not by the value
    // lists.
    Brush = TChartBrush{clWhite, bsSolid};
    Pen = TChartPen{};
    SetSeriesColor(clWhite);
}

// The corners can affect the range of the axes through ValueRange, so each setter reports a full
// change and not just a repaint.
void TChartShape::SetX0(double v)
{
    x0_ = v;
    Changed();
}
void TChartShape::SetY0(double v)
{
    y0_ = v;
    Changed();
}
void TChartShape::SetX1(double v)
{
    x1_ = v;
    Changed();
}
void TChartShape::SetY1(double v)
{
    y1_ = v;
    Changed();
}

void TChartShape::SetStyle(int s)
{
    style_ = s;
    Changed();
}

void TChartShape::SetText(const std::vector<std::string> &lines)
{
    text_ = lines;
    Changed();
}

// Empties the value lists only; corners, style and text stay.
void TChartShape::Clear()
{
    TChartSeries::Clear();
}

// The index range has no meaning for a shape and is ignored. In pixel mode the corners are no axis
// values, so they must not stretch the axis.
void TChartShape::ValueRange(int, int, double &lo, double &hi) const
{
    if (XYStyle == xysPixels)
        return;
    lo = std::min({lo, y0_, y1_});
    hi = std::max({hi, y0_, y1_});
}

// Gives the corners in screen pixels, put in order: (50,80) and (20,10) become Left 20, Top 10,
// Right 50, Bottom 80. Ordering comes after the conversion, because the y axis turns larger values
// into smaller pixel positions. Pixel coordinates lose their fraction.
TRect TChartShape::Bounds() const
{
    int ax, ay, bx, by;
    if (XYStyle == xysPixels) {
        ax = static_cast<int>(x0_);
        ay = static_cast<int>(y0_);
        bx = static_cast<int>(x1_);
        by = static_cast<int>(y1_);
    } else {
        ax = CalcXPosValue(x0_);
        ay = CalcYPosValue(y0_);
        bx = CalcXPosValue(x1_);
        by = CalcYPosValue(y1_);
    }
    return TRect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// A shape counts as a single item, so a hit is index 0. The whole bounding box with its edges
// counts, also for circles, triangles and lines.
int TChartShape::ClickedIndex(int x, int y) const
{
    if (!ParentChart())
        return -1;
    const TRect r = Bounds();
    return (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) ? 0 : -1;
}

// Does not ask VisibleRange, so a shape is drawn without having any points.
void TChartShape::DrawAllValues()
{
    auto *c = Canvas();
    if (!c)
        return;
    const TRect r = Bounds();
    TCanvasStateGuard guard(*c);
    c->Pen = Pen;
    c->Brush = Transparent ? TChartBrush{clNone, bsClear} : Brush;
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    switch (style_) {
    case chasCircle:
        c->Ellipse(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
        break;
    case chasVertLine:
        c->Line(cx, r.Top, cx, r.Bottom);
        break;
    case chasHorizLine:
        c->Line(r.Left, cy, r.Right, cy);
        break;
    case chasTriangle:
        c->Polygon({{r.Left, r.Bottom}, {cx, r.Top}, {r.Right, r.Bottom}});
        break;
    case chasInvertTriangle:
        c->Polygon({{r.Left, r.Top}, {r.Right, r.Top}, {cx, r.Bottom}});
        break;
    case chasLine:
        c->Line(r.Left, r.Top, r.Right, r.Bottom);
        break;
    case chasDiamond:
        c->Polygon({{cx, r.Top}, {r.Right, cy}, {cx, r.Bottom}, {r.Left, cy}});
        break;
    default:
        c->Rectangle(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
        break;
    }
    if (text_.empty())
        return;
    c->Font = Font;
    // One height for all lines, so blank ones take up the same room. With three lines of height 12
    // in a box from 10 to 110, total is 36; the text starts at 60 - 18 = 42 when centred and at 74
    // when set to the bottom.
    const int lh = c->TextHeight("X");
    const int total = lh * static_cast<int>(text_.size());
    int y = r.Top;
    if (VertAlign == vaCenter)
        y = cy - total / 2;
    else if (VertAlign == vaBottom)
        y = r.Bottom - total;
    for (const auto &line : text_) {
        const int w = c->TextWidth(line);
        int x = r.Left + 1;
        if (Alignment == taCenter)
            x = cx - w / 2;
        else if (Alignment == taRightJustify)
            x = r.Right - w - 1;
        c->TextOut(x, y, line);
        y += lh;
    }
}

} // namespace charting
