#include "TMyFibATP.h"

#include "globals.h"
#include "main_form.h"
#include "tool_ini.h"

using namespace tool_ini;

TMyFibATP::TMyFibATP(TMDIChild *owner)
    : Owner(owner), Color(MainForm ? MainForm->FibAtpColor : 255), Use(FIBATP.use),
      Levels(FIBATP.level)
{
}

void TMyFibATP::Read(TCustomIniFile &ini, const std::string &section)
{
    X1 = ini.ReadFloat(section, "FibATPX1", 0.0);
    Y1 = ini.ReadFloat(section, "FibATPY1", 0.0);
    X2 = ini.ReadFloat(section, "FibATPX2", 0.0);
    Y2 = ini.ReadFloat(section, "FibATPY2", 0.0);
    X3 = ini.ReadFloat(section, "FibATPX3", 0.0);
    Y3 = ini.ReadFloat(section, "FibATPY3", 0.0);
    X4 = ini.ReadFloat(section, "FibATPX4", 0.0);
    Y4 = ini.ReadFloat(section, "FibATPY4", 0.0);
    Point = ReadTruncated(ini, section, "FibATPPoint");
    Color = ini.ReadInteger(section, "FibATPColor", MainForm ? MainForm->FibAtpColor : 255);
    ReadRows(ini, section, Use, Levels, kProjectionUse, kProjectionLevels);
}

TMyFibEXT::TMyFibEXT(TMDIChild *owner)
    : Owner(owner), Color(MainForm ? MainForm->FibExtColor : 255), Use(FIBEXT.use),
      Levels(FIBEXT.level)
{
}

void TMyFibEXT::Read(TCustomIniFile &ini, const std::string &section)
{
    X1 = ini.ReadFloat(section, "FibEXTX1", 0.0);
    Y1 = ini.ReadFloat(section, "FibEXTY1", 0.0);
    X2 = ini.ReadFloat(section, "FibEXTX2", 0.0);
    Y2 = ini.ReadFloat(section, "FibEXTY2", 0.0);
    X3 = ini.ReadFloat(section, "FibEXTX3", 0.0);
    Y3 = ini.ReadFloat(section, "FibEXTY3", 0.0);
    X4 = ini.ReadFloat(section, "FibEXTX4", 0.0);
    Y4 = ini.ReadFloat(section, "FibEXTY4", 0.0);
    Point = ReadTruncated(ini, section, "FibEXTPoint");
    Color = ini.ReadInteger(section, "FibEXTColor", MainForm ? MainForm->FibExtColor : 255);
    ReadRows(ini, section, Use, Levels, kProjectionUse, kProjectionLevels);
}
