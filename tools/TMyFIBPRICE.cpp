#include "TMyFIBPRICE.h"

#include "shell/tool_settings.h"

TMyFIBPRICE::TMyFIBPRICE(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibPriceColor), Use(FIBprice.use),
      Levels(FIBprice.level)
{
}

void TMyFIBPRICE::Read(TCustomIniFile &ini, const std::string &section)
{
    tool_fields::Read(*this, ini, section);
}

TMyFIBPRICEext::TMyFIBPRICEext(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibPriceExtColor), Use(FIBpriceExt.use),
      Levels(FIBpriceExt.level)
{
}

void TMyFIBPRICEext::Read(TCustomIniFile &ini, const std::string &section)
{
    tool_fields::Read(*this, ini, section);
}
