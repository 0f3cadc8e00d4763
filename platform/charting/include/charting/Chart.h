// The chart widget: axes, series, tools, a canvas and the events of one paint.
//
// One paint runs in this order: layout (plotting rectangle and axis bands as they stand when the
// paint starts), OnBeforeDrawAxes, the axes with their labels (OnGetNextAxisLabel,
// OnGetAxisLabel), tools drawn behind the series, OnBeforeDrawSeries, each active series in list
// order (OnBeforeDrawValues, DrawValue per visible point, OnAfterDrawValues, only when the series
// has points in the window), the other tools, OnAfterDraw, and last the overlay (cursor lines,
// a zoom rectangle or a line being dragged). Band or margin changes made inside a paint show at
// the next paint, which the widget schedules by itself when they changed.
#pragma once

#include "charting/Axis.h"
#include "charting/Canvas.h"
#include "charting/Series.h"
#include "charting/Tools.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace charting
{

enum TMarginUnits { muPercent, muPixels };
enum TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };
enum TTitleAlignment { taTitleLeft, taTitleCenter, taTitleRight };

struct TChartTitle {
    std::vector<std::string> Text;
    TChartFont Font{{}, 10, clBlue, false, false, false};
    TTitleAlignment Alignment = taTitleCenter;
    bool Visible = true;
};

struct TChartWall {
    TColor Color = clWhite;
    TChartPen Pen;
    bool Visible = true;
};

class TChartZoom
{
  public:
    explicit TChartZoom(TChart *c) : chart_(c) {}
    bool Allow = true;
    int MinimumPixels = 16;
    // True while a zoom rectangle is being dragged; setting it false drops the rectangle.
    bool Active() const { return active_; }
    void SetActive(bool a);

  private:
    friend class TChart;
    TChart *chart_;
    bool active_ = false;
};

class TChart : public QWidget
{
    Q_OBJECT
  public:
    explicit TChart(QWidget *parent = nullptr);
    ~TChart() override;

  private:
    std::unique_ptr<TChartAxis> leftAxis_, rightAxis_, topAxis_, bottomAxis_;
    std::unique_ptr<TChartCanvas> canvas_;
    std::unique_ptr<TChartZoom> zoom_;

  public:
    TChartAxis *const LeftAxis;
    TChartAxis *const RightAxis;
    TChartAxis *const TopAxis;
    TChartAxis *const BottomAxis;
    TChartCanvas *const Canvas;
    TChartZoom *const Zoom;

    // Appearance; changes show at the next paint (Invalidate or Repaint).
    TChartTitle Title;
    TChartWall BackWall;
    TColor Color = clBtnFace; // around the plotting rectangle
    bool View3D = false;

    // Margins around everything, in percent of the chart size or in pixels.
    int MarginLeft() const { return margins_[0]; }
    int MarginTop() const { return margins_[1]; }
    int MarginRight() const { return margins_[2]; }
    int MarginBottom() const { return margins_[3]; }
    void SetMarginLeft(int v) { SetMargin(0, v); }
    void SetMarginTop(int v) { SetMargin(1, v); }
    void SetMarginRight(int v) { SetMargin(2, v); }
    void SetMarginBottom(int v) { SetMargin(3, v); }
    TMarginUnits MarginUnits() const { return marginUnits_; }
    void SetMarginUnits(TMarginUnits u);

    // Repainting. With AutoRepaint a change schedules a repaint; Repaint paints at once.
    bool AutoRepaint() const { return autoRepaint_; }
    void SetAutoRepaint(bool a) { autoRepaint_ = a; }
    void Invalidate();
    void Repaint();
    // Paints the whole chart onto any device (image, printer, metafile) in rect, in the
    // device's own pixels: every text is measured at the device's resolution, so a label keeps
    // its point size on a printer as on the screen.
    void PaintTo(QPaintDevice *device, const QRect &rect);
    void PaintTo(QPainter &painter, const QRect &rect);
    // The device texts are measured on: the one being painted, else the widget (the screen).
    QPaintDevice *MeasureDevice() const;
    // A chart font as the running paint draws it.
    QFont PaintFont(const TChartFont &f) const;
    // The plotting rectangle of the last paint (or of the current size before any paint).
    TRect ChartRect() const;

    // Custom axes belong to the chart and live as long as it does, unless freed: FreeCustomAxis
    // removes the axis (a series drawn against it goes back to the left axis).
    TChartAxis *AddCustomAxis();
    void FreeCustomAxis(TChartAxis *axis);
    int CustomAxisCount() const { return static_cast<int>(customAxes_.size()); }
    TChartAxis *CustomAxis(int i) const { return customAxes_.at(static_cast<size_t>(i)).get(); }
    std::vector<TChartAxis *> Axes() const;

    // Series list, in drawing order.
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries *Series(int i) const { return series_.at(static_cast<size_t>(i)); }
    int SeriesIndexOf(const TChartSeries *s) const;
    void ExchangeSeries(int a, int b);
    void SeriesDown(TChartSeries *s); // one place later in the list (drawn later)
    void SeriesUp(TChartSeries *s);
    // A series owned by the chart.
    template <class S, class... A> S *AddSeries(A &&...args)
    {
        auto s = std::make_unique<S>(std::forward<A>(args)...);
        S *p = s.get();
        ownedSeries_.push_back(std::move(s));
        p->SetParentChart(this);
        return p;
    }
    void FreeSeries(TChartSeries *s); // frees a chart-owned series
    // X extent of the active series on a horizontal axis.
    double MinXValue(const TChartAxis *axis) const;
    double MaxXValue(const TChartAxis *axis) const;

    // Tools, in drawing order. A tool owned by the chart:
    template <class T, class... A> T *AddTool(A &&...args)
    {
        auto t = std::make_unique<T>(std::forward<A>(args)...);
        T *p = t.get();
        ownedTools_.push_back(std::move(t));
        p->SetParentChart(this);
        return p;
    }
    int ToolCount() const { return static_cast<int>(tools_.size()); }
    TChartTool *Tool(int i) const { return tools_.at(static_cast<size_t>(i)); }

    // Paging of the bottom axis while it is automatic: pages of MaxPointsPerPage points, Page
    // from 1; with ScaleLastPage the last page holds a full page ending at the last point.
    int MaxPointsPerPage() const { return maxPointsPerPage_; }
    void SetMaxPointsPerPage(int n);
    bool ScaleLastPage() const { return scaleLastPage_; }
    void SetScaleLastPage(bool s);
    int Page() const { return page_; }
    void SetPage(int p);
    int NumPages() const;
    void NextPage() { SetPage(page_ + 1); }
    void PreviousPage() { SetPage(page_ - 1); }

    // Zoom and panning.
    TPanningMode AllowPanning = pmBoth;
    bool Zoomed() const { return zoomed_; }
    void SetZoomed(bool z) { zoomed_ = z; }
    void ZoomRect(const TRect &r); // zooms every axis to the pixel rectangle, raises OnZoom
    void UndoZoom();               // restores the ranges before the first zoom, OnUndoZoom

    // Paint events.
    std::function<void()> OnBeforeDrawAxes;
    std::function<void()> OnBeforeDrawSeries;
    std::function<void()> OnAfterDraw;
    std::function<void(TChartAxis *Sender, TChartSeries *Series, int ValueIndex,
                       std::string &LabelText)>
        OnGetAxisLabel;
    std::function<void(TChartAxis *Sender, int LabelIndex, double &LabelValue, bool &Stop)>
        OnGetNextAxisLabel;
    // Mouse and view events.
    std::function<void(TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown;
    std::function<void(TShiftState Shift, int X, int Y)> OnMouseMove;
    std::function<void(TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseUp;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(TChartSeries *Series, int ValueIndex, TMouseButton Button, TShiftState Shift,
                       int X, int Y)>
        OnClickSeries;
    // Asked before a press at (X, Y) is offered to the series under it: false keeps the press
    // from the series (the press still reaches OnMouseDown). Unset, every press is offered.
    std::function<bool(TMouseButton Button, int X, int Y)> OnAllowSeriesClick;
    std::function<void(TChartAxis *Axis, TMouseButton Button, TShiftState Shift, int X, int Y)>
        OnClickAxis;
    std::function<void()> OnScroll;
    std::function<void()> OnZoom;
    std::function<void()> OnUndoZoom;
    std::function<void()> OnResize;

    // Used by series, axes, tools and the canvas.
    void AttachSeries(TChartSeries *s);
    void DetachSeries(TChartSeries *s);
    void AttachTool(TChartTool *t);
    void DetachTool(TChartTool *t);
    void LayoutChanged();
    void EnsureLayout() const;
    bool Painting() const { return painting_; }
    QImage *Picture() { return picture_.isNull() ? nullptr : &picture_; }
    // While held (its series are being rebuilt) the chart paints nothing anew: the screen gets
    // the picture it has, or its own background where it has none of its size yet, never the
    // pixels that lay there before. Released, it paints what changed meanwhile.
    void HoldPicture(bool on);
    bool PictureHeld() const { return holding_; }
    void PictureChanged(const QRect &r);
    // The bottom axis window as the series see it: (min, max) of BottomAxis.
    void AutoRange(TChartAxis *axis, double &min, double &max) const;

  protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

  private:
    struct LayoutInputs {
        int w = 0, h = 0;
        int margins[4] = {0, 0, 0, 0};
        TMarginUnits units = muPercent;
        int titleLines = 0;
        std::vector<double> bands;
        bool operator==(const LayoutInputs &o) const;
    };
    LayoutInputs CurrentInputs(const QRect &r) const;
    void DoLayout(const QRect &r) const;
    void PaintChart(QPainter &p, const QRect &r, bool overlay);
    void SizePicture(const QSize &px, qreal dpr);
    void ShowPictureAsItIs(QPainter &wp, const QRect &r, const QSize &px, qreal dpr);
    void DrawTitle(const QRect &r);
    void DrawAxis(TChartAxis *axis);
    void DrawValueLabels(TChartAxis *axis);
    void DrawTextLabels(TChartAxis *axis, TChartSeries *s);
    void DrawSeries(TChartSeries *s);
    void DrawOverlay();
    void SetMargin(int i, int v);
    void ZoomBand(int x0, int y0, int x1, int y1);
    void FinishZoom(int x, int y);
    TShiftState ShiftOf(const QMouseEvent *e, bool dbl = false) const;
    void MouseDownAt(TMouseButton b, TShiftState s, int x, int y);

    std::vector<std::unique_ptr<TChartAxis>> customAxes_;
    std::vector<TChartSeries *> series_;
    std::vector<std::unique_ptr<TChartSeries>> ownedSeries_;
    std::vector<TChartTool *> tools_;
    std::vector<std::unique_ptr<TChartTool>> ownedTools_;

    int margins_[4] = {1, 1, 1, 1};
    TMarginUnits marginUnits_ = muPercent;
    bool autoRepaint_ = true;
    bool painting_ = false;
    bool screenPaint_ = false; // the paint is of the widget's own picture
    bool holding_ = false;
    bool needsPaint_ = true;
    bool updatePending_ = false;
    int followUps_ = 0;
    QImage picture_;
    // The pixels under picture_: kept across resizes, grown only when a larger size needs it.
    std::shared_ptr<std::vector<uchar>> pictureStore_;
    mutable bool layoutDirty_ = true;
    mutable TRect chartRect_;
    mutable LayoutInputs layoutInputs_;
    QRect paintRect_;
    QPaintDevice *paintDevice_ = nullptr;
    double fontScale_ = 1;

    int maxPointsPerPage_ = 0;
    bool scaleLastPage_ = true;
    int page_ = 1;

    bool zoomed_ = false;
    struct SavedRange {
        TChartAxis *axis;
        double min, max;
        bool autoMin, autoMax;
    };
    std::vector<SavedRange> savedRanges_;
    bool zoomDrag_ = false;
    bool zoomBandOn_ = false;
    int zx0_ = 0, zy0_ = 0, zx1_ = 0, zy1_ = 0;
    bool panning_ = false;
    int panX_ = 0, panY_ = 0;
    int downX_ = 0, downY_ = 0;
    bool moved_ = false;
    TChartTool *mouseTool_ = nullptr;
    bool seriesCursor_ = false;
    friend class TChartZoom;
};

} // namespace charting
