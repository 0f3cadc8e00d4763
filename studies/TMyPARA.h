#pragma once
// The parabolic stop-and-reverse in the price pane: one small point per bar at the stop in
// force on it, coloured by the side of the position, and one beyond the last bar at the stop
// for the next bar; the per-bar records go to the chart window (ParaSarRecords). With the
// chart's UseParaZarvoP the points follow the Zarvo Plus position: from the system's first bar,
// and only while its position, on or after its entry, has reached the market's profit threshold.
#include "charting/Charting.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyPARA
{
  public:
    explicit TMyPARA(TMDIChild *Owner);
    ~TMyPARA();

    void Calculate();
    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);

    // The message of a left click on point `point`.
    std::string ClickMessage(int point) const;
    // The price-box lines of the bar (empty when it has no point).
    std::string PriceBoxText(int bar) const;

    int Color1 = 255;
    int Color2 = 65280;
    TMDIChild *OwnerChart;
    bool Global = true;
    double Max = 0.2;
    double Inc = 0.02;
    double Init = 0.02;
    bool ThresholdReached = false;
    int BarNumber = 0; // bars walked by the last pass
    std::unique_ptr<charting::TPointSeries> Series;
    // Per bar and one beyond: its point of Series, 0 none; empty before Calculate.
    std::vector<int> PointIndex;
};
