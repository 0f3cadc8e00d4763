#include "TMyFibATP.h"

#include "shell/tool_settings.h"

TMyFibATP::TMyFibATP(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibAtpColor), Use(FIBATP.use),
      Levels(FIBATP.level)
{
}

void TMyFibATP::Read(TCustomIniFile &ini, const std::string &section)
{
    tool_fields::Read(*this, ini, section);
}

TMyFibEXT::TMyFibEXT(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibExtColor), Use(FIBEXT.use),
      Levels(FIBEXT.level)
{
}

void TMyFibEXT::Read(TCustomIniFile &ini, const std::string &section)
{
    tool_fields::Read(*this, ini, section);
}
