#pragma once
// What every study class shares (the files every study's Calculate opens, the reading of its
// parameters with the "<section> Global" chart key, the series of a price-pane study, the click
// on a study series, the bar prices), so that each study class only names its keys, calls its
// computation and fills its series. Pane studies build on the same helpers.
#include "charting/Charting.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TCustomIniFile;
class TMDIChild;
class TMainForm;

namespace studies
{

// The settings INI of the current portfolio: program folder + TMainForm::SettingsIniName
// ("ZV175.ini" while no main window exists).
std::string SettingsIniPath();
// The chart's per-period chart INI, always under the chart's own symbol (also while the chart
// window reads or writes a template).
std::string ChartIniPath(const TMDIChild &chart);

// Opens the file, runs `read` on it and frees it; anything thrown while reading is dropped, so
// the values read before it stand and the rest keep what they held.
void ReadIniQuietly(const std::string &path, const std::function<void(TCustomIniFile &)> &read);
// The same for writing: a failing write ends the work on that file, silently.
void WriteIniQuietly(const std::string &path, const std::function<void(TCustomIniFile &)> &write);

// The parameter reading of every study with a Global chart key: `fromSettings` reads the
// study's section of the settings INI (colours included); then the chart INI's `globalKey` in the
// chart's section (default true) and, when it is false, `fromChart` reads the chart's own keys
// (with the study's built-in defaults, colours not again). Returns the Global value read.
bool ReadStudyParameters(
    const TMDIChild &chart, std::string_view globalKey,
    const std::function<void(TCustomIniFile &)> &fromSettings,
    const std::function<void(TCustomIniFile &, const std::string &section)> &fromChart);

// The bar arrays of the chart's bar series (valid until the next load).
struct ChartBars {
    std::span<const double> open, high, low, close;
    int count() const { return static_cast<int>(close.size()); }
};
ChartBars BarsOf(const TMDIChild &chart);

// The price of bar `bar` by price code (2 low, 3 high, 4 (L+H+C)/3, 5 (L+H)/2, 6 open, any other
// close); 0 when the bar's close is 0.
double StudyPrice(int code, int bar, const TMDIChild *chart);

// A line series of a price-pane study: owned by the study, drawn on the chart's price pane
// (bottom and right axes), marks hidden, not in the legend, the hand cursor, clipped to the price
// pane by the chart's own handlers, and `onClick` as its click handler.
std::unique_ptr<charting::TLineSeries> MakePriceLine(TMDIChild &chart,
                                                     charting::TSeriesClick onClick);
// The same for the small points of a stop study (one per bar).
std::unique_ptr<charting::TPointSeries> MakePricePoints(TMDIChild &chart,
                                                        charting::TSeriesClick onClick);
// Adds a point that takes the series colour; returns its index.
int AddPoint(charting::TChartSeries &series, double x, double y);
// A price as the reader's stored integer (its Rconv for the chart's item); without a bound
// reader, the price cut to an integer.
int PriceUnits(const TMDIChild &chart, double price);
// The point a study's index gives the bar: above 0 (point 0 is never read out) and below
// `points`; 0 for none, also for a bar beyond the index.
int ReadablePoint(const std::vector<int> &index, int bar, int points);

// The click on a study series: the chart window takes the focus; a right click runs the study's
// command (by its name in the command table) with TMainForm::SetupFlag set, which opens the
// study's setup dialog. True when the button was the left one (some studies add a message).
bool StudySeriesClick(TMDIChild &chart, charting::TMouseButton button,
                      const std::string &commandName);

// The chart window in front (TMainForm::FirstChart), or null.
TMDIChild *FrontChart();
// Every chart window from the last one to the first (the order in which the setup path
// recomputes them).
std::vector<TMDIChild *> ChartsLastToFirst();

// The main window's bar width (1 without a main window).
int MainBarWidth();

} // namespace studies
