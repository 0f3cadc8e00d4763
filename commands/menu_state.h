#pragma once
// The menu and button state: one pass that derives every chart-dependent check mark, enabled
// and visible state of the main menu, the study pop-ups, the tool bar and the tool strip from the
// main window's settings and the chart in front.
class TMainForm;

namespace commands
{
void UpdateMenuItems(TMainForm &main);
// Installs UpdateMenuItems as the main window's menu-state updater and as the command
// "UpdateMenuItems".
void InstallMenuState();
} // namespace commands
