#pragma once
// The drawing-tool commands of the main window: each puts the chart in front into placing a
// new tool of its kind; the chart's mouse handlers then take the points.
class TMainForm;
class TMDIChild;

namespace commands
{
void InstallToolCommands();

// What each command does to one chart: nothing while the chart's prompt shows (a placement,
// pick or mode runs there), else a new tool of the kind being placed, the prompt shown and
// the chart repainted.
void FibonacciPriceindevelopment1Click(TMDIChild &chart);
void FibonacciPriceExtension1Click(TMDIChild &chart);
void FibonacciAlternatePriceProjection1Click(TMDIChild &chart);
void Elliot1Click(TMDIChild &chart);
// Refused with a beep in note mode or while a prompt shows; with the main window's SetupFlag
// it opens the pitchfork dialog and computes every pitchfork of every chart again, else it
// starts the pick of a new pitchfork.
void AndrewsLines1Click(TMainForm &main, TMDIChild &chart);
void FibonacciTime1Click(TMDIChild &chart);
void FibonacciTime21Click(TMDIChild &chart);
void FibonacciTime31Click(TMDIChild &chart);
void FibonacciTime2Click(TMDIChild &chart);
void FibonacciTimeExtension1Click(TMDIChild &chart);
} // namespace commands
