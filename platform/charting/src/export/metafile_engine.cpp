/*
 * Turns painting done with a QPainter into pen, brush, font and figure calls on a GdiSink. Record
 * hands the caller a painter on a Device, whose Engine first takes in the painter's changed state
 * through updateState and then gets the figures. Shapes are mapped to device points, fitted to one
 * clip rectangle where clipping is on, rounded to whole pixels and sent. Pens, brushes, fonts and
 * text colours go out just before the figure that needs them, and only when they differ from the
 * last ones sent.
 */
#include "metafile_engine.h"

#include "charting/Types.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextItem>

#include <cmath>
#include <optional>

namespace charting::metafile
{

namespace
{

// Appends the lowest byte first, so 3780 (0x0EC4) in four bytes becomes C4 0E 00 00.
void PutLe(std::vector<unsigned char> &out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::uint32_t ToColorRef(const QColor &c)
{
    return ColorRef(c.red(), c.green(), c.blue());
}

// Keeps the painter's state (xf_, pen_, brush_, font_, clip_) apart from what the sink last
// received (the sent members). The sink is held by reference and must outlive the engine.
class Engine : public QPaintEngine
{
  public:
    // Claiming all features keeps QPainter from emulating some of them itself, so transform and
    // clip arrive as state and are applied here.
    explicit Engine(GdiSink &sink) : QPaintEngine(QPaintEngine::AllFeatures), sink_(sink) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Qt passes only what changed, marked by the dirty flags, so members whose flag is clear keep
    // their earlier values. Nothing is sent to the sink yet.
    void updateState(const QPaintEngineState &s) override
    {
        const DirtyFlags f = s.state();
        // The transform must be taken before the clip, because the clip shapes below are mapped to
        // device points with xf_.
        if (f & DirtyTransform)
            xf_ = s.transform();
        if (f & DirtyPen)
            pen_ = s.pen();
        if (f & DirtyBrush)
            brush_ = s.brush();
        if (f & DirtyFont)
            font_ = s.font();
        // A region or path is reduced to the bounding rectangle of its mapped shape, the one clip
        // form the rest of the engine knows.
        if (f & DirtyClipRegion)
            ApplyClip(s.clipOperation(), xf_.mapRect(QRectF(s.clipRegion().boundingRect())));
        if (f & DirtyClipPath)
            ApplyClip(s.clipOperation(), xf_.mapRect(s.clipPath().boundingRect()));
        // Comes after the two clip steps because ApplyClip switches clipping on, and a disabled
        // clip must win over that. With no clip set, enabling has no effect.
        if (f & DirtyClipEnabled)
            clipOn_ = s.isClipEnabled() && hasClip_;
    }

    void drawLines(const QLineF *lines, int count) override
    {
        if (!SendPen())
            return;
        for (int i = 0; i < count; ++i) {
            QPointF a = xf_.map(lines[i].p1()), b = xf_.map(lines[i].p2());
            if (ClipSegment(a, b))
                sink_.Polyline({Pt(a), Pt(b)});
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count < 2)
            return;
        QPolygonF poly;
        for (int i = 0; i < count; ++i)
            poly << xf_.map(points[i]);
        // The points are already mapped here, and both helpers expect device points. Every mode
        // but the polyline is treated as a closed figure.
        if (mode == PolylineMode)
            Polyline(poly);
        else
            Fill(poly);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // A GDI rectangle has upright sides only, so a turned or sheared one goes out as a
            // polygon of its mapped corners.
            if (!xf_.isAffine() || xf_.isRotating()) {
                Fill(xf_.map(QPolygonF(rects[i])));
                continue;
            }
            QRectF r = xf_.mapRect(rects[i]);
            if (clipOn_) {
                // The outline of a clipped rectangle must not show at the clip's edges: the
                // part outside goes, the rest is filled and outlined as far as it shows.
                if (!r.intersects(clip_))
                    continue;
                if (!clip_.contains(r)) {
                    Fill(QPolygonF(r));
                    continue;
                }
            }
            // Both are called before the test, so that neither is skipped: an absent pen or brush
            // must still be selected as null or hollow, or the sink would draw with the one
            // selected before.
            const bool pen = SendPen(true), brush = SendBrush();
            if (!pen && !brush)
                continue;
            // GDI leaves out the right and bottom edges that a QPainter rectangle includes.
            sink_.Rectangle(Round(r.left()), Round(r.top()), Round(r.right()) + 1,
                            Round(r.bottom()) + 1);
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawEllipse(const QRectF &rect) override
    {
        const QRectF r = xf_.mapRect(rect);
        if (clipOn_ && !clip_.intersects(r))
            return;
        // The null pen and hollow brush are sent here too, for the same reason as for rectangles.
        // The added 1 again makes up for the edges GDI leaves out.
        const bool pen = SendPen(true), brush = SendBrush();
        if (pen || brush)
            sink_.Ellipse(Round(r.left()), Round(r.top()), Round(r.right()) + 1,
                          Round(r.bottom()) + 1);
    }
    void drawEllipse(const QRect &rect) override { drawEllipse(QRectF(rect)); }

    void drawPath(const QPainterPath &path) override
    {
        // The polygons come back already transformed, so they must not be mapped again. Without a
        // visible brush they are drawn as open lines, which adds no closing side and no edge along
        // the clip.
        const QList<QPolygonF> polys = path.toSubpathPolygons(xf_);
        const bool filled = brush_.style() != Qt::NoBrush && brush_.color().alpha() != 0;
        for (const QPolygonF &p : polys) {
            if (filled)
                Fill(p);
            else
                Polyline(p);
        }
    }

    void drawPoints(const QPointF *points, int count) override
    {
        if (!SendPen())
            return;
        for (int i = 0; i < count; ++i) {
            const QPointF p = xf_.map(points[i]);
            if (clipOn_ && !clip_.contains(p))
                continue;
            // GDI leaves out a line's last pixel, so a line one pixel to the right marks a single
            // dot.
            sink_.Polyline({Pt(p), Point{Round(p.x()) + 1, Round(p.y())}});
        }
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QPointF at = xf_.map(p);
        if (clipOn_ && !clip_.contains(at))
            return;
        const QFont f = item.font();
        Font font;
        // The pixel size is not positive when the font was set in points; it is then worked out at
        // 96 dots per inch, so 12 points give 16 pixels. The height is at least 1.
        font.height =
            f.pixelSize() > 0 ? f.pixelSize() : std::max(1, Round(f.pointSizeF() * 96.0 / 72.0));
        font.weight = f.weight();
        font.italic = f.italic();
        font.underline = f.underline();
        font.strikeOut = f.strikeOut();
        font.face = FromQString(f.family());
        if (!sentFont_ || !(*sentFont_ == font)) {
            sink_.SelectFont(font);
            sentFont_ = font;
        }
        // QPainter draws text in the pen's colour, so the text colour follows pen_ and is tracked
        // apart from the pen itself.
        const std::uint32_t color = ToColorRef(pen_.color());
        if (!sentTextColor_ || *sentTextColor_ != color) {
            sink_.SetTextColor(color);
            sentTextColor_ = color;
        }
        sink_.Text(Round(at.x()), Round(at.y()), FromQString(item.text()));
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags) override
    {
        // Widened to whole pixels and kept within the image; an empty result draws nothing.
        const QRect source = sr.toAlignedRect().intersected(image.rect());
        if (source.isEmpty())
            return;
        QRectF dest = xf_.mapRect(r);
        if (clipOn_ && !clip_.intersects(dest))
            return;
        // Cutting out the source area first means the sink gets a bitmap that it shows whole, with
        // no source offset to pass on.
        const Dib dib = MakeDib(image.copy(source));
        sink_.StretchDib(Round(dest.left()), Round(dest.top()), Round(dest.width()),
                         Round(dest.height()), dib);
    }

  private:
    static int Round(double v) { return static_cast<int>(std::lround(v)); }
    static Point Pt(const QPointF &p) { return {Round(p.x()), Round(p.y())}; }

    void ApplyClip(Qt::ClipOperation op, const QRectF &r)
    {
        if (op == Qt::NoClip) {
            hasClip_ = clipOn_ = false;
            return;
        }
        // Intersecting narrows the clip only while one is on; otherwise the new rectangle replaces
        // the old. With x from 0 to 100 active, intersecting with 50 to 150 leaves 50 to 100.
        clip_ = op == Qt::IntersectClip && clipOn_ ? clip_.intersected(r) : r;
        hasClip_ = clipOn_ = true;
    }

    // Sends the pen when it changed; false when nothing of a line would show.
    bool SendPen(bool allowNull = false)
    {
        Pen pen;
        // Lines and points stop here when the pen is invisible. Closed figures pass allowNull,
        // since their fill may still show, and get a null pen selected while the result stays
        // false.
        const bool none = pen_.style() == Qt::NoPen || pen_.color().alpha() == 0;
        if (none && !allowNull)
            return false;
        switch (pen_.style()) {
        case Qt::DashLine:
            pen.style = PenStyle::Dash;
            break;
        case Qt::DotLine:
            pen.style = PenStyle::Dot;
            break;
        case Qt::DashDotLine:
            pen.style = PenStyle::DashDot;
            break;
        case Qt::DashDotDotLine:
            pen.style = PenStyle::DashDotDot;
            break;
        // Takes solid pens, custom dash patterns and NoPen; the last is turned into the null style
        // below.
        default:
            pen.style = PenStyle::Solid;
        }
        if (none)
            pen.style = PenStyle::Null;
        // A width of 0 is Qt's thinnest line, one pixel at any scale, so it becomes 1.
        pen.width = std::max(1, Round(pen_.widthF()));
        pen.color = ToColorRef(pen_.color());
        // The optional is empty until the first pen is sent, which forces that first selection.
        if (!sentPen_ || !(*sentPen_ == pen)) {
            sink_.SelectPen(pen);
            sentPen_ = pen;
        }
        return !none;
    }

    // Sends the brush when it changed; false when the brush fills nothing.
    bool SendBrush()
    {
        Brush brush;
        brush.hollow = brush_.style() == Qt::NoBrush || brush_.color().alpha() == 0;
        // Hollow brushes share colour 0, so two of them compare equal and cause no new selection.
        brush.color = brush.hollow ? 0 : ToColorRef(brush_.color());
        if (!sentBrush_ || !(*sentBrush_ == brush)) {
            sink_.SelectBrush(brush);
            sentBrush_ = brush;
        }
        return !brush.hollow;
    }

    // Clips a segment to the clip rectangle (Liang-Barsky); false when nothing is left.
    bool ClipSegment(QPointF &a, QPointF &b) const
    {
        if (!clipOn_)
            return true;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        // The visible part runs from t0 to t1, as fractions of the way from a to b. For x from 0
        // to 100, a segment from (-50, 50) to (150, 50) has dx = 200; the left side gives t0 =
        // 50/200 = 0.25, the right side t1 = 150/200 = 0.75, leaving (0, 50) to (100, 50).
        double t0 = 0, t1 = 1;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - clip_.left(), clip_.right() - a.x(), a.y() - clip_.top(),
                             clip_.bottom() - a.y()};
        for (int i = 0; i < 4; ++i) {
            // The segment runs parallel to this side: it is either wholly outside, or this side
            // cuts nothing. This also avoids dividing by zero.
            if (p[i] == 0) {
                if (q[i] < 0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            // A negative p means the segment enters across this side, which can only raise t0; a
            // positive one means it leaves, which can only lower t1.
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
        // Both new ends are measured from the old start, which the next line overwrites.
        const QPointF start = a;
        a = start + QPointF(dx * t0, dy * t0);
        b = start + QPointF(dx * t1, dy * t1);
        return true;
    }

    // An open line through device points, cut where it leaves the clip rectangle.
    void Polyline(const QPolygonF &poly)
    {
        if (!SendPen())
            return;
        // Collects joined points for one call. When it is not empty, its last point is the start
        // of the current segment.
        std::vector<Point> run;
        for (int i = 1; i < poly.size(); ++i) {
            QPointF a = poly[i - 1], b = poly[i];
            const bool whole = !clipOn_ || (clip_.contains(a) && clip_.contains(b));
            if (!whole && !ClipSegment(a, b)) {
                if (run.size() > 1)
                    sink_.Polyline(run);
                run.clear();
                continue;
            }
            if (run.empty())
                run.push_back(Pt(a));
            run.push_back(Pt(b));
            // A cut segment ends the run, since the line may come back in elsewhere. For points
            // inside, outside, inside, two separate pieces are sent, with no line joining them
            // along the clip's edge.
            if (!whole) {
                sink_.Polyline(run);
                run.clear();
            }
        }
        if (run.size() > 1)
            sink_.Polyline(run);
    }

    // A closed figure in device points, filled with the brush and outlined with the pen.
    void Fill(QPolygonF poly)
    {
        // Cutting the shape itself adds sides along the clip, and the pen outlines them like the
        // others.
        if (clipOn_)
            poly = poly.intersected(QPolygonF(clip_));
        if (poly.size() < 3)
            return;
        const bool pen = SendPen(true), brush = SendBrush();
        if (!pen && !brush)
            return;
        std::vector<Point> points;
        for (const QPointF &p : poly)
            points.push_back(Pt(p));
        // The figure closes itself, so a repeated first point is dropped. The test comes after
        // rounding, when ends that were merely close may have become equal.
        if (points.size() > 1 && points.front().x == points.back().x &&
            points.front().y == points.back().y)
            points.pop_back();
        if (points.size() >= 3)
            sink_.Polygon(points);
    }

    GdiSink &sink_;
    QTransform xf_;
    QPen pen_;
    QBrush brush_;
    QFont font_;
    QRectF clip_;
    bool clipOn_ = false, hasClip_ = false;
    std::optional<Pen> sentPen_;
    std::optional<Brush> sentBrush_;
    std::optional<Font> sentFont_;
    std::optional<std::uint32_t> sentTextColor_;
};

// Reports a 96 dots per inch surface of the given size and owns the engine that the painter draws
// through.
class Device : public QPaintDevice
{
  public:
    Device(QSize size, GdiSink &sink) : size_(size), engine_(sink) {}
    QPaintEngine *paintEngine() const override { return &engine_; }

  protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // 25.4 millimetres per inch over 96 dots, kept in integers: 960 pixels give 254
            // millimetres.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return 0x7FFFFFFF;
        case PdmDepth:
            return 24;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

  private:
    QSize size_;
    // Mutable because paintEngine is const but must return an engine that can be changed.
    mutable Engine engine_;
};

} // namespace

Dib MakeDib(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Dib dib;
    dib.width = rgb.width();
    dib.height = rgb.height();
    // Rounds the row length up to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16, width
    // 4 needs 12 and stays there.
    const int stride = (dib.width * 3 + 3) & ~3;
    // The fields of the 40-byte BITMAPINFOHEADER, which starts with its own size; their order and
    // widths are fixed.
    PutLe(dib.header, 40, 4);
    PutLe(dib.header, std::uint32_t(dib.width), 4);
    PutLe(dib.header, std::uint32_t(dib.height), 4); // positive: rows bottom-up
    PutLe(dib.header, 1, 2);                         // planes
    PutLe(dib.header, 24, 2);                        // bits per pixel
    PutLe(dib.header, 0, 4);                         // no compression
    PutLe(dib.header, std::uint32_t(stride * dib.height), 4);
    PutLe(dib.header, 3780, 4); // 96 dots per inch, in dots per metre
    PutLe(dib.header, 3780, 4);
    PutLe(dib.header, 0, 4);
    PutLe(dib.header, 0, 4);
    // Filling with zeros first also sets the padding bytes, which the loop below does not write.
    dib.bits.assign(size_t(stride) * size_t(dib.height), 0);
    for (int y = 0; y < dib.height; ++y) {
        const uchar *src = rgb.constScanLine(y);
        // The picture's top row goes last: with height 3, row 0 is written at row 2 of the bitmap.
        unsigned char *dst = dib.bits.data() + size_t(dib.height - 1 - y) * size_t(stride);
        for (int x = 0; x < dib.width; ++x) {
            dst[3 * x] = src[3 * x + 2]; // blue, green, red
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return dib;
}

void Record(GdiSink &sink, QSize size, const std::function<void(QPainter &)> &paint)
{
    // The painter is declared after the device, so it is destroyed first and ends its painting
    // while the device and engine still exist.
    Device device(size, sink);
    QPainter painter(&device);
    paint(painter);
}

} // namespace charting::metafile
