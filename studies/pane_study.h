#pragma once
// What the oscillators drawn in panes of their own share: the pane's vertical axis (made for
// the study and freed with it, so a study switched off leaves no axis behind), the annotation in
// the pane's top-left corner, the set-up of the series drawn against the pane, the placing of the
// annotation after the series has drawn, and the bar under a screen X.
#include "charting/Charting.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

namespace studies
{

// A pane study's label, drawn so that it fits its pane: in a pane too small for it, its lines
// are joined into fewer and its font gets smaller, down to a size still easily read, and the
// lines that still do not fit are left out from the end. Text() stays the whole label.
class PaneLabel : public charting::TAnnotationTool
{
  public:
    // The pane's axis, whose range the label keeps to.
    const charting::TChartAxis *Pane = nullptr;
    void Draw(Stage stage) override;
    // The label's lines as a paint shows them, and their font size, for a pane whose label
    // may reach down to `bottom` and right to `right`.
    std::string Fit(int bottom, int right);

    static constexpr int kFontSize = 8;
    static constexpr int kSmallestFontSize = 6;

  protected:
    std::string ShownText() const override { return shown_; }

  private:
    std::string shown_;
};

class PanePart
{
  public:
    explicit PanePart(TMDIChild &chart);
    ~PanePart();
    PanePart(const PanePart &) = delete;
    PanePart &operator=(const PanePart &) = delete;

    // The pane axis: band 85..100 until the chart lays the panes out, labels on the right, the
    // fixed range min..max; `increment` 0 lets the chart choose the label step.
    charting::TChartAxis *MakeAxis(double min, double max, double increment);
    // The annotation, hidden until the pane has first been drawn.
    charting::TAnnotationTool *MakeAnnotation(const std::string &firstText);
    // A series drawn against the pane axis, with the study's click handler; what it draws is
    // kept inside the pane and the window of bars.
    void SetUpSeries(charting::TChartSeries &series, charting::TSeriesClick onClick) const;

    // After the series has drawn: true when the pane has moved on screen, in which case the
    // annotation has been placed at the pane's top-left corner and the caller gives it the
    // value text of the last point (ShowText).
    bool PaneMoved();
    void ShowText(const std::string &text);
    void SetText(const std::string &text);

    // The nearest bar to screen X of the chart (may lie outside the bars).
    int BarAt(int x) const;
    // The point of `pointIndex` at `bar`, or 0 (none) outside it.
    static int PointAt(const std::vector<int> &pointIndex, int bar);

    // The fixed range again (after a zoom or scroll changed it).
    void ResetRange();

    charting::TChartAxis *Axis() const { return axis_; }
    charting::TAnnotationTool *Annotation() const { return annotation_.get(); }

  private:
    TMDIChild &chart_;
    charting::TChartAxis *axis_ = nullptr;
    double min_ = 0, max_ = 0;
    std::unique_ptr<PaneLabel> annotation_;
};

// The value labels of a pane with fixed levels (RSI 30, 50, 70): the chart's next-label event.
bool FixedPaneLabels(const charting::TChartAxis *pane, const charting::TChartAxis *axis,
                     const std::vector<double> &levels, int index, double &value, bool &stop);

} // namespace studies
