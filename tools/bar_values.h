#pragma once
// The bar values the time tools draw their level lines to: low, high and close of a bar of the
// chart's bar series, its date, and the bar with data at or before a position. A position
// outside the series (before its first bar, or past its last where the bottom axis reaches
// beyond it) is a bar without data.
#include "core/datetime.h"

#include <string>

namespace tools
{
class ToolView;

double BarLow(const ToolView &view, double bar);
double BarHigh(const ToolView &view, double bar);
double BarClose(const ToolView &view, double bar);
// The whole-day date of a bar from its X label; false for a bar outside the series or a label
// that is not a day serial.
bool BarDay(const ToolView &view, double bar, TDateTime &day);
// From bar position b back toward bar 0, the first bar whose close is not 0 (bar 0 when none
// has one, or b itself when it is not above 0).
int DataBarAtOrBefore(const ToolView &view, double bar);
// The bottom axis's Maximum: the last bar position in view.
double LastBarInView(const ToolView &view);
// The pixel Y of the price axis's Maximum (top) and Minimum (bottom).
int PriceAxisTop(const ToolView &view);
int PriceAxisBottom(const ToolView &view);

// The labels of the time tools' levels: a percent level rounded half away from zero to at
// least two digits and a percent sign (38 "38%", 161.8 "162%", 5 "05%"); a moment as its short
// date, followed by its time when it has one.
std::string PercentLabel(double level);
std::string DateTimeLabel(TDateTime moment);

} // namespace tools
