#pragma once
// The money flow index: the money flow of the rising bars of the last period against that of
// the falling ones, 0 to 100 in a pane of its own labelled at 20, 50 and 80, with the pane's
// user lines.
#include "charting/Charting.h"
#include "pane_lines.h"
#include "pane_study.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyMFI
{
  public:
    explicit TMyMFI(TMDIChild *Owner);
    ~TMyMFI();

    void Calculate();
    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    void ShowValue(int X);

    std::string ValueText(double value) const; // "MFI (14)  63.2"
    std::string NameText() const;              // "MFI (14) "

    int Color = 65280;
    double Period = 14;
    TMDIChild *OwnerChart;
    bool Global = true;
    std::unique_ptr<charting::TLineSeries> MFILine;

  private:
    studies::PanePart pane_;
    std::unique_ptr<studies::PaneLineSet> lines_;

  public:
    charting::TChartAxis *PaneAxis = nullptr;
    charting::TAnnotationTool *Annotation = nullptr;
    charting::TDrawLineTool *LineTool = nullptr;
    std::vector<int> PointIndex; // per bar: its point of MFILine, 0 none
};
