/*
 * Lays out and paints a chart widget and turns mouse input into tool actions, clicks, zooming and
 * panning. Changes mark the layout dirty or the picture stale; the next paint event redraws a
 * stored image through PaintChart, which runs DoLayout first, and then copies that image to the
 * screen. PaintTo sends the same drawing to another painter, without the on-screen overlay. While
 * a paint runs, painting_ holds back relayouts and repaint requests, so handlers called from it
 * may change the chart. Series, tools and axes refer to one another by raw pointer, so removing
 * one has to clear the references to it.
 */
#include "charting/Chart.h"

#include <QFontMetrics>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace charting
{

namespace
{

// Tick length in pixels. DoLayout reserves room with it and the label drawing offsets its texts by
// it, so both have to use the same value.
constexpr int kTick = 4;

// Rounds a raw step up to 1, 2, 5 or 10 times a power of ten. For 37 the power is 10; 10 and 20
// are too small, so the result is 50. The tolerance keeps a value such as 20.000000001 at 20
// instead of letting a rounding error push it to 50.
double NiceStep(double raw)
{
    // The negated comparison also catches NaN, which would pass a plain raw <= 0 test.
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw * (1 - 1e-9))
            return m * p;
    return 10 * p;
}

// Buttons other than right and middle, the side buttons of a mouse included, are reported as left.
TMouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// The device takes part because the same point size gives different pixel heights on a screen and
// on a printer's page.
int LineHeight(const QFont &f, QPaintDevice *device)
{
    return QFontMetrics(f, device).height();
}

} // namespace

// Switching off also ends a drag in progress and removes its band. zoomDrag_ has to be cleared
// before ZoomBand is called, since that flag, and not the zero coordinates, tells ZoomBand to
// erase only.
void TChartZoom::SetActive(bool a)
{
    if (a == active_)
        return;
    active_ = a;
    if (!a && chart_) {
        chart_->zoomDrag_ = false;
        if (chart_->zoomBandOn_)
            chart_->ZoomBand(0, 0, 0, 0); // erases
    }
}

// paintEvent compares the inputs of the last layout with the present ones to learn whether a
// handler moved something during the paint. Comparing bands as vectors also notices an axis added
// or removed, because the lengths then differ.
bool TChart::LayoutInputs::operator==(const LayoutInputs &o) const
{
    return w == o.w && h == o.h &&
           std::equal(std::begin(margins), std::end(margins), std::begin(o.margins)) &&
           units == o.units && titleLines == o.titleLines && bands == o.bands;
}

// The capitalised pointers are read from the unique_ptr members, so those have to be declared
// before them in the class: members are initialised in declaration order, not in the order of this
// list.
TChart::TChart(QWidget *parent)
    : QWidget(parent), leftAxis_(std::make_unique<TChartAxis>(this, false, false)),
      rightAxis_(std::make_unique<TChartAxis>(this, false, true)),
      topAxis_(std::make_unique<TChartAxis>(this, true, true)),
      bottomAxis_(std::make_unique<TChartAxis>(this, true, false)),
      canvas_(std::make_unique<TChartCanvas>(this)), zoom_(std::make_unique<TChartZoom>(this)),
      LeftAxis(leftAxis_.get()), RightAxis(rightAxis_.get()), TopAxis(topAxis_.get()),
      BottomAxis(bottomAxis_.get()), Canvas(canvas_.get()), Zoom(zoom_.get())
{
    // Without tracking, Qt reports moves only while a button is held, and the tools and the series
    // cursor need them at other times too.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not clear the background before a paint event, which obliges paintEvent to
    // cover the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    BottomAxis->Grid.Visible = false;
}

namespace
{
using PixelStore = std::shared_ptr<std::vector<uchar>>;

// Fresh memory costs a page fault per 4 KB on its first fill, and on a loaded or virtual
// machine those faults made a chart's first paint after a resize cost more than all its
// drawing: the better part of a second for a dozen charts cascaded, tiled or opened again.
// A chart's pixels therefore stay in one store across its resizes, and the stores of charts
// that close wait here, up to a bound, for the next charts (Open All Charts closes every
// chart and opens them again).
class PixelStorePool
{
  public:
    // Best fit: the smallest store that is large enough, so big ones stay for big charts. With
    // stores of 4, 8 and 16 MB, a request for 6 MB gets the 8 MB one. The result may therefore be
    // larger than asked for, and its old contents are not cleared.
    PixelStore Take(size_t bytes)
    {
        auto best = stores_.end();
        for (auto it = stores_.begin(); it != stores_.end(); ++it)
            if ((*it)->size() >= bytes &&
                (best == stores_.end() || (*it)->size() < (*best)->size()))
                best = it;
        if (best == stores_.end())
            return std::make_shared<std::vector<uchar>>(bytes);
        PixelStore store = std::move(*best);
        stores_.erase(best);
        // The whole store leaves the pool, so its full size is subtracted and not just the bytes
        // asked for.
        held_ -= store->size();
        return store;
    }
    // Only a store that no image reads any more, and only while the pool stays in its bound.
    void Give(PixelStore store)
    {
        // The parameter itself counts as one reference, so callers have to move their pointer in;
        // a copy kept by the caller makes the count 2 and the store is refused. A refused store is
        // freed once its last holder lets go.
        if (!store || store.use_count() > 1 || held_ + store->size() > kMaxBytes)
            return;
        held_ += store->size();
        stores_.push_back(std::move(store));
    }

  private:
    // 64 MiB in total. A picture of 1920 by 1080 pixels takes 8,294,400 bytes, so eight of that
    // size fit.
    static constexpr size_t kMaxBytes = size_t(64) << 20;
    std::vector<PixelStore> stores_;
    // Sum of the sizes of the stores in stores_. Take and Give have to keep it in step with the
    // list, or the bound stops meaning anything.
    size_t held_ = 0;
};

// One pool for all charts, created on first use. It has no lock: it is called from widget methods,
// which Qt runs on the GUI thread.
PixelStorePool &Pool()
{
    static PixelStorePool pool;
    return pool;
}
} // namespace

TChart::~TChart()
{
    // The loops walk series_ and tools_ directly, so Detach must not remove entries from them; the
    // lists are emptied only afterwards.
    for (auto *s : series_)
        s->Detach();
    for (auto *t : tools_)
        t->Detach();
    series_.clear();
    tools_.clear();
    for (auto &a : customAxes_)
        a->Detach();
    LeftAxis->Detach();
    RightAxis->Detach();
    TopAxis->Detach();
    BottomAxis->Detach();
    // The image holds a reference to the store, so it has to go first; otherwise Give would see
    // the store as shared and refuse it.
    picture_ = QImage();
    Pool().Give(std::move(pictureStore_));
}

// ---- lists ------------------------------------------------------------------------------------

void TChart::AttachSeries(TChartSeries *s)
{
    // Attaching a series again keeps its place. A new one goes to the end, where it is painted
    // over the others and is the first to be tried by a click.
    if (std::find(series_.begin(), series_.end(), s) == series_.end())
        series_.push_back(s);
    LayoutChanged();
    Invalidate();
}

void TChart::DetachSeries(TChartSeries *s)
{
    series_.erase(std::remove(series_.begin(), series_.end(), s), series_.end());
    // These tools keep a raw pointer to their series, which has to be cleared before the series
    // can go away. Another tool type with such a pointer needs its own branch here.
    for (auto *t : tools_) {
        if (auto *d = dynamic_cast<TDrawLineTool *>(t); d && d->Series == s)
            d->Series = nullptr;
        if (auto *c = dynamic_cast<TCursorTool *>(t); c && c->Series == s)
            c->Series = nullptr;
        if (auto *p = dynamic_cast<TDragPointTool *>(t); p && p->Series == s)
            p->Series = nullptr;
    }
    LayoutChanged();
    Invalidate();
}

void TChart::AttachTool(TChartTool *t)
{
    // DoLayout does not look at tools, so a repaint is enough and the layout stays valid.
    if (std::find(tools_.begin(), tools_.end(), t) == tools_.end())
        tools_.push_back(t);
    Invalidate();
}

void TChart::DetachTool(TChartTool *t)
{
    tools_.erase(std::remove(tools_.begin(), tools_.end(), t), tools_.end());
    // Otherwise the next button release would call MouseUp on a tool that is no longer attached
    // and may be gone.
    if (mouseTool_ == t)
        mouseTool_ = nullptr;
    Invalidate();
}

// Destroys a series only if the chart owns it; a pointer not found in ownedSeries_ is ignored. The
// method does not itself touch series_.
void TChart::FreeSeries(TChartSeries *s)
{
    auto it = std::find_if(ownedSeries_.begin(), ownedSeries_.end(),
                           [&](const auto &p) { return p.get() == s; });
    if (it != ownedSeries_.end())
        ownedSeries_.erase(it);
}

// Returns the place in painting order, or -1 for a series that is not attached. Only the pointer
// is compared, so it can also be asked about a series that a handler has just destroyed.
int TChart::SeriesIndexOf(const TChartSeries *s) const
{
    auto it = std::find(series_.begin(), series_.end(), s);
    return it == series_.end() ? -1 : static_cast<int>(it - series_.begin());
}

void TChart::ExchangeSeries(int a, int b)
{
    // The order in series_ is the painting order, so a swap changes which series covers the other.
    // Indexes out of range and equal indexes change nothing and cause no repaint.
    if (a < 0 || b < 0 || a >= SeriesCount() || b >= SeriesCount() || a == b)
        return;
    std::swap(series_[static_cast<size_t>(a)], series_[static_cast<size_t>(b)]);
    Invalidate();
}

// Down means towards the end of the list, so the series is then painted after, and over, the one
// it passed. The last series and one that is not attached stay as they are.
void TChart::SeriesDown(TChartSeries *s)
{
    const int i = SeriesIndexOf(s);
    if (i >= 0 && i + 1 < SeriesCount())
        ExchangeSeries(i, i + 1);
}

void TChart::SeriesUp(TChartSeries *s)
{
    const int i = SeriesIndexOf(s);
    if (i > 0)
        ExchangeSeries(i, i - 1);
}

// Adds an axis with the same constructor flags as the left one. The chart owns it, and the
// returned pointer stays valid when more axes are added, because the vector moves the unique_ptrs
// and not the axes. FreeCustomAxis or the end of the chart ends its life.
TChartAxis *TChart::AddCustomAxis()
{
    auto a = std::make_unique<TChartAxis>(this, false, false);
    a->MarkCustom();
    customAxes_.push_back(std::move(a));
    LayoutChanged();
    Invalidate();
    return customAxes_.back().get();
}

void TChart::FreeCustomAxis(TChartAxis *axis)
{
    auto it = std::find_if(customAxes_.begin(), customAxes_.end(),
                           [&](const auto &a) { return a.get() == axis; });
    if (it == customAxes_.end())
        return;
    // References go before the axis does: series that use it are reset here, and the saved zoom
    // ranges are dropped next, since UndoZoom would otherwise write through a pointer to a deleted
    // axis.
    for (auto *s : series_)
        if (s->VertAxis() == axis)
            s->SetVertAxis(nullptr);
    savedRanges_.erase(std::remove_if(savedRanges_.begin(), savedRanges_.end(),
                                      [&](const SavedRange &r) { return r.axis == axis; }),
                       savedRanges_.end());
    customAxes_.erase(it);
    LayoutChanged();
    Invalidate();
}

// The four fixed axes come first, then the custom ones in the order they were added. CurrentInputs
// depends on this order staying the same between two calls. The list is a copy, so handlers may
// add axes while a caller loops over it.
std::vector<TChartAxis *> TChart::Axes() const
{
    std::vector<TChartAxis *> v{LeftAxis, RightAxis, TopAxis, BottomAxis};
    for (const auto &a : customAxes_)
        v.push_back(a.get());
    return v;
}

double TChart::MinXValue(const TChartAxis *axis) const
{
    // Starting at infinity lets the first series set the value. If no active series with points
    // uses the axis, the infinity remains and 0 is returned.
    double v = std::numeric_limits<double>::infinity();
    for (auto *s : series_)
        if (s->Active() && s->HorizAxis() == axis && s->Count() > 0)
            v = std::min(v, s->MinXValue());
    return std::isfinite(v) ? v : 0;
}

double TChart::MaxXValue(const TChartAxis *axis) const
{
    double v = -std::numeric_limits<double>::infinity();
    for (auto *s : series_)
        if (s->Active() && s->HorizAxis() == axis && s->Count() > 0)
            v = std::max(v, s->MaxXValue());
    return std::isfinite(v) ? v : 0;
}

// ---- paging -----------------------------------------------------------------------------------

void TChart::SetMaxPointsPerPage(int n)
{
    // Zero turns paging off, and negative numbers count as zero.
    maxPointsPerPage_ = std::max(0, n);
    // This has to follow the new page size, on which NumPages depends. With 250 points, page 3 of
    // 3 at 100 per page becomes page 2 of 2 at 200 per page.
    page_ = std::clamp(page_, 1, NumPages());
    LayoutChanged();
    Invalidate();
}

void TChart::SetScaleLastPage(bool s)
{
    scaleLastPage_ = s;
    LayoutChanged();
    Invalidate();
}

// The longest windowed series on the bottom axis decides, with the division rounded up: 250 points
// at 100 per page give (250 + 99) / 100 = 3. A chart without points still has one page, so a page
// number always has a valid range.
int TChart::NumPages() const
{
    if (maxPointsPerPage_ <= 0)
        return 1;
    int n = 0;
    for (auto *s : series_)
        if (s->Active() && s->HorizAxis() == BottomAxis && s->UsesWindow())
            n = std::max(n, s->Count());
    return std::max(1, (n + maxPointsPerPage_ - 1) / maxPointsPerPage_);
}

void TChart::SetPage(int p)
{
    p = std::clamp(p, 1, NumPages());
    if (p != page_) {
        page_ = p;
        LayoutChanged();
        Invalidate();
    }
}

// ---- margins and repainting -------------------------------------------------------------------

void TChart::SetMargin(int i, int v)
{
    // The index has to be 0 to 3, in the order left, top, right, bottom in which DoLayout reads
    // the margins.
    if (margins_[i] != v) {
        margins_[i] = v;
        LayoutChanged();
        Invalidate();
    }
}

void TChart::SetMarginUnits(TMarginUnits u)
{
    // The numbers themselves are kept, so a margin of 10 changes from 10 pixels to 10 percent.
    if (marginUnits_ != u) {
        marginUnits_ = u;
        LayoutChanged();
        Invalidate();
    }
}

// Only sets the mark. The layout is computed when ChartRect is next asked for or at the next
// paint, and a caller that wants the change shown has to call Invalidate as well.
void TChart::LayoutChanged()
{
    layoutDirty_ = true;
}

void TChart::Invalidate()
{
    // Changes made by the paint's own hooks (series refilled, colours set per bar) are part of
    // the picture being drawn; they must not wipe what is drawn later outside the paint.
    if (painting_)
        return;
    // Recorded even when automatic repainting is off, so whichever paint event comes next redraws
    // the picture.
    needsPaint_ = true;
    if (autoRepaint_ && !updatePending_) {
        updatePending_ = true; // one request stands for any number of changes
        update();
    }
}

// Paints at once and regardless of autoRepaint_, unlike Invalidate. The mark has to be set before
// repaint(), or paintEvent would only copy the old picture. Called during a paint, it leaves the
// mark for the next paint event.
void TChart::Repaint()
{
    needsPaint_ = true;
    if (painting_)
        return;
    if (isVisible())
        repaint();
}

// Has a part of the stored picture copied to the screen again without marking it stale, so what
// was drawn into it outside a paint is kept.
void TChart::PictureChanged(const QRect &r)
{
    if (!painting_)
        update(r);
}

TRect TChart::ChartRect() const
{
    EnsureLayout();
    return chartRect_;
}

void TChart::EnsureLayout() const
{
    // During a paint the layout belongs to that paint's rectangle and device, which may be a
    // printer's page; computing it for the widget here would shift what is still to be drawn.
    if (painting_ || !layoutDirty_)
        return;
    DoLayout(rect());
}

// Gathers what handlers may change during a paint and what moves the layout. Series data and fonts
// are not part of it, so changing only those in a handler does not bring on a follow-up paint.
TChart::LayoutInputs TChart::CurrentInputs(const QRect &r) const
{
    LayoutInputs in;
    in.w = r.width();
    in.h = r.height();
    std::copy(std::begin(margins_), std::end(margins_), std::begin(in.margins));
    in.units = marginUnits_;
    for (const auto &t : Title.Text)
        if (!t.empty())
            ++in.titleLines;
    for (auto *a : Axes()) {
        in.bands.push_back(a->StartPosition());
        in.bands.push_back(a->EndPosition());
        in.bands.push_back(a->Visible() ? 1 : 0);
        in.bands.push_back(a->OtherSide() ? 1 : 0);
    }
    return in;
}

namespace
{
// Inactive series do not count, so an axis used by those alone gets no room and is not drawn.
bool UsedBy(const std::vector<TChartSeries *> &series, const TChartAxis *a)
{
    for (auto *s : series)
        if (s->Active() && (s->HorizAxis() == a || s->VertAxis() == a))
            return true;
    return false;
}
} // namespace

// Works out the range the data asks for. On a vertical axis it covers only the points that
// VisibleRange reports, so the horizontal ranges have to be set before the vertical ones are asked
// for.
void TChart::AutoRange(TChartAxis *axis, double &min, double &max) const
{
    min = std::numeric_limits<double>::infinity();
    // An inverted, infinite range stands for empty: the first value found replaces both ends.
    max = -min;
    if (axis->Horizontal()) {
        if (axis == BottomAxis && maxPointsPerPage_ > 0) {
            const TChartSeries *longest = nullptr;
            for (auto *s : series_)
                if (s->Active() && s->HorizAxis() == axis && s->UsesWindow() &&
                    (!longest || s->Count() > longest->Count()))
                    longest = s;
            if (longest && longest->Count() > 0) {
                const int n = longest->Count(), P = maxPointsPerPage_;
                const int pages = std::max(1, (n + P - 1) / P);
                const int page = std::clamp(page_, 1, pages);
                int first = (page - 1) * P;
                int last = std::min(n, page * P) - 1;
                // The last page may be partly filled. With 250 points and 100 per page, page 3
                // shows points 200 to 249; with scaleLastPage_ it shows a full page, 150 to 249.
                // Fewer points than one page leave nothing to fill it up with, hence the test on
                // n.
                if (scaleLastPage_ && page == pages && n >= P) {
                    first = n - P;
                    last = n - 1;
                }
                min = longest->XValue(first);
                max = longest->XValue(last);
                return;
            }
        }
        for (auto *s : series_)
            if (s->Active() && s->HorizAxis() == axis && s->UsesWindow() && s->Count() > 0) {
                min = std::min(min, s->MinXValue());
                max = std::max(max, s->MaxXValue());
            }
    } else {
        for (auto *s : series_) {
            if (!s->Active() || s->VertAxis() != axis)
                continue;
            int first, last;
            s->VisibleRange(first, last);
            // A negative first index means that the series has no point in the window, so it has
            // no say in the range.
            if (s->UsesWindow() && first < 0)
                continue;
            s->ValueRange(first, last, min, max);
        }
    }
    // With no data both ends become 0, and the label code treats a range without width as having
    // no automatic labels.
    if (!std::isfinite(min) || !std::isfinite(max))
        min = max = 0;
}

// Works from the outside in: automatic ranges, then the margins, title and axis labels taken off
// each side, then the plot rectangle, then the axes' positions in it. It is const because
// ChartRect computes it on demand.
void TChart::DoLayout(const QRect &r) const
{
    layoutDirty_ = false;
    QPaintDevice *dev = MeasureDevice();
    // Automatic ranges: horizontal axes first, the vertical ones look at the bottom window.
    for (auto *a : Axes()) {
        if (!a->Horizontal())
            continue;
        double mn, mx;
        AutoRange(a, mn, mx);
        a->SetAutoRange(mn, mx);
    }
    for (auto *a : Axes()) {
        if (a->Horizontal())
            continue;
        double mn, mx;
        AutoRange(a, mn, mx);
        a->SetAutoRange(mn, mx);
    }

    const int W = r.width(), H = r.height();
    int ml = margins_[0], mt = margins_[1], mr = margins_[2], mb = margins_[3];
    // Left and right are shares of the width, top and bottom of the height, cut to whole pixels: 5
    // percent of 333 gives 16.
    if (marginUnits_ == muPercent) {
        ml = W * ml / 100;
        mr = W * mr / 100;
        mt = H * mt / 100;
        mb = H * mb / 100;
    }
    int top = r.top() + mt;
    int titleLines = 0;
    for (const auto &t : Title.Text)
        if (!t.empty())
            ++titleLines;
    if (Title.Visible && titleLines > 0)
        top += titleLines * LineHeight(PaintFont(Title.Font), dev) + 4;

    // Has to agree with the test at the start of DrawAxis, or room would be kept for an axis that
    // is not drawn, or none for one that is. The bottom axis counts even without series.
    auto drawn = [&](const TChartAxis *a) {
        return a->Visible() && (a == BottomAxis || UsedBy(series_, a));
    };
    int bottomRes = 0;
    if (drawn(BottomAxis)) {
        // Tick, one pixel of gap and a line of text. With a line height of 13 that is 4 + 1 + 13 =
        // 18, and a title of the same height raises it to 33, which leaves two pixels between
        // labels and title.
        bottomRes = kTick + 1 + LineHeight(PaintFont(BottomAxis->LabelsFont), dev);
        if (!BottomAxis->Title.Caption.empty())
            bottomRes += LineHeight(PaintFont(BottomAxis->Title.Font), dev) + 2;
    }
    int topRes = 0;
    if (drawn(TopAxis))
        topRes = kTick + 1 + LineHeight(PaintFont(TopAxis->LabelsFont), dev);
    // The height the vertical axes' bands share: their value labels are spaced over it.
    const int plotHeight = std::max(0, H - mb - bottomRes - (top - r.top()) - topRes);

    // Room for the widest value label the axis will draw (the labels between its ends can
    // carry more decimals than the ends), and for its title beside them.
    auto labelWidth = [&](const TChartAxis *a) {
        const QFontMetrics fm(PaintFont(a->LabelsFont), dev);
        double mn = a->Minimum(), mx = a->Maximum();
        if (mn > mx)
            std::swap(mn, mx);
        auto width = [&](double v) {
            return fm.horizontalAdvance(ToQString(FormatFloat(a->ValueFormat(), v)));
        };
        // The width of three digits is the minimum, so an axis with very short labels still gets a
        // usable column.
        int w = std::max({width(mn), width(mx), fm.horizontalAdvance(QStringLiteral("000"))});
        const double band = plotHeight * std::fabs(a->EndPosition() - a->StartPosition()) / 100;
        const int space = LineHeight(PaintFont(a->LabelsFont), dev) + 4;
        if (mx > mn && !a->Logarithmic() && std::isfinite(mx - mn)) {
            // The same spacing rule as the linear case of DrawValueLabels, so that the labels
            // measured are the ones drawn; a change there belongs here too. With a band of 400
            // pixels, a space of 17 and a range of 0 to 100, 23 labels fit, the raw step is about
            // 4.35 and the step becomes 5.
            double step = NiceStep((mx - mn) / std::max(1, int(band) / std::max(1, space)));
            if (a->Increment() > step)
                step = a->Increment();
            // The first multiple of the step at or above the minimum. The small subtraction keeps
            // a minimum that lies on a step from being rounded up to the next one.
            const double start = std::ceil(mn / step - 1e-9) * step;
            for (int k = 0; k < 200; ++k) {
                const double v = start + k * step;
                if (v > mx + step * 1e-9)
                    break;
                // A multiple that should be zero may come out as a tiny remainder, whose text
                // could be longer than the plain 0 that is drawn.
                w = std::max(w, width(std::fabs(v) < step * 1e-9 ? 0.0 : v));
            }
        }
        // Tick, the gap of 3 that DrawValueLabels leaves before the text, the text, and 2 pixels
        // spare at the outer edge.
        int size = kTick + 3 + w + 2;
        if (!a->Title.Caption.empty())
            size += LineHeight(PaintFont(a->Title.Font), dev) + 2;
        return size;
    };
    // Axes on the same side share one column, so the widest sets its width and the widths are not
    // added up.
    int leftRes = 0, rightRes = 0;
    for (auto *a : Axes()) {
        if (a->Horizontal() || !drawn(a))
            continue;
        const int w = labelWidth(a);
        if (a->OtherSide())
            rightRes = std::max(rightRes, w);
        else
            leftRes = std::max(leftRes, w);
    }

    TRect cr;
    cr.Left = r.left() + ml + leftRes;
    cr.Right = r.left() + W - mr - rightRes;
    cr.Top = top + topRes;
    cr.Bottom = r.top() + H - mb - bottomRes;
    // In a widget smaller than its margins and labels the rectangle shrinks to zero size and never
    // gets a negative one.
    if (cr.Right < cr.Left)
        cr.Right = cr.Left;
    if (cr.Bottom < cr.Top)
        cr.Bottom = cr.Top;
    chartRect_ = cr;

    BottomAxis->SetLayout(cr.Left, cr.Right, cr.Bottom, bottomRes);
    TopAxis->SetLayout(cr.Left, cr.Right, cr.Top, topRes);
    for (auto *a : Axes()) {
        if (a->Horizontal()) {
            if (a != BottomAxis && a != TopAxis)
                a->SetLayout(cr.Left, cr.Right, cr.Bottom, bottomRes);
            continue;
        }
        // Positions are percentages from the top of the plot. In a plot with top 20 and height
        // 300, an axis from 60 to 100 runs from 200 to 320. An axis that ends at 60 gets the same
        // rounded pixel as the start of this one, so panes meet without a gap.
        const int s =
            cr.Top + static_cast<int>(std::lround(cr.Height() * a->StartPosition() / 100.0));
        const int e =
            cr.Top + static_cast<int>(std::lround(cr.Height() * a->EndPosition() / 100.0));
        a->SetLayout(s, e, a->OtherSide() ? cr.Right : cr.Left,
                     a->OtherSide() ? rightRes : leftRes);
    }
    // Remembers what this layout was made from, for the comparison paintEvent makes once the
    // handlers have run.
    layoutInputs_ = CurrentInputs(r);
}

// ---- painting ---------------------------------------------------------------------------------

void TChart::paintEvent(QPaintEvent *e)
{
    const qreal dpr = devicePixelRatioF();
    // The picture is kept in device pixels: a widget of 800 by 600 at a ratio of 1.25 gets one of
    // 1000 by 750.
    const QSize px(static_cast<int>(width() * dpr), static_cast<int>(height() * dpr));
    // A paint event that arrives during a paint, or while the picture is held, must not start
    // another PaintChart. When holding, the pending mark is still cleared, because this event has
    // used up the request and a later change has to be able to make a new one.
    if (painting_ || holding_) {
        // The widget paints every pixel it covers (it is opaque): whatever the screen held
        // there before, another window's pixels among them, would otherwise stay on show.
        if (holding_)
            updatePending_ = false;
        QPainter wp(this);
        ShowPictureAsItIs(wp, e->rect(), px, dpr);
        return;
    }
    // Cleared before painting, so that a change made afterwards asks for a new event.
    updatePending_ = false;
    if (picture_.size() != px) {
        // The store may come from another chart and is not cleared, so a picture of a new size has
        // to be painted before it is shown.
        SizePicture(px, dpr);
        needsPaint_ = true;
    }
    if (needsPaint_) {
        // Cleared before the paint and not after it, so that a Repaint called by a handler leaves
        // its mark standing.
        needsPaint_ = false;
        {
            // The inner scope ends this painter before the picture is read for the screen below.
            QPainter ip(&picture_);
            PaintChart(ip, rect(), true);
        }
        // Bands and margins changed inside the paint show in the next one.
        if (!(CurrentInputs(rect()) == layoutInputs_)) {
            layoutDirty_ = true;
            // A handler that moves the layout in each paint would otherwise keep the chart
            // repainting without end. After two follow-ups in a row it stops, and the count starts
            // again once a paint leaves the inputs unchanged.
            if (followUps_ < 2) {
                ++followUps_;
                needsPaint_ = true;
                // Queued, so that the request is made after this paint event has returned; Qt
                // drops the call if the chart is destroyed first.
                QMetaObject::invokeMethod(
                    this, [this] { update(); }, Qt::QueuedConnection);
            }
        } else {
            followUps_ = 0;
        }
    }
    QPainter wp(this);
    const QRect r = e->rect();
    // The target is in widget units and the source in the picture's own pixels, hence the factor
    // on the source only.
    wp.drawImage(QRectF(r), picture_,
                 QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
}

void TChart::ShowPictureAsItIs(QPainter &wp, const QRect &r, const QSize &px, qreal dpr)
{
    // A picture of another size would show the wrong part of the chart, so the plain background
    // colour is shown instead.
    if (picture_.size() == px) {
        wp.drawImage(QRectF(r), picture_,
                     QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
        return;
    }
    wp.fillRect(r, ToQColor(Color));
}

// While held, the old picture stays on show and changes only leave needsPaint_ set. Letting go
// requests one paint event, which draws them all together.
void TChart::HoldPicture(bool on)
{
    if (holding_ == on)
        return;
    holding_ = on;
    if (!on)
        update();
}

void TChart::SizePicture(const QSize &px, qreal dpr)
{
    picture_ = QImage(); // lets go of the store, unless a copy of the image still holds it
    if (px.isEmpty()) {
        picture_ = QImage(px, QImage::Format_RGB32);
        picture_.setDevicePixelRatio(dpr);
        return;
    }
    // Four bytes per pixel. A picture 1000 pixels wide and 750 high has rows of 4000 bytes and
    // takes 3,000,000 in all. The casts come before the multiplications so that these are done in
    // the wider types.
    const qsizetype stride = qsizetype(px.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(px.height());
    // A store that a copy of an earlier image still reads is left to that copy.
    if (!pictureStore_ || pictureStore_.use_count() > 1 || pictureStore_->size() < bytes) {
        // A store still read by a copy is refused by the pool and lives on with that copy. A store
        // larger than needed does not come here, so making a chart smaller takes no new memory.
        Pool().Give(std::move(pictureStore_));
        pictureStore_ = Pool().Take(bytes);
    }
    // The image gets its own counted reference, kept on the heap and deleted by the cleanup
    // function when the last copy sharing these pixels is gone. A copy of the picture can thus
    // outlive a resize or the chart. This reference is also why picture_ is emptied first, before
    // use_count is tested.
    picture_ = QImage(
        pictureStore_->data(), px.width(), px.height(), stride, QImage::Format_RGB32,
        [](void *hold) { std::unique_ptr<PixelStore>(static_cast<PixelStore *>(hold)); },
        std::make_unique<PixelStore>(pictureStore_).release());
    picture_.setDevicePixelRatio(dpr);
}

// fontScale_ is 1 outside PaintChart. Under a painter scaled by 2 it is 0.5, so a font of 10
// points is set at 5 and appears at 10. Layout and direct drawing both have to take fonts from
// here, or the room and the text would not match.
QFont TChart::PaintFont(const TChartFont &f) const
{
    QFont q = f.ToQFont();
    if (fontScale_ != 1)
        q.setPointSizeF(q.pointSizeF() * fontScale_);
    return q;
}

// Gives the target of the paint in progress, otherwise the widget. The cast is needed because
// QFontMetrics takes a pointer to a non-const device; the widget is only measured.
QPaintDevice *TChart::MeasureDevice() const
{
    if (paintDevice_)
        return paintDevice_;
    return const_cast<TChart *>(this);
}

void TChart::PaintTo(QPaintDevice *device, const QRect &rect)
{
    // Qt allows one active painter per device, so a caller that already has one has to use the
    // other overload.
    QPainter p(device);
    PaintTo(p, rect);
}

void TChart::PaintTo(QPainter &painter, const QRect &rect)
{
    // The paint state is held in members and there is one set of it, so a call made from inside a
    // paint draws nothing.
    if (painting_)
        return;
    PaintChart(painter, rect, false);
    layoutDirty_ = true; // the widget's own layout is computed again when next needed
}

// Does one complete paint, for the widget's picture or any other painter, which has to be active
// already. The state set at the top is undone by plain assignments at the end, so a return added
// in between would leave the chart marked as painting, and it would stop asking for repaints.
void TChart::PaintChart(QPainter &p, const QRect &r, bool overlay)
{
    painting_ = true;
    screenPaint_ = overlay;
    paintRect_ = r;
    paintDevice_ = p.device();
    // Texts keep their point size on the device whatever the painter's scale: a chart painted
    // in 800 by 600 units stretched onto a page prints its labels at their own size.
    const double scale = std::abs(p.combinedTransform().m22());
    // The font scale is the inverse of the painter's vertical scale. A scale of zero, as under a
    // quarter turn, cannot be inverted and falls back to 1.
    fontScale_ = scale > 0 && std::isfinite(scale) ? 1 / scale : 1;
    // Has to come after the device and the font scale are set, since text is measured with both.
    // It runs in each paint, whether or not the layout is marked dirty.
    DoLayout(r);
    // A pen mode set between paints for drawing straight onto the screen (the cursor's
    // inverting pen, a rubber band's) belongs to that drawing, not to the picture: the paint
    // starts from copying pens and gives the mode back when it is done.
    TCanvasStateGuard between(*Canvas);
    Canvas->Pen.Mode = pmCopy;
    Canvas->BeginPaint(&p);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    p.fillRect(r, ToQColor(Color));
    if (BackWall.Visible && BackWall.Color != clNone)
        p.fillRect(QRect(chartRect_.Left, chartRect_.Top, chartRect_.Width(), chartRect_.Height()),
                   ToQColor(BackWall.Color));

    Fire(OnBeforeDrawAxes);
    DrawTitle(r);
    for (auto *a : Axes())
        DrawAxis(a);
    // Loops by index and reads the size each time, because a Draw or a handler may add or remove
    // entries, which would invalidate the iterators of a range loop.
    for (size_t i = 0; i < tools_.size(); ++i)
        tools_[i]->Draw(TChartTool::BehindSeries);
    Fire(OnBeforeDrawSeries);
    for (size_t i = 0; i < series_.size(); ++i)
        DrawSeries(series_[i]);
    for (size_t i = 0; i < tools_.size(); ++i)
        tools_[i]->Draw(TChartTool::AfterSeries);
    // A tool may have left a clip behind; OnAfterDraw starts without one and can draw on the whole
    // chart.
    Canvas->UnClipRectangle();
    Fire(OnAfterDraw);
    if (overlay)
        DrawOverlay();
    Canvas->EndPaint();
    paintDevice_ = nullptr;
    fontScale_ = 1;
    screenPaint_ = false;
    painting_ = false;
}

void TChart::DrawOverlay()
{
    Canvas->UnClipRectangle();
    for (size_t i = 0; i < tools_.size(); ++i)
        tools_[i]->Draw(TChartTool::Overlay);
    // ZoomBand erases the band by inverting the same pixels again, so a fresh picture has to
    // contain it while zoomBandOn_ is set. Pen, brush and corners must therefore match the ones
    // used there.
    if (zoomBandOn_) {
        TCanvasStateGuard guard(*Canvas);
        Canvas->Pen = TChartPen{clBlack, 1, psSolid, pmNot, true};
        Canvas->Brush.Style = bsClear;
        Canvas->Rectangle(std::min(zx0_, zx1_), std::min(zy0_, zy1_), std::max(zx0_, zx1_) + 1,
                          std::max(zy0_, zy1_) + 1);
    }
}

void TChart::DrawTitle(const QRect &r)
{
    if (!Title.Visible)
        return;
    std::vector<std::string> lines;
    for (const auto &t : Title.Text)
        if (!t.empty())
            lines.push_back(t);
    if (lines.empty())
        return;
    TCanvasStateGuard guard(*Canvas);
    Canvas->UnClipRectangle();
    Canvas->Font = Title.Font;
    const int h = Canvas->TextHeight("X");
    // Repeats the top margin as DoLayout computes it. The extra 2 pixels put the lines in the
    // middle of the 4 spare ones reserved there.
    int mt = margins_[1];
    if (marginUnits_ == muPercent)
        mt = r.height() * mt / 100;
    int y = r.top() + mt + 2;
    for (const auto &l : lines) {
        const int w = Canvas->TextWidth(l);
        // A line wider than the chart shows from its start: what is cut is its end.
        int x = w > r.width() - 4 ? r.left() + 2 : r.left() + (r.width() - w) / 2;
        // Left and right alignment follow the plot rectangle, whereas the centred default uses the
        // full width of the chart.
        if (Title.Alignment == taTitleLeft)
            x = chartRect_.Left;
        else if (Title.Alignment == taTitleRight)
            x = chartRect_.Right - w;
        Canvas->TextOut(x, y, l);
        y += h;
    }
}

void TChart::DrawAxis(TChartAxis *axis)
{
    // Emptied even if the axis is then not drawn, so no label boxes of an earlier paint remain.
    axis->PaintedLabels().clear();
    if (!axis->Visible() || (axis != BottomAxis && !UsedBy(series_, axis)))
        return;
    TCanvasStateGuard guard(*Canvas);
    Canvas->UnClipRectangle();
    Canvas->Pen = axis->AxisPen;
    const TRect cr = chartRect_;
    if (axis->Horizontal())
        Canvas->Line(cr.Left, axis->LinePos(), cr.Right, axis->LinePos());
    else
        Canvas->Line(axis->LinePos(), axis->IStartPos(), axis->LinePos(), axis->IEndPos());
    TChartSeries *labelSeries = nullptr;
    // Text labels come from the first active series on a horizontal axis that has any; without
    // one, the axis falls back to value labels.
    if (axis->Horizontal() && axis->LabelStyle() != talValue && axis->LabelStyle() != talNone)
        for (auto *s : series_)
            if (s->Active() && s->HorizAxis() == axis && s->HasLabels()) {
                labelSeries = s;
                break;
            }
    // This style leaves the axis line in place but drops the title along with the labels.
    if (axis->LabelStyle() == talNone)
        return;
    if (labelSeries)
        DrawTextLabels(axis, labelSeries);
    else
        DrawValueLabels(axis);
    if (!axis->Title.Caption.empty()) {
        Canvas->Font = axis->Title.Font;
        const std::string &cap = axis->Title.Caption;
        const int w = Canvas->TextWidth(cap), h = Canvas->TextHeight(cap);
        if (axis->Horizontal()) {
            Canvas->TextOut((cr.Left + cr.Right - w) / 2, axis->LinePos() + axis->LabelSize() - h,
                            cap);
        } else if (QPainter *p = Canvas->Painter()) {
            // Vertical titles read bottom to top beside the labels.
            const int x = axis->OtherSide() ? axis->LinePos() + axis->LabelSize() - h
                                            : axis->LinePos() - axis->LabelSize();
            const int yc = (axis->IStartPos() + axis->IEndPos()) / 2;
            // This text bypasses Canvas and goes to the painter directly, so clip and composition
            // mode are set by hand and restored afterwards.
            p->save();
            p->setClipping(false);
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            // The origin moves to the lower end of the text, which then runs upwards after the
            // turn. For a band from 20 to 320 and a caption 60 wide, the centre is 170, so the
            // text starts at 200 and ends at 140.
            p->translate(x, yc + w / 2);
            p->rotate(-90);
            p->setFont(PaintFont(axis->Title.Font));
            p->setPen(ToQColor(axis->Title.Font.Color));
            p->drawText(0, QFontMetrics(PaintFont(axis->Title.Font), MeasureDevice()).ascent(),
                        ToQString(cap));
            p->restore();
        }
    }
}

// Takes the values from the handler if it supplies any, otherwise from the logarithmic or the
// linear rule, and then draws them all in one loop. That loop drops values out of range and labels
// that would overlap.
void TChart::DrawValueLabels(TChartAxis *axis)
{
    double mn = axis->Minimum(), mx = axis->Maximum();
    if (mn > mx)
        std::swap(mn, mx);
    Canvas->Font = axis->LabelsFont;
    const int fh = Canvas->TextHeight("0");
    std::vector<double> values;
    bool custom = false;
    if (OnGetNextAxisLabel) {
        // stop starts as true, so a handler that does nothing supplies no values and the automatic
        // labels are used. The bound ends the loop for a handler that never sets it.
        for (int i = 0; i < 1000; ++i) {
            double v = 0;
            bool stop = true;
            Fire(OnGetNextAxisLabel, axis, i, v, stop);
            if (stop)
                break;
            custom = true;
            values.push_back(v);
        }
    }
    if (!custom && mx > mn && axis->Logarithmic() && mn > 0 && std::isfinite(mx / mn)) {
        // Logarithmic: as many labels as the linear axis would carry, each a round multiple of
        // a step that fits the prices where it stands. A label's step is the round step that
        // lies one label's room above it; the next label is the first multiple of that step
        // at least that room higher, so labels never crowd and each is round.
        const int pixels = std::abs(axis->IEndPos() - axis->IStartPos());
        const int space = axis->Horizontal()
                              ? Canvas->TextWidth(FormatFloat(axis->ValueFormat(), mx)) + 12
                              : fh + 4;
        if (pixels > 0) {
            // The price ratio that `space` pixels span.
            const double ratio = std::pow(mx / mn, double(space) / pixels);
            auto stepAt = [&](double v) {
                return std::max(NiceStep(v * (ratio - 1)), axis->Increment());
            };
            double step = stepAt(mn);
            double v = std::ceil(mn / step - 1e-9) * step;
            for (int k = 0; k < 2000 && v <= mx * (1 + 1e-12); ++k) {
                values.push_back(v);
                step = stepAt(v);
                const double next = std::ceil(v * ratio / step - 1e-9) * step;
                // Rounding could return the same value again; adding the step makes sure that the
                // loop moves on.
                v = next > v ? next : v + step;
            }
        }
        // Set even if the axis has no length, so the linear rule below does not run for a
        // logarithmic axis.
        custom = true;
    }
    if (!custom && mx > mn) {
        const int pixels = std::abs(axis->IEndPos() - axis->IStartPos());
        int space = fh + 4;
        if (axis->Horizontal())
            space = Canvas->TextWidth(FormatFloat(axis->ValueFormat(), mx)) + 12;
        // At least one label is assumed, and the inner maximum prevents a division by zero.
        const int count = std::max(1, pixels / std::max(1, space));
        double step = NiceStep((mx - mn) / count);
        if (axis->Increment() > step)
            step = axis->Increment();
        const double start = std::ceil(mn / step - 1e-9) * step;
        for (int k = 0; k < 2000; ++k) {
            // Multiplying from the start each time avoids the error that repeated addition would
            // build up.
            const double v = start + k * step;
            if (v > mx + step * 1e-9)
                break;
            values.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
        }
    }
    const TRect cr = chartRect_;
    int lastEdge = std::numeric_limits<int>::min();
    // Sorted into screen order, left to right or top to bottom, so that comparing with the last
    // label drawn is enough to find an overlap. On a vertical axis that is not inverted, large
    // values are at the top, hence the reversal.
    std::vector<double> ordered = values;
    std::sort(ordered.begin(), ordered.end());
    if (!axis->Horizontal() && !axis->Inverted())
        std::reverse(ordered.begin(), ordered.end()); // top to bottom
    if (axis->Horizontal() && axis->Inverted())
        std::reverse(ordered.begin(), ordered.end());
    for (double v : ordered) {
        // Values from the handler may lie anywhere. The tolerance keeps a label that misses an end
        // of the range only by rounding.
        if (v < mn - 1e-12 * std::max(1.0, std::fabs(mn)) ||
            v > mx + 1e-12 * std::max(1.0, std::fabs(mx)))
            continue;
        const int pos = axis->CalcPosValue(v);
        // Without labels on the axis ends, a label that would stick out of the band (into the
        // next pane) is left out.
        if (!axis->Horizontal() && !axis->LabelsOnAxis() &&
            (pos - fh / 2 < std::min(axis->IStartPos(), axis->IEndPos()) ||
             pos + fh - fh / 2 > std::max(axis->IStartPos(), axis->IEndPos())))
            continue;
        std::string text = FormatFloat(axis->ValueFormat(), v);
        Fire(OnGetAxisLabel, axis, nullptr, -1, text);
        // Drawn before the tests for empty and overlapping text, so a value whose label is left
        // out still gets its grid line.
        if (axis->Grid.Visible) {
            TCanvasStateGuard g(*Canvas);
            Canvas->Pen = TChartPen{axis->Grid.Color, 1, axis->Grid.Style, pmCopy, true};
            if (axis->Horizontal())
                Canvas->Line(pos, cr.Top, pos, cr.Bottom);
            else
                Canvas->Line(cr.Left, pos, cr.Right, pos);
        }
        Canvas->Pen = axis->AxisPen;
        if (text.empty())
            continue;
        const auto lines = SplitLines(text);
        int w = 0;
        for (const auto &l : lines)
            w = std::max(w, Canvas->TextWidth(l));
        const int h = fh * static_cast<int>(lines.size());
        if (axis->Horizontal()) {
            const int left = pos - w / 2;
            if (left < lastEdge + 4)
                continue;
            lastEdge = left + w;
            const int y0 =
                axis == TopAxis ? axis->LinePos() - kTick - h : axis->LinePos() + kTick + 1;
            // The box records where the label was drawn; the index -1 says that it belongs to no
            // point of a series.
            axis->PaintedLabels().push_back({TRect{left, y0, left + w, y0 + h}, -1, text});
            Canvas->Line(pos, axis->LinePos(), pos,
                         axis->LinePos() + (axis == TopAxis ? -kTick : kTick));
            for (size_t k = 0; k < lines.size(); ++k)
                Canvas->TextOut(pos - Canvas->TextWidth(lines[k]) / 2,
                                y0 + fh * static_cast<int>(k), lines[k]);
        } else {
            const int topY = pos - h / 2;
            if (topY < lastEdge + 1)
                continue;
            lastEdge = topY + h;
            const int lp = axis->LinePos();
            const int textLeft = axis->OtherSide() ? lp + kTick + 3 : lp - kTick - 3 - w;
            axis->PaintedLabels().push_back(
                {TRect{textLeft, topY, textLeft + w, topY + h}, -1, text});
            if (axis->OtherSide()) {
                Canvas->Line(lp, pos, lp + kTick, pos);
                for (size_t k = 0; k < lines.size(); ++k)
                    Canvas->TextOut(lp + kTick + 3, topY + fh * static_cast<int>(k), lines[k]);
            } else {
                Canvas->Line(lp - kTick, pos, lp, pos);
                for (size_t k = 0; k < lines.size(); ++k)
                    Canvas->TextOut(lp - kTick - 3 - Canvas->TextWidth(lines[k]),
                                    topY + fh * static_cast<int>(k), lines[k]);
            }
        }
    }
}

void TChart::DrawTextLabels(TChartAxis *axis, TChartSeries *s)
{
    int first, last;
    s->VisibleRange(first, last);
    if (first < 0)
        return;
    Canvas->Font = axis->LabelsFont;
    const int fh = Canvas->TextHeight("0");
    // One point may be asked for several times in a paint, for the first estimate and then again
    // in each attempt, so a handler of OnGetAxisLabel should give the same text for the same
    // index.
    auto labelOf = [&](int i) {
        std::string text = s->XLabel(i);
        Fire(OnGetAxisLabel, axis, s, i, text);
        return text;
    };
    auto widthOf = [&](const std::string &text) {
        int w = 0;
        for (const auto &l : SplitLines(text))
            w = std::max(w, Canvas->TextWidth(l));
        return w;
    };
    // The least room between two labels.
    constexpr int kGap = 8;
    const int lo = std::min(axis->IStartPos(), axis->IEndPos());
    const int hi = std::max(axis->IStartPos(), axis->IEndPos());
    struct Placed {
        int index, x;
        std::string text;
        int width;
    };
    // Labels at a whole step of points, so they stay on their bars while the window scrolls;
    // the step is the least that keeps every pair of neighbours apart (dates differ in width,
    // so the first label's width alone is not enough). Labels that would stick out of the axis
    // ends are left out.
    const double span = std::fabs(axis->Maximum() - axis->Minimum());
    // The lower bound keeps the divisions by this value finite when very many points share the
    // axis. A range without width counts as one point over the full length.
    const double pxPerPoint =
        std::max(0.01, span > 0 ? std::abs(hi - lo) / span : double(std::max(1, hi - lo)));
    // A first estimate from the first label: 52 pixels wide plus the gap of 8, at 6 pixels per
    // point, gives a step of 10.
    int step =
        std::max(1, static_cast<int>(std::ceil((widthOf(labelOf(first)) + kGap) / pxPerPoint)));
    if (axis->Increment() > 1)
        step = std::max(step, static_cast<int>(std::ceil(axis->Increment())));
    std::vector<Placed> placed;
    for (int attempt = 0; attempt < 16; ++attempt) {
        placed.clear();
        int wider = 0; // the step that the closest pair needs, 0 when this one fits
        int lastRight = std::numeric_limits<int>::min();
        // Starts at the first multiple of the step in the window: with first 103 and step 10 that
        // is 110. Multiples do not depend on where the window begins, which keeps labels on the
        // same points while scrolling.
        for (int i = (first + step - 1) / step * step; i <= last; i += step) {
            std::string text = labelOf(i);
            const int x = s->CalcXPos(i);
            const int w = text.empty() ? 0 : widthOf(text);
            if (!text.empty() && (x - w / 2 < lo || x - w / 2 + w > hi + 1))
                text.clear(); // cut by an axis end: grid line and tick only
            if (!text.empty()) {
                if (x - w / 2 < lastRight + kGap && !placed.empty()) {
                    const Placed &prev = placed.back();
                    // The distance needed between the two centres: the right half of the previous
                    // label, the left half of this one and the gap. Widths of 60 and 51 need 30 +
                    // 25 + 8 = 63 pixels, which at 6 pixels per point is a step of 11.
                    const int need = prev.width - prev.width / 2 + w / 2 + kGap;
                    wider = std::max(wider, static_cast<int>(std::ceil(need / pxPerPoint)));
                }
                lastRight = x - w / 2 + w;
            }
            placed.push_back({i, x, std::move(text), w});
            // Adding the step beyond this point would overflow int before the loop condition could
            // end the loop.
            if (i > std::numeric_limits<int>::max() - step)
                break;
        }
        if (wider == 0)
            break;
        // Some pair needed more room: lay them out again at a step wide enough for it.
        step = std::max(step + 1, wider);
    }
    const TRect cr = chartRect_;
    std::vector<TAxisLabelBox> &boxes = axis->PaintedLabels();
    int lastRight = std::numeric_limits<int>::min();
    for (const Placed &p : placed) {
        if (axis->Grid.Visible) {
            TCanvasStateGuard g(*Canvas);
            Canvas->Pen = TChartPen{axis->Grid.Color, 1, axis->Grid.Style, pmCopy, true};
            Canvas->Line(p.x, cr.Top, p.x, cr.Bottom);
        }
        // A point without text gets its grid line above but no tick and no label box.
        if (p.text.empty())
            continue;
        const int left = p.x - p.width / 2;
        if (left < lastRight + kGap)
            continue; // only after 16 widenings
        lastRight = left + p.width;
        const auto lines = SplitLines(p.text);
        Canvas->Pen = axis->AxisPen;
        Canvas->Line(p.x, axis->LinePos(), p.x, axis->LinePos() + kTick);
        const int top = axis->LinePos() + kTick + 1;
        for (size_t k = 0; k < lines.size(); ++k)
            Canvas->TextOut(p.x - Canvas->TextWidth(lines[k]) / 2, top + fh * static_cast<int>(k),
                            lines[k]);
        boxes.push_back(
            {TRect{left, top, left + p.width, top + fh * static_cast<int>(lines.size())}, p.index,
             p.text});
    }
}

void TChart::DrawSeries(TChartSeries *s)
{
    if (!s->Active())
        return;
    // A windowed series with no visible points is skipped together with its two handlers.
    if (s->UsesWindow()) {
        int first, last;
        s->VisibleRange(first, last);
        if (first < 0)
            return;
    }
    // The clip is set before the first handler, so what the handlers draw also stays inside the
    // plot unless they change the clip.
    Canvas->ClipRectangle(chartRect_);
    Fire(s->OnBeforeDrawValues, s);
    // What the screen shows of the series is where the mouse can hit it; a picture painted
    // elsewhere (a printer's page, a file) has a layout of its own.
    if (screenPaint_)
        s->SetDrawnArea(Canvas->ClipRect());
    s->DrawAllValues();
    Fire(s->OnAfterDrawValues, s);
    Canvas->UnClipRectangle();
}

// ---- zoom -------------------------------------------------------------------------------------

void TChart::ZoomBand(int x0, int y0, int x1, int y1)
{
    TCanvasStateGuard guard(*Canvas);
    Canvas->UnClipRectangle();
    // This pen inverts the pixels under it, so drawing the same rectangle a second time restores
    // them.
    Canvas->Pen = TChartPen{clBlack, 1, psSolid, pmNot, true};
    Canvas->Brush.Style = bsClear;
    auto rectAt = [&](int a, int b, int c, int d) {
        Canvas->Rectangle(std::min(a, c), std::min(b, d), std::max(a, c) + 1, std::max(b, d) + 1);
    };
    // The state of the drag decides, not the coordinates: callers that want the band gone clear
    // zoomDrag_ first and pass zeros.
    const bool erasing = !zoomDrag_;
    // The old band has to be inverted back while its corners are still stored, before the new ones
    // replace them.
    if (zoomBandOn_)
        rectAt(zx0_, zy0_, zx1_, zy1_);
    zoomBandOn_ = false;
    // Leaves before the corners are overwritten; FinishZoom still reads the start of the drag from
    // them after erasing.
    if (erasing)
        return;
    zx0_ = x0;
    zy0_ = y0;
    zx1_ = x1;
    zy1_ = y1;
    rectAt(zx0_, zy0_, zx1_, zy1_);
    zoomBandOn_ = true;
}

void TChart::ZoomRect(const TRect &r)
{
    struct NewRange {
        TChartAxis *a;
        double mn, mx;
    };
    // All new ranges are read from the present scales before any axis is changed.
    std::vector<NewRange> ranges;
    for (auto *a : Axes()) {
        double p, q;
        if (a->Horizontal()) {
            p = a->CalcPosPoint(r.Left);
            q = a->CalcPosPoint(r.Right);
        } else {
            p = a->CalcPosPoint(r.Bottom);
            q = a->CalcPosPoint(r.Top);
        }
        // Ordering the two values makes this right for inverted axes too.
        ranges.push_back({a, std::min(p, q), std::max(p, q)});
    }
    // Saved only by the first of several zooms in a row, so a single UndoZoom goes back to the
    // ranges from before them all.
    if (!zoomed_) {
        savedRanges_.clear();
        for (auto *a : Axes())
            savedRanges_.push_back(
                {a, a->Minimum(), a->Maximum(), a->AutomaticMinimum(), a->AutomaticMaximum()});
    }
    for (const auto &n : ranges)
        n.a->SetMinMax(n.mn, n.mx);
    zoomed_ = true;
    Invalidate();
    Fire(OnZoom);
}

void TChart::UndoZoom()
{
    for (const auto &s : savedRanges_) {
        s.axis->SetMinMax(s.min, s.max);
        // The automatic flags are written after the range, so the saved ones hold whatever
        // SetMinMax does to them.
        s.axis->SetAutomaticMinimum(s.autoMin);
        s.axis->SetAutomaticMaximum(s.autoMax);
    }
    savedRanges_.clear();
    zoomed_ = false;
    Invalidate();
    Fire(OnUndoZoom);
}

void TChart::FinishZoom(int x, int y)
{
    // Cleared first, so that the ZoomBand call only erases.
    zoomDrag_ = false;
    ZoomBand(0, 0, 0, 0); // erases
    zoom_->active_ = false;
    if (!Zoom->Allow)
        return;
    const int dx = x - zx0_, dy = y - zy0_;
    // A drag that stays within the limit in both directions counts as a click and changes no
    // range.
    if (std::abs(dx) <= Zoom->MinimumPixels && std::abs(dy) <= Zoom->MinimumPixels)
        return;
    // Dragging right and down zooms in; any movement to the left or upwards undoes the zoom. A
    // drag straight to the right or straight down does neither.
    if (dx > 0 && dy > 0)
        ZoomRect(TRect{zx0_, zy0_, x, y});
    else if (dx < 0 || dy < 0)
        UndoZoom();
}

// ---- mouse ------------------------------------------------------------------------------------

TShiftState TChart::ShiftOf(const QMouseEvent *e, bool dbl) const
{
    TShiftState s;
    const auto m = e->modifiers();
    if (m & Qt::ShiftModifier)
        s << ssShift;
    if (m & Qt::ControlModifier)
        s << ssCtrl;
    if (m & Qt::AltModifier)
        s << ssAlt;
    // Qt lists the buttons held after the event, so the pressed button is among them in a press
    // but missing in its own release.
    const auto b = e->buttons();
    if (b & Qt::LeftButton)
        s << ssLeft;
    if (b & Qt::RightButton)
        s << ssRight;
    if (b & Qt::MiddleButton)
        s << ssMiddle;
    if (dbl)
        s << ssDouble;
    return s;
}

// Offers a press to the tools first; the first one that takes it receives the release as well and
// keeps the press from series, axes, zooming and panning. OnMouseDown is fired in either case,
// before a drag can start.
void TChart::MouseDownAt(TMouseButton b, TShiftState s, int x, int y)
{
    downX_ = x;
    downY_ = y;
    moved_ = false;
    mouseTool_ = nullptr;
    bool consumed = false;
    // Works on a copy, because a tool or its handler may change the list. Each pointer is looked
    // up in the live list before use, since its tool may have been detached in the meantime.
    const auto tools = tools_;
    for (auto *t : tools) {
        if (std::find(tools_.begin(), tools_.end(), t) == tools_.end() || !t->Active())
            continue;
        if (t->MouseDown(b, s, x, y)) {
            consumed = true;
            mouseTool_ = t;
            break;
        }
    }
    if (!consumed && (!OnAllowSeriesClick || OnAllowSeriesClick(b, x, y))) {
        // From last to first, so the series painted on top is hit first.
        for (int i = SeriesCount() - 1; i >= 0; --i) {
            TChartSeries *ser = series_[static_cast<size_t>(i)];
            if (!ser->Active())
                continue;
            const int idx = ser->Clicked(x, y);
            if (idx < 0)
                continue;
            Fire(ser->OnClick, ser, idx, b, s, x, y);
            // The series' own click handler may have removed it, so it is looked up again before
            // being passed on.
            if (SeriesIndexOf(ser) >= 0)
                Fire(OnClickSeries, ser, idx, b, s, x, y);
            break;
        }
        for (auto *a : Axes()) {
            if (a != BottomAxis && !UsedBy(series_, a))
                continue;
            if (a->Clicked(x, y)) {
                Fire(OnClickAxis, a, b, s, x, y);
                break;
            }
        }
    }
    Fire(OnMouseDown, b, s, x, y);
    // The second press of a double click starts no drag. ChartRect brings the layout up to date
    // here if a handler above has changed it.
    if (!consumed && !s.Contains(ssDouble) && ChartRect().Contains(x, y)) {
        if (b == mbLeft && Zoom->Allow) {
            zoomDrag_ = true;
            zoom_->active_ = true;
            // Both corners start at the press. No band is drawn until the mouse moves.
            zx0_ = zx1_ = x;
            zy0_ = zy1_ = y;
        } else if (b == mbRight && AllowPanning != pmNone) {
            panning_ = true;
            panX_ = x;
            panY_ = y;
        }
    }
}

void TChart::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    MouseDownAt(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
}

void TChart::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    Fire(OnDblClick);
    MouseDownAt(ButtonOf(e->button()), ShiftOf(e, true), p.x(), p.y());
}

void TChart::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const int x = p.x(), y = p.y();
    const TShiftState s = ShiftOf(e);
    // More than 2 pixels away from the press makes it a drag, and the release then fires no
    // OnClick.
    if (e->buttons() != Qt::NoButton && (std::abs(x - downX_) > 2 || std::abs(y - downY_) > 2))
        moved_ = true;
    const auto tools = tools_;
    // The tool that took the press keeps receiving moves even if it has been switched off since.
    for (auto *t : tools)
        if (std::find(tools_.begin(), tools_.end(), t) != tools_.end() &&
            (t->Active() || t == mouseTool_))
            t->MouseMove(s, x, y);
    if (zoomDrag_ && !(e->buttons() & Qt::LeftButton))
        Zoom->SetActive(false); // the release went elsewhere (a menu opened by a handler)
    if (panning_ && !(e->buttons() & Qt::RightButton))
        panning_ = false;
    if (zoomDrag_) {
        if (!zoom_->active_ || !Zoom->Allow)
            Zoom->SetActive(false);
        else
            ZoomBand(zx0_, zy0_, x, y);
    }
    if (panning_ && (x != panX_ || y != panY_)) {
        const int dx = x - panX_, dy = y - panY_;
        struct Shift {
            TChartAxis *a;
            double mn, mx;
        };
        std::vector<Shift> shifts;
        for (auto *a : Axes()) {
            const bool horiz = a->Horizontal();
            if (horiz && AllowPanning != pmHorizontal && AllowPanning != pmBoth)
                continue;
            if (!horiz && AllowPanning != pmVertical && AllowPanning != pmBoth)
                continue;
            const int d = horiz ? dx : dy;
            if (d == 0)
                continue;
            // Shifts the ends in pixels and converts them back to values, so the scale of the axis
            // itself decides the new range. On a linear axis of 0 to 100 between pixels 50 and
            // 450, a drag of 40 to the right reads the values at 10 and 410, which gives -10 to
            // 90.
            const double pmin = a->CalcXPosValueExact(a->Minimum());
            const double pmax = a->CalcXPosValueExact(a->Maximum());
            if (pmin == pmax)
                continue;
            const double nmin = a->CalcPosPoint(static_cast<int>(std::lround(pmin)) - d);
            const double nmax = a->CalcPosPoint(static_cast<int>(std::lround(pmax)) - d);
            shifts.push_back({a, nmin, nmax});
        }
        for (const auto &sh : shifts)
            sh.a->SetMinMax(sh.mn, sh.mx);
        // The next move is measured from here, so each event applies only the distance added since
        // the last.
        panX_ = x;
        panY_ = y;
        // Even a pan of one pixel is no click.
        moved_ = true;
        Invalidate();
        Fire(OnScroll);
    }
    Fire(OnMouseMove, s, x, y);
    // The mouse cursor of a series under the pointer.
    if (e->buttons() == Qt::NoButton) {
        Qt::CursorShape shape = Qt::ArrowCursor;
        for (int i = SeriesCount() - 1; i >= 0; --i) {
            TChartSeries *ser = series_[static_cast<size_t>(i)];
            if (ser->Active() && ser->Cursor != Qt::ArrowCursor && ser->Clicked(x, y) >= 0) {
                shape = ser->Cursor;
                break;
            }
        }
        // The cursor is reset only if it was set here, so one that other code gave the widget is
        // left alone while no series asks for its own.
        if (shape != Qt::ArrowCursor) {
            setCursor(shape);
            seriesCursor_ = true;
        } else if (seriesCursor_) {
            unsetCursor();
            seriesCursor_ = false;
        }
    }
}

void TChart::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const int x = p.x(), y = p.y();
    const TMouseButton b = ButtonOf(e->button());
    const TShiftState s = ShiftOf(e);
    if (mouseTool_) {
        TChartTool *t = mouseTool_;
        // Cleared before the call, so the member no longer points to the tool if MouseUp leads to
        // its removal.
        mouseTool_ = nullptr;
        t->MouseUp(b, s, x, y);
    }
    if (zoomDrag_ && b == mbLeft)
        FinishZoom(x, y);
    if (b == mbRight)
        panning_ = false;
    // OnClick comes last, after the tool, the zoom and OnMouseUp have dealt with the release.
    Fire(OnMouseUp, b, s, x, y);
    if (!moved_)
        Fire(OnClick);
}

void TChart::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // A chart taken off the screen (its window closed or hidden) hands its pixels to the
    // charts that come next, and paints afresh when it is shown again. A window that is only
    // minimised keeps them.
    if (e->spontaneous())
        return;
    // As in the destructor, the image has to let go of the store before the pool will accept it.
    picture_ = QImage();
    Pool().Give(std::move(pictureStore_));
    needsPaint_ = true;
}

void TChart::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutChanged();
    // Set directly and not through Invalidate, which ignores calls during a paint and follows
    // autoRepaint_; a new size needs a new picture in any case.
    needsPaint_ = true;
    Fire(OnResize);
}

} // namespace charting
