#pragma once
// Printing a chart window (the two commands are TMDIChild::PrintActiveChart and PrintAllPages).
#include <QRect>

class QPainter;
class QPrinter;
class TMDIChild;

namespace chart
{

// Set while a print command of any chart window runs; a second command then does nothing.
bool &PrintBusy();
// The program's printer: its set-up dialog choices hold for every later print.
QPrinter &ChartPrinter();
// Where the chart's picture goes on a printable area: 5 % in from the left, top and bottom
// edges, up to the right edge.
QRect PrintPageRect(const QRect &printable);
// Draws the chart as one picture on the current sheet of a running print job, in printing
// colours (white back wall, black candle outlines, black for white candles); the chart gets its
// own colours back whatever happens. The chart on the screen is left for the caller to repaint
// once the job is done, not once per sheet.
void PrintChart(TMDIChild &c, QPainter &painter, const QRect &printable);

} // namespace chart
