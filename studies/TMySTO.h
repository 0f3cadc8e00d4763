#pragma once
// The stochastic oscillator: a solid %K and a dotted %D line in a pane of its own on a fixed
// scale of 0 to 100, in one of four kinds, with the pane's user lines.
#include "charting/Charting.h"
#include "pane_lines.h"
#include "pane_study.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMySTO
{
  public:
    explicit TMySTO(TMDIChild *Owner);
    ~TMySTO();

    void Calculate();
    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    void ShowValue(int X);

    std::string ValueText(int point) const; // "Stochastic(A,5,3,3)\r %K 72.4, %D 65.0"
    std::string NameText() const;           // "Stochastic(A,5,3,3)"

    int Color1 = 65280;
    int Color2 = 65535;
    int LineColor = 255;
    double Period = 5;
    double Period1 = 3;
    double Period2 = 3;
    // The kind's letter; a stored text that names no kind is read as the default, "A".
    std::string Type = "A";
    TMDIChild *OwnerChart;
    bool Global = true;
    std::unique_ptr<charting::TLineSeries> KLine;
    std::unique_ptr<charting::TLineSeries> DLine;

  private:
    studies::PanePart pane_;
    std::unique_ptr<studies::PaneLineSet> lines_;

  public:
    charting::TChartAxis *PaneAxis = nullptr;
    charting::TAnnotationTool *Annotation = nullptr;
    charting::TDrawLineTool *LineTool = nullptr;
    std::vector<int> PointIndex; // per bar: its point of KLine, 0 none
};
