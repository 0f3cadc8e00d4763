#pragma once
// Fibonacci alternate time projection and time extension: four points; the point counter is
// the whole placement state (0 to 2 still placing, 3 complete).
#include "core/datetime.h"

#include <array>
#include <cstdint>
#include <string>

class TCustomIniFile;
class TMDIChild;

class TMyFibATP
{
  public:
    explicit TMyFibATP(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI.
    void Read(TCustomIniFile &ini, const std::string &section);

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
