#pragma once
// The Study-menu commands of the stop-and-reverse studies of the price pane (parabolic,
// volatility stop) and of the key reversal marks.

namespace commands
{
void InstallStopStudyCommands();
} // namespace commands
