#pragma once
// Fibonacci time zones: a vertical anchor segment and one line per used row, the rows counting
// bars from the anchor bar. Three independent families of this one class.
#include "core/datetime.h"
#include "tools/tool_fields.h"

#include <array>
#include <cstdint>
#include <string>

class TCustomIniFile;
class TMDIChild;
namespace tools
{
class ToolView;
}

class TMyFIBTIME
{
  public:
    // The creator passes the family's colour and its default level table.
    TMyFIBTIME(TMDIChild *owner, std::int32_t color, const std::array<bool, 15> &use,
               const std::array<std::int32_t, 15> &levels);

    // Reads the tool's keys from its section of the chart INI; a section without a colour
    // key gives defaultColor. False when a stored point cannot stand.
    bool Read(TCustomIniFile &ini, const std::string &section, std::int32_t defaultColor);

    // Draws the tool on its chart's canvas with the pen mode in force: the anchor segment,
    // the base line and, once placed, the level lines with their labels.
    void Draw();
    void Draw(const tools::ToolView &view);
    // The level drawers: a row's label and its line from the base line to 4 pixels short of
    // the level bar's low (from below) or high (from above).
    void DrawLevelFromBelow(const tools::ToolView &view, std::int32_t level);
    void DrawLevelFromAbove(const tools::ToolView &view, std::int32_t level);
    // True when pixel (x, y) lies on the anchor segment's box or the base line's band.
    bool HitTest(int x, int y);
    bool HitTest(const tools::ToolView &view, int x, int y);

    // Placement, while Placing: one drag with the left button. A press fixes the anchor, a
    // move takes it to the bar under the pointer, the release ends the placement. Each
    // returns true when it took the event.
    bool Press(int x, int y);
    bool Follow(int x, int y);
    bool Release(int x, int y);

    // The stored fields, in the order of their keys.
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        f.Date("FIBTIMEX1", t.X1);
        f.Float("FIBTIMEY1", t.Y1);
        f.Date("FIBTIMEX2", t.X2);
        f.Float("FIBTIMEY2", t.Y2);
        f.Integer("FIBTIMEColor", t.Color);
        f.Rows(t.Use, t.Levels,
               tool_fields::RowDefaults<std::int32_t>{tool_ini::kTimeUse, tool_ini::kTimeLevels});
    }

    TMDIChild *Owner = nullptr;   // not owned
    TDateTime AnchorDate = 0;     // refreshed by the drawing
    std::int32_t BaseLineEnd = 0; // drawing scratch value
    TDateTime X1 = 0;
    double Y1 = 0;
    TDateTime X2 = 0;
    double Y2 = 0;
    bool Placing = false;
    bool FirstPointPending = false;
    std::int32_t Color = 0;
    std::array<bool, 15> Use{};
    std::array<std::int32_t, 15> Levels{}; // bars from the anchor bar
};
