// Series of the chart. Every series holds its points in contiguous arrays: X values (the bar
// index for bar-based series), one or more value lists, an X label per point (the bar's date
// text) and a per-point colour (clDefault = the series colour, clNone = a null point that is not
// drawn). Painting visits only the points inside the bottom axis window. Labels that are all
// whole numbers (the bars' day serials) are kept as numbers and made into text when asked for,
// so a series of a million bars holds no million strings.
#pragma once

#include "charting/Types.h"

#include <QCursor>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace charting
{

class TChart;
class TChartAxis;
class TChartSeries;
class TChartCanvas;

// The first index of [from, to) where `holds` stops holding, when it holds on a leading run
// and on nothing after it: a lower or upper bound searched through a list's own indexing.
template <class Holds> int PartitionIndex(int from, int to, Holds holds)
{
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (holds(mid))
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

// A list of values. The X list of bars taken over by index holds 0 to n - 1 without storing
// them (a million bars would fault in 8 MB for it); the values are stored the first time the
// list is changed other than by appending the next index, or asked for as a whole.
class TChartValueList
{
  public:
    explicit TChartValueList(TChartSeries *owner) : owner_(owner) {}
    int Count() const { return static_cast<int>(indexed_ ? indices_ : v_.size()); }
    double operator[](int i) const
    {
        return indexed_ ? static_cast<double>(i) : v_[static_cast<size_t>(i)];
    }
    double Value(int i) const;
    void SetValue(int i, double value);
    const std::vector<double> &Values() const { return Stored(); }
    // Informational: the values are day serials. Kept for the program's own use.
    bool DateTime = false;

  private:
    friend class TChartSeries;
    // The values as a stored list, stored now if the list held indices only.
    std::vector<double> &Stored() const;
    // The list becomes 0 to n - 1, not stored.
    void SetIndices(size_t n);
    TChartSeries *owner_;
    mutable std::vector<double> v_;
    mutable bool indexed_ = false;
    size_t indices_ = 0; // the count while indexed_
};

enum TSeriesPointerStyle {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiagCross,
    psStar,
    psDiamond,
    psSmallDot,
    psNothing
};

// The mark drawn at a point; HorizSize and VertSize are half sizes (the pointer spans
// 2 x size + 1 pixels around the point).
struct TSeriesPointer {
    bool Visible = false;
    TSeriesPointerStyle Style = psRectangle;
    int HorizSize = 4;
    int VertSize = 4;
    TChartPen Pen;
    TChartBrush Brush{clDefault, bsSolid}; // clDefault: the point's colour
    bool Draw3D = false;
};

enum TSeriesMarksStyle { smsValue, smsLabel };

struct TSeriesMarks {
    bool Visible = false;
    TSeriesMarksStyle Style = smsLabel;
    TChartFont Font;
    TColor BackColor = clWhite;
    TColor ShadowColor = clGray;
    bool Transparent = false;
};

using TSeriesNotify = std::function<void(TChartSeries *Sender)>;
using TSeriesClick = std::function<void(TChartSeries *Sender, int ValueIndex, TMouseButton Button,
                                        TShiftState Shift, int X, int Y)>;

class TChartSeries
{
  public:
    TChartSeries();
    virtual ~TChartSeries();
    TChartSeries(const TChartSeries &) = delete;
    TChartSeries &operator=(const TChartSeries &) = delete;

    // Attaching to a chart appends the series to its series list; nullptr detaches it. The
    // series is not owned by the chart unless it was made with TChart::AddSeries.
    TChart *ParentChart() const { return chart_; }
    void SetParentChart(TChart *chart);

    const std::string &Name() const { return name_; }
    void SetName(const std::string &n) { name_ = n; }
    bool Active() const { return active_; }
    void SetActive(bool a);
    TColor SeriesColor() const { return color_; }
    void SetSeriesColor(TColor c);

    // Axes: by default the bottom and the left axis of the parent chart.
    TChartAxis *HorizAxis() const;
    TChartAxis *VertAxis() const;
    void SetHorizAxis(TChartAxis *a);
    void SetVertAxis(TChartAxis *a);
    void SetCustomVertAxis(TChartAxis *a) { SetVertAxis(a); }

    // Appearance; changes show at the next paint.
    TChartPen Pen;
    TChartBrush Brush;
    TSeriesMarks Marks;
    bool ShowInLegend = true;
    Qt::CursorShape Cursor = Qt::ArrowCursor; // shown while the mouse is over a point
    int Tag = 0;

    TChartValueList XValues{this};
    TChartValueList YValues{this};

    // Points.
    int Count() const { return XValues.Count(); }
    int AddXY(double x, double y, const std::string &label = {}, TColor color = clDefault);
    int AddY(double y, const std::string &label = {}, TColor color = clDefault);
    int AddNullXY(double x, double y, const std::string &label = {});
    // Appends x.size() points without labels, as AddXY would one by one, with one change
    // notice for all of them; `colors` is empty (the series colour) or holds one per point.
    void AddXYs(std::span<const double> x, std::span<const double> y,
                std::span<const TColor> colors = {});
    virtual void Clear();
    virtual void Delete(int index);
    void Reserve(int n);
    double XValue(int i) const { return XValues[i]; }
    double YValue(int i) const { return YValues[i]; }
    std::string XLabel(int i) const;
    // Point i's label when the labels are held as whole numbers (no text made); false when
    // they are held as text or point i has none: XLabel then tells.
    bool NumberLabel(int i, long long &value) const;
    // Every point's label as a whole number, one per point, while the series holds them so;
    // empty otherwise (no labels, or labels held as text: XLabel then tells). Valid until the
    // points or their labels change.
    std::span<const int> NumberLabels() const;
    void SetXLabel(int i, const std::string &label);
    bool HasLabels() const { return hasLabels_; }
    TColor ValueColor(int i) const;
    void SetValueColor(int i, TColor c);
    bool IsNull(int i) const { return ValueColor(i) == clNone; }
    double MinXValue() const;
    double MaxXValue() const;

    // Pixel conversions through the series' axes.
    int CalcXPos(int index) const;
    int CalcYPos(int index) const;
    int CalcXPosValue(double v) const;
    int CalcYPosValue(double v) const;
    double XScreenToValue(int px) const;
    double YScreenToValue(int py) const;

    // Points inside the bottom axis window: first and last index, -1 when none.
    int FirstValueIndex() const;
    int LastValueIndex() const;

    // Painting. DrawValue draws one point on the chart canvas; a derived series may override it
    // to change colours per point and call the base to draw.
    virtual void DrawValue(int ValueIndex);
    virtual void DrawAllValues();
    // The index of the point at pixel (x, y), or -1. A series is hit only where it was drawn:
    // outside the clip of its last drawing on the chart's own picture (its pane, say) a line
    // that runs on unseen is not under the mouse.
    int Clicked(int x, int y) const;
    // Where the series was last drawn on the chart's own picture (its clip; none: unclipped,
    // or not drawn there yet).
    const std::optional<TRect> &DrawnArea() const { return drawnArea_; }
    // The value range of the points first..last, for automatic axes.
    virtual void ValueRange(int first, int last, double &lo, double &hi) const;
    // Whether the series' points are limited by the bottom axis window (shapes are not).
    virtual bool UsesWindow() const { return true; }

    TSeriesNotify OnBeforeDrawValues;
    TSeriesNotify OnAfterDrawValues;
    TSeriesClick OnClick;

    // Used by the chart.
    void SetDrawnArea(const std::optional<TRect> &area) { drawnArea_ = area; }
    void Changed();
    void Detach() { chart_ = nullptr; }
    void VisibleRange(int &first, int &last) const;

  protected:
    // The hit test of the series' kind, wherever its points lie.
    virtual int ClickedIndex(int x, int y) const;
    void RegisterList(TChartValueList *list) { lists_.push_back(list); }
    // Replaces every point: X from 0 to n - 1 (n = the size of `values` of each registered
    // list, Y among them, which all must have), the lists' values taken over without a copy,
    // the labels the whole numbers `labels` (empty: none), no colours of their own.
    void TakeIndexedPoints(std::vector<std::pair<TChartValueList *, std::vector<double> *>> values,
                           std::vector<int> &&labels);
    static std::vector<double> &Raw(TChartValueList &l) { return l.Stored(); }
    int AppendPoint(double x, const std::string &label, TColor color);
    TChartCanvas *Canvas() const;
    TColor PointColor(int i) const; // the per-point colour, or the series colour
    void DrawPointer(const TSeriesPointer &p, int x, int y, TColor color);
    void DrawMark(int index, int x, int y);
    virtual void DrawMarks(int first, int last);

  private:
    friend class TChartValueList;
    TChart *chart_ = nullptr;
    std::string name_;
    bool active_ = true;
    TColor color_ = clRed;
    TChartAxis *horiz_ = nullptr;
    TChartAxis *vert_ = nullptr;
    void LabelsToText();
    std::vector<TChartValueList *> lists_;
    std::vector<std::string> labels_;
    std::vector<int> numberLabels_; // the labels while numbers_ is set
    bool numbers_ = false;
    // The colours of the points from colorsFrom_ to the last one: empty until a point gets a
    // colour of its own, and only from the first such point on (the blank bars at the end of a
    // long chart need no colour for every bar before them).
    std::vector<TColor> colors_;
    size_t colorsFrom_ = 0;
    bool hasLabels_ = false;
    bool sorted_ = true;
    std::optional<TRect> drawnArea_;
};

enum TCandleStyle { csCandleStick = 0, csCandleBar = 1, csOpenClose = 2, csLine = 3 };

class TCandleSeries : public TChartSeries
{
  public:
    TCandleSeries();
    TChartValueList OpenValues{this};
    TChartValueList HighValues{this};
    TChartValueList LowValues{this};
    TChartValueList &CloseValues = YValues;

    int AddCandle(double x, double open, double high, double low, double close,
                  const std::string &label = {}, TColor color = clDefault);
    // Replaces every candle by bars 0 to n - 1 whose prices are taken over (moved, not copied)
    // from the four lists, labelled by the whole numbers `labels` (one per bar, or none). The
    // lists must have one size.
    void TakeBars(std::vector<double> &&open, std::vector<double> &&high, std::vector<double> &&low,
                  std::vector<double> &&close, std::vector<int> &&labels);

    TCandleStyle CandleStyle = csCandleBar;
    int CandleWidth = 4;
    TColor UpCloseColor = clWhite;
    TColor DownCloseColor = clRed;
    bool ShowOpenTick = true;
    bool ShowCloseTick = true;

    void DrawValue(int ValueIndex) override;
    void DrawAllValues() override;
    int ClickedIndex(int x, int y) const override;
    void ValueRange(int first, int last, double &lo, double &hi) const override;

  private:
    bool havePrev_ = false;
    int prevX_ = 0, prevY_ = 0;
};

class TLineSeries : public TChartSeries
{
  public:
    TLineSeries();
    TChartPen &LinePen = Pen;
    TSeriesPointer Pointer;
    void DrawValue(int ValueIndex) override;
    void DrawAllValues() override;
    int ClickedIndex(int x, int y) const override;

  protected:
    int first_ = -1, last_ = -1;
};

// A line drawn as one polyline per run of non-null points, in the series colour.
class TFastLineSeries : public TLineSeries
{
  public:
    void DrawAllValues() override;
};

class TPointSeries : public TChartSeries
{
  public:
    TPointSeries();
    TSeriesPointer Pointer;
    void DrawValue(int ValueIndex) override;
    int ClickedIndex(int x, int y) const override;
};

// A line whose area down to the origin (or to the bottom of the axis band) is filled.
class TAreaSeries : public TLineSeries
{
  public:
    TAreaSeries();
    TChartBrush AreaBrush{clDefault, bsSolid};
    bool UseYOrigin = false;
    double YOrigin = 0;
    void DrawAllValues() override;
    void ValueRange(int first, int last, double &lo, double &hi) const override;
};

// Vertical bars from the origin (or the bottom of the axis band) to each value.
class TVolumeSeries : public TChartSeries
{
  public:
    TVolumeSeries();
    TChartValueList &VolumeValues = YValues;
    bool UseYOrigin = false;
    double YOrigin = 0;
    void DrawValue(int ValueIndex) override;
    int ClickedIndex(int x, int y) const override;
    void ValueRange(int first, int last, double &lo, double &hi) const override;
};

// Arrows from (X, Y) to (EndX, EndY); the mark, when shown, sits at the arrow's end.
class TArrowSeries : public TChartSeries
{
  public:
    TArrowSeries();
    TChartValueList &StartXValues = XValues;
    TChartValueList &StartYValues = YValues;
    TChartValueList EndXValues{this};
    TChartValueList EndYValues{this};
    int ArrowWidth = 8;
    int ArrowHeight = 8;
    int AddArrow(double x0, double y0, double x1, double y1, const std::string &label = {},
                 TColor color = clDefault);
    void DrawValue(int ValueIndex) override;
    void DrawMarks(int first, int last) override;
    int ClickedIndex(int x, int y) const override;
    void ValueRange(int first, int last, double &lo, double &hi) const override;
};

enum TChartShapeStyle {
    chasRectangle = 0,
    chasCircle = 1,
    chasVertLine = 2,
    chasHorizLine = 3,
    chasTriangle = 4,
    chasInvertTriangle = 5,
    chasLine = 6,
    chasDiamond = 7
};
enum TChartShapeXYStyle { xysPixels, xysAxis, xysAxisOrigin };
enum TShapeAlignment { taLeftJustify, taCenter, taRightJustify };
enum TShapeVertAlign { vaTop, vaCenter, vaBottom };

// A box, ellipse, triangle or diamond between two corners with lines of text: the notes.
// In xysAxis the corners are axis values, in xysPixels widget pixels.
class TChartShape : public TChartSeries
{
  public:
    TChartShape();
    double X0() const { return x0_; }
    double Y0() const { return y0_; }
    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    void SetX0(double v);
    void SetY0(double v);
    void SetX1(double v);
    void SetY1(double v);
    int Style() const { return style_; }
    void SetStyle(int s); // a TChartShapeStyle code; unknown codes draw as rectangles
    const std::vector<std::string> &Text() const { return text_; }
    void SetText(const std::vector<std::string> &lines);
    TChartFont Font;
    TShapeAlignment Alignment = taCenter;
    TShapeVertAlign VertAlign = vaCenter;
    TChartShapeXYStyle XYStyle = xysAxis;
    bool Transparent = false;

    // The shape's pixel rectangle by the current scale.
    TRect Bounds() const;
    void DrawAllValues() override;
    int ClickedIndex(int x, int y) const override;
    void ValueRange(int first, int last, double &lo, double &hi) const override;
    bool UsesWindow() const override { return false; }
    void Clear() override;

  private:
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    int style_ = chasRectangle;
    std::vector<std::string> text_;
};

} // namespace charting
