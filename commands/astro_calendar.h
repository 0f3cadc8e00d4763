#pragma once
// The Help menu's hidden "Astronomical Calendar" (Ctrl+Alt+A).
namespace commands
{
void InstallAstroCalendar();
} // namespace commands
