#pragma once
// The drawing modes of the chart in front: Trend Lines (drawing and dragging trend lines;
// with Ctrl held every chart's lines drawn 5 wide, with Shift held the trend-line colour
// chosen for every chart) and Notes (a click places a note). Either is refused, with a beep,
// while the chart runs another placement, pick or mode.
namespace commands
{
void InstallDrawingModeCommands();
}
