#pragma once
// The end of the Fibonacci retracement's drag: the picked anchors go into the chart INI ("FIB
// Date" or "FIB DateX", "FIB High", "FIB Low"), and the retracement object is made and
// computed from them. FibCompletePick is the retracement row's end of the chart's two-point pick:
// it takes the corners the chart's press and move handlers kept and completes the retracement.
#include "chart/kinds.h"

namespace studies
{
void CompleteFibRetracement(TMDIChild &chart, int X, int Y);
void FibCompletePick(TMDIChild &chart, int X, int Y);
// The five menu items that a pending pick disables.
void EnableFibPickItems(bool enabled);
} // namespace studies
