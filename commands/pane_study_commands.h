#pragma once
// The main window's commands of the oscillators in panes of their own: RSI1Click, DMI1Click,
// MACD1Click, CCI2Click and ADX1Click. Each switches its study on or off in the chart in front,
// or, with Shift held or TMainForm::SetupFlag set, opens the study's setup dialog and then
// computes the study again in every chart that shows it, from the last chart to the first.
namespace commands
{
void InstallPaneStudyCommands();
}
