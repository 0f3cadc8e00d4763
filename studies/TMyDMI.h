#pragma once
// Directional movement: the +DI and -DI lines and, as chosen, the ADX or the ADXR line, in a
// pane of its own on a fixed scale of 0 to 75.
#include "charting/Charting.h"
#include "pane_study.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyDMI
{
  public:
    explicit TMyDMI(TMDIChild *Owner);
    ~TMyDMI();

    void Calculate();
    void Clear();
    // Writes the value text of `Switch` with the points of each line into the annotation.
    void FormatValue(int plusPoint, int minusPoint, int adxPoint, int adxrPoint);
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    void ShowValue(int X);

    std::string ValueText(int plusPoint, int minusPoint, int adxPoint, int adxrPoint) const;
    std::string NameText() const;

    int Color1 = 65280;
    int Color2 = 65535;
    int Color3 = 255;
    int Color4 = 16777215;
    double Period = 14;
    TMDIChild *OwnerChart;
    bool Global = true;
    std::unique_ptr<charting::TLineSeries> PlusSeries;
    std::unique_ptr<charting::TLineSeries> MinusSeries;
    std::unique_ptr<charting::TLineSeries> AdxSeries;
    std::unique_ptr<charting::TLineSeries> AdxrSeries;

  private:
    studies::PanePart pane_;

  public:
    charting::TChartAxis *PaneAxis = nullptr;
    charting::TAnnotationTool *Annotation = nullptr;
    std::vector<int> PointIndex; // from PlusSeries
    int Switch = 0;              // 0 DI lines only, 1 also ADX, 2 also ADXR
};
