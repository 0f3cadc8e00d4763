#pragma once
// The Study-menu commands of the stop-and-reverse studies of the price pane (parabolic,
// volatility stop).

namespace commands
{
void InstallStopStudyCommands();
} // namespace commands
