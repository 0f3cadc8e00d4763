/*
 * Overlay tools that sit on a chart: a text box, hand-drawn lines, a cursor, a colour band and
 * point dragging. A tool attaches itself to one chart, paints in Draw when its stage comes round,
 * and reacts to mouse calls in the order down, move, up. Lines, cursor and band keep their places
 * as axis values and turn them into pixels at paint time, so they follow the axes. The line being
 * dragged and the cursor are also painted directly between repaints and removed by painting them
 * again, so the tools remember exactly what is on screen.
 */
#include "charting/Tools.h"

#include "charting/Chart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace charting
{

namespace
{
// Projects the point onto the segment and clamps to its ends. For (0,0)-(10,0), point (5,4) gives
// t = 0.5 and distance 4, while (13,4) gives t = 1.3, clamped to 1, and distance 5. A zero-length
// segment uses t = 0, the distance to its start, which avoids dividing by zero.
int DistanceToSegment(int px, int py, int x0, int y0, int x1, int y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return static_cast<int>(std::lround(std::hypot(px - (x0 + t * dx), py - (y0 + t * dy))));
}
} // namespace

TChartTool::TChartTool() = default;

TChartTool::~TChartTool()
{
    // The chart must not be left holding a pointer to a destroyed tool.
    if (chart_)
        chart_->DetachTool(this);
}

void TChartTool::SetParentChart(TChart *chart)
{
    // Setting the same chart again must not attach the tool twice. Otherwise the old chart is left
    // before the new one is joined, and null only detaches.
    if (chart_ == chart)
        return;
    if (chart_)
        chart_->DetachTool(this);
    chart_ = chart;
    if (chart_)
        chart_->AttachTool(this);
}

void TChartTool::SetActive(bool a)
{
    if (active_ != a) {
        active_ = a;
        Changed();
    }
}

void TChartTool::Changed()
{
    // Without a chart there is nothing to repaint, so a tool can be set up before it is attached.
    if (chart_)
        chart_->Invalidate();
}

// ---- annotation -------------------------------------------------------------------------------

void TAnnotationTool::SetText(const std::string &t)
{
    if (text_ != t) {
        text_ = t;
        Changed();
    }
}

TRect TAnnotationTool::CalcBounds() const
{
    return CalcBounds(text_);
}

// Measures the text and places the box, either at the shape's own position or 10 pixels in from
// the chosen corner. Text 50 wide with two lines of 12 gives a box of 58 by 30; at ppRightBottom
// on a 400 by 300 chart its left is 332 and its top 260.
TRect TAnnotationTool::CalcBounds(const std::string &text) const
{
    if (!chart_)
        return {};
    const auto lines = SplitLines(text);
    TChartCanvas &c = *chart_->Canvas;
    // Text is measured with the canvas's current font, so the shape's font is swapped in and the
    // previous one put back for whoever is using the canvas.
    TChartFont keep = c.Font;
    c.Font = Shape.Font;
    int w = 0;
    for (const auto &l : lines)
        w = std::max(w, c.TextWidth(l));
    const int h = c.TextHeight("X") * static_cast<int>(lines.size());
    c.Font = keep;
    // The padding is 4 pixels at each side and 3 above and below; Draw starts the text at these
    // same offsets, so change both together.
    const int bw = w + 8, bh = h + 6;
    int left = Shape.Left, top = Shape.Top;
    if (!Shape.CustomPosition) {
        const int W = chart_->width(), H = chart_->height();
        switch (Position) {
        case ppLeftTop:
            left = 10;
            top = 10;
            break;
        case ppLeftBottom:
            left = 10;
            top = H - bh - 10;
            break;
        case ppRightTop:
            left = W - bw - 10;
            top = 10;
            break;
        case ppRightBottom:
            left = W - bw - 10;
            top = H - bh - 10;
            break;
        }
    }
    return TRect{left, top, left + bw, top + bh};
}

void TAnnotationTool::Draw(Stage stage)
{
    if (stage != AfterSeries || !chart_ || !active_ || text_.empty())
        return;
    const std::string shown = ShownText();
    TChartCanvas &c = *chart_->Canvas;
    TCanvasStateGuard guard(c);
    // The box may lie outside the plot area, so any clipping is lifted.
    c.UnClipRectangle();
    // Kept for MouseDown, which tests clicks against the box as last painted.
    bounds_ = CalcBounds(shown);
    const TRect &b = bounds_;
    if (!Shape.CustomPosition) {
        // The box's place, for the program to read as the shape's left and top.
        Shape.Left = b.Left;
        Shape.Top = b.Top;
    }
    if (Callout.Visible) {
        c.Pen = Callout.Pen;
        // The callout line starts at the point of the box nearest its target. With a box spanning
        // 10 to 68 across and 10 to 40 down, target (100,25) gives a start of (68,25).
        const int ex = std::clamp(Callout.XPosition, b.Left, b.Right);
        const int ey = std::clamp(Callout.YPosition, b.Top, b.Bottom);
        c.Line(ex, ey, Callout.XPosition, Callout.YPosition);
        if (Callout.ArrowVisible) {
            c.Pen = Callout.ArrowPen;
            const int x = Callout.XPosition, y = Callout.YPosition;
            c.Line(x - 3, y - 3, x + 4, y + 4);
            c.Line(x - 3, y + 3, x + 4, y - 4);
        }
    }
    if (Shape.Visible && !Shape.Transparent) {
        c.Pen = Shape.Frame;
        c.Brush = Shape.Brush;
        if (!Shape.Frame.Visible)
            c.Pen.Visible = false;
        c.Rectangle(b);
    }
    c.Font = Shape.Font;
    const int lh = c.TextHeight("X");
    int y = b.Top + 3;
    for (const auto &l : SplitLines(shown)) {
        c.TextOut(b.Left + 4, y, l);
        y += lh;
    }
}

bool TAnnotationTool::MouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    // The click is reported but the result stays false, unlike the line tool, which returns true
    // when it starts a drag.
    if (active_ && !text_.empty() && bounds_.Contains(x, y))
        Fire(OnClick, this, b, s, x, y);
    return false;
}

// ---- draw line ------------------------------------------------------------------------------

TChartAxis *TDrawLineTool::HAxis() const
{
    // The series' axes take precedence over the chart's; with neither a series nor a chart the
    // result is null, which callers have to check.
    if (Series)
        return Series->HorizAxis();
    return chart_ ? chart_->BottomAxis : nullptr;
}

TChartAxis *TDrawLineTool::VAxis() const
{
    if (Series)
        return Series->VertAxis();
    return chart_ ? chart_->LeftAxis : nullptr;
}

// Needs chart_ to be set; the callers test it first.
TRect TDrawLineTool::Area() const
{
    TRect r = chart_->ChartRect();
    // Lines in a pane of their own (a custom vertical axis) stay inside that pane's band.
    if (const TChartAxis *v = VAxis(); v && v->IsCustom()) {
        // The axis may run in either direction, hence min and max. The + 1 makes the bottom
        // exclusive: a pane from 200 to 260 gives 200 to 261.
        r.Top = std::max(r.Top, std::min(v->IStartPos(), v->IEndPos()));
        r.Bottom = std::min(r.Bottom, std::max(v->IStartPos(), v->IEndPos()) + 1);
        // A pane wholly outside the chart rectangle becomes an empty area rather than one of
        // negative height.
        if (r.Bottom < r.Top)
            r.Bottom = r.Top;
    }
    return r;
}

// The tool owns the line. The returned pointer stays valid while other lines are added, because
// each line is allocated separately, and ends with DeleteLine or ClearLines. OnNewLine is not
// fired here, only for lines drawn with the mouse.
TDrawLine *TDrawLineTool::AddLine(double x0, double y0, double x1, double y1)
{
    lines_.push_back(std::make_unique<TDrawLine>(TDrawLine{x0, y0, x1, y1}));
    Changed();
    return lines_.back().get();
}

void TDrawLineTool::DeleteLine(TDrawLine *line)
{
    auto it =
        std::find_if(lines_.begin(), lines_.end(), [&](const auto &p) { return p.get() == line; });
    if (it == lines_.end())
        return;
    // Erasing destroys the line, so the selection must let go of it first. If it was being
    // dragged, MouseUp then finds no selection and writes nothing.
    if (selected_ == line)
        selected_ = nullptr;
    lines_.erase(it);
    Changed();
}

void TDrawLineTool::ClearLines()
{
    lines_.clear();
    selected_ = nullptr;
    Changed();
}

int TDrawLineTool::IndexOf(const TDrawLine *line) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].get() == line)
            return static_cast<int>(i);
    return -1;
}

TDrawLine *TDrawLineTool::Clicked(int x, int y) const
{
    auto *h = HAxis();
    auto *v = VAxis();
    if (!h || !v)
        return nullptr;
    // A line of a pane is seen only inside its pane, and only hit there.
    if (v->IsCustom() && chart_ && !Area().Contains(x, y))
        return nullptr;
    // Searched backwards because later lines are painted over earlier ones, so the topmost line
    // within 3 pixels wins.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        const TDrawLine &l = **it;
        if (DistanceToSegment(x, y, h->CalcPosValue(l.X0), v->CalcPosValue(l.Y0),
                              h->CalcPosValue(l.X1), v->CalcPosValue(l.Y1)) <= 3)
            return it->get();
    }
    return nullptr;
}

void TDrawLineTool::Draw(Stage stage)
{
    if (!chart_ || !active_)
        return;
    auto *h = HAxis();
    auto *v = VAxis();
    if (!h || !v)
        return;
    TChartCanvas &c = *chart_->Canvas;
    TCanvasStateGuard guard(c);
    c.ClipRectangle(Area());
    if (stage == AfterSeries) {
        c.Pen = Pen;
        for (const auto &l : lines_)
            c.Line(h->CalcPosValue(l->X0), v->CalcPosValue(l->Y0), h->CalcPosValue(l->X1),
                   v->CalcPosValue(l->Y1));
    } else if (stage == Overlay && bandOn_) {
        // A repaint during a drag wipes the band, so it is painted again here; otherwise
        // BandLine's next erasing pass would leave a stray line.
        c.Pen = Pen;
        c.Pen.Mode = pmXor;
        c.Line(bx0_, by0_, bx1_, by1_);
    }
    c.UnClipRectangle();
}

// Moves the rubber band without a repaint. In XOR mode painting the same line twice restores the
// pixels, so the old band is painted over itself before the new one is stored and shown. An x0 of
// INT32_MIN means erase only.
void TDrawLineTool::BandLine(int x0, int y0, int x1, int y1)
{
    if (!chart_)
        return;
    TChartCanvas &c = *chart_->Canvas;
    TCanvasStateGuard guard(c);
    c.ClipRectangle(Area());
    c.Pen = Pen;
    c.Pen.Mode = pmXor;
    if (bandOn_)
        c.Line(bx0_, by0_, bx1_, by1_);
    bandOn_ = x0 != INT32_MIN;
    if (bandOn_) {
        bx0_ = x0;
        by0_ = y0;
        bx1_ = x1;
        by1_ = y1;
        c.Line(bx0_, by0_, bx1_, by1_);
    }
    c.UnClipRectangle();
}

bool TDrawLineTool::MouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    // The second press of a double click must not start another drag.
    if (!chart_ || !active_ || b != mbLeft || s.Contains(ssDouble))
        return false;
    auto *h = HAxis();
    auto *v = VAxis();
    if (!h || !v)
        return false;
    downX_ = x;
    downY_ = y;
    if (EnableSelect) {
        // An existing line under the mouse takes priority over starting a new one.
        if (TDrawLine *l = Clicked(x, y)) {
            selected_ = l;
            // MouseMove applies the whole offset since the press to this copy, so rounding does
            // not build up from move to move.
            original_ = *l;
            const int sx = h->CalcPosValue(l->X0), sy = v->CalcPosValue(l->Y0);
            const int ex = h->CalcPosValue(l->X1), ey = v->CalcPosValue(l->Y1);
            // An end is grabbed within 4 pixels on both axes: with the start at (100,50), a press
            // at (103,48) drags the start. On a very short line the start wins, being tested
            // first.
            if (std::abs(x - sx) <= 4 && std::abs(y - sy) <= 4)
                drag_ = Drag::Start;
            else if (std::abs(x - ex) <= 4 && std::abs(y - ey) <= 4)
                drag_ = Drag::End;
            else
                drag_ = Drag::Whole;
            Fire(OnSelect, this);
            return true;
        }
    }
    if (EnableDraw && chart_->ChartRect().Contains(x, y)) {
        drag_ = Drag::New;
        return true;
    }
    return false;
}

void TDrawLineTool::MouseMove(TShiftState, int x, int y)
{
    if (drag_ == Drag::None || !chart_)
        return;
    auto *h = HAxis();
    auto *v = VAxis();
    if (drag_ == Drag::New) {
        BandLine(downX_, downY_, x, y);
        return;
    }
    // Only the band moves here; the line keeps its values until MouseUp. Dragging all of
    // (100,50)-(200,80) from (150,65) to (160,60) gives offsets 10 and -5, so the band is
    // (110,45)-(210,75).
    int sx = h->CalcPosValue(original_.X0), sy = v->CalcPosValue(original_.Y0);
    int ex = h->CalcPosValue(original_.X1), ey = v->CalcPosValue(original_.Y1);
    const int dx = x - downX_, dy = y - downY_;
    if (drag_ == Drag::Whole || drag_ == Drag::Start) {
        sx += dx;
        sy += dy;
    }
    if (drag_ == Drag::Whole || drag_ == Drag::End) {
        ex += dx;
        ey += dy;
    }
    BandLine(sx, sy, ex, ey);
}

void TDrawLineTool::MouseUp(TMouseButton, TShiftState, int x, int y)
{
    if (drag_ == Drag::None || !chart_)
        return;
    const Drag d = drag_;
    drag_ = Drag::None;
    // Must be read before the erasing call below, which clears bandOn_.
    const bool wasBand = bandOn_;
    const int bx0 = bx0_, by0 = by0_, bx1 = bx1_, by1 = by1_;
    BandLine(INT32_MIN, 0, 0, 0); // erase
    auto *h = HAxis();
    auto *v = VAxis();
    // A release on the pixel of the press counts as a click: no line is added and the selected one
    // is left unchanged.
    if (x == downX_ && y == downY_)
        return;
    if (d == Drag::New) {
        lines_.push_back(
            std::make_unique<TDrawLine>(TDrawLine{h->CalcPosPoint(downX_), v->CalcPosPoint(downY_),
                                                  h->CalcPosPoint(x), v->CalcPosPoint(y)}));
        // Fired after the line is stored and before the repaint, so changes the handler makes to
        // it show up at once.
        Fire(OnNewLine, this);
        chart_->Repaint();
        return;
    }
    // The new ends come from the last band shown, not from the release position.
    if (selected_ && wasBand) {
        selected_->X0 = h->CalcPosPoint(bx0);
        selected_->Y0 = v->CalcPosPoint(by0);
        selected_->X1 = h->CalcPosPoint(bx1);
        selected_->Y1 = v->CalcPosPoint(by1);
        Fire(OnDraggedLine, this);
        chart_->Repaint();
    }
}

// ---- cursor ---------------------------------------------------------------------------------

TCursorTool::TCursorTool()
{
    active_ = true;
}

// Uses drawnStyle_, not style_, so that Erase repeats exactly the lines that were painted. Needs
// chart_ to be set.
void TCursorTool::Lines(int x, int y)
{
    TChartCanvas &c = *chart_->Canvas;
    TCanvasStateGuard guard(c);
    const TRect r = chart_->ChartRect();
    c.ClipRectangle(r);
    c.Pen = Pen;
    if (drawnStyle_ != cssHorizontal)
        c.Line(x, r.Top, x, r.Bottom);
    if (drawnStyle_ != cssVertical)
        c.Line(r.Left, y, r.Right, y);
    c.UnClipRectangle();
}

// Paints the same lines a second time, which removes them only if Pen's mode undoes itself, as XOR
// does. During a chart paint only the flag is cleared.
void TCursorTool::Erase()
{
    if (drawn_ && chart_ && !chart_->Painting())
        Lines(drawnX_, drawnY_);
    drawn_ = false;
}

void TCursorTool::Show()
{
    // While the chart is painting, Draw puts the cursor on instead. Callers remove the old cursor
    // first, since Show does not.
    if (!chart_ || !active_ || !positioned_ || chart_->Painting() || !chart_->Picture())
        return;
    drawnStyle_ = style_;
    Lines(drawnX_, drawnY_);
    drawn_ = true;
}

void TCursorTool::SetStyle(TCursorToolStyle s)
{
    if (style_ == s)
        return;
    Erase();
    style_ = s;
    Show();
}

void TCursorTool::SetActive(bool a)
{
    if (active_ == a)
        return;
    if (!a)
        Erase();
    // Show tests active_, so it has to be set before the call below.
    active_ = a;
    if (a)
        Show();
}

void TCursorTool::SetPosition(double xValue, double yValue)
{
    // Must come first, while drawnX_ and drawnY_ still hold the old place.
    Erase();
    xValue_ = xValue;
    yValue_ = yValue;
    positioned_ = true;
    if (chart_) {
        TChartAxis *h = Series ? Series->HorizAxis() : chart_->BottomAxis;
        TChartAxis *v = Series ? Series->VertAxis() : chart_->LeftAxis;
        drawnX_ = h->CalcPosValue(xValue);
        drawnY_ = v->CalcPosValue(yValue);
    }
    Show();
}

void TCursorTool::Draw(Stage stage)
{
    if (stage != Overlay || !chart_)
        return;
    // The repaint has already removed the old cursor; leaving the flag set would make the next
    // Erase paint a cursor instead of removing one.
    drawn_ = false;
    if (!active_ || !positioned_)
        return;
    TChartAxis *h = Series ? Series->HorizAxis() : chart_->BottomAxis;
    TChartAxis *v = Series ? Series->VertAxis() : chart_->LeftAxis;
    // Worked out afresh from the values, so the cursor stays on them when the axes are rescaled.
    drawnX_ = h->CalcPosValue(xValue_);
    drawnY_ = v->CalcPosValue(yValue_);
    drawnStyle_ = style_;
    Lines(drawnX_, drawnY_);
    drawn_ = true;
}

void TCursorTool::MouseMove(TShiftState, int x, int y)
{
    if (!chart_ || !active_ || !FollowMouse || !chart_->ChartRect().Contains(x, y))
        return;
    int sx = x;
    // Snapping moves x to the visible point nearest in pixels, while y still follows the mouse.
    // With points at 100, 120 and 140 and the mouse at 128, the distances are 28, 8 and 12, so sx
    // is 120. On a tie the earlier point wins, and a negative first skips the search.
    if (Series && Snap && style_ != cssHorizontal) {
        int first, last;
        Series->VisibleRange(first, last);
        int best = -1, bestD = 0;
        for (int i = first; first >= 0 && i <= last; ++i) {
            const int d = std::abs(Series->CalcXPos(i) - x);
            if (best < 0 || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        if (best >= 0)
            sx = Series->CalcXPos(best);
    }
    TChartAxis *h = Series ? Series->HorizAxis() : chart_->BottomAxis;
    TChartAxis *v = Series ? Series->VertAxis() : chart_->LeftAxis;
    Erase();
    xValue_ = h->CalcPosPoint(sx);
    yValue_ = v->CalcPosPoint(y);
    positioned_ = true;
    drawnX_ = sx;
    drawnY_ = y;
    Show();
}

// ---- colour band ------------------------------------------------------------------------------

void TColorBandTool::Draw(Stage stage)
{
    if (!chart_ || !active_ || !Axis)
        return;
    if (!((DrawBehind && stage == BehindSeries) || (!DrawBehind && stage == AfterSeries)))
        return;
    QPainter *p = chart_->Canvas->Painter();
    if (!p)
        return;
    const TRect cr = chart_->ChartRect();
    const int a = Axis->CalcPosValue(StartValue), b = Axis->CalcPosValue(EndValue);
    // The values may map to pixels in either order. This QRect form includes both corners, hence
    // the - 1 on the exclusive chart edges.
    QRect r = Axis->Horizontal()
                  ? QRect(QPoint(std::min(a, b), cr.Top), QPoint(std::max(a, b), cr.Bottom - 1))
                  : QRect(QPoint(cr.Left, std::min(a, b)), QPoint(cr.Right - 1, std::max(a, b)));
    // Painter clipping is switched off below, so the band is cut to the chart rectangle here.
    r = r.intersected(QRect(cr.Left, cr.Top, cr.Width(), cr.Height()));
    p->save();
    p->setClipping(false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor col = ToQColor(Color);
    // A Transparency of 70 gives 255 * 30 / 100 = 76 in whole numbers; 0 is opaque and 100
    // invisible.
    col.setAlpha(std::clamp(255 * (100 - Transparency) / 100, 0, 255));
    if (BrushStyle != bsClear)
        p->fillRect(r, col);
    p->restore();
    if (Pen.Visible) {
        TChartCanvas &c = *chart_->Canvas;
        TCanvasStateGuard guard(c);
        c.Pen = Pen;
        c.Brush.Style = bsClear;
        // QRect's right and bottom are the last pixels inside, so + 1 turns them into exclusive
        // edges.
        c.Rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
}

// ---- drag point -------------------------------------------------------------------------------

bool TDragPointTool::MouseDown(TMouseButton b, TShiftState, int x, int y)
{
    if (!active_ || !Series || b != mbLeft)
        return false;
    // A negative index means no point was hit, and MouseMove then does nothing.
    index_ = Series->Clicked(x, y);
    return index_ >= 0;
}

void TDragPointTool::MouseMove(TShiftState, int x, int y)
{
    // The series may have lost points since the press, so the index is checked on every move.
    if (index_ < 0 || !Series || index_ >= Series->Count())
        return;
    // dsX changes only the X value and dsY only the Y value; any other style changes both.
    if (Style != dsY)
        Series->XValues.SetValue(index_, Series->XScreenToValue(x));
    if (Style != dsX)
        Series->YValues.SetValue(index_, Series->YScreenToValue(y));
    Fire(OnDrag, this, index_);
}

void TDragPointTool::MouseUp(TMouseButton, TShiftState, int, int)
{
    index_ = -1;
}

} // namespace charting
