#pragma once
// Volume as a histogram and open interest as a line in a pane of their own, each on an axis
// fitted to the bars in view (the volume axis shown and labelled in K and M, the open-interest
// axis hidden), with the pane's user lines. The figures are those the chart loader read; the
// volume type (contract or total figures) chooses the wording.
#include "charting/Charting.h"
#include "pane_lines.h"
#include "pane_study.h"

#include <memory>
#include <string>

class TMDIChild;

class TMyVOLOI
{
  public:
    explicit TMyVOLOI(TMDIChild *Owner);
    ~TMyVOLOI();

    void Calculate();
    void Clear();
    // Fits both axes to the points in view.
    void Rescale();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void SeriesAfterDrawValues(charting::TChartSeries *Sender);
    void ShowValue(int X);

    std::string ValueText(double volume, double openInterest) const;

    int Color1 = 65280;
    int Color2 = 65535;
    int LineColor = 255;
    TMDIChild *OwnerChart;
    std::unique_ptr<charting::TVolumeSeries> VolumeBars;
    std::unique_ptr<charting::TLineSeries> OILine;

  private:
    studies::PanePart pane_;
    std::unique_ptr<studies::PaneLineSet> lines_;

  public:
    charting::TChartAxis *PaneAxis = nullptr;
    charting::TChartAxis *OIAxis = nullptr;
    charting::TAnnotationTool *Annotation = nullptr;
    charting::TDrawLineTool *LineTool = nullptr;
    double VolumeMin = 0, VolumeMax = 0;
    double OIMin = 0, OIMax = 0;
    std::string ValueFormat;
};
