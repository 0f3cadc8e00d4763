#pragma once
// The table row of a study that is one object held by the chart window (flag `Flag`, pointer
// `Ptr`, class T with Calculate and Clear): created when a chart opens with the flag set (or
// when it is switched on), emptied before every load of the bars, computed after it, freed when
// the chart closes. A study fills in its row's further entries (price-axis fit, setup) itself.
#include "chart/TMDIChild.h"
#include "chart/kind_ptr.h"
#include "chart/kinds.h"

#include <vector>

namespace studies
{

template <class T, bool StudyState::*Flag, KindPtr<T> StudyState::*Ptr>
StudyKind ObjectRow(const char *key, double order, bool pane)
{
    StudyKind k;
    k.key = key;
    k.order = order;
    k.flag = [](TMDIChild &c) -> bool & { return c.*Flag; };
    k.pane = pane;
    k.create = [](TMDIChild &c) { c.*Ptr = MakeKind<T>(&c); };
    k.clear = [](TMDIChild &c) { (c.*Ptr).reset(); };
    k.beforeLoad = [](TMDIChild &c) {
        if (c.*Ptr)
            (c.*Ptr)->Clear();
    };
    k.calculate = [](TMDIChild &c) {
        // A flag set by hand (a test, a template) gets its object here.
        if (!(c.*Ptr))
            c.*Ptr = MakeKind<T>(&c);
        (c.*Ptr)->Calculate();
    };
    return k;
}

// The row of an oscillator in a pane of its own: its pane axis for the layout and its read-out
// at the cursor.
template <class T, bool StudyState::*Flag, KindPtr<T> StudyState::*Ptr>
StudyKind PaneRow(const char *key, double order)
{
    StudyKind k = ObjectRow<T, Flag, Ptr>(key, order, true);
    k.axes = [](TMDIChild &c) {
        std::vector<charting::TChartAxis *> axes;
        if (c.*Ptr)
            axes.push_back((c.*Ptr)->PaneAxis);
        return axes;
    };
    k.showValue = [](TMDIChild &c, int x) {
        if (c.*Ptr)
            (c.*Ptr)->ShowValue(x);
    };
    return k;
}

// Panes with a fixed scale get it back after a zoom or a scroll.
template <class T, KindPtr<T> StudyState::*Ptr>
void FixedRange(StudyKind &k, double min, double max)
{
    k.viewChanged = [min, max](TMDIChild &c, ViewChange change) {
        if ((c.*Ptr) && (change == ViewChange::Scroll || change == ViewChange::Zoom))
            (c.*Ptr)->PaneAxis->SetMinMax(min, max);
    };
}

} // namespace studies
