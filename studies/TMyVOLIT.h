#pragma once
// The volatility stop in the price pane: one small point per bar at the stop in force on it,
// coloured by the side of the position, and one on the first blank bar after the last priced
// bar at the stop for the next bar. While the chart's DDS system is on it serves as that
// system's stop (see indicators::VolatilityStop).
#include "charting/Charting.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyVOLIT
{
  public:
    explicit TMyVOLIT(TMDIChild *Owner);
    ~TMyVOLIT();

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
    double Period = 7;
    double Con = 3.0;
    double StopDistance = 0;
    char StopType = 'C';
    int LastPoint = 0;
    std::unique_ptr<charting::TPointSeries> Series;
    double DdsLegDate = 0;
    int DdsSwitchDate = 0;
    // The day the switched DDS stop was hit (0 none): where the DDS system's trade ends.
    int DdsExitDate = 0;
    int DdsDone = 0;
    int Direction = 0;
    double Stop = 0;
    // Per bar: the stop computed at it.
    std::vector<double> StopValues;
    // The stop for the bar after the last one processed.
    double LastStop = 0;
    // Per bar: its point of Series, 0 none; empty before Calculate.
    std::vector<int> PointIndex;
};
