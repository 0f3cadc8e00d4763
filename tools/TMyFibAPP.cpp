#include "TMyFibAPP.h"

#include "shell/tool_settings.h"

TMyFibAPP::TMyFibAPP(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibAppColor), Use(FIBAPP.use),
      Levels(FIBAPP.level)
{
}

void TMyFibAPP::Read(TCustomIniFile &ini, const std::string &section)
{
    tool_fields::Read(*this, ini, section);
}
