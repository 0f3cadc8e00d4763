// Tools of the chart: annotation boxes, the line-drawing tool, the cursor lines, colour bands
// along an axis and dragging of series points.
#pragma once

#include "charting/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace charting
{

class TChart;
class TChartAxis;
class TChartSeries;

class TChartTool
{
  public:
    TChartTool();
    virtual ~TChartTool();
    TChartTool(const TChartTool &) = delete;
    TChartTool &operator=(const TChartTool &) = delete;

    // Attaching appends the tool to the chart's tool list; nullptr detaches it.
    TChart *ParentChart() const { return chart_; }
    void SetParentChart(TChart *chart);
    bool Active() const { return active_; }
    virtual void SetActive(bool a);

    // Painting stages: behind the series, after the series (before the after-draw event), and
    // the overlay drawn last, which holds the images that mouse moves erase by drawing again.
    enum Stage { BehindSeries, AfterSeries, Overlay };
    virtual void Draw(Stage) {}
    // Mouse input; a tool returns true when it takes the press for itself (no zoom or pan).
    virtual bool MouseDown(TMouseButton, TShiftState, int, int) { return false; }
    virtual void MouseMove(TShiftState, int, int) {}
    virtual void MouseUp(TMouseButton, TShiftState, int, int) {}

    void Detach() { chart_ = nullptr; }

  protected:
    void Changed();
    TChart *chart_ = nullptr;
    bool active_ = true;
};

enum TAnnotationPosition { ppLeftTop, ppLeftBottom, ppRightTop, ppRightBottom };

struct TAnnotationShape {
    bool CustomPosition = false;
    int Left = 0;
    int Top = 0;
    bool Visible = true; // the box; the text shows even when it is hidden
    TChartBrush Brush{clWhite, bsSolid};
    TChartPen Frame;
    TChartFont Font;
    bool Transparent = false;
};

struct TAnnotationCallout {
    bool Visible = false;
    bool ArrowVisible = true;
    int XPosition = 0; // pixel the callout line points at
    int YPosition = 0;
    TChartBrush Brush{clWhite, bsSolid};
    TChartPen Pen;
    TChartPen ArrowPen;
};

// A text box with lines separated by carriage returns, at a corner of the chart or at a custom
// pixel position, with an optional callout line.
class TAnnotationTool : public TChartTool
{
  public:
    const std::string &Text() const { return text_; }
    void SetText(const std::string &t);
    TAnnotationPosition Position = ppLeftTop;
    TAnnotationShape Shape;
    TAnnotationCallout Callout;
    // The box in pixels as placed by the last paint (empty before it).
    TRect Bounds() const { return bounds_; }
    std::function<void(TAnnotationTool *Sender, TMouseButton Button, TShiftState Shift, int X,
                       int Y)>
        OnClick;

    void Draw(Stage stage) override;
    bool MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
    TRect CalcBounds() const;
    // The box that `text` would take in the shape as it is set.
    TRect CalcBounds(const std::string &text) const;

  protected:
    // The text a paint draws: the tool's text, unless a kind of annotation shows it otherwise
    // (in fewer lines, say) while Text() stays as it was set.
    virtual std::string ShownText() const { return text_; }

  private:
    std::string text_;
    TRect bounds_;
};

// A line of the draw-line tool, in the values of the tool's series axes.
struct TDrawLine {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// Lines drawn by dragging with the left button (EnableDraw) and moved or stretched by dragging
// a line or one of its ends (EnableSelect). While a drag runs the line is rubber-banded with
// the canvas in exclusive-or mode.
class TDrawLineTool : public TChartTool
{
  public:
    TChartSeries *Series = nullptr; // the axes of the lines; without it bottom and left axis
    TChartPen Pen{clRed, 1, psSolid, pmCopy, true};
    bool EnableDraw = true;
    bool EnableSelect = true;

    int LineCount() const { return static_cast<int>(lines_.size()); }
    TDrawLine *Line(int i) const { return lines_.at(static_cast<size_t>(i)).get(); }
    TDrawLine *AddLine(double x0, double y0, double x1, double y1);
    void DeleteLine(TDrawLine *line); // frees the line
    void ClearLines();
    int IndexOf(const TDrawLine *line) const;
    // The line under pixel (x, y) (within 3 pixels), or nullptr.
    TDrawLine *Clicked(int x, int y) const;
    TDrawLine *Selected() const { return selected_; }

    std::function<void(TDrawLineTool *Sender)> OnNewLine;
    std::function<void(TDrawLineTool *Sender)> OnDraggedLine;
    std::function<void(TDrawLineTool *Sender)> OnSelect;

    void Draw(Stage stage) override;
    bool MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
    void MouseMove(TShiftState s, int x, int y) override;
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override;

  private:
    TChartAxis *HAxis() const;
    TChartAxis *VAxis() const;
    // Where the lines are drawn: the plotting rectangle, or the band of their pane.
    TRect Area() const;
    void BandLine(int x0, int y0, int x1, int y1);
    enum class Drag { None, New, Whole, Start, End };
    std::vector<std::unique_ptr<TDrawLine>> lines_;
    TDrawLine *selected_ = nullptr;
    Drag drag_ = Drag::None;
    int downX_ = 0, downY_ = 0;
    bool bandOn_ = false;
    int bx0_ = 0, by0_ = 0, bx1_ = 0, by1_ = 0;
    TDrawLine original_;
};

enum TCursorToolStyle { cssHorizontal, cssVertical, cssBoth };

// Vertical and/or horizontal lines across the plotting rectangle that follow the mouse; with a
// series and Snap the vertical line sits on the nearest visible point.
class TCursorTool : public TChartTool
{
  public:
    TCursorTool();
    TChartSeries *Series = nullptr;
    TCursorToolStyle Style() const { return style_; }
    void SetStyle(TCursorToolStyle s);
    bool FollowMouse = true;
    bool Snap = true;
    TChartPen Pen{clBlack, 1, psSolid, pmNot, true};
    double XValue() const { return xValue_; }
    double YValue() const { return yValue_; }
    void SetPosition(double xValue, double yValue);

    void SetActive(bool a) override;
    void Draw(Stage stage) override;
    void MouseMove(TShiftState s, int x, int y) override;

  private:
    void Erase();
    void Show();
    void Lines(int x, int y);
    TCursorToolStyle style_ = cssBoth;
    double xValue_ = 0, yValue_ = 0;
    bool positioned_ = false;
    bool drawn_ = false;
    int drawnX_ = 0, drawnY_ = 0;
    TCursorToolStyle drawnStyle_ = cssBoth;
};

// A band between two values of an axis, across the plotting rectangle.
class TColorBandTool : public TChartTool
{
  public:
    TChartAxis *Axis = nullptr;
    double StartValue = 0;
    double EndValue = 0;
    TColor Color = clWhite;
    int Transparency = 0; // percent
    TBrushStyle BrushStyle = bsSolid;
    TChartPen Pen{clBlack, 1, psSolid, pmCopy, false};
    bool DrawBehind = true;
    void Draw(Stage stage) override;
};

enum TDragPointStyle { dsX, dsY, dsBoth };

// Drags a point of its series with the left button; each move changes the point's values and
// repaints.
class TDragPointTool : public TChartTool
{
  public:
    TChartSeries *Series = nullptr;
    TDragPointStyle Style = dsBoth;
    std::function<void(TDragPointTool *Sender, int Index)> OnDrag;
    bool MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
    void MouseMove(TShiftState s, int x, int y) override;
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override;

  private:
    int index_ = -1;
};

} // namespace charting
