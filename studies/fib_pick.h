#pragma once
// The end of the Fibonacci retracement's drag: the picked anchors go into the chart INI ("FIB
// Date" or "FIB DateX", "FIB High", "FIB Low"), and the retracement object is made and
// computed from them. FibMouse is the retracement row's mouse entry: while the pick is armed it
// records the press and the last moved-to point (snapping the press when [FIB] Snap is on) and
// completes the pick on the release.
#include "chart/kinds.h"

namespace studies
{
void CompleteFibRetracement(TMDIChild &chart, int X, int Y);
bool FibMouse(TMDIChild &chart, const ChartMouse &mouse);
// The five menu items that a pending pick disables.
void EnableFibPickItems(bool enabled);
} // namespace studies
