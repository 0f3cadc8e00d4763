#pragma once
// The main window's state that the code below the commands reads and sets (the live data type's
// client and reader among it), without the main window's own header: each call does nothing, or
// gives the plain answer, while no main window exists.
#include <string>

namespace main_window
{
// There is a main window.
bool Exists();
// The main window is closing (Exit or its close box).
bool Closing();
// A message loop of the live data type runs: the others wait.
bool Busy();
void SetBusy(bool busy);
// The live data's values may reach the charts now (the item combo box is not in use).
bool LiveUpdates();
// Exchange times are shown with daylight saving time (Chart > Use DST).
bool DaylightSaving();
// The file-name part of the chart being reloaded, or null without a main window.
const char *RequestSymbol();
// Posts a program-defined message to the main window.
void Post(unsigned message);
// A text in a panel of the main window's status bar, shown at once.
void ShowStatus(int panel, const std::string &text);
// Runs the installed command `name` (shell/command_table.h) on the main window; with `setup`
// as a right click on a study's line runs it, TMainForm::SetupFlag set around it, so that the
// command opens its setup dialog.
void RunCommand(const std::string &name, bool setup = false);
// Enables or disables the main window's menu item `name`.
void EnableMenuItem(const std::string &name, bool enabled);
} // namespace main_window
