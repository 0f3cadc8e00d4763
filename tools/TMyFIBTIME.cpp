#include "TMyFIBTIME.h"

TMyFIBTIME::TMyFIBTIME(TMDIChild *owner, std::int32_t color, const std::array<bool, 15> &use,
                       const std::array<std::int32_t, 15> &levels)
    : Owner(owner), Color(color), Use(use), Levels(levels)
{
}

void TMyFIBTIME::Read(TCustomIniFile &ini, const std::string &section, std::int32_t defaultColor)
{
    Color = defaultColor;
    tool_fields::Read(*this, ini, section);
}
