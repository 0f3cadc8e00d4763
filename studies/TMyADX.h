#pragma once
// The average directional index, one line in a pane of its own on a fixed scale of 0 to 75,
// computed as the directional movement study computes its ADX line.
#include "charting/Charting.h"
#include "pane_study.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyADX
{
  public:
    explicit TMyADX(TMDIChild *Owner);
    ~TMyADX();

    void Calculate();
    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    // The read-out at screen X of the chart.
    void ShowValue(int X);

    std::string ValueText(double value) const; // "ADX (9)  31.4"
    std::string NameText() const;              // "ADX (9)   "

    int Color3 = 255;
    double Period = 9;
    TMDIChild *OwnerChart;
    bool Global = true;
    std::unique_ptr<charting::TLineSeries> Series;

  private:
    studies::PanePart pane_;

  public:
    charting::TChartAxis *PaneAxis = nullptr;
    charting::TAnnotationTool *Annotation = nullptr;
    std::vector<int> PointIndex; // per bar: its point of Series, 0 none; empty before Calculate
};
