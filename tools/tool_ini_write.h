#pragma once
// Writing the drawing tools' chart INI sections: one writer per tool kind, the mirror of each
// tool's Read. Every key of the kind is written, in the kind's fixed order, whatever state
// the tool is in (a tool still being placed is stored as it stands).
#include "core/ini.h"

#include <array>
#include <cstdint>
#include <string>

class TMyAL;
class TMyELLIOTTWAVE;
class TMyFIBPRICE;
class TMyFIBPRICEext;
class TMyFIBTIME;
class TMyFibAPP;
class TMyFibATP;
class TMyFibEXT;

namespace tool_ini
{

// Rows k = 0 to 14 as "UseThisOne<k>" (bool) and "UseThisValue<k>", alternating. Integer
// levels are written as integers, single-precision levels widened to double as floats.
void WriteRows(TCustomIniFile &ini, const std::string &section, const std::array<bool, 15> &use,
               const std::array<std::int32_t, 15> &levels);
void WriteRows(TCustomIniFile &ini, const std::string &section, const std::array<bool, 15> &use,
               const std::array<float, 15> &levels);

void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFIBTIME &tool);
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFIBPRICE &tool);
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFIBPRICEext &tool);
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyELLIOTTWAVE &tool);
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFibAPP &tool);
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFibATP &tool);
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFibEXT &tool);
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyAL &tool);

} // namespace tool_ini
