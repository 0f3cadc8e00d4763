#include "TMyAL.h"

#include "core/ini.h"
#include "core/numfmt.h"

TMyAL::TMyAL(TMDIChild *owner) : Owner(owner) {}

void TMyAL::Read(TCustomIniFile &ini, const std::string &section)
{
    // The pivots are stored as text and read with the C library's text-to-number rule.
    DateA = TextToDouble(ini.ReadString(section, "AndrewsLinesA Date", "0"));
    PriceA = TextToDouble(ini.ReadString(section, "AndrewsLinesA Value", "0"));
    DateB = TextToDouble(ini.ReadString(section, "AndrewsLinesB Date", "0"));
    PriceB = TextToDouble(ini.ReadString(section, "AndrewsLinesB Value", "0"));
    DateC = TextToDouble(ini.ReadString(section, "AndrewsLinesC Date", "0"));
    PriceC = TextToDouble(ini.ReadString(section, "AndrewsLinesC Value", "0"));
    WarnNum = ini.ReadInteger(section, "AndrewsLines WarnNum", 0);
    WarnBoth = ini.ReadBool(section, "AndrewsLines Both", true);
    WarnHigh = ini.ReadBool(section, "AndrewsLines High", false);
    WarnLow = ini.ReadBool(section, "AndrewsLines Low", false);
    WidthC = ini.ReadInteger(section, "AndrewsLines WC", 1);
    WidthHL = ini.ReadInteger(section, "AndrewsLines WHL", 1);
    WidthWarn = ini.ReadInteger(section, "AndrewsLines WWarn", 1);
    RegML = ini.ReadBool(section, "AndrewsLines RegML", true);
    SchiffML = ini.ReadBool(section, "AndrewsLines SchiffML", false);
    ModSchiff = ini.ReadBool(section, "AndrewsLines ModSchiff", false);
}
