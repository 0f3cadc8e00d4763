// Placeholders of the chart view's other handlers (cursor read-out, price box, mouse, trend
// lines, notes, printing) and of the turning-point and system displays. Remove each group when its
// own file defines it.
#include "TMDIChild.h"

using namespace charting;

// View and interaction.
void TMDIChild::DispAllValues() {}
void TMDIChild::ReanchorTrendLines() {}
void TMDIChild::PrintAllPages() {}
void TMDIChild::PrintActiveChart() {}
void TMDIChild::Chart1MouseMove(TShiftState, int, int) {}
void TMDIChild::Chart1MouseDown(TMouseButton, TShiftState, int, int) {}
void TMDIChild::Chart1MouseUp(TMouseButton, TShiftState, int, int) {}
void TMDIChild::Chart1ClickSeries(TChartSeries *, int, TMouseButton, TShiftState, int, int) {}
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
