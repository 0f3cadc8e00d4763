/*
 * Holds an axis's value range and pixel span and converts between the two. Property setters go
 * through Changed, which has the chart repaint and, where asked, redo its layout first. Layout
 * results arrive through SetLayout and SetAutoRange, and readers call the chart's EnsureLayout
 * before using them. CalcXPosValueExact and CalcPosPoint are opposite mappings that interpolate
 * linearly between the range ends after Transform, which takes logarithms when UsesLog allows it.
 */
#include "charting/Axis.h"

#include "charting/Chart.h"

#include <algorithm>
#include <cmath>

namespace charting
{

TChartAxis::TChartAxis(TChart *chart, bool horizontal, bool otherSide)
    : chart_(chart), horizontal_(horizontal), otherSide_(otherSide)
{
    LabelsFont.Size = 8;
}

void TChartAxis::Changed(bool layout)
{
    if (!chart_)
        return;
    if (layout)
        chart_->LayoutChanged();
    chart_->Invalidate();
}

void TChartAxis::SetHorizontal(bool h)
{
    if (horizontal_ != h) {
        horizontal_ = h;
        Changed(true);
    }
}

double TChartAxis::Minimum() const
{
    // An automatic bound is a layout result, so the layout is brought up to date before it is
    // read; a fixed bound needs no chart.
    if (autoMin_ && chart_) {
        chart_->EnsureLayout();
        return autoMinValue_;
    }
    return min_;
}

double TChartAxis::Maximum() const
{
    if (autoMax_ && chart_) {
        chart_->EnsureLayout();
        return autoMaxValue_;
    }
    return max_;
}

void TChartAxis::SetMinimum(double v)
{
    min_ = v;
    autoMin_ = false;
    Changed(true);
}

void TChartAxis::SetMaximum(double v)
{
    max_ = v;
    autoMax_ = false;
    Changed(true);
}

void TChartAxis::SetMinMax(double min, double max)
{
    // An empty range of values (a pane with no point in the window, a price that did not
    // move) is widened by the axis's smallest step on each side: values keep their place in
    // the middle of the band and the labels stay. Bar windows are set as they are given.
    if (!horizontal_ && min == max && std::isfinite(min)) {
        // With increment_ at 0 the step is 1, so a flat 50 becomes 49 to 51.
        const double step = increment_ > 0 ? increment_ : 1;
        min -= step;
        max += step;
    }
    min_ = min;
    max_ = max;
    autoMin_ = autoMax_ = false;
    Changed(true);
}

void TChartAxis::SetAutomatic(bool a)
{
    if (!a) {
        // Switching automatic scaling off keeps the range in force.
        if (autoMin_)
            min_ = Minimum();
        if (autoMax_)
            max_ = Maximum();
    }
    // The flags change only after both reads above: with a flag already off, Minimum() would
    // return the old min_ instead of the automatic value.
    autoMin_ = autoMax_ = a;
    Changed(true);
}

void TChartAxis::SetAutomaticMinimum(bool a)
{
    if (!a && autoMin_)
        min_ = Minimum();
    autoMin_ = a;
    Changed(true);
}

void TChartAxis::SetAutomaticMaximum(bool a)
{
    if (!a && autoMax_)
        max_ = Maximum();
    autoMax_ = a;
    Changed(true);
}

void TChartAxis::SetLogarithmic(bool l)
{
    log_ = l;
    Changed(true);
}

void TChartAxis::SetInverted(bool i)
{
    inverted_ = i;
    Changed(false);
}

void TChartAxis::SetStartPosition(double p)
{
    if (start_ != p) {
        start_ = p;
        Changed(true);
    }
}

void TChartAxis::SetEndPosition(double p)
{
    if (end_ != p) {
        end_ = p;
        Changed(true);
    }
}

void TChartAxis::SetOtherSide(bool o)
{
    otherSide_ = o;
    Changed(true);
}

void TChartAxis::SetVisible(bool v)
{
    if (visible_ != v) {
        visible_ = v;
        Changed(true);
    }
}

void TChartAxis::SetIncrement(double v)
{
    increment_ = v;
    Changed(false);
}

void TChartAxis::SetValueFormat(const std::string &f)
{
    valueFormat_ = f;
    Changed(true);
}

void TChartAxis::SetLabelStyle(TAxisLabelStyle s)
{
    labelStyle_ = s;
    Changed(false);
}

// Stores the positions without calling Changed, so recording a layout does not ask for another
// one.
void TChartAxis::SetLayout(int startPos, int endPos, int linePos, int labelSize)
{
    startPos_ = startPos;
    endPos_ = endPos;
    linePos_ = linePos;
    labelSize_ = labelSize;
}

void TChartAxis::SetAutoRange(double min, double max)
{
    autoMinValue_ = min;
    autoMaxValue_ = max;
}

bool TChartAxis::UsesLog() const
{
    // A range that reaches zero or below, such as 0 to 100, is mapped linearly even with log_ set.
    return log_ && Minimum() > 0 && Maximum() > 0;
}

double TChartAxis::Transform(double v) const
{
    if (!UsesLog())
        return v;
    // A value without a logarithm is treated as a tiny positive one, which keeps the result finite
    // and puts it far below the range.
    return std::log(v > 0 ? v : 1e-300);
}

double TChartAxis::Untransform(double t) const
{
    return UsesLog() ? std::exp(t) : t;
}

int TChartAxis::IStartPos() const
{
    if (chart_)
        chart_->EnsureLayout();
    return startPos_;
}

int TChartAxis::IEndPos() const
{
    if (chart_)
        chart_->EnsureLayout();
    return endPos_;
}

double TChartAxis::CalcXPosValueExact(double value) const
{
    const double s = IStartPos(), e = IEndPos();
    const double tmin = Transform(Minimum()), tmax = Transform(Maximum());
    const double range = tmax - tmin;
    // An empty range would divide by zero, so every value lands in the middle of the span.
    if (range == 0 || !std::isfinite(range))
        return (s + e) / 2;
    // For 25 in a linear range 0 to 100 on pixels 100 to 300, f is 0.25: x is 150, but y is 250
    // because pixels grow downward. Inverting swaps the two results.
    const double f = (Transform(value) - tmin) / range;
    if (horizontal_)
        return inverted_ ? e - f * (e - s) : s + f * (e - s);
    return inverted_ ? s + f * (e - s) : e - f * (e - s);
}

int TChartAxis::CalcPosValue(double value) const
{
    double p = CalcXPosValueExact(value);
    // NaN would pass through the clamp, and the clamp keeps far-off values within int for the
    // cast.
    if (!std::isfinite(p))
        p = 0;
    p = std::clamp(p, -1.0e7, 1.0e7);
    return static_cast<int>(std::lround(p));
}

double TChartAxis::CalcPosPoint(int pixel) const
{
    const double s = IStartPos(), e = IEndPos();
    const double tmin = Transform(Minimum()), tmax = Transform(Maximum());
    if (e == s)
        return Minimum();
    double f;
    if (horizontal_)
        f = inverted_ ? (e - pixel) / (e - s) : (pixel - s) / (e - s);
    else
        f = inverted_ ? (pixel - s) / (e - s) : (e - pixel) / (e - s);
    // Interpolates before undoing the logarithm: halfway along a logarithmic range 1 to 100 is 10,
    // not 50.
    return Untransform(tmin + f * (tmax - tmin));
}

bool TChartAxis::Clicked(int x, int y) const
{
    if (!visible_ || !chart_)
        return false;
    chart_->EnsureLayout();
    const int lo = std::min(startPos_, endPos_), hi = std::max(startPos_, endPos_);
    // At least 4 pixels deep, so an axis with little or no label space can still be hit.
    const int size = std::max(labelSize_, 4);
    if (horizontal_) {
        if (x < lo || x > hi)
            return false;
        if (otherSide_) // top axis
            return y <= linePos_ && y >= linePos_ - size;
        // The strip runs from the line away from the plot, both edges included: a line at 200 with
        // size 20 takes y from 200 to 220.
        return y >= linePos_ && y <= linePos_ + size;
    }
    if (y < lo || y > hi)
        return false;
    if (otherSide_)
        return x >= linePos_ && x <= linePos_ + size;
    return x <= linePos_ && x >= linePos_ - size;
}

} // namespace charting
