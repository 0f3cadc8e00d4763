#include "pane_study.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace charting;

namespace studies
{

namespace
{
// The label's lines with the last ones joined until `count` are left.
std::vector<std::string> Joined(std::vector<std::string> lines, size_t count)
{
    while (lines.size() > count && lines.size() > 1) {
        std::string last = lines.back();
        lines.pop_back();
        const size_t start = last.find_first_not_of(' ');
        lines.back() += "  " + (start == std::string::npos ? std::string() : last.substr(start));
    }
    return lines;
}

// Keeps a pane series' drawing inside its pane and the window of bars. An axis is fitted to the
// points inside the window only, so the line to a point just beyond a window edge that falls
// between two bars (after a pan, a zoom box or the scroll bar) can climb far past the pane's
// range, over the price pane or the pane next to it. The series' axis is looked up at each
// drawing: a pane freed before its series leaves the series unclipped.
void ClipToPane(TChartSeries *series)
{
    TChart *chart = series ? series->ParentChart() : nullptr;
    const TChartAxis *pane = series ? series->VertAxis() : nullptr;
    const TChartAxis *bottom = series ? series->HorizAxis() : nullptr;
    if (!chart || !pane || !bottom || !pane->IsCustom())
        return;
    TRect r;
    r.Left = bottom->CalcXPosValue(bottom->Minimum());
    r.Right = bottom->CalcXPosValue(bottom->Maximum()) + 1;
    r.Top = std::min(pane->IStartPos(), pane->IEndPos());
    r.Bottom = std::max(pane->IStartPos(), pane->IEndPos()) + 1;
    TChartCanvas &canvas = *chart->Canvas;
    if (const std::optional<TRect> &now = canvas.ClipRect()) {
        r.Left = std::max(r.Left, now->Left);
        r.Top = std::max(r.Top, now->Top);
        r.Right = std::min(r.Right, now->Right);
        r.Bottom = std::min(r.Bottom, now->Bottom);
    }
    canvas.ClipRectangle(r);
}

std::string LinesText(const std::vector<std::string> &lines)
{
    std::string text;
    for (size_t k = 0; k < lines.size(); ++k)
        text += (k ? "\r" : "") + lines[k];
    return text;
}
} // namespace

std::string PaneLabel::Fit(int bottom, int right)
{
    const std::vector<std::string> lines = SplitLines(Text());
    auto fits = [&](const std::string &text) {
        const TRect b = CalcBounds(text);
        return b.Bottom <= bottom && b.Right <= right;
    };
    // Every value, at the largest size that holds them, in as many of its own lines as fit.
    for (Shape.Font.Size = kFontSize; Shape.Font.Size >= kSmallestFontSize; --Shape.Font.Size)
        for (size_t count = lines.size(); count >= 1; --count) {
            const std::string text = LinesText(Joined(lines, count));
            if (fits(text))
                return text;
        }
    // Then the first lines that fit, at the smallest size.
    Shape.Font.Size = kSmallestFontSize;
    for (size_t n = lines.size(); n-- > 1;) {
        const std::vector<std::string> first(lines.begin(), lines.begin() + long(n));
        if (fits(LinesText(first)))
            return LinesText(first);
    }
    return lines.empty() ? std::string() : lines.front();
}

void PaneLabel::Draw(Stage stage)
{
    // An annotation draws only after the series.
    if (stage != AfterSeries)
        return;
    if (Active() && !Text().empty() && ParentChart() && Pane) {
        const TChart &chart = *ParentChart();
        shown_ = Fit(Pane->CalcYPosValue(Pane->Minimum()) + 1, chart.ChartRect().Right);
    } else {
        Shape.Font.Size = kFontSize;
        shown_ = Text();
    }
    TAnnotationTool::Draw(stage);
}

PanePart::PanePart(TMDIChild &chart) : chart_(chart) {}

PanePart::~PanePart()
{
    annotation_.reset();
    if (axis_ && chart_.Chart1)
        chart_.Chart1->FreeCustomAxis(axis_);
}

TChartAxis *PanePart::MakeAxis(double min, double max, double increment)
{
    axis_ = chart_.Chart1->AddCustomAxis();
    if (annotation_)
        annotation_->Pane = axis_;
    min_ = min;
    max_ = max;
    axis_->SetAutomatic(false);
    axis_->SetHorizontal(false);
    axis_->SetStartPosition(85);
    axis_->SetEndPosition(100);
    axis_->SetOtherSide(true);
    axis_->SetMinMax(min, max);
    axis_->SetDesiredIncrement(increment);
    axis_->SetLabelsOnAxis(false);
    return axis_;
}

TAnnotationTool *PanePart::MakeAnnotation(const std::string &firstText)
{
    annotation_ = std::make_unique<PaneLabel>();
    annotation_->Pane = axis_;
    annotation_->SetParentChart(chart_.Chart1);
    annotation_->Shape.CustomPosition = true;
    annotation_->Shape.Left = 0;
    annotation_->Shape.Top = 0;
    annotation_->SetText(firstText);
    annotation_->SetActive(false);
    return annotation_.get();
}

void PanePart::SetUpSeries(TChartSeries &series, TSeriesClick onClick) const
{
    series.SetParentChart(chart_.Chart1);
    series.SetCustomVertAxis(axis_);
    series.SetHorizAxis(chart_.Chart1->BottomAxis);
    series.Marks.Visible = false;
    series.ShowInLegend = false;
    series.XValues.DateTime = true;
    series.Cursor = Qt::PointingHandCursor;
    series.OnClick = std::move(onClick);
    // The chart lifts the clip after the series has drawn.
    series.OnBeforeDrawValues = ClipToPane;
}

bool PanePart::PaneMoved()
{
    if (!axis_ || !annotation_)
        return false;
    const int top = axis_->CalcYPosValue(axis_->Maximum());
    if (top == annotation_->Shape.Top && annotation_->Active())
        return false;
    TChartAxis *bottom = chart_.Chart1->BottomAxis;
    annotation_->Shape.Left = bottom->CalcXPosValue(bottom->Minimum());
    annotation_->Shape.Top = top;
    return true;
}

void PanePart::ShowText(const std::string &text)
{
    SetText(text);
    annotation_->SetActive(true);
}

void PanePart::SetText(const std::string &text)
{
    if (annotation_)
        annotation_->SetText(text);
}

int PanePart::BarAt(int x) const
{
    if (!chart_.Bars)
        return -1;
    return static_cast<int>(std::trunc(chart_.Bars->XScreenToValue(x) + 0.5));
}

int PanePart::PointAt(const std::vector<int> &pointIndex, int bar)
{
    if (bar < 0 || bar >= static_cast<int>(pointIndex.size()))
        return 0;
    return pointIndex[static_cast<size_t>(bar)];
}

void PanePart::ResetRange()
{
    if (axis_)
        axis_->SetMinMax(min_, max_);
}

bool FixedPaneLabels(const TChartAxis *pane, const TChartAxis *axis,
                     const std::vector<double> &levels, int index, double &value, bool &stop)
{
    if (!pane || axis != pane)
        return false;
    if (index >= 0 && index < static_cast<int>(levels.size())) {
        value = levels[static_cast<size_t>(index)];
        stop = false;
    } else {
        stop = true;
    }
    return true;
}

} // namespace studies
