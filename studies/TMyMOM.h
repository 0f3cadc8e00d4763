#pragma once
// Momentum: the close of each bar minus the close a period earlier, in price units, in a pane
// of its own fitted to the bars in view and symmetric about 0, with the pane's user lines.
#include "charting/Charting.h"
#include "pane_lines.h"
#include "pane_study.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyMOM
{
  public:
    explicit TMyMOM(TMDIChild *Owner);
    ~TMyMOM();

    void Calculate();
    void Clear();
    // Fits the pane to the points in view, symmetric about 0.
    void Rescale();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    void ShowValue(int X);

    std::string ValueText(double value) const; // " Momentum (13)  245"
    std::string NameText() const;              // " Momentum (13) "

    int Color1 = 65280;
    int LineColor = 255;
    TMDIChild *OwnerChart;
    bool Global = true;
    std::unique_ptr<charting::TLineSeries> MomentumLine;

  private:
    studies::PanePart pane_;
    std::unique_ptr<studies::PaneLineSet> lines_;

  public:
    charting::TChartAxis *PaneAxis = nullptr;
    charting::TAnnotationTool *Annotation = nullptr;
    charting::TDrawLineTool *LineTool = nullptr;
    double AxisMin = 0, AxisMax = 0;
    std::string ValueFormat = " Momentum (%d)  %.0f";
    std::vector<int> PointIndex; // per bar: its point of MomentumLine, 0 none
    int Period = 13;
};
