#pragma once
// The kinds of things a chart window computes and draws besides its bars: studies and the
// chart-side systems (one row each in the study table) and the stored drawing-tool lists (one
// row each in the tool table). The chart window knows only these shapes and loops over the
// installed rows wherever it handles "every study" or "every tool": opening, object creation,
// recalculation, panes, price-axis fit, paint, save and close. The folders that implement the
// kinds (studies/, tools/, sysview/) fill the tables; the program entry installs them.
//
// Every entry of a row may be empty: a kind does only what it has entries for.
#include "charting/Charting.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TCustomIniFile;
class TMDIChild;
struct ChartMouse;

// Order of the computed kinds in one recalculation, which is also the order their objects are
// created in when a chart opens (and so the order of their series on the chart). Rows give one
// of these numbers; a new kind takes a number between its neighbours.
namespace kind_order
{
inline constexpr double JolvProjection = 10;
inline constexpr double MA1 = 20;
inline constexpr double MA2 = 30;
inline constexpr double MA3 = 40;
inline constexpr double Bollinger = 50;
inline constexpr double Keltner = 60;
inline constexpr double Fibonacci = 70;
inline constexpr double AndrewsLines = 80;
inline constexpr double Stochastic = 90;
inline constexpr double VolumeOpenInterest = 100;
inline constexpr double Volatility = 110;
inline constexpr double RSI = 120;
inline constexpr double DMI = 130;
inline constexpr double MACD = 140;
inline constexpr double Parabolic = 150;
inline constexpr double CCI = 160;
inline constexpr double ADX = 170;
inline constexpr double Momentum = 180;
inline constexpr double Swing = 190;
inline constexpr double MoneyFlow = 200;
inline constexpr double TCISystem = 210;
inline constexpr double DDSSystem = 220;
inline constexpr double KeyReversalDay = 230;
} // namespace kind_order

// A change of the bottom-axis window that pane studies answer (their pane ranges).
enum class ViewChange { Scroll, Zoom, UndoZoom, PriceRescale };

// A study or a chart-side system.
struct StudyKind {
    // Its chart INI flag key in the chart's section ("MA1", "STOCHASTIC"), read with the
    // chart's per-period keys; empty for a kind whose flag is stored with other keys.
    std::string key;
    // The row's name, the key unless given.
    std::string name;
    double order = 0;
    // Its on/off flag on a chart; a row without one is computed whenever the chart is.
    std::function<bool &(TMDIChild &)> flag;
    // A pane study draws in a pane of its own below the prices.
    bool pane = false;
    // Makes the study's object and its series (the flag is set).
    std::function<void(TMDIChild &)> create;
    // Frees the object and everything it put on the chart (its series, its pane axes).
    std::function<void(TMDIChild &)> clear;
    // Empties what the study drew before the bars are loaded again (its object stays).
    std::function<void(TMDIChild &)> beforeLoad;
    // Computes over the bars just loaded.
    std::function<void(TMDIChild &)> calculate;
    // Appends the dates the study stores for what it draws (the chart makes blank future bars
    // for those past its last bar, before the study computes); only for a shown study.
    std::function<void(const TMDIChild &, std::vector<double> &)> storedDates;
    // Appends the points, as date and price, that the study's drawing stands on (a page of
    // blank bars fits its price axis to the points on it); only for a shown study.
    std::function<void(const TMDIChild &, std::vector<std::pair<double, double>> &)> storedPoints;
    // Every paint, before the series are drawn (the axes are set for the page shown).
    std::function<void(TMDIChild &)> beforeDrawSeries;
    // Widens [low, high] by what the study draws over bars first..last of the price pane.
    std::function<void(TMDIChild &, int first, int last, double &low, double &high)> fitPriceAxis;
    // The pane axes the study owns on a chart (none when its object does not exist).
    std::function<std::vector<charting::TChartAxis *>(TMDIChild &)> axes;
    // Drawn after the chart's series, in table order.
    std::function<void(TMDIChild &)> afterDraw;
    // Opens the study's setup dialog for the chart.
    std::function<void(TMDIChild &)> setup;

    // --- What the chart window's read-outs ask of a shown study (the flag is set) ---
    // Appended to the status-bar read-out of the bar under the mouse, in table order (the
    // overlay studies: "  MA1 101.2500"); empty when the study has no point at the bar.
    // priceUnits: prices as the reader's stored integers (the main window's "Price Units").
    std::function<std::string(TMDIChild &, int bar, bool priceUnits)> readOut;
    // Rewrites the study's pane annotation for the bar at screen X (the pane studies), in
    // table order; a bar without a point shows the study's text for no value.
    std::function<void(TMDIChild &, int x)> showValue;
    // The study's lines of the price box for the bar, each starting with "\r"; empty for
    // none. A failure drops the row's lines only.
    std::function<std::string(TMDIChild &, int bar)> priceBox;
    // The row's place among the price-box lines (moving averages, then the parabolic stop,
    // then the volatility stop); the row's order unless given.
    double priceBoxOrder = 0;
    // The user trend-line tool of the study's pane (null for none): a right press on one of
    // its lines while a prompt is shown deletes the line.
    std::function<charting::TDrawLineTool *(TMDIChild &)> paneLines;
    // A left release while the chart's two-point pick is armed (FibPickState, the band's
    // corners in RubberX0/RubberY0 and RubberX1/RubberY1): the row whose pick it is completes
    // it (the Fibonacci retracement). Called for every row, whatever its flag.
    std::function<void(TMDIChild &, int x, int y)> completePick;
    // Value labels of the study's own pane axis: true when `axis` is the study's, and then
    // `value` and `stop` are set for label `index` (stop ends the labels).
    std::function<bool(TMDIChild &, charting::TChartAxis *axis, int index, double &value,
                       bool &stop)>
        nextAxisLabel;
    // Rewrites a value label of the study's own pane axis (the volume pane's K and M): true
    // when `axis` is the study's.
    std::function<bool(TMDIChild &, charting::TChartAxis *axis, std::string &text)> axisLabel;
    // The bottom-axis window changed: the study sets its pane range again.
    std::function<void(TMDIChild &, ViewChange)> viewChanged;
};

// A mouse event on the chart handed to a tool while it is placed or dragged.
struct ChartMouse {
    enum Phase { Down, Move, Up } phase = Down;
    charting::TMouseButton button = charting::mbLeft;
    charting::TShiftState shift;
    int x = 0, y = 0;
};

// One stored list of drawing tools.
struct ToolKind {
    // The list's name on the chart window ("FibTimes", "AndrewsLines").
    std::string name;
    // The count key in the chart's section and the format of each tool's section (chart
    // section and tool number).
    std::string countKey;
    std::string sectionFormat;
    // Kinds that compute with the recalculation (Andrews lines) take their place by this.
    double order = 0;

    // The list on a chart.
    std::function<size_t(const TMDIChild &)> slotCount;
    // The slot holds a tool that has at least its first point: a tool chosen and never placed
    // is neither stored nor offered to a right click.
    std::function<bool(const TMDIChild &, size_t slot)> present;
    // The slot holds a tool worth storing: one that comes back drawn, or that draws once the
    // bars of its dates are loaded. A tool that can never be drawn (a wave of one point) is
    // dropped at the close like a tool never placed. Unset: `present`.
    std::function<bool(const TMDIChild &, size_t slot)> stored;
    std::function<int &(TMDIChild &)> count;
    std::function<int &(TMDIChild &)> index;
    std::function<void(TMDIChild &)> clear;
    // Appends one tool read from `section` (an empty slot when it cannot be made); false, with
    // nothing appended, when a point it stores cannot stand.
    std::function<bool(TMDIChild &, TCustomIniFile &, const std::string &section)> readOne;
    // Writes the tool in `slot` into `section`.
    std::function<void(const TMDIChild &, size_t slot, TCustomIniFile &,
                       const std::string &section)>
        writeOne;
    // Appends every date the list's tools store (the chart makes blank future bars for those
    // that lie past its last bar).
    std::function<void(const TMDIChild &, std::vector<double> &)> storedDates;
    // Appends every point the list's tools stand on, as its date and price (a page of blank
    // bars fits its price axis to the points on it).
    std::function<void(const TMDIChild &, std::vector<std::pair<double, double>> &)> storedPoints;
    // Whether two charts hold equal stored tools in the slot (tests and reloads compare).
    std::function<bool(const TMDIChild &, const TMDIChild &, size_t slot)> equal;

    // Empties what the tools drew before the bars are loaded again (the tools stay), so that
    // a load that brings no bars shows none of their lines.
    std::function<void(TMDIChild &)> beforeLoad;
    std::function<void(TMDIChild &)> calculate;
    // Every paint, before the series are drawn (the axes are set for the page shown).
    std::function<void(TMDIChild &)> beforeDrawSeries;
    // Draws every tool of the list after the chart is drawn.
    std::function<void(TMDIChild &)> draw;
    // The slot of the tool under (x, y), or -1.
    std::function<int(TMDIChild &, int x, int y)> hitTest;
    // Placing or dragging: true when the event was taken. The chart window offers every
    // press, move and release to the lists in table order and stops at the first that takes
    // it:
    //   Down (left button; after the DDS and retracement picks): fixes the next point of a
    //     tool being placed, drawing its image with chart::RubberBandStep/XorDraw.
    //   Move (after the retracement band, before the hover cursor and the read-out): a tool
    //     that follows the mouse redraws itself through chart::RubberBandStep and returns
    //     true, which ends the move; true without drawing ends the move as well (a tool whose
    //     moving point has no date yet). The pitchfork's pivot band returns true only where
    //     the move must end (the mouse not right of the first pivot).
    //   Up (left button; after the DDS start and the retracement): advances the pick, sets
    //     the prompt (ChartTool2) and, when the placing is over, calls chart::FinishPick.
    std::function<bool(TMDIChild &, const ChartMouse &)> place;
    // Whether the tool in `slot` lies under (x, y): a right release opens the setup dialog of
    // every tool under the pointer, list by list and slot by slot.
    std::function<bool(TMDIChild &, size_t slot, int x, int y)> hitsSlot;
    // Opens the setup dialog of the tool in the list's current index.
    std::function<void(TMDIChild &)> setup;
    // Whether a tool of the list is being placed (or a pitchfork picked).
    std::function<bool(const TMDIChild &)> placing;
    // The chart window is left during a placement: the placement ends and its tool goes.
    std::function<void(TMDIChild &)> abandon;
};

// The installed tables, in their order (studies by `order`, tools in paint order).
const std::vector<StudyKind> &StudyKinds();
const std::vector<ToolKind> &ToolKinds();
void InstallStudyKind(StudyKind kind);
void InstallToolKind(ToolKind kind);
const StudyKind *FindStudyKind(const std::string &key);
const ToolKind *FindToolKind(const std::string &countKey);
// Every shown study answers a change of the bottom-axis window.
void StudyViewChanged(TMDIChild &chart, ViewChange change);
// The label `index` of `axis` when a shown study fixes that axis' labels: true then.
bool StudyAxisLabel(TMDIChild &chart, charting::TChartAxis *axis, int index, double &value,
                    bool &stop);
// Rewrites the value label `text` of `axis` when a shown study labels that axis: true then.
bool StudyAxisText(TMDIChild &chart, charting::TChartAxis *axis, std::string &text);
// Empties both tables (tests that install their own rows).
void ClearKinds();

// Handlers of chart events that other folders implement (the turning-point display, the
// system displays): the chart window's handler of the same name forwards to the installed
// function, and does nothing while none is installed.
struct ChartHandlers {
    using SeriesDraw = std::function<void(TMDIChild &, charting::TChartSeries *)>;
    using SeriesClick =
        std::function<void(TMDIChild &, charting::TChartSeries *, int ValueIndex,
                           charting::TMouseButton, charting::TShiftState, int X, int Y)>;
    using Command = std::function<void(TMDIChild &)>;
    SeriesDraw Series1AfterDrawValues;
    SeriesDraw LNGseriesAfterDrawValues;
    SeriesDraw MDMseriesAfterDrawValues;
    SeriesDraw IMTseriesAfterDrawValues;
    SeriesClick LNGseriesClick;
    SeriesClick MDMseriesClick;
    SeriesClick IMTseriesClick;
    SeriesClick JOLVSeriesClick;
    SeriesClick ZPSeriesClick;
    Command PointUp1Click;
    Command PointDown1Click;
    Command ClearAllPoints1Click;
    Command Cancel1Click;
    // Steps of the price series' after-draw pass that other folders draw: the colour grid lines
    // before the turning points; after them, the DDS system's rerun (while DDSOn, once after a
    // resize or a background change has set DdsRerunPending).
    Command ColourGridLines;
    Command RerunDDSsystem;
    // The DDS system started by the left release of its pick: makes the chart's DDS system
    // from the start bar and letter of the press (DDSX1, DDSY1), to show its summary after
    // its first run, and runs it (DDSOn is set).
    Command StartDDSsystem;
    // The DDS system's actual entry, for the callout of the price-box bar: false while there
    // is no system object.
    std::function<bool(TMDIChild &, double &entryPrice, int &entryBar)> DDSEntry;
    // What the volatility stop reads of the DDS system when it serves as the system's stop: the
    // start day, the mode letter ('l'/'L' long, 'h'/'H' short) and the baseline; false while
    // the chart has no DDS system.
    std::function<bool(TMDIChild &, double &startDay, char &mode, double &baseline)> DDSStopInputs;
    // The price box's lines of the trading systems that run on the chart (TCI, Jolv, Zarvo
    // Plus and its variants) for the bar, each starting with "\r"; called only for bars that
    // pass chart::SystemDateHolds.
    std::function<std::string(TMDIChild &, int bar)> PriceBoxSystemLines;
    // Every paint, before the series are drawn (the axes are set for the bars in view): the
    // system lines are placed for the window shown.
    Command BeforeDrawSeries;
    // The note editor, shown modally for the chart's current note once its text is in the
    // transfer file.
    Command EditNote;
};
ChartHandlers &InstalledChartHandlers();
