#pragma once
// Andrews median lines (a pitchfork): a median line from pivot C through the middle of A and B,
// two parallels through A and B, and optional warning lines beyond them. The lines are five
// line series of the chart, filled by Calculate and drawn, clipped and clicked with the bars.
#include "charting/Charting.h"
#include "core/datetime.h"
#include "tools/tool_fields.h"

#include <cstdint>
#include <memory>
#include <string>

class TCustomIniFile;
class TMDIChild;
struct ChartMouse;

class TMyAL
{
  public:
    // Makes the five series and the drag tool on the owner's chart (none without an owner).
    explicit TMyAL(TMDIChild *owner);
    ~TMyAL();
    TMyAL(const TMyAL &) = delete;
    TMyAL &operator=(const TMyAL &) = delete;
    // Reads the tool's keys from its section of the chart INI; false when a stored point
    // cannot stand.
    bool Read(TCustomIniFile &ini, const std::string &section);

    // Fills the five series from the pivots and options; only appends, so Clear comes first
    // whenever the series may hold points.
    void Calculate();
    // The lines laid again to the page shown, in the colours the last Calculate read.
    void Lay();
    void Clear();
    // Takes the lines off the screen at once (drawing and clicks) while the object itself
    // waits to be freed after the event that removed it.
    void Hide();
    // The click of a median or parallel line.
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    // The drag tool moved a point.
    void DragPoint(charting::TDragPointTool *Sender, int Index);
    // Whether `s` is one of the three clickable lines.
    bool Owns(const charting::TChartSeries *s) const
    {
        return s && (s == Median.get() || s == LateParallel.get() || s == EarlyParallel.get());
    }
    // Whether (x, y) lies on the median or one of the parallels, as their clicks find them.
    bool Hit(int x, int y) const;
    // The drag tool is armed on one of the lines.
    bool Armed() const { return DragTool && DragTool->Active(); }
    // Disarms the drag tool and hides the handles of its line.
    void Disarm();
    // The date of the bar a pick pixel lies on (half a bar on, unless intraday); 0 where no
    // bar lies. A view of the chart's end reaches half a bar past its last bar: a pixel there,
    // up to the price axis's edge, lies on the last bar; right of that edge lies none.
    TDateTime PivotDate(int px) const;
    // Pivots C, B and A from the pick pixels (1, 2 and 3): the dates of PivotDate and the
    // prices under them. A pixel on no bar leaves its pivot's date as it was: the pivot was
    // dragged there and keeps its date.
    void PivotsFromPicks();

    // The stored fields, in the order of their keys. The pivots are stored as "%g" text.
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        f.DateText("AndrewsLinesA Date", t.DateA);
        f.Text("AndrewsLinesA Value", t.PriceA);
        f.DateText("AndrewsLinesB Date", t.DateB);
        f.Text("AndrewsLinesB Value", t.PriceB);
        f.DateText("AndrewsLinesC Date", t.DateC);
        f.Text("AndrewsLinesC Value", t.PriceC);
        f.Integer("AndrewsLines WarnNum", t.WarnNum);
        f.Bool("AndrewsLines Both", t.WarnBoth);
        f.Bool("AndrewsLines High", t.WarnHigh);
        f.Bool("AndrewsLines Low", t.WarnLow);
        f.Integer("AndrewsLines WC", t.WidthC);
        f.Integer("AndrewsLines WHL", t.WidthHL);
        f.Integer("AndrewsLines WWarn", t.WidthWarn);
        f.Bool("AndrewsLines RegML", t.RegML);
        f.Bool("AndrewsLines SchiffML", t.SchiffML);
        f.Bool("AndrewsLines ModSchiff", t.ModSchiff);
    }

    std::int32_t MedianColor = 255;
    std::int32_t ParallelColor = 255;
    std::int32_t WarningColor = 255;
    TMDIChild *Owner = nullptr; // not owned
    std::int32_t BarA = 0, BarB = 0, BarC = 0;
    std::unique_ptr<charting::TLineSeries> LateParallel;
    std::unique_ptr<charting::TLineSeries> Median;
    std::unique_ptr<charting::TLineSeries> EarlyParallel;
    std::unique_ptr<charting::TLineSeries> HighWarnings;
    std::unique_ptr<charting::TLineSeries> LowWarnings;
    std::unique_ptr<charting::TDragPointTool> DragTool;
    std::int32_t Pick3X = 0, Pick2X = 0, Pick1X = 0;
    std::int32_t Pick3Y = 0, Pick2Y = 0, Pick1Y = 0;
    std::int32_t PickStep = 0;
    TDateTime DateA = 0, DateB = 0, DateC = 0;
    double PriceA = 0, PriceB = 0, PriceC = 0;
    // The right edge of the page (the bottom axis's maximum) the lines were last computed to.
    double LinesEnd = -1;
    // The setup dialog's largest number of warning lines and pen width.
    static constexpr std::int32_t kLargestOption = 10;
    std::int32_t WarnNum = 0;
    bool WarnBoth = true;
    bool WarnHigh = false;
    bool WarnLow = false;
    bool RegML = true;
    bool SchiffML = false;
    bool ModSchiff = false;
    std::int32_t WidthC = 1;
    std::int32_t WidthHL = 1;
    std::int32_t WidthWarn = 1;
};

namespace tools
{
// The pitchfork row's share of the chart's mouse handling: picking the three pivots of a new
// pitchfork (presses, the rubber band while moving, the release after the third pivot) and
// the end of a drag of an armed line at the release. True when the event was taken.
bool AndrewsMouse(TMDIChild &chart, const ChartMouse &m);
// The right click of the chart's current pitchfork (the one under the pointer): armed lines
// are disarmed and the setup dialog opens.
void AndrewsRightClick(TMDIChild &chart);
// Every pitchfork of the chart computed again.
void RecalculateAndrewsLines(TMDIChild &chart);
// Before a paint: the pitchforks computed to another page's right edge than the one shown
// computed again to this one.
void FitAndrewsLinesToPage(TMDIChild &chart);
// Takes the chart's current pitchfork out of its slot (the slot stays, empty) and frees it
// once the event being handled has returned: the removal may come from the click of one of
// its own lines.
void RemoveCurrentAndrewsLines(TMDIChild &chart);
// The main window's menu items that a pitchfork pick disables, enabled again.
void EnableAndrewsPickItems(bool enabled, bool withRetracement);
} // namespace tools
