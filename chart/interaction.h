#pragma once
// What the chart window's mouse handlers share, and what the drawing tools placed through the
// tool table call when their pick advances or ends.
#include <string>

#include "charting/Types.h"

#include <Qt>

class TMDIChild;

namespace chart
{

// One of the three system reports is opening and closing charts: mouse input is ignored.
bool ReportRunning();

// The check mark of a main-window menu item (false without a main window).
bool MainMenuChecked(const char *name);

// The bar nearest to screen X: trunc(bottom-axis value + 0.5).
int NearestBar(const TMDIChild &c, int x);
// Whether `bar` is a point of the bar series.
bool HasBar(const TMDIChild &c, int bar);

// The bar's date (its X label as a day serial) in the short date form; throws when the label
// is not a day serial.
std::string BarDateText(const TMDIChild &c, int bar);

// The chart's bars feed the trading systems from the day after 1 January 1989 on: a bar
// dated earlier (or with no date) shows no system lines.
bool SystemDateHolds(const TMDIChild &c, int bar);

// The end of a drawing tool's placement: its prompt ends (TMDIChild::EndPickPrompt), the main
// window's menus follow the chart again and the chart is repainted.
void FinishPick(TMDIChild &c);
// The main window's menus and buttons follow the chart in front; the next mouse move over the
// chart does nothing (its picture is about to change).
void RefreshMainMenus(TMDIChild &c);

// Whether a press at (x, y) may go to the study or system line under it: a pick or mode that
// takes the press has it first (a left press while a tool, a pitchfork, the retracement, the
// DDS start or a note is being placed; a right press on a note in notes mode, on a drawing tool,
// or, while a prompt is shown, on a pane's line or a trend line).
bool SeriesMayTakePress(TMDIChild &c, charting::TMouseButton button, int x, int y);

// Whether a drawing tool with a setup dialog lies under (x, y): a right click there is the
// tool's.
bool ToolUnder(TMDIChild &c, int x, int y);

// The mouse cursor over the chart.
void SetChartCursor(TMDIChild &c, Qt::CursorShape shape);

} // namespace chart
