#pragma once
// Fibonacci alternate price projection: a swing (points 1 and 2) projected from a base
// (point 3), one line per used row in percent of the swing's range.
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

class TMyFibAPP
{
  public:
    explicit TMyFibAPP(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI; false when a stored point
    // cannot stand.
    bool Read(TCustomIniFile &ini, const std::string &section);

    // Draws the tool on its chart's canvas with the pen mode in force: guide lines through
    // the points set so far, and once placed the base line and the levels with their labels.
    void Draw();
    void Draw(const tools::ToolView &view);
    // The level drawers: a row that much of the swing's range below or above the base.
    void DrawLevelDown(const tools::ToolView &view, double level);
    void DrawLevelUp(const tools::ToolView &view, double level);
    // True when pixel (x, y) lies on the base line.
    bool HitTest(int x, int y);
    bool HitTest(const tools::ToolView &view, int x, int y);

    // Placement, while Placing: three presses, each dragged and released. Follow drags the
    // point being placed once it is pressed. Each returns true when it took the event.
    bool Press(int x, int y);
    bool Follow(int x, int y);
    bool Release(int x, int y);

    // The stored fields, in the order of their keys.
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        f.Date("FibAPPX1", t.X1);
        f.Float("FibAPPY1", t.Y1);
        f.Date("FibAPPX2", t.X2);
        f.Float("FibAPPY2", t.Y2);
        f.Date("FibAPPX3", t.X3);
        f.Float("FibAPPY3", t.Y3);
        f.TruncatedFloat("FibAPPPoint", t.Point);
        f.Integer("FibAPPColor", t.Color);
        f.Rows(
            t.Use, t.Levels,
            tool_fields::RowDefaults<float>{tool_ini::kProjectionUse, tool_ini::kProjectionLevels});
    }

    TMDIChild *Owner = nullptr; // not owned
    TDateTime X1 = 0;
    double Y1 = 0;
    TDateTime X2 = 0;
    double Y2 = 0;
    TDateTime X3 = 0; // the base
    double Y3 = 0;
    bool Placing = false;
    std::int32_t Color = 0;
    std::array<bool, 15> Use{};
    std::array<float, 15> Levels{};
    std::int32_t Point = 0; // points completed, 3 for a placed tool
};
