#include "TMyFIBTIME.h"

#include "tool_ini.h"

TMyFIBTIME::TMyFIBTIME(TMDIChild *owner, std::int32_t color, const std::array<bool, 15> &use,
                       const std::array<std::int32_t, 15> &levels)
    : Owner(owner), Color(color), Use(use), Levels(levels)
{
}

void TMyFIBTIME::Read(TCustomIniFile &ini, const std::string &section, std::int32_t defaultColor)
{
    X1 = ini.ReadFloat(section, "FIBTIMEX1", 0.0);
    Y1 = ini.ReadFloat(section, "FIBTIMEY1", 0.0);
    X2 = ini.ReadFloat(section, "FIBTIMEX2", 0.0);
    Y2 = ini.ReadFloat(section, "FIBTIMEY2", 0.0);
    Color = ini.ReadInteger(section, "FIBTIMEColor", defaultColor);
    tool_ini::ReadRows(ini, section, Use, Levels);
}
