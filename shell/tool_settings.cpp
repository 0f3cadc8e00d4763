#include "tool_settings.h"

#include "main_form.h"

DrawingToolSettings CurrentDrawingToolSettings()
{
    DrawingToolSettings s;
    if (!MainForm)
        return s;
    s.FibPriceColor = MainForm->FibPriceColor;
    s.FibPriceExtColor = MainForm->FibPriceExtColor;
    s.ElliottWaveColor = MainForm->ElliottWaveColor;
    s.FibAppColor = MainForm->FibAppColor;
    s.FibTimeColor = MainForm->FibTimeColor;
    s.FibTime2Color = MainForm->FibTime2Color;
    s.FibTime3Color = MainForm->FibTime3Color;
    s.FibAtpColor = MainForm->FibAtpColor;
    s.FibExtColor = MainForm->FibExtColor;
    return s;
}
