#include "charting/Canvas.h"

#include "charting/Chart.h"

#include <QFontMetrics>
#include <QLine>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace charting
{

namespace
{

Qt::PenStyle QtPenStyle(TPenStyle s)
{
    switch (s) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle s)
{
    switch (s) {
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

QPainter::CompositionMode QtMode(TPenMode m)
{
    switch (m) {
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

void TChartCanvas::BeginPaint(QPainter *painter)
{
    metrics_.reset();
    painter_ = painter;
    clip_.reset();
}

void TChartCanvas::EndPaint()
{
    EndBatch();
    metrics_.reset();
    painter_ = nullptr;
    clip_.reset();
}

void TChartCanvas::Apply(QPainter &p, bool usePen, bool useBrush) const
{
    if (usePen && Pen.Visible && Pen.Style != psClear && Pen.Color != clNone) {
        QPen pen(ToQColor(Pen.Color));
        pen.setWidth(std::max(1, Pen.Width));
        pen.setStyle(QtPenStyle(Pen.Style));
        pen.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    if (useBrush && Brush.Style != bsClear && Brush.Color != clNone)
        p.setBrush(QBrush(ToQColor(Brush.Color), QtBrushStyle(Brush.Style)));
    else
        p.setBrush(Qt::NoBrush);
    QPainter::CompositionMode mode = QtMode(Pen.Mode);
    if (mode != QPainter::CompositionMode_SourceOver &&
        !(p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)))
        mode = QPainter::CompositionMode_SourceOver;
    p.setCompositionMode(mode);
    p.setRenderHint(QPainter::Antialiasing, false);
}

namespace
{

// The exclusive pen modes applied to one 32-bit pixel; the alpha byte stays opaque.
inline void Combine(QRgb &d, QRgb s, TPenMode mode)
{
    switch (mode) {
    case pmXor:
        d = ((d ^ s) & 0x00FFFFFFu) | 0xFF000000u;
        break;
    case pmNotXor:
        d = (~(d ^ s) & 0x00FFFFFFu) | 0xFF000000u;
        break;
    case pmNot:
        d = (~d & 0x00FFFFFFu) | 0xFF000000u;
        break;
    default:
        d = s | 0xFF000000u;
        break;
    }
}

// Cuts a segment to a rectangle (Liang-Barsky); false when nothing of it lies inside. A
// segment inside keeps its exact end points, so drawing it twice gives the same pixels.
bool ClipSegment(QLine &l, const QRect &r)
{
    const double x0 = l.x1(), y0 = l.y1(), dx = l.x2() - x0, dy = l.y2() - y0;
    double t0 = 0, t1 = 1;
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, x0 - r.left()) || !edge(dx, r.right() - x0) || !edge(-dy, y0 - r.top()) ||
        !edge(dy, r.bottom() - y0))
        return false;
    if (t0 > 0 || t1 < 1)
        l = QLine(static_cast<int>(std::lround(x0 + t0 * dx)),
                  static_cast<int>(std::lround(y0 + t0 * dy)),
                  static_cast<int>(std::lround(x0 + t1 * dx)),
                  static_cast<int>(std::lround(y0 + t1 * dy)));
    return true;
}

bool DirectTarget(const QImage *img)
{
    return img && img->devicePixelRatio() == 1.0 &&
           (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32 ||
            img->format() == QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void TChartCanvas::Draw(const QRect &bounds, const std::function<void(QPainter &)> &op, bool usePen,
                        bool useBrush, const QLine *line)
{
    const bool exclusive = Pen.Mode != pmCopy;
    QImage *target = nullptr;
    if (painter_) {
        QPaintDevice *dev = painter_->device();
        if (exclusive && dev && dev->devType() == QInternal::Image &&
            painter_->worldTransform().isIdentity() && DirectTarget(static_cast<QImage *>(dev)))
            target = static_cast<QImage *>(dev);
        if (!target) {
            if (batch_) {
                DrawInBatch(op, usePen, useBrush);
                return;
            }
            painter_->save();
            if (clip_)
                painter_->setClipRect(
                    QRect(clip_->Left, clip_->Top, clip_->Width(), clip_->Height()));
            else
                painter_->setClipping(false);
            Apply(*painter_, usePen, useBrush);
            op(*painter_);
            painter_->restore();
            return;
        }
    } else {
        target = chart_ ? chart_->Picture() : nullptr;
        if (!target)
            return;
    }
    QRect area = bounds;
    QRect limit = target->rect();
    if (clip_)
        limit &= QRect(clip_->Left, clip_->Top, clip_->Width(), clip_->Height());
    const int grow = std::max(2, Pen.Width + 1);
    if (!exclusive || !DirectTarget(target)) {
        // Outside a paint in copy mode: straight onto the picture on screen.
        QPainter p(target);
        if (clip_)
            p.setClipRect(limit);
        Apply(p, usePen, useBrush);
        op(p);
        p.end();
    } else if (line && Pen.Width <= 1 && Pen.Style == psSolid && Pen.Visible) {
        // A thin line in an exclusive mode, pixel by pixel: the end point is left out, as
        // with the platform's pens, so lines that meet do not cancel at their joints.
        const QRgb src = ToQColor(Pen.Color).rgb();
        QLine seg = *line;
        if (!ClipSegment(seg, limit.adjusted(-1, -1, 1, 1)))
            seg = QLine(); // wholly outside: nothing to draw
        int x0 = seg.x1(), y0 = seg.y1();
        const int x1 = seg.x2(), y1 = seg.y2();
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        while (x0 != x1 || y0 != y1) {
            if (limit.contains(x0, y0))
                Combine(reinterpret_cast<QRgb *>(target->scanLine(y0))[x0], src, Pen.Mode);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    } else {
        // Any other shape: drawn into a mask of its box, then combined with what is under it.
        const QRect box = bounds.adjusted(-grow, -grow, grow, grow) & limit;
        if (!box.isEmpty()) {
            QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
            mask.fill(0);
            {
                QPainter mp(&mask);
                mp.translate(-box.topLeft());
                Apply(mp, usePen, useBrush);
                mp.setCompositionMode(QPainter::CompositionMode_Source);
                op(mp);
            }
            for (int y = 0; y < box.height(); ++y) {
                const QRgb *m = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
                QRgb *d = reinterpret_cast<QRgb *>(target->scanLine(y + box.top())) + box.left();
                for (int x = 0; x < box.width(); ++x)
                    if (qAlpha(m[x]) >= 128)
                        Combine(d[x], m[x], Pen.Mode);
            }
        }
    }
    if (!painter_)
        chart_->PictureChanged((area & limit).adjusted(-grow, -grow, grow, grow));
}

void TChartCanvas::BeginBatch()
{
    batch_ = painter_ != nullptr;
    batchSaved_ = false;
    batchClip_.reset();
    batchState_.reset();
}

void TChartCanvas::EndBatch()
{
    if (batchSaved_ && painter_)
        painter_->restore();
    batch_ = batchSaved_ = false;
    batchClip_.reset();
    batchState_.reset();
}

namespace
{
bool SamePen(const TChartPen &a, const TChartPen &b)
{
    return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style && a.Mode == b.Mode &&
           a.Visible == b.Visible;
}
} // namespace

void TChartCanvas::DrawInBatch(const std::function<void(QPainter &)> &op, bool usePen,
                               bool useBrush)
{
    // The painter ends up as the save, clip and Apply of a single drawing leave it; only what
    // differs from the drawing before is set again.
    QPainter &p = *painter_;
    if (!batchSaved_) {
        p.save();
        batchSaved_ = true;
    }
    const std::optional<TRect> clip = clip_;
    const bool sameClip =
        batchClip_ && batchClip_->has_value() == clip.has_value() &&
        (!clip || (clip->Left == (*batchClip_)->Left && clip->Top == (*batchClip_)->Top &&
                   clip->Right == (*batchClip_)->Right && clip->Bottom == (*batchClip_)->Bottom));
    if (!sameClip) {
        if (clip)
            p.setClipRect(QRect(clip->Left, clip->Top, clip->Width(), clip->Height()));
        else
            p.setClipping(false);
        batchClip_ = clip;
    }
    const BatchState state{usePen, useBrush, Pen, Brush};
    if (!batchState_ || batchState_->usePen != usePen || batchState_->useBrush != useBrush ||
        !SamePen(batchState_->pen, Pen) || batchState_->brush.Color != Brush.Color ||
        batchState_->brush.Style != Brush.Style) {
        Apply(p, usePen, useBrush);
        batchState_ = state;
    }
    op(p);
    // A text sets the pen and font of its own.
    if (!usePen && !useBrush)
        batchState_.reset();
}

void TChartCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
}

void TChartCanvas::LineTo(int x, int y)
{
    Line(penPos_.X, penPos_.Y, x, y);
    penPos_ = {x, y};
}

namespace
{
// Cuts a long horizontal or vertical line down to what can reach `area`, so that a level line
// starting far to the left of the page of a long chart is not dashed, capped and clipped over
// its whole length. The start is the origin of the dash pattern: it moves by whole pattern
// lengths only (36 pen widths holds the length of every dash style), and only on a line drawn
// rightward or downward, for the platform places the dashes of a line drawn the other way from
// where it is cut. An end moves to a margin outside. False when the line lies wholly outside
// (beyond the margin).
bool TrimToArea(int &x0, int &y0, int &x1, int &y1, const QRect &area, int penWidth)
{
    const long long w = std::max(1, penWidth);
    const long long period = 36 * w, margin = period + 2 * w + 8;
    auto trim = [&](int &start, int &end, long long lo, long long hi) {
        if (std::max(start, end) < lo - margin || std::min(start, end) > hi + margin)
            return false;
        if (start <= end) {
            if (start < lo - margin)
                start += static_cast<int>((lo - margin - start) / period * period);
            if (end > hi + margin)
                end = static_cast<int>(hi + margin);
        } else if (end < lo - margin) {
            end = static_cast<int>(lo - margin);
        }
        return true;
    };
    auto across = [&](int at, long long lo, long long hi) {
        return at >= lo - margin && at <= hi + margin;
    };
    if (y0 == y1)
        return across(y0, area.top(), area.bottom()) && trim(x0, x1, area.left(), area.right());
    if (x0 == x1)
        return across(x0, area.left(), area.right()) && trim(y0, y1, area.top(), area.bottom());
    return true;
}
} // namespace

namespace
{
// The pixels one period of a wide dashed pen lays down on a horizontal line, as runs relative
// to the period's start: the platform's own drawing of a line one period long.
struct DashTile {
    int period = 0;
    std::vector<QRect> runs;
};

const DashTile &TileOf(const QPen &pen)
{
    static std::map<std::tuple<int, int, int, int>, DashTile> tiles;
    const int w = pen.width();
    DashTile &t = tiles[{w, static_cast<int>(pen.style()), static_cast<int>(pen.capStyle()),
                         static_cast<int>(pen.joinStyle())}];
    if (t.period > 0)
        return t;
    double units = 0;
    for (double d : pen.dashPattern())
        units += d;
    t.period = static_cast<int>(std::lround(units * w));
    const int pad = 2 * w + 4;
    QImage img(t.period + 2 * pad, 2 * pad + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen white = pen;
        white.setColor(Qt::white);
        p.setPen(white);
        p.drawLine(pad, pad, pad + t.period, pad);
    }
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width();) {
            if (qAlpha(row[x]) < 128) {
                ++x;
                continue;
            }
            int end = x;
            while (end < img.width() && qAlpha(row[end]) >= 128)
                ++end;
            t.runs.emplace_back(x - pad, y - pad, end - x, 1);
            x = end;
        }
    }
    return t;
}

// A wide dashed horizontal line drawn rightward in copy mode, where nothing transforms the
// painter: the same dash again and again, so the whole periods are filled as the pixels of one
// and only the last period or two, with the line's end, are drawn by the platform. Pixels
// that do not take the pen's full colour would not add up that way, hence copy mode and no
// antialiasing only. False when the line is not such a line.
bool DrawDashRun(QPainter &p, int x0, int y, int x1)
{
    const QPen pen = p.pen();
    if (pen.width() < 2 || pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen ||
        pen.style() == Qt::CustomDashLine || pen.dashOffset() != 0 || pen.color().alpha() != 255 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        p.testRenderHint(QPainter::Antialiasing) || !p.combinedTransform().isIdentity())
        return false;
    const DashTile &tile = TileOf(pen);
    const int P = tile.period;
    if (P <= 0 || x1 - x0 < 4 * P)
        return false;
    const int tail = x1 - (x1 - x0) % P - P;
    const QRect area = p.hasClipping() ? p.clipBoundingRect().toAlignedRect()
                                       : QRect(0, 0, p.device()->width(), p.device()->height());
    // Periods wholly left of what can show are passed over; the start keeps its phase.
    int from = x0;
    if (area.left() - 2 * P > from)
        from += (area.left() - 2 * P - from) / P * P;
    std::vector<QRect> rects;
    rects.reserve(static_cast<size_t>(std::max(0, (tail - from) / P + 1)) * tile.runs.size());
    for (int s = from; s < tail && s <= area.right() + P; s += P)
        for (const QRect &r : tile.runs)
            rects.push_back(r.translated(s, y));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(pen.color());
    p.drawRects(rects.data(), static_cast<int>(rects.size()));
    p.restore();
    p.drawLine(tail, y, x1, y);
    return true;
}
} // namespace

void TChartCanvas::Line(int x0, int y0, int x1, int y1)
{
    penPos_ = {x1, y1};
    if (clip_ &&
        !TrimToArea(x0, y0, x1, y1, QRect(clip_->Left, clip_->Top, clip_->Width(), clip_->Height()),
                    Pen.Width))
        return;
    QRect b = QRect(QPoint(std::min(x0, x1), std::min(y0, y1)),
                    QPoint(std::max(x0, x1), std::max(y0, y1)));
    const QLine line(x0, y0, x1, y1);
    Draw(
        b,
        [&](QPainter &p) {
            if (y0 != y1 || x0 >= x1 || !DrawDashRun(p, x0, y0, x1))
                p.drawLine(x0, y0, x1, y1);
        },
        true, false, &line);
}

void TChartCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    QRect b(left, top, std::max(1, right - left), std::max(1, bottom - top));
    Draw(
        b,
        [&](QPainter &p) {
            if (p.pen().style() == Qt::NoPen)
                p.drawRect(QRect(left, top, right - left, bottom - top));
            else
                p.drawRect(
                    QRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1)));
        },
        true, true);
}

void TChartCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    QRect b(left, top, std::max(1, right - left), std::max(1, bottom - top));
    Draw(
        b,
        [&](QPainter &p) {
            p.drawEllipse(
                QRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1)));
        },
        true, true);
}

void TChartCanvas::FillRect(const TRect &r)
{
    QRect b(r.Left, r.Top, r.Width(), r.Height());
    Draw(
        b,
        [&](QPainter &p) {
            if (Brush.Style != bsClear && Brush.Color != clNone)
                p.fillRect(b, QBrush(ToQColor(Brush.Color), QtBrushStyle(Brush.Style)));
        },
        false, true);
}

void TChartCanvas::Polygon(const std::vector<TPoint> &points)
{
    if (points.empty())
        return;
    QPolygon poly;
    for (const auto &pt : points)
        poly << QPoint(pt.X, pt.Y);
    Draw(
        poly.boundingRect(), [&](QPainter &p) { p.drawPolygon(poly); }, true, true);
}

void TChartCanvas::Polyline(const std::vector<TPoint> &points)
{
    if (points.size() < 2)
        return;
    QPolygon poly;
    for (const auto &pt : points)
        poly << QPoint(pt.X, pt.Y);
    Draw(
        poly.boundingRect(), [&](QPainter &p) { p.drawPolyline(poly); }, true, false);
    penPos_ = points.back();
}

QFont TChartCanvas::DrawFont() const
{
    return chart_ ? chart_->PaintFont(Font) : Font.ToQFont();
}

QPaintDevice *TChartCanvas::MeasureDevice() const
{
    if (painter_ && painter_->device())
        return painter_->device();
    return chart_ ? chart_->MeasureDevice() : nullptr;
}

const TChartCanvas::Metrics &TChartCanvas::Measure() const
{
    // Labels are measured and drawn by the hundred in one font: the metrics are kept until the
    // font or the device (or its resolution: a device may take the place of a freed one)
    // changes, and from one paint to the next, for a paint scales the fonts of its own.
    QPaintDevice *device = MeasureDevice();
    const int dpiX = device ? device->logicalDpiX() : 0, dpiY = device ? device->logicalDpiY() : 0;
    const TChartFont &k = Font;
    if (!metrics_ || metrics_->device != device || metrics_->dpiX != dpiX ||
        metrics_->dpiY != dpiY || metrics_->key.Name != k.Name || metrics_->key.Size != k.Size ||
        metrics_->key.Bold != k.Bold || metrics_->key.Italic != k.Italic ||
        metrics_->key.Underline != k.Underline) {
        const QFont f = DrawFont();
        const QFontMetrics fm(f, device);
        metrics_.emplace(
            Metrics{k, f, device, dpiX, dpiY, fm, fm.height(), fm.ascent(), fm.maxWidth()});
    }
    return *metrics_;
}

void TChartCanvas::TextOut(int x, int y, const std::string &text)
{
    if (text.empty() || Font.Color == clNone)
        return;
    const Metrics &m = Measure();
    const QFont f = m.font;
    const int ascent = m.ascent;
    const QString s = ToQString(text);
    // Only drawing onto the picture or in an exclusive mode goes by the text's box.
    const bool boxed = !painter_ || Pen.Mode != pmCopy;
    if (!boxed && clip_ && !s.contains(u'\t')) {
        // A text that cannot reach the clip is not laid out: a label far off the page. Glyphs
        // reach no more than a line height beyond the text's box.
        const int h = m.height;
        if (y - h >= clip_->Bottom || y + 2LL * h <= clip_->Top || x - h >= clip_->Right ||
            static_cast<long long>(x) + TextWidthBound(text) + h <= clip_->Left)
            return;
    }
    const QRect b =
        boxed ? QRect(x, y, m.metrics.horizontalAdvance(s) + 2, m.height + 1) : QRect(x, y, 1, 1);
    Draw(
        b,
        [&](QPainter &p) {
            p.setFont(f);
            p.setPen(ToQColor(Font.Color));
            p.drawText(x, y + ascent, s);
        },
        false, false);
}

int TChartCanvas::TextWidth(const std::string &text) const
{
    return Measure().metrics.horizontalAdvance(ToQString(text));
}

int TChartCanvas::TextWidthBound(const std::string &text) const
{
    const Metrics &m = Measure();
    const long long bound =
        static_cast<long long>(text.size()) * 2 * std::max(m.maxWidth, m.height);
    return static_cast<int>(std::min<long long>(bound, INT_MAX / 2));
}

int TChartCanvas::TextHeight(const std::string &) const
{
    return Measure().height;
}

void TChartCanvas::ClipRectangle(const TRect &r)
{
    clip_ = r;
}

void TChartCanvas::UnClipRectangle()
{
    clip_.reset();
}

} // namespace charting
