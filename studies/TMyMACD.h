#pragma once
// MACD of the closes in a pane of its own: the MACD line, its signal line and the histogram of
// their difference (each times 100), as the switches choose; the pane range is fitted
// symmetric about 0 to the values in view (Rescale).
#include "charting/Charting.h"
#include "pane_study.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyMACD
{
  public:
    explicit TMyMACD(TMDIChild *Owner);
    ~TMyMACD();

    void Calculate();
    void Clear();
    void Rescale();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    void ShowValue(int X);

    std::string ValueText(int bar) const; // from MACDValues and SignalValues
    std::string NameText() const;

    int Color1 = 65535;
    int Color2 = 65280;
    int Per1 = 7;
    int Per2 = 14;
    int LastBar = -1;
    TMDIChild *OwnerChart;
    bool Global = true;

  private:
    studies::PanePart pane_;

  public:
    charting::TChartAxis *PaneAxis = nullptr;
    std::unique_ptr<charting::TAreaSeries> Histogram;
    std::unique_ptr<charting::TLineSeries> MACDLine;
    std::unique_ptr<charting::TLineSeries> SignalLine;
    charting::TAnnotationTool *Annotation = nullptr;
    double AxisMin = 0;
    double AxisMax = 0;
    bool Hist = false;
    bool Both = false;
    std::vector<int> PointIndex;
    std::vector<double> MACDValues;   // per bar, price units
    std::vector<double> SignalValues; // per bar, price units
};
