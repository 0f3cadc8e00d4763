#pragma once
// Reading helpers shared by the drawing tools' chart INI sections.
#include "core/ini.h"

#include <array>
#include <cstdint>
#include <string>

namespace tool_ini
{

// The row defaults a section without row keys gives; they are the reader's own, not the main
// window's default tables.
extern const std::array<bool, 15> kTimeUse;
extern const std::array<std::int32_t, 15> kTimeLevels;
extern const std::array<bool, 15> kPriceUse;
extern const std::array<float, 15> kPriceLevels;
extern const std::array<bool, 15> kProjectionUse;
extern const std::array<float, 15> kProjectionLevels;

// Rows k = 0 to 14 from "UseThisOne<k>" and "UseThisValue<k>".
void ReadRows(TCustomIniFile &ini, const std::string &section, std::array<bool, 15> &use,
              std::array<std::int32_t, 15> &levels);
void ReadRows(TCustomIniFile &ini, const std::string &section, std::array<bool, 15> &use,
              std::array<float, 15> &levels, const std::array<bool, 15> &defaultUse,
              const std::array<float, 15> &defaultLevels);
// Rows k = 0 to 14 as "UseThisOne<k>" (bool) and "UseThisValue<k>", alternating. Integer
// levels are written as integers, single-precision levels widened to double as floats.
void WriteRows(TCustomIniFile &ini, const std::string &section, const std::array<bool, 15> &use,
               const std::array<std::int32_t, 15> &levels);
void WriteRows(TCustomIniFile &ini, const std::string &section, const std::array<bool, 15> &use,
               const std::array<float, 15> &levels);
// A point counter stored as float text, truncated toward zero (and kept inside int32).
std::int32_t ReadTruncated(TCustomIniFile &ini, const std::string &section, const std::string &key);

} // namespace tool_ini
