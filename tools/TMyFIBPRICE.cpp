#include "TMyFIBPRICE.h"

#include "globals.h"
#include "main_form.h"
#include "tool_ini.h"

using namespace tool_ini;

TMyFIBPRICE::TMyFIBPRICE(TMDIChild *owner)
    : Owner(owner), Color(MainForm ? MainForm->FibPriceColor : 255), Use(FIBprice.use),
      Levels(FIBprice.level)
{
}

void TMyFIBPRICE::Read(TCustomIniFile &ini, const std::string &section)
{
    X1 = ini.ReadFloat(section, "FIBPRICEX1", 0.0);
    Y1 = ini.ReadFloat(section, "FIBPRICEY1", 0.0);
    X2 = ini.ReadFloat(section, "FIBPRICEX2", 0.0);
    Y2 = ini.ReadFloat(section, "FIBPRICEY2", 0.0);
    Point = ini.ReadInteger(section, "UseFibPricePoint", 0);
    Color = ini.ReadInteger(section, "FIBPRICEColor", MainForm ? MainForm->FibPriceColor : 255);
    ReadRows(ini, section, Use, Levels, kPriceUse, kPriceLevels);
}

TMyFIBPRICEext::TMyFIBPRICEext(TMDIChild *owner)
    : Owner(owner), Color(MainForm ? MainForm->FibPriceExtColor : 255), Use(FIBpriceExt.use),
      Levels(FIBpriceExt.level)
{
}

void TMyFIBPRICEext::Read(TCustomIniFile &ini, const std::string &section)
{
    X1 = ini.ReadFloat(section, "FIBPRICEextX1", 0.0);
    Y1 = ini.ReadFloat(section, "FIBPRICEextY1", 0.0);
    X2 = ini.ReadFloat(section, "FIBPRICEextX2", 0.0);
    Y2 = ini.ReadFloat(section, "FIBPRICEextY2", 0.0);
    Color =
        ini.ReadInteger(section, "FIBPRICEextColor", MainForm ? MainForm->FibPriceExtColor : 255);
    Point = ini.ReadInteger(section, "UseFibPriceExtPoint", 0);
    ReadRows(ini, section, Use, Levels, kPriceUse, kPriceLevels);
}
