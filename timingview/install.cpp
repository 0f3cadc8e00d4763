// The turning-point display's handlers in the chart window's table.
#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "turning_points.h"

using namespace charting;

namespace timingview
{

// Fills the shared handler table, so the chart window reaches this module through the table's
// entries. The handlers get the chart as an argument and keep none of their own.
void InstallTurningPointDisplay()
{
    ChartHandlers &h = InstalledChartHandlers();
    h.Series1AfterDrawValues = [](TMDIChild &c, TChartSeries *s) { Series1AfterDrawValues(c, s); };
    h.LNGseriesAfterDrawValues = [](TMDIChild &c, TChartSeries *s) {
        PaintPointNumbers(c, s, Lng);
    };
    h.MDMseriesAfterDrawValues = [](TMDIChild &c, TChartSeries *s) {
        PaintPointNumbers(c, s, Mdm);
    };
    h.IMTseriesAfterDrawValues = [](TMDIChild &c, TChartSeries *s) {
        PaintPointNumbers(c, s, Imt);
    };
    // Makes one click handler per term. The term is captured by value because the handler outlives
    // this function.
    auto click = [](Term t) {
        return [t](TMDIChild &c, TChartSeries *, int index, TMouseButton button, TShiftState, int x,
                   int y) { PointSeriesClick(c, t, index, button == mbRight, x, y); };
    };
    h.LNGseriesClick = click(Lng);
    h.MDMseriesClick = click(Mdm);
    h.IMTseriesClick = click(Imt);
    // A direction of -1 marks a high and +1 a low.
    h.PointUp1Click = [](TMDIChild &c) { SetClickedPoint(c, -1); };
    h.PointDown1Click = [](TMDIChild &c) { SetClickedPoint(c, +1); };
    h.ClearAllPoints1Click = [](TMDIChild &c) { ClearAllRotations(c); };
    // An empty handler leaves the marks as they are.
    h.Cancel1Click = [](TMDIChild &) {};
}

} // namespace timingview
