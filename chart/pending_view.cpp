// Placeholders until the chart view lands (drawing, axes, scrolling, keys, mouse, activation)
// and the turning-point and system displays. Remove each group when its own file defines it.
#include "TMDIChild.h"

using namespace charting;

// View and interaction.
void TMDIChild::FormActivate(QObject *) {}
void TMDIChild::FormDeactivate(QObject *) {}
void TMDIChild::FormKeyDown(QObject *, int &, TShiftState) {}
void TMDIChild::RescalePriceAxis() {}
void TMDIChild::DispAllValues() {}
void TMDIChild::ReanchorTrendLines() {}
void TMDIChild::PrintAllPages() {}
void TMDIChild::PrintActiveChart() {}
void TMDIChild::Chart1MouseMove(TShiftState, int, int) {}
void TMDIChild::Chart1MouseDown(TMouseButton, TShiftState, int, int) {}
void TMDIChild::Chart1MouseUp(TMouseButton, TShiftState, int, int) {}
void TMDIChild::Chart1Click() {}
void TMDIChild::Chart1DblClick() {}
void TMDIChild::Chart1ClickSeries(TChartSeries *, int, TMouseButton, TShiftState, int, int) {}
void TMDIChild::Chart1ClickAxis(TChartAxis *, TMouseButton, TShiftState, int, int) {}
void TMDIChild::Chart1Scroll() {}
void TMDIChild::Chart1Zoom() {}
void TMDIChild::Chart1UndoZoom() {}
void TMDIChild::Chart1Resize() {}
void TMDIChild::Chart1AfterDraw() {}
void TMDIChild::Chart1BeforeDrawAxes() {}
void TMDIChild::Chart1BeforeDrawSeries() {}
void TMDIChild::Chart1GetAxisLabel(TChartAxis *, TChartSeries *, int, std::string &) {}
void TMDIChild::Chart1GetNextAxisLabel(TChartAxis *, int, double &, bool &) {}
void TMDIChild::AllBeforeDrawValues(TChartSeries *) {}
void TMDIChild::AllAfterDrawValues(TChartSeries *) {}
void TMDIChild::ScrollBar1Change() {}
void TMDIChild::ScrollBar1Enter() {}
void TMDIChild::ScrollBar1Scroll(int, int &) {}
void TMDIChild::ChartTool1NewLine(TDrawLineTool *) {}
void TMDIChild::ChartTool1DraggedLine(TDrawLineTool *) {}
void TMDIChild::AndrewsLinesMove(TDragPointTool *, int) {}
void TMDIChild::RemoveLine1Click(QObject *) {}
void TMDIChild::DrawParallel1Click(QObject *) {}
void TMDIChild::Extendline1Click(QObject *) {}
void TMDIChild::LinesColor1Click(QObject *) {}
void TMDIChild::EditNote1Click(QObject *) {}
void TMDIChild::Rectangle1Click(QObject *) {}
void TMDIChild::Circle1Click(QObject *) {}
void TMDIChild::Triangle1Click(QObject *) {}
void TMDIChild::ReverseTriangle1Click(QObject *) {}
void TMDIChild::Diamond1Click(QObject *) {}
void TMDIChild::STDDEVClick(TAnnotationTool *, TMouseButton, TShiftState, int, int) {}

// Turning-point display and system series.
void TMDIChild::Series1AfterDrawValues(TChartSeries *) {}
void TMDIChild::LNGseriesAfterDrawValues(TChartSeries *) {}
void TMDIChild::LNGseriesClick(TChartSeries *, int, TMouseButton, TShiftState, int, int) {}
void TMDIChild::MDMseriesAfterDrawValues(TChartSeries *) {}
void TMDIChild::MDMseriesClick(TChartSeries *, int, TMouseButton, TShiftState, int, int) {}
void TMDIChild::IMTseriesAfterDrawValues(TChartSeries *) {}
void TMDIChild::IMTseriesClick(TChartSeries *, int, TMouseButton, TShiftState, int, int) {}
void TMDIChild::PointUp1Click(QObject *) {}
void TMDIChild::PointDown1Click(QObject *) {}
void TMDIChild::ClearAllPoints1Click(QObject *) {}
void TMDIChild::Cancel1Click(QObject *) {}
void TMDIChild::JOLVSeriesClick(TChartSeries *, int, TMouseButton, TShiftState, int, int) {}
void TMDIChild::ZPSeriesClick(TChartSeries *, int, TMouseButton, TShiftState, int, int) {}
