#pragma once
// The display options of the Chart, View and File menus and of the tool strip's "Chart" page:
// tool strip, scroll bars, single-chart mode, colours, price scale, bar style and width, grid
// lines, cursor lines, weekends, colour grid lines, price display, study values, chart font and
// daylight saving.
namespace commands
{
void InstallDisplayOptions();
}
