#pragma once
// The main window's ways into its chart windows, for every command: the chart a command works
// on, the loops over all open charts, and the repaint and recalculation of each.
#include <functional>
#include <string>
#include <vector>

class TMainForm;
class TMDIChild;

namespace commands
{

// The open chart windows, the one in front first. A window that is closing (hidden, not yet
// released) is no longer one of them.
std::vector<TMDIChild *> OpenCharts(const TMainForm &main);
int ChartCount(const TMainForm &main);

// The active chart window after pending messages are handled, or null.
TMDIChild *ActiveChart(TMainForm &main);
// The chart window that had the focus last (the one in front) after pending messages are
// handled, or null.
TMDIChild *FirstChart(TMainForm &main);

// Runs `f` for every open chart, from the last one down to the one in front. The list is fixed
// before the first call, and a chart that goes away meanwhile is skipped.
void ForEveryChart(TMainForm &main, const std::function<void(TMDIChild &)> &f);
// Repaints every open chart.
void RepaintEveryChart(TMainForm &main);

// Shows the main window's pop-up menu `popup` just below its tool-strip button `button`, at the
// button's left edge (the study group buttons and the DDS button open their menus so).
void PopupBelowButton(TMainForm &main, const char *popup, const char *button);

} // namespace commands
