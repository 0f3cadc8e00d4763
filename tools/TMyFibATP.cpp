#include "TMyFibATP.h"

#include "globals.h"
#include "main_form.h"
#include "tool_ini.h"

using namespace tool_ini;

namespace
{
// The two four-point time tools store the same keys under their own prefix.
template <typename Tool>
void ReadFourPointTool(TCustomIniFile &ini, const std::string &section, const std::string &prefix,
                       Tool &tool, std::int32_t defaultColor)
{
    tool.X1 = ini.ReadFloat(section, prefix + "X1", 0.0);
    tool.Y1 = ini.ReadFloat(section, prefix + "Y1", 0.0);
    tool.X2 = ini.ReadFloat(section, prefix + "X2", 0.0);
    tool.Y2 = ini.ReadFloat(section, prefix + "Y2", 0.0);
    tool.X3 = ini.ReadFloat(section, prefix + "X3", 0.0);
    tool.Y3 = ini.ReadFloat(section, prefix + "Y3", 0.0);
    tool.X4 = ini.ReadFloat(section, prefix + "X4", 0.0);
    tool.Y4 = ini.ReadFloat(section, prefix + "Y4", 0.0);
    tool.Point = ReadTruncated(ini, section, prefix + "Point");
    tool.Color = ini.ReadInteger(section, prefix + "Color", defaultColor);
    ReadRows(ini, section, tool.Use, tool.Levels, kProjectionUse, kProjectionLevels);
}
} // namespace

TMyFibATP::TMyFibATP(TMDIChild *owner)
    : Owner(owner), Color(MainForm ? MainForm->FibAtpColor : 255), Use(FIBATP.use),
      Levels(FIBATP.level)
{
}

void TMyFibATP::Read(TCustomIniFile &ini, const std::string &section)
{
    ReadFourPointTool(ini, section, "FibATP", *this, MainForm ? MainForm->FibAtpColor : 255);
}

TMyFibEXT::TMyFibEXT(TMDIChild *owner)
    : Owner(owner), Color(MainForm ? MainForm->FibExtColor : 255), Use(FIBEXT.use),
      Levels(FIBEXT.level)
{
}

void TMyFibEXT::Read(TCustomIniFile &ini, const std::string &section)
{
    ReadFourPointTool(ini, section, "FibEXT", *this, MainForm ? MainForm->FibExtColor : 255);
}
