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

class TMyFibAPP
{
  public:
    explicit TMyFibAPP(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI.
    void Read(TCustomIniFile &ini, const std::string &section);

    // The stored fields, in the order of their keys.
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        f.Float("FibAPPX1", t.X1);
        f.Float("FibAPPY1", t.Y1);
        f.Float("FibAPPX2", t.X2);
        f.Float("FibAPPY2", t.Y2);
        f.Float("FibAPPX3", t.X3);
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
