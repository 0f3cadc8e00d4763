// An axis of the chart: the bottom axis (bar positions), the left, right and top axes, and
// custom vertical axes whose bands (StartPosition..EndPosition, percent of the plotting
// rectangle's height from its top) split the chart into panes.
#pragma once

#include "charting/Types.h"

#include <string>
#include <vector>

namespace charting
{

class TChart;

enum TAxisLabelStyle { talAuto, talValue, talText, talNone };

struct TAxisGrid {
    bool Visible = true;
    TColor Color = clGray;
    TPenStyle Style = psDot;
};

struct TAxisTitle {
    std::string Caption;
    TChartFont Font;
};

// A text label as the last paint placed it: its pixel rectangle (Right and Bottom exclusive),
// the point it labels (-1 for a value label) and its text.
struct TAxisLabelBox {
    TRect Rect;
    int ValueIndex = -1;
    std::string Text;
};

class TChartAxis
{
  public:
    TChartAxis(TChart *chart, bool horizontal, bool otherSide);

    TChart *ParentChart() const { return chart_; }
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool h);
    bool IsCustom() const { return custom_; }

    // Range. Setting the minimum or maximum switches that end's automatic scaling off; SetMinMax
    // switches both off, and widens an empty range of a vertical axis by its increment (or 1)
    // on each side. An automatic end follows the series drawn against the axis (only the
    // points in the bottom axis window count for a vertical axis).
    double Minimum() const;
    double Maximum() const;
    void SetMinimum(double v);
    void SetMaximum(double v);
    void SetMinMax(double min, double max);
    bool Automatic() const { return autoMin_ && autoMax_; }
    void SetAutomatic(bool a);
    bool AutomaticMinimum() const { return autoMin_; }
    bool AutomaticMaximum() const { return autoMax_; }
    void SetAutomaticMinimum(bool a);
    void SetAutomaticMaximum(bool a);

    bool Logarithmic() const { return log_; }
    void SetLogarithmic(bool l);
    bool Inverted() const { return inverted_; }
    void SetInverted(bool i);

    // Band of a vertical axis in percent of the plotting rectangle's height, from its top.
    double StartPosition() const { return start_; }
    double EndPosition() const { return end_; }
    void SetStartPosition(double p);
    void SetEndPosition(double p);
    // A vertical axis on the right of the plotting rectangle (labels to its right).
    bool OtherSide() const { return otherSide_; }
    void SetOtherSide(bool o);

    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    // Smallest step between value labels.
    double Increment() const { return increment_; }
    void SetIncrement(double v);
    void SetDesiredIncrement(double v) { SetIncrement(v); }
    const std::string &ValueFormat() const { return valueFormat_; }
    void SetValueFormat(const std::string &f);
    bool LabelsOnAxis() const { return labelsOnAxis_; }
    void SetLabelsOnAxis(bool v) { labelsOnAxis_ = v; }
    bool LabelsMultiLine() const { return multiLine_; }
    void SetLabelsMultiLine(bool v) { multiLine_ = v; }
    TAxisLabelStyle LabelStyle() const { return labelStyle_; }
    void SetLabelStyle(TAxisLabelStyle s);

    // Appearance; changes show at the next paint.
    TAxisGrid Grid;
    TAxisTitle Title;
    TChartFont LabelsFont;
    TChartPen AxisPen;

    // Value to pixel (rounded to the whole pixel) and back, by the layout of the last paint.
    int CalcPosValue(double value) const;
    double CalcPosPoint(int pixel) const;
    int CalcXPosValue(double value) const { return CalcPosValue(value); }
    int CalcYPosValue(double value) const { return CalcPosValue(value); }
    double CalcXPosValueExact(double value) const;
    // First and last pixel of the axis band (left/right, or top/bottom).
    int IStartPos() const;
    int IEndPos() const;
    // True when (x, y) lies on the axis or its labels.
    bool Clicked(int x, int y) const;
    // The labels of the bottom or top axis drawn by the last paint, left to right.
    const std::vector<TAxisLabelBox> &LabelBoxes() const { return labelBoxes_; }

    // Used by the chart's layout.
    void SetLayout(int startPos, int endPos, int linePos, int labelSize);
    void SetAutoRange(double min, double max);
    int LinePos() const { return linePos_; }
    int LabelSize() const { return labelSize_; }
    void MarkCustom() { custom_ = true; }
    std::vector<TAxisLabelBox> &PaintedLabels() { return labelBoxes_; }
    void Detach() { chart_ = nullptr; }

  private:
    void Changed(bool layout);
    double Transform(double v) const;
    double Untransform(double t) const;
    bool UsesLog() const;

    TChart *chart_;
    bool horizontal_;
    bool otherSide_;
    bool custom_ = false;
    double min_ = 0, max_ = 0;
    double autoMinValue_ = 0, autoMaxValue_ = 0;
    bool autoMin_ = true, autoMax_ = true;
    bool log_ = false;
    bool inverted_ = false;
    double start_ = 0, end_ = 100;
    bool visible_ = true;
    double increment_ = 0;
    std::string valueFormat_ = "#,##0.###";
    bool labelsOnAxis_ = true;
    bool multiLine_ = false;
    TAxisLabelStyle labelStyle_ = talAuto;
    int startPos_ = 0, endPos_ = 0, linePos_ = 0, labelSize_ = 0;
    std::vector<TAxisLabelBox> labelBoxes_;
};

} // namespace charting
