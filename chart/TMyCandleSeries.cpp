// The chart's bar series.
#include "TMyCandleSeries.h"

#include "main_form.h"

using namespace charting;

TMyCandleSeries::TMyCandleSeries(TMDIChild *chart) : chart_(chart)
{
    ShowInLegend = false;
    XValues.DateTime = true;
    CandleWidth = 4;
    Pen.Width = MainForm ? MainForm->BarWidth : 1;
    UpCloseColor = clWhite;
    DownCloseColor = clRed;
    CandleStyle = csCandleBar;
    ShowOpenTick = true;
    ShowCloseTick = true;
    Marks.Visible = false;
    Pen.Mode = pmCopy;
}
