// The chart's drawing surface. Inside a paint it draws onto the paint's device; outside a paint
// (rubber bands, cursor lines) it draws straight onto the picture on screen and refreshes only
// the pixels it touched, so an image drawn twice in an exclusive-or mode vanishes exactly.
#pragma once

#include "charting/Types.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QPaintDevice;
class QLine;

namespace charting
{

class TChart;

class TChartCanvas
{
  public:
    explicit TChartCanvas(TChart *chart) : chart_(chart) {}

    TChartPen Pen;
    TChartBrush Brush;
    TChartFont Font;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Line(int x0, int y0, int x1, int y1);
    TPoint PenPos() const { return penPos_; }

    // Outline with the pen, filled with the brush; Right and Bottom lie just outside.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void FillRect(const TRect &r); // brush only
    void Polygon(const std::vector<TPoint> &points);
    void Polyline(const std::vector<TPoint> &points);
    // Text in the canvas font with its top-left corner at (x, y); the background stays. Texts
    // are measured at the resolution of the device being drawn on.
    void TextOut(int x, int y, const std::string &text);
    int TextWidth(const std::string &text) const;
    int TextHeight(const std::string &text) const;
    // More than the text's width could be, found without laying the text out: twice the
    // widest glyph or the line height for every byte (a tab excepted).
    int TextWidthBound(const std::string &text) const;

    // Drawing is limited to the rectangle until UnClipRectangle.
    void ClipRectangle(const TRect &r);
    void UnClipRectangle();
    bool IsClipped() const { return clip_.has_value(); }
    const std::optional<TRect> &ClipRect() const { return clip_; }

    // True while a paint of the chart is running.
    bool Painting() const { return painter_ != nullptr; }

    // Inside a paint, between BeginBatch and EndBatch, the canvas keeps the painter's clip, pen
    // and brush from one drawing to the next and sets again only what changed: for drawing
    // hundreds of small things in a row. Nothing but the canvas may draw on the paint's
    // painter meanwhile. Outside a paint they do nothing.
    void BeginBatch();
    void EndBatch();

    // Used by the chart: routes drawing to the painter of the running paint.
    void BeginPaint(QPainter *painter);
    void EndPaint();
    QPainter *Painter() const { return painter_; }

  private:
    // The canvas font as drawn on the device, and its metrics.
    struct Metrics {
        TChartFont key; // the canvas font measured (its colour aside)
        QFont font;
        QPaintDevice *device;
        int dpiX, dpiY;
        QFontMetrics metrics;
        int height, ascent, maxWidth;
    };
    QPaintDevice *MeasureDevice() const;
    QFont DrawFont() const;
    const Metrics &Measure() const;
    void Draw(const QRect &bounds, const std::function<void(QPainter &)> &op, bool usePen,
              bool useBrush, const QLine *line = nullptr);
    void Apply(QPainter &p, bool usePen, bool useBrush) const;
    void DrawInBatch(const std::function<void(QPainter &)> &op, bool usePen, bool useBrush);
    struct BatchState {
        bool usePen, useBrush;
        TChartPen pen;
        TChartBrush brush;
    };

    TChart *chart_;
    QPainter *painter_ = nullptr;
    TPoint penPos_;
    std::optional<TRect> clip_;
    mutable std::optional<Metrics> metrics_;
    bool batch_ = false, batchSaved_ = false;
    std::optional<std::optional<TRect>> batchClip_; // the clip set on the painter, once set
    std::optional<BatchState> batchState_;          // what Apply last set on it
};

// A batch of drawings on the canvas for the lifetime of the guard.
class TCanvasBatch
{
  public:
    explicit TCanvasBatch(TChartCanvas &c) : c_(c) { c_.BeginBatch(); }
    ~TCanvasBatch() { c_.EndBatch(); }
    TCanvasBatch(const TCanvasBatch &) = delete;
    TCanvasBatch &operator=(const TCanvasBatch &) = delete;

  private:
    TChartCanvas &c_;
};

// Keeps the canvas pen, brush and font for the lifetime of the guard, so the chart's own
// drawing never changes what the program set on the canvas.
class TCanvasStateGuard
{
  public:
    explicit TCanvasStateGuard(TChartCanvas &c) : c_(c), pen_(c.Pen), brush_(c.Brush), font_(c.Font)
    {
    }
    ~TCanvasStateGuard()
    {
        c_.Pen = pen_;
        c_.Brush = brush_;
        c_.Font = font_;
    }
    TCanvasStateGuard(const TCanvasStateGuard &) = delete;
    TCanvasStateGuard &operator=(const TCanvasStateGuard &) = delete;

  private:
    TChartCanvas &c_;
    TChartPen pen_;
    TChartBrush brush_;
    TChartFont font_;
};

} // namespace charting
