#pragma once
// The relative strength index of the closes, one line in a pane of its own on a fixed scale of
// 0 to 100, labelled at 30, 50 and 70.
#include "charting/Charting.h"
#include "pane_study.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyRSI
{
  public:
    explicit TMyRSI(TMDIChild *Owner);
    ~TMyRSI();

    void Calculate();
    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    // The read-out at screen X of the chart.
    void ShowValue(int X);

    std::string ValueText(double value) const; // "RSI (14)  55.2"
    std::string NameText() const;              // "RSI (14)   "

    int Color = 65280;
    double Period = 14;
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
