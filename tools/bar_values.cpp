/*
 * Turns fractional bar positions into values of the chart's bar series and reads the edges of its
 * axes. Each lookup of a low, high, close or date goes through Index, and a position with no bar
 * gives 0, or false for the date. DataBarAtOrBefore builds on BarClose and takes a close of 0 to
 * mean no data. The axis functions read the axis range in force at the call.
 */
#include "bar_values.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "tools/tool_view.h"

#include <cmath>

namespace tools
{
namespace
{
// The bar index of a position inside the series, or -1.
int Index(const ToolView &view, double bar)
{
    const auto *bars = view.Chart().Bars.get();
    if (!bars || !std::isfinite(bar))
        return -1;
    // trunc rounds toward zero, so -0.4 still names bar 0, while -1.2 becomes -1 and is refused.
    const double i = std::trunc(bar);
    return i >= 0 && i < bars->Count() ? static_cast<int>(i) : -1;
}

double Value(const charting::TChartValueList &list, int i)
{
    // Checked against the list's own Count, so a value list shorter than the series gives 0.
    return i >= 0 && i < list.Count() ? list[i] : 0.0;
}
} // namespace

double BarLow(const ToolView &view, double bar)
{
    const int i = Index(view, bar);
    return i < 0 ? 0 : Value(view.Chart().Bars->LowValues, i);
}

double BarHigh(const ToolView &view, double bar)
{
    const int i = Index(view, bar);
    return i < 0 ? 0 : Value(view.Chart().Bars->HighValues, i);
}

double BarClose(const ToolView &view, double bar)
{
    const int i = Index(view, bar);
    return i < 0 ? 0 : Value(view.Chart().Bars->CloseValues, i);
}

bool BarDay(const ToolView &view, double bar, TDateTime &day)
{
    const int i = Index(view, bar);
    long long serial = 0;
    if (i < 0 || !chart::LabelToDay(view.Chart().Bars->XLabel(i), serial))
        return false;
    day = static_cast<double>(serial);
    return true;
}

int DataBarAtOrBefore(const ToolView &view, double bar)
{
    if (!std::isfinite(bar))
        return 0;
    // Past the series the walk starts at its last bar: the bars between hold no data.
    const auto *bars = view.Chart().Bars.get();
    const int count = bars ? bars->Count() : 0;
    double start = std::trunc(bar);
    // Clamped while still a double, so a huge position never reaches the cast to int; without bars
    // the result is 0.
    if (start > count - 1)
        start = count - 1;
    int i = start > 0 ? static_cast<int>(start) : 0;
    while (i > 0 && BarClose(view, i) == 0)
        --i;
    return i;
}

double LastBarInView(const ToolView &view)
{
    return view.Chart().Chart1->BottomAxis->Maximum();
}

int PriceAxisTop(const ToolView &view)
{
    const charting::TChartAxis *axis = view.Chart().Chart1->RightAxis;
    return axis->CalcYPosValue(axis->Maximum());
}

int PriceAxisBottom(const ToolView &view)
{
    const charting::TChartAxis *axis = view.Chart().Chart1->RightAxis;
    return axis->CalcYPosValue(axis->Minimum());
}

} // namespace tools
