// Placeholders of the chart view's other handlers and of the turning-point and system
// displays. Remove each group when its own file defines it.
#include "TMDIChild.h"
#include "kinds.h"

using namespace charting;

// View and interaction.
void TMDIChild::AndrewsLinesMove(TDragPointTool *, int) {}

// Turning-point display and system series: their folders install the handlers.
void TMDIChild::Series1AfterDrawValues(TChartSeries *s)
{
    // The slot is looked up at each event and bound by reference, so the handler is not copied. An
    // empty slot tests false and the event then does nothing.
    if (auto &h = InstalledChartHandlers().Series1AfterDrawValues)
        h(*this, s);
}
void TMDIChild::LNGseriesAfterDrawValues(TChartSeries *s)
{
    // Each series has a slot of its own: filling the one for Series1 does not make this one
    // respond.
    if (auto &h = InstalledChartHandlers().LNGseriesAfterDrawValues)
        h(*this, s);
}
void TMDIChild::MDMseriesAfterDrawValues(TChartSeries *s)
{
    if (auto &h = InstalledChartHandlers().MDMseriesAfterDrawValues)
        h(*this, s);
}
void TMDIChild::IMTseriesAfterDrawValues(TChartSeries *s)
{
    if (auto &h = InstalledChartHandlers().IMTseriesAfterDrawValues)
        h(*this, s);
}
void TMDIChild::LNGseriesClick(TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y)
{
    // The handler gets the window as its first argument, then the click's arguments unchanged and
    // in the same order.
    if (auto &h = InstalledChartHandlers().LNGseriesClick)
        h(*this, s, i, b, sh, x, y);
}
void TMDIChild::MDMseriesClick(TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y)
{
    if (auto &h = InstalledChartHandlers().MDMseriesClick)
        h(*this, s, i, b, sh, x, y);
}
void TMDIChild::IMTseriesClick(TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y)
{
    if (auto &h = InstalledChartHandlers().IMTseriesClick)
        h(*this, s, i, b, sh, x, y);
}
void TMDIChild::JOLVSeriesClick(TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                                int y)
{
    if (auto &h = InstalledChartHandlers().JOLVSeriesClick)
        h(*this, s, i, b, sh, x, y);
}
void TMDIChild::ZPSeriesClick(TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y)
{
    if (auto &h = InstalledChartHandlers().ZPSeriesClick)
        h(*this, s, i, b, sh, x, y);
}
void TMDIChild::PointUp1Click(QObject *)
{
    // The sender is not passed on, so the handler has only the window to work from.
    if (auto &h = InstalledChartHandlers().PointUp1Click)
        h(*this);
}
void TMDIChild::PointDown1Click(QObject *)
{
    if (auto &h = InstalledChartHandlers().PointDown1Click)
        h(*this);
}
void TMDIChild::ClearAllPoints1Click(QObject *)
{
    // There is no fallback here: with an empty slot the command leaves everything as it was.
    if (auto &h = InstalledChartHandlers().ClearAllPoints1Click)
        h(*this);
}
void TMDIChild::Cancel1Click(QObject *)
{
    // This does not call CancelPick itself; with no handler in the slot, a running pick goes on.
    if (auto &h = InstalledChartHandlers().Cancel1Click)
        h(*this);
}
