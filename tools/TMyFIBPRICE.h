#pragma once
// Fibonacci price retracement and price extension: two points and one horizontal line per used
// row, the rows in percent of the swing.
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

// Retracement: rows measured from the second point back toward the first.
class TMyFIBPRICE
{
  public:
    // Takes the kind's default colour and level table from the main window.
    explicit TMyFIBPRICE(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI; false when a stored point
    // cannot stand.
    bool Read(TCustomIniFile &ini, const std::string &section);

    // Draws the tool on its chart's canvas with the pen mode in force.
    void Draw();
    void Draw(const tools::ToolView &view);
    // One level in percent of the swing: its line and label.
    void DrawLevel(const tools::ToolView &view, double level);
    // True when pixel (x, y) lies on the 100 % or the 0 % line.
    bool HitTest(int x, int y);
    bool HitTest(const tools::ToolView &view, int x, int y);

    // Placement, while Placing: a left press sets the next point, a move drags it while it is
    // set, a left release fixes it. Each returns true when it took the event.
    bool Press(int x, int y);
    bool Follow(int x, int y);
    bool Release(int x, int y);

    // The stored fields, in the order of their keys.
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        f.Date("FIBPRICEX1", t.X1);
        f.Float("FIBPRICEY1", t.Y1);
        f.Date("FIBPRICEX2", t.X2);
        f.Float("FIBPRICEY2", t.Y2);
        f.Integer("UseFibPricePoint", t.Point);
        f.Integer("FIBPRICEColor", t.Color);
        f.Rows(t.Use, t.Levels,
               tool_fields::RowDefaults<float>{tool_ini::kPriceUse, tool_ini::kPriceLevels});
    }

    TMDIChild *Owner = nullptr; // not owned
    TDateTime X1 = 0;           // 100 % end
    double Y1 = 0;
    TDateTime X2 = 0; // 0 % end
    double Y2 = 0;
    bool Placing = false;
    bool FirstPointPending = false;
    std::int32_t Color = 0;
    std::array<bool, 15> Use{};
    std::array<float, 15> Levels{}; // percent
    std::int32_t Point = 0;         // 0 none placed, 1 first placed, 2 complete
};

// Extension: the same fields; rows measured from the second point onward.
class TMyFIBPRICEext
{
  public:
    explicit TMyFIBPRICEext(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI; false when a stored point
    // cannot stand.
    bool Read(TCustomIniFile &ini, const std::string &section);

    // As the retracement's; a row lies beyond the second point, away from the first.
    void Draw();
    void Draw(const tools::ToolView &view);
    // One level; firstPointLine only for the thick line at the first point.
    void DrawLevel(const tools::ToolView &view, double level, bool firstPointLine);
    bool HitTest(int x, int y);
    bool HitTest(const tools::ToolView &view, int x, int y);
    bool Press(int x, int y);
    bool Follow(int x, int y);
    bool Release(int x, int y);
    // The stored fields, in the order of their keys: the extension stores its colour before
    // its point count, the retracement after it.
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        f.Date("FIBPRICEextX1", t.X1);
        f.Float("FIBPRICEextY1", t.Y1);
        f.Date("FIBPRICEextX2", t.X2);
        f.Float("FIBPRICEextY2", t.Y2);
        f.Integer("FIBPRICEextColor", t.Color);
        f.Integer("UseFibPriceExtPoint", t.Point);
        f.Rows(t.Use, t.Levels,
               tool_fields::RowDefaults<float>{tool_ini::kPriceUse, tool_ini::kPriceLevels});
    }

    TMDIChild *Owner = nullptr;
    TDateTime X1 = 0;
    double Y1 = 0;
    TDateTime X2 = 0;
    double Y2 = 0;
    bool Placing = false;
    bool FirstPointPending = false;
    std::int32_t Color = 0;
    std::array<bool, 15> Use{};
    std::array<float, 15> Levels{};
    std::int32_t Point = 0;
};
