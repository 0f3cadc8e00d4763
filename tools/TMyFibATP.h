#pragma once
// Fibonacci alternate time projection and time extension: four points. A tool made by its
// command is placed while Placing is set; the point counter says which point comes next. A tool
// read back from the chart INI is never placed further, whatever its counter: it shows the
// points it has and leaves the chart's presses to the chart's other modes.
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

// The two four-point time tools store the same keys, each under its own prefix.
template <class Self, class F> void FourPointFields(Self &t, F &f, const std::string &prefix)
{
    f.Date(prefix + "X1", t.X1);
    f.Float(prefix + "Y1", t.Y1);
    f.Date(prefix + "X2", t.X2);
    f.Float(prefix + "Y2", t.Y2);
    f.Date(prefix + "X3", t.X3);
    f.Float(prefix + "Y3", t.Y3);
    f.Date(prefix + "X4", t.X4);
    f.Float(prefix + "Y4", t.Y4);
    f.TruncatedFloat(prefix + "Point", t.Point);
    f.Integer(prefix + "Color", t.Color);
    f.Rows(t.Use, t.Levels,
           tool_fields::RowDefaults<float>{tool_ini::kProjectionUse, tool_ini::kProjectionLevels});
}

class TMyFibATP
{
  public:
    explicit TMyFibATP(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI; false when a stored point
    // cannot stand.
    bool Read(TCustomIniFile &ini, const std::string &section);

    // Draws the tool with the pen mode in force: the dotted connectors of points 1 and 2 and
    // their segment, the begin point with its base line, and once complete the levels.
    void Draw();
    void Draw(const tools::ToolView &view);
    // The level drawers: a row at the begin point's bar plus the swing's length in bars times
    // the level in percent, its label over (from above) or under (from below) the base line,
    // its line from the base line to 4 pixels short of the bar at or before it.
    void DrawLevelFromAbove(const tools::ToolView &view, double level);
    void DrawLevelFromBelow(const tools::ToolView &view, double level);
    // True when pixel (x, y) lies on the base line.
    bool HitTest(int x, int y);
    bool HitTest(const tools::ToolView &view, int x, int y);

    // Placement while Placing: a press fixes the next point, a move drags it once pressed, the
    // release takes the next. Each returns true when it took the event.
    bool Press(int x, int y);
    bool Follow(int x, int y);
    bool Release(int x, int y);
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        FourPointFields(t, f, "FibATP");
    }

    TMDIChild *Owner = nullptr; // not owned
    TDateTime X1 = 0;
    double Y1 = 0;
    TDateTime X2 = 0;
    double Y2 = 0;
    TDateTime X3 = 0; // begin point of the projection
    double Y3 = 0;
    TDateTime X4 = 0;
    double Y4 = 0;
    std::int32_t Color = 0;
    std::array<bool, 15> Use{};
    std::array<float, 15> Levels{};
    std::int32_t Point = 0; // points fixed, 3 for a complete tool
    bool Placing = false;   // set by the command until the last point is released; not stored
};

class TMyFibEXT
{
  public:
    explicit TMyFibEXT(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI; false when a stored point
    // cannot stand.
    bool Read(TCustomIniFile &ini, const std::string &section);

    // As the projection's, with point 2 as the begin point; a complete tool copies point 2
    // into X3 and Y3, which the level drawers and the hit test read.
    void Draw();
    void Draw(const tools::ToolView &view);
    // The level drawers: a row at the begin point's bar plus the swing's length in bars times
    // the level in percent, its label over (from above) or under (from below) the base line,
    // its line from the base line to 4 pixels short of the bar at or before it.
    void DrawLevelFromAbove(const tools::ToolView &view, double level);
    void DrawLevelFromBelow(const tools::ToolView &view, double level);
    // True when pixel (x, y) lies on the base line.
    bool HitTest(int x, int y);
    bool HitTest(const tools::ToolView &view, int x, int y);

    // Placement while Placing: a press fixes the next point, a move drags it once pressed, the
    // release takes the next. Each returns true when it took the event.
    bool Press(int x, int y);
    bool Follow(int x, int y);
    bool Release(int x, int y);
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        FourPointFields(t, f, "FibEXT");
    }

    TMDIChild *Owner = nullptr;
    TDateTime X1 = 0;
    double Y1 = 0;
    TDateTime X2 = 0; // end of the swing and begin point of the extension
    double Y2 = 0;
    TDateTime X3 = 0; // copies of X2 and Y2 made by the drawing
    double Y3 = 0;
    TDateTime X4 = 0;
    double Y4 = 0;
    std::int32_t Color = 0;
    std::array<bool, 15> Use{};
    std::array<float, 15> Levels{};
    std::int32_t Point = 0; // 0 and 1 while placed, 3 once complete
    bool Placing = false;
};

// Whether a tool takes the next point: it is being placed and its counter names a point it
// has (a projection points 0 to 2, an extension 0 and 1).
inline bool CountingPoints(const TMyFibATP &t)
{
    return t.Placing && t.Point >= 0 && t.Point < 3;
}
inline bool CountingPoints(const TMyFibEXT &t)
{
    return t.Placing && (t.Point == 0 || t.Point == 1);
}
