#pragma once
// The period commands of the main window (daily to yearly: the chart in front closed and its
// item opened again in the new period; the live source changes it in place), printing the
// chart in front (its page or all its pages), the double click's re-zoom, and ErrorCheck
// (Ctrl+Alt+E), which raises an error for the application-wide handler to report.
class TMainForm;

namespace commands
{
void InstallPeriodCommands();
// Raises an error that it does not handle itself.
void ErrorCheck1Click(TMainForm &main);
} // namespace commands
