#include "TMyAL.h"

TMyAL::TMyAL(TMDIChild *owner) : Owner(owner) {}

void TMyAL::Read(TCustomIniFile &ini, const std::string &section)
{
    tool_fields::Read(*this, ini, section);
}
