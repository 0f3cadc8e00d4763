/*
 * Draws placement images in XOR pen mode, where repeating a draw with unchanged points erases it.
 * The pen stays in XOR mode afterwards, and the line routines rely on their caller having set mode
 * and colour.
 */
#include "rubber_band.h"

#include "TMDIChild.h"

using namespace charting;

namespace chart
{

void XorDraw(TMDIChild &c, const std::function<void()> &draw)
{
    c.Chart1->Zoom->SetActive(false);
    c.Chart1->Canvas->Pen.Mode = pmXor;
    draw();
}

void RubberBandStep(TMDIChild &c, const std::function<void()> &draw,
                    const std::function<void()> &move)
{
    // The mode is set before the erase as well: an erase drawn in copy mode would leave the
    // old image on screen.
    XorDraw(c, draw);
    move();
    // Set again in case move() changed the mode, which would leave an image the next step cannot
    // erase.
    c.Chart1->Canvas->Pen.Mode = pmXor;
    draw();
}

TColor RubberBandColor(const TMDIChild &c)
{
    // Resolves system colours to RGB, so the comparison and the exclusive-or work on real colour
    // values.
    const TColor wall = ColorToRGB(c.Chart1->BackWall.Color);
    if (wall == clWhite || wall == clSilver)
        return clRed;
    return ColorToRGB(clRed) ^ ColorToRGB(clBtnFace);
}

void DrawRetracementBand(TChartCanvas &canvas, int x1, int y1, int x2, int y2, int xRight)
{
    const TPenStyle style = canvas.Pen.Style;
    canvas.Pen.Style = psSolid;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(xRight, y1);
    canvas.Pen.Style = psDash;
    const int mid = static_cast<int>(y1 + (y2 - y1) * 0.5);
    canvas.MoveTo(x1, mid);
    canvas.LineTo(xRight, mid);
    canvas.Pen.Style = psSolid;
    canvas.MoveTo(x2, y2);
    canvas.LineTo(xRight, y2);
    canvas.Pen.Style = style;
}

void DrawPitchforkLines(TChartCanvas &canvas, double cx, double cy, double bx, double by, double ax,
                        double ay, int xRight)
{
    const double xR = xRight;
    const double den = (by + ay) * 0.5 - cy;
    // Run over rise, hence the division by m below: C (0,100) with midpoint (100,60) gives -2.5,
    // so at xRight 200 C's line has moved -80 to y 20.
    const double m = den == 0 ? 0 : ((bx + ax) * 0.5 - cx) / den;
    const double pivots[3][2] = {{bx, by}, {cx, cy}, {ax, ay}};
    for (const auto &p : pivots) {
        const double t = m == 0 ? 0 : (xR - p[0]) / m;
        canvas.MoveTo(static_cast<int>(p[0]), static_cast<int>(p[1]));
        canvas.LineTo(static_cast<int>(xR), static_cast<int>(p[1] + t));
    }
}

} // namespace chart
