#pragma once
// Rubber bands: an object being placed is drawn straight onto the chart on screen in an
// exclusive-or pen mode, so drawing the same image a second time erases it exactly and a mouse
// move never repaints the chart. The chart window's own bands (the Fibonacci retracement's
// three lines, the pitchfork) and every drawing tool being placed go through these helpers.
#include "charting/Charting.h"

#include <functional>

class TMDIChild;

namespace chart
{

// One step of a tool that follows the mouse: the zoom rectangle is dropped, the canvas pen is
// put in XOR mode, `draw` erases the image on screen, `move` changes the moving point and
// `draw` paints the new image. `draw` sets its own pen colour and style and leaves the mode.
void RubberBandStep(TMDIChild &c, const std::function<void()> &draw,
                    const std::function<void()> &move);

// Draws `draw` once in XOR mode (a first image without an erase, or a last erase), dropping
// the zoom rectangle first.
void XorDraw(TMDIChild &c, const std::function<void()> &draw);

// The pen colour of the retracement band and the pitchfork lines: red exclusive-or the button
// face, so that the band shows red over the chart's surround; plain red on a white or silver
// back wall.
charting::TColor RubberBandColor(const TMDIChild &c);

// The Fibonacci retracement band: three horizontal lines ending at xRight, solid from
// (x1, y1), dashed from x1 at the middle row, solid from (x2, y2). Drawn with the canvas pen
// as it stands apart from the style.
void DrawRetracementBand(charting::TChartCanvas &canvas, int x1, int y1, int x2, int y2,
                         int xRight);

// The three pitchfork lines of pivots C, B and A (pixels): each with the slope of the median
// (C through the middle of A and B), from B, C and A to xRight. A horizontal median gives
// three horizontal lines.
void DrawPitchforkLines(charting::TChartCanvas &canvas, double cx, double cy, double bx, double by,
                        double ax, double ay, int xRight);

} // namespace chart
