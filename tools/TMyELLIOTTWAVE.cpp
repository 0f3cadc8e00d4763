#include "TMyELLIOTTWAVE.h"

#include "shell/tool_settings.h"

TMyELLIOTTWAVE::TMyELLIOTTWAVE(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().ElliottWaveColor)
{
}

void TMyELLIOTTWAVE::Read(TCustomIniFile &ini, const std::string &section)
{
    tool_fields::Read(*this, ini, section);
    // A stored wave is complete; its unset points lie at date 0 and price 0.
    PointCount = 6;
}
