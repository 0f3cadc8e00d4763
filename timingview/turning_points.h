#pragma once
// The turning-point display of a chart window: the after-draw pass of the bar series (grid
// lines, key reversal marks, turning points, the Jolv and Zarvo Plus lines, the DDS rerun), the
// request of each shown term from the turning-point library and the placing of its points on
// the bars, the numbers and lines drawn over the point series, their clicks and the inversion
// menu. Installed into the chart window's handler table.
#include "core/datetime.h"

#include <string>

class TMDIChild;

namespace charting
{
class TChartSeries;
}

namespace timingview
{

// The three terms, numbered as the library's put_iv numbers them.
enum Term { Imt = 0, Mdm = 1, Lng = 2 };

// The date that ends every projection, the same for all charts: two years after the day the
// program first asks for it, unless set.
TDateTime ProjectionHorizon();
void SetProjectionHorizon(TDateTime horizon);

// The library's rotation folder: the program folder's "zarvo" folder with its separator.
std::string RotationFolder();

// The pass run after the bars are drawn, on every paint.
void Series1AfterDrawValues(TMDIChild &c, charting::TChartSeries *sender);
// The request step of the pass: rows, then the long, medium and intermediate term.
void RequestTurningPoints(TMDIChild &c);
// The numbers (and the intermediate-term lines) drawn after a point series.
void PaintPointNumbers(TMDIChild &c, charting::TChartSeries *sender, Term term);

// The information text of record `record` of the term (empty for a long-term array of an
// unknown variant).
std::string PointInformation(TMDIChild &c, Term term, int record);
// A click on a point of the term's series.
void PointSeriesClick(TMDIChild &c, Term term, int valueIndex, bool rightButton, int x, int y);
// The pop-up menu's items on the clicked point.
void SetClickedPoint(TMDIChild &c, int dir);
void ClearAllRotations(TMDIChild &c);

// Installs the handlers into the chart window's table.
void InstallTurningPointDisplay();

} // namespace timingview
