#include "TMyELLIOTTWAVE.h"

#include "core/ini.h"
#include "main_form.h"

TMyELLIOTTWAVE::TMyELLIOTTWAVE(TMDIChild *owner)
    : Owner(owner), Color(MainForm ? MainForm->ElliottWaveColor : 0xFFFF)
{
}

void TMyELLIOTTWAVE::Read(TCustomIniFile &ini, const std::string &section)
{
    Color = ini.ReadInteger(section, "ElliottWaveColor",
                            MainForm ? MainForm->ElliottWaveColor : 0xFFFF);
    for (size_t k = 0; k < 6; ++k) {
        const std::string n = std::to_string(k);
        X[k] = ini.ReadFloat(section, "ElliottWaveX" + n, 0.0);
        Y[k] = ini.ReadFloat(section, "ElliottWaveY" + n, 0.0);
    }
    // A stored wave is complete; its unset points lie at date 0 and price 0.
    PointCount = 6;
}
