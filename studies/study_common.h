#pragma once
// What every study class shares (the files every study's Calculate opens, the reading of its
// parameters with the "<section> Global" chart key, the series of a price-pane study, the click
// on a study series, the bar prices), so that each study class only names its keys, calls its
// computation and fills its series. Pane studies build on the same helpers.
#include "charting/Charting.h"

#include <functional>
#include <limits>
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

// The longest period a study takes, in bars (about forty years of daily bars), and the
// furthest a moving average is displaced, either way. A setup dialog refuses a larger number,
// and a larger one stored in a file is read as the field's default, so no computation is
// ever handed a window or a shift that it would have to size its memory by.
inline constexpr int MaxStudyPeriod = 9999;
inline constexpr int MaxDisplacement = 9999;
// The widest band, either way: a Bollinger or Keltner width in deviations or ranges (stored in
// hundredths), a moving average's band in per cent of the average (stored in tenths). Wider
// bands would fit the price axis to themselves and flatten the bars to a line.
inline constexpr int MaxBandWidth = 10;
inline constexpr int MaxBandPercent = 1000;
// The ranges of the stop studies' fields: the parabolic's three factors, the volatility
// stop's constant and period.
inline constexpr double MinParabolicFactor = 0.01, MaxParabolicFactor = 99.99;
inline constexpr double MinVolatilityConstant = 1.0, MaxVolatilityConstant = 3.1;
inline constexpr int MaxVolatilityPeriod = 99;
// The lowest number a period field takes where a dialog keeps any number below 1 as typed
// (the study counts it as 1).
inline constexpr int AnyLowPeriod = std::numeric_limits<int>::min();

// An integer key of a study: `fallback` when it is missing, holds no number, or holds one
// outside min..max (a number the field's dialog would refuse).
int ReadRangedInteger(TCustomIniFile &ini, const std::string &section, const std::string &key,
                      int fallback, int min, int max);
// A period key: the same with the top MaxStudyPeriod.
int ReadPeriod(TCustomIniFile &ini, const std::string &section, const std::string &key,
               int fallback, int min = AnyLowPeriod);
// A number stored as text (turned into a number as StrToFloat does, blanks trimmed, so a text
// that is no number still throws): the number of `fallback` when it is outside min..max.
double ReadRangedFloatText(TCustomIniFile &ini, const std::string &section, const std::string &key,
                           const std::string &fallback, double min, double max);

// A Bollinger or Keltner width as stored (hundredths; 2.00 when missing or beyond
// MaxBandWidth).
double StoredWidth(TCustomIniFile &ini, const std::string &section, const std::string &key);

// A moving average's band width as stored (tenths of a per cent), as a fraction of the
// average: 0 when missing or beyond MaxBandPercent.
double StoredBandPercent(TCustomIniFile &ini, const std::string &section, const std::string &key);
// A moving average's displacement in bars: 0 when missing or beyond MaxDisplacement.
int ReadDisplacement(TCustomIniFile &ini, const std::string &section, const std::string &key);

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
// A price as the reader's stored integer: the unit of the chart's item nearest to it, so that
// a computed value between two ticks (an average, a stop) shows as the tick its click message
// and the system boxes round it to; without a bound reader, the nearest integer.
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
