#pragma once
// Elliott wave: six points joined by segments and numbered.
#include "core/datetime.h"
#include "tools/tool_fields.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

class TCustomIniFile;
class TMDIChild;
namespace tools
{
class ToolView;
}

class TMyELLIOTTWAVE
{
  public:
    explicit TMyELLIOTTWAVE(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI; false when a stored point
    // cannot stand.
    bool Read(TCustomIniFile &ini, const std::string &section);

    // Draws the segments of the points placed and, once all are placed, the wave numbers, on
    // the chart's canvas with the pen mode in force.
    void Draw();
    void Draw(const tools::ToolView &view);
    // True when (x, y) lies in the band of a placed point: from the point to the right edge,
    // 4 pixels above and below it.
    bool HitTest(TMDIChild &chart, int x, int y);
    bool HitTest(const tools::ToolView &view, int x, int y);

    // Placement, while Placing: a left press fixes the point that followed the mouse and
    // starts the next one, a move drags the newest point, the release after the sixth press
    // completes the wave. Each returns true when it took the event.
    bool Press(int x, int y);
    bool Follow(int x, int y);
    bool Release(int x, int y);

    // The stored fields, in the order of their keys: points 0 to 5 (the seventh slot only
    // follows the mouse after the last click).
    // A wave still being placed is stored with the points its clicks fixed: the point that
    // follows the mouse, and those after it, are stored as 0, so that it comes back as far as
    // it was placed rather than complete at a point never clicked.
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        f.Integer("ElliottWaveColor", t.Color);
        for (size_t k = 0; k < 6; ++k) {
            const std::string n = std::to_string(k);
            if constexpr (std::is_const_v<Self>) {
                const bool fixed = !t.Placing || static_cast<std::int32_t>(k) < t.PointCount;
                f.Date("ElliottWaveX" + n, fixed ? t.X[k] : 0.0);
                f.Float("ElliottWaveY" + n, fixed ? t.Y[k] : 0.0);
            } else {
                f.Date("ElliottWaveX" + n, t.X[k]);
                f.Float("ElliottWaveY" + n, t.Y[k]);
            }
        }
    }

    // The legs drawn and hit: those up to the first point no bar answers.
    int ShownLegs(const tools::ToolView &view) const;

    TMDIChild *Owner = nullptr; // not owned
    // Point 0 is the beginning, point k the end of wave k; point 6 is written by the last click
    // of a placement and is neither drawn nor stored.
    std::array<TDateTime, 7> X{};
    std::array<double, 7> Y{};
    bool Placing = false;
    std::int32_t PointCount = 0;
    std::int32_t Color = 0;
};
