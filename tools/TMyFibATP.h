#pragma once
// Fibonacci alternate time projection and time extension: four points; the point counter is
// the whole placement state (0 to 2 still placing, 3 complete).
#include "core/datetime.h"
#include "tools/tool_fields.h"

#include <array>
#include <cstdint>
#include <string>

class TCustomIniFile;
class TMDIChild;

// The two four-point time tools store the same keys, each under its own prefix.
template <class Self, class F> void FourPointFields(Self &t, F &f, const std::string &prefix)
{
    f.Float(prefix + "X1", t.X1);
    f.Float(prefix + "Y1", t.Y1);
    f.Float(prefix + "X2", t.X2);
    f.Float(prefix + "Y2", t.Y2);
    f.Float(prefix + "X3", t.X3);
    f.Float(prefix + "Y3", t.Y3);
    f.Float(prefix + "X4", t.X4);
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
    // Reads the tool's keys from its section of the chart INI.
    void Read(TCustomIniFile &ini, const std::string &section);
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
    std::int32_t Point = 0;
};

class TMyFibEXT
{
  public:
    explicit TMyFibEXT(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI.
    void Read(TCustomIniFile &ini, const std::string &section);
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
    std::int32_t Point = 0;
};
