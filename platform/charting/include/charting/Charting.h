// The chart component: include this one header for the chart widget, its axes, series, tools
// and canvas. Everything lives in namespace charting.
#pragma once

#include "charting/Axis.h"
#include "charting/Canvas.h"
#include "charting/Chart.h"
#include "charting/Series.h"
#include "charting/Tools.h"
#include "charting/Types.h"
