#pragma once
// The chart view's operations that the chart window's class does not declare as its own
// members: paging, the scroll-bar sync, the standard-deviation note, the bar-time text, the
// pane layout and the dating of blank future bars.
#include "chart/period_bars.h"
#include "core/datetime.h"

#include <optional>
#include <string>
#include <vector>

class TMDIChild;
class TMainForm;

namespace charting
{
class TChart;
class TChartAxis;
} // namespace charting

namespace chart
{

// The last bar of the chart's data: the last of the bars its load made, the load's spare blank
// bars included. The bars after it are the blank future that stored objects' dates and panning
// appended: the last page, a print and every step that walks the data end here, not at the bar
// series' last point. -1 for a chart without bars.
int LastDataBar(const TMDIChild &c);

// --- Paging (the main window's Page Down, Page Up, First Date and Last Date commands) ---
void PageLeft(TMDIChild &c);
void PageRight(TMDIChild &c);
void FirstDate(TMDIChild &c);
void LastDate(TMDIChild &c);

// Puts the scroll bar where the bottom-axis maximum is, without moving the chart.
void SyncScrollBar(TMDIChild &c);

// The centred note of the turning-point click handlers; a click on it removes it.
void ShowStdDevNote(TMDIChild &c, const std::string &text);

// Every other chart window of the main window puts its price-box bar on its first visible bar
// dated on or after the date of `bar` of `from`, and repaints.
void VertCursorSync(TMDIChild &from, int bar);

// An HHMM time as "hh:mm".
std::string FormatBarTime(int hhmm);

// --- Panes ---
// Bands in percent of the chart height, from the top.
struct PaneBand {
    double start = 0, end = 0;
};
struct PaneLayout {
    PaneBand price;              // the price axis
    PaneBand pricePane;          // the left axis: the price pane used for clipping
    std::vector<PaneBand> panes; // the m-th shown study pane (m from 0), bottom up
};
// The layout for `panes` shown study panes and `margins` turning-point margins. Panes are 15 %
// high while that leaves the price pane room; with more panes they share what is left, so the
// price pane keeps at least 10 % plus its turning-point margins.
PaneLayout PaneBands(int panes, int margins);

// The shown pane studies' axes in pane order, each entry the axes of one pane (the first one
// gets the band, the others its band too). Empty until the pane studies are present.
std::vector<std::vector<charting::TChartAxis *>> ShownPaneAxes(TMDIChild &c);
// Applies the pane layout at the end of a paint: shortens the price and left axes, gives each
// pane its band and draws the separator line along the top of each pane.
void LayOutPanes(charting::TChart &chart,
                 const std::vector<std::vector<charting::TChartAxis *>> &panes, int margins,
                 bool blackBackground);
// Gives the price pane and the shown study panes, ahead of a paint, the bands the end of every
// paint lays out. A paint measures its axes before its hooks place the panes: without this, the
// first paint of a chart whose panes came with a load (a new window, the studies of another
// period) is laid out, and measured by what runs in it, with the bands it had before.
void PlacePaneBands(TMDIChild &c);

// Whether the parabolic Zarvo Plus caption is written on the chart: the variant is on and the
// market has a target. With the price box shown it stands under the box, in the box's font.
bool ShowsParabolicCaption(const TMDIChild &c);

// --- Blank future bars ---
struct BlankBarClock {
    TDateTime lastBarDate = 0; // the date the next blank bar is dated from
    int clock = 0;             // intraday: HHMM of the last dated bar
    int sessionOpen = 0, sessionClose = 1600, step = 0;
};
// Dates the next blank bar and advances the clock: returns the bar's date serial (whole days)
// and, intraday, sets `time` to its HHMM. False when no period is set.
bool NextBlankBar(std::optional<ChartPeriod> period, BlankBarClock &clock, long long &serial,
                  int &time);

// The most blank bars a load appends past its spare ones for the dates of the chart's stored
// trend lines, notes and drawing tools: twenty pages of the longest page the bars dialog
// offers. A date further out gets no bar (its object stays stored, undrawn), so that a date
// far in the future cannot make a load build millions of bars.
inline constexpr int kStoredDateBlankBarsMax = 10000;
// Appends, after a load, the blank future bars that the stored objects' dates past the last
// bar need, dated as panning dates them, so that every such date finds the bar it was placed
// on. Sets LastPageEnd to the bars the load made itself.
void AppendBlankBarsForStoredDates(TMDIChild &c);

} // namespace chart
