#pragma once
// What every drawing tool draws and hit-tests with: the chart's plot area and axes as pixels,
// dates turned into bar positions, the date and price under the mouse, and the level labels.
// One view is made per drawing pass or mouse event; it reads the chart as it stands.
#include "chart/kind_ptr.h"
#include "charting/Charting.h"
#include "core/datetime.h"

#include <array>
#include <cstddef>
#include <string>

class TMDIChild;
struct ChartMouse;

namespace tools
{

class ToolView
{
  public:
    explicit ToolView(TMDIChild &chart);

    TMDIChild &Chart() const { return chart_; }
    charting::TChartCanvas &Canvas() const { return canvas_; }

    // The bar position of a date (0 for no bar).
    double Bar(TDateTime date) const;
    // True when a bar of the chart answers the date (a date past the last bar has none).
    bool Dated(TDateTime date) const;
    // Pixel X of a date: its bar position truncated toward zero; XExact keeps the fraction.
    int X(TDateTime date) const;
    int XExact(TDateTime date) const;
    // Pixel X of a bar position.
    int XOfBar(double bar) const;
    // Pixel Y of a price on the price axis.
    int Y(double price) const;
    // The right edge: pixel X of the bottom axis's Maximum.
    int Right() const { return right_; }
    // The plot area, right and bottom included (the clip of every tool).
    const charting::TRect &Plot() const { return plot_; }
    // True when a horizontal line at y, with a label of height h standing on it, can show.
    bool RowShows(int y, int h) const { return y >= plot_.Top && y - h < plot_.Bottom; }
    // The height of a label in the canvas font.
    int LabelHeight() const;

    // The date and price under a mouse pixel.
    TDateTime DateAt(int x) const;
    double PriceAt(int y) const;

    // Clip to the plot area and take the tool's colour for pen and font, solid pen.
    void Begin(charting::TColor color) const;
    void End() const;
    // Whether a line from pixel column x on to the right edge has any length: of a point at
    // or right of that edge (on blank bars further on) none is drawn back to it.
    bool RunsRight(int x) const { return x < right_; }
    // A horizontal band of a tool's line: from `left` to the right edge, 4 pixels above and
    // below y (the lower edge outside).
    bool InBand(int x, int y, int left, int lineY) const
    {
        return x >= left && x < right_ && y >= lineY - 4 && y < lineY + 4;
    }

  private:
    TMDIChild &chart_;
    charting::TChartCanvas &canvas_;
    int right_ = 0;
    charting::TRect plot_;
    mutable int labelHeight_ = -1;
    // The last dates looked up: a tool asks for the bars of its own points once per level.
    struct Known {
        TDateTime date;
        double bar;
    };
    mutable std::array<Known, 4> known_{};
    mutable size_t knownNext_ = 0;
    mutable size_t knownCount_ = 0;
};

// A level's label: the ratio with three decimals and the price with four, each followed by
// two blanks (".618  138.2000  ").
std::string LevelLabel(double ratio, double price);

// Draws a row: a line from x to one pixel before the right edge at y, and its label (ratio and
// price) ending at the right edge, standing on the line. Rows that cannot show are skipped.
void DrawRow(const ToolView &view, int x, int y, double ratio, double price, bool withLabel = true);
// True when a label centred on x, its top at `top`, can reach into the plot area: judged by a
// bound on its width, so that labels far off the page are not laid out to be measured.
bool LabelMayShow(const ToolView &view, int x, int top, const std::string &label);
// True when the segment can reach into the plot area.
bool SegmentShows(const ToolView &view, int x0, int y0, int x1, int y1);

// The chart's zoom: placement takes the mouse from it while a point is dragged.
void HoldZoom(TMDIChild &chart);
void ReleaseZoom(TMDIChild &chart);
// The prompt of the placement that runs (chart/pick.h): its next text, and its end. Neither
// touches the prompt of a pick or mode that is not a placement.
void ShowPrompt(TMDIChild &chart, const std::string &text);
void HidePrompt(TMDIChild &chart);
// Some placement, pick or mode runs on the chart: a tool command is refused.
bool PromptShown(TMDIChild &chart);
// Every tool being placed on the chart goes (the placement is ended from outside).
void AbandonPlacements(TMDIChild &chart);
// A placement that ends without its tool (removed in its dialog): the prompt goes, the
// chart's zoom comes back and the main window's menus follow the chart again.
void EndPlacement(TMDIChild &chart);

// Removes the list's current tool; its slot stays, empty. A tool removed while it was being
// placed takes its placement with it, so that the next tool command places again.
template <class T> void RemoveCurrentTool(TMDIChild &chart, ToolList<T> &list)
{
    if (list.Index < 0 || static_cast<size_t>(list.Index) >= list.Items.size())
        return;
    auto &slot = list.Items[static_cast<size_t>(list.Index)];
    const bool placing = slot && slot->Placing;
    slot.reset();
    if (placing)
        EndPlacement(chart);
}

} // namespace tools
