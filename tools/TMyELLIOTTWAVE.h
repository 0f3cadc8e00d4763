#pragma once
// Elliott wave: six points joined by segments and numbered.
#include "core/datetime.h"

#include <array>
#include <cstdint>
#include <string>

class TCustomIniFile;
class TMDIChild;

class TMyELLIOTTWAVE
{
  public:
    explicit TMyELLIOTTWAVE(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI.
    void Read(TCustomIniFile &ini, const std::string &section);

    TMDIChild *Owner = nullptr; // not owned
    // Point 0 is the beginning, point k the end of wave k; point 6 is written by the last click
    // of a placement and is neither drawn nor stored.
    std::array<TDateTime, 7> X{};
    std::array<double, 7> Y{};
    bool Placing = false;
    std::int32_t PointCount = 0;
    std::int32_t Color = 0;
};
