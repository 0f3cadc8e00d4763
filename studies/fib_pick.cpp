#include "fib_pick.h"

#include "TMyFIB.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/pick.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "study_common.h"
#include "ui/application.h"

#include <algorithm>
#include <cmath>

namespace studies
{
namespace
{
// The bar nearest to pixel column x, kept inside the bars (a point beyond the first or the last
// bar takes the nearest one).
int NearestBar(TMDIChild &c, int x)
{
    const int n = c.Bars->Count();
    const int bar = static_cast<int>(std::trunc(c.Bars->XScreenToValue(x) + 0.5));
    return std::clamp(bar, 0, std::max(0, n - 1));
}

int Snapped(TMDIChild &c, int x, int y)
{
    if (!MainForm || !MainForm->FibSnap || c.Bars->Count() == 0)
        return y;
    const size_t bar = static_cast<size_t>(NearestBar(c, x));
    const double high = c.Bars->HighValues[static_cast<int>(bar)];
    const double low = c.Bars->LowValues[static_cast<int>(bar)];
    const double mid = (high - low) * 0.5 + low;
    return c.Bars->YScreenToValue(y) >= mid ? c.Bars->CalcYPosValue(high)
                                            : c.Bars->CalcYPosValue(low);
}
} // namespace

void EnableFibPickItems(bool enabled)
{
    if (!MainForm)
        return;
    for (const char *name :
         {"FibonacciSR1", "FibonacciRetracement1", "TrendLines1", "TrendLines2", "Notes1"})
        if (TMenuItem *item = MainForm->Menus().Find(name))
            item->SetEnabled(enabled);
}

void CompleteFibRetracement(TMDIChild &c, int X, int Y)
{
    c.Chart1->Zoom->Allow = false;
    c.FibPickState = false;
    chart::EndPick(c, chart::PickKind::Retracement);
    EnableFibPickItems(true);
    // A release without any move in between: the release point is the second anchor.
    if (c.FibX2 == 0 && c.FibY2 == 0) {
        c.FibX2 = X;
        c.FibY2 = Y;
    }
    c.FibY2 = Snapped(c, X, c.FibY2);
    if (c.Bars->Count() > 0) {
        const int xa = std::min(c.FibX1, c.FibX2);
        try {
            TIniFile ini(ChartIniPath(c));
            const std::string &s = c.IniSection;
            if (c.IntraDay) {
                ini.WriteString(s, "FIB DateX",
                                Format("%g", c.BarToDateTime(c.Bars->XScreenToValue(xa))));
            } else {
                const int bar = NearestBar(c, xa);
                const double day = StrToInt(c.Bars->XLabel(bar));
                ini.WriteString(s, "FIB Date", FormatFibDate(day));
            }
            ini.WriteString(s, "FIB High",
                            FloatToStr(c.Bars->YScreenToValue(std::min(c.FibY1, c.FibY2))));
            ini.WriteString(s, "FIB Low",
                            FloatToStr(c.Bars->YScreenToValue(std::max(c.FibY1, c.FibY2))));
        } catch (const std::exception &e) {
            // Shown, and the retracement is made all the same from what the file holds.
            ShowException(e);
        }
    }
    c.Chart1->Canvas->Pen.Mode = charting::pmCopy;
    c.FIBOn = true;
    if (const CommandBinding *update = FindCommand("UpdateMenuItems"); update && MainForm)
        update->run(*MainForm);
    c.MyFIB = MakeKind<TMyFIB>(&c);
    c.MyFIB->Calculate();
}

void FibCompletePick(TMDIChild &c, int X, int Y)
{
    if (!c.FibPickState)
        return;
    // The chart's press and move handlers kept the band's corners: the press point (already
    // snapped) and the last point the mouse moved to (0 until it moved).
    c.FibX1 = c.RubberX0;
    c.FibY1 = c.RubberY0;
    c.FibX2 = c.RubberX1;
    c.FibY2 = c.RubberY1;
    c.RubberX0 = c.RubberY0 = c.RubberX1 = c.RubberY1 = 0;
    CompleteFibRetracement(c, X, Y);
}
} // namespace studies
