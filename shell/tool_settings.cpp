/*
 * Carries the drawing tools' default colours between the main window's members and
 * DrawingToolSettings, and tells where the settings file is. Reading copies member by member,
 * while writing looks the member up in a table, so a new colour has to be added in both places.
 */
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

// The caller names the colour by a member pointer, which the table pairs with the main window's
// member: &DrawingToolSettings::FibAppColor sets MainForm->FibAppColor. A pointer that is not in
// the table changes nothing. The settings file is not written here.
void SetDrawingToolColor(std::int32_t DrawingToolSettings::*field, std::int32_t value)
{
    if (!MainForm)
        return;
    const std::pair<std::int32_t DrawingToolSettings::*, int TMainForm::*> fields[] = {
        {&DrawingToolSettings::FibPriceColor, &TMainForm::FibPriceColor},
        {&DrawingToolSettings::FibPriceExtColor, &TMainForm::FibPriceExtColor},
        {&DrawingToolSettings::ElliottWaveColor, &TMainForm::ElliottWaveColor},
        {&DrawingToolSettings::FibAppColor, &TMainForm::FibAppColor},
        {&DrawingToolSettings::FibTimeColor, &TMainForm::FibTimeColor},
        {&DrawingToolSettings::FibTime2Color, &TMainForm::FibTime2Color},
        {&DrawingToolSettings::FibTime3Color, &TMainForm::FibTime3Color},
        {&DrawingToolSettings::FibAtpColor, &TMainForm::FibAtpColor},
        {&DrawingToolSettings::FibExtColor, &TMainForm::FibExtColor}};
    for (const auto &[settings, main] : fields)
        if (settings == field)
            MainForm->*main = value;
}

std::string DrawingToolSettingsFile()
{
    return MainForm ? MainForm->SettingsIniPath() : std::string();
}
