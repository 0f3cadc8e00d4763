#include "TMyFibAPP.h"

#include "globals.h"
#include "main_form.h"
#include "tool_ini.h"

using namespace tool_ini;

TMyFibAPP::TMyFibAPP(TMDIChild *owner)
    : Owner(owner), Color(MainForm ? MainForm->FibAppColor : 255), Use(FIBAPP.use),
      Levels(FIBAPP.level)
{
}

void TMyFibAPP::Read(TCustomIniFile &ini, const std::string &section)
{
    X1 = ini.ReadFloat(section, "FibAPPX1", 0.0);
    Y1 = ini.ReadFloat(section, "FibAPPY1", 0.0);
    X2 = ini.ReadFloat(section, "FibAPPX2", 0.0);
    Y2 = ini.ReadFloat(section, "FibAPPY2", 0.0);
    X3 = ini.ReadFloat(section, "FibAPPX3", 0.0);
    Y3 = ini.ReadFloat(section, "FibAPPY3", 0.0);
    Point = ReadTruncated(ini, section, "FibAPPPoint");
    Color = ini.ReadInteger(section, "FibAPPColor", MainForm ? MainForm->FibAppColor : 255);
    ReadRows(ini, section, Use, Levels, kProjectionUse, kProjectionLevels);
}
