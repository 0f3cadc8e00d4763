#pragma once
// The commodity channel index of the typical price, in a pane of its own on a fixed scale of
// -200 to 200, and on request a second line with a moving average of the CCI.
#include "charting/Charting.h"
#include "pane_study.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyCCI
{
  public:
    explicit TMyCCI(TMDIChild *Owner);
    ~TMyCCI();

    void Calculate();
    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    void ShowValue(int X);

    // The value text with point `point` of both lines (the average part only while the
    // average line has that point).
    std::string ValueText(int point) const;
    std::string NameText() const;

    int Color1 = 65280;
    int Color2 = 65535;
    double Period = 20;
    TMDIChild *OwnerChart;
    bool Global = true;
    std::unique_ptr<charting::TLineSeries> CCILine;
    std::unique_ptr<charting::TLineSeries> CCIAverageLine;

  private:
    studies::PanePart pane_;

  public:
    charting::TChartAxis *PaneAxis = nullptr;
    charting::TAnnotationTool *Annotation = nullptr;
    std::vector<int> PointIndex; // from CCILine
    bool Switch = false;
    int maCCI = 20;
};
