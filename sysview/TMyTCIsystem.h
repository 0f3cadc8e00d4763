#pragma once
// The TCI system of one chart window: runs over the chart's own bars, shows its stops as marks
// on the price pane and leaves its final state for the chart's record.
#include "charting/Charting.h"
#include "sysview/tci_compute.h"

#include <memory>
#include <string>

class TMDIChild;
struct TciSystemResult;

class TMyTCIsystem
{
  public:
    explicit TMyTCIsystem(TMDIChild *owner);
    ~TMyTCIsystem();
    TMyTCIsystem(const TMyTCIsystem &) = delete;
    TMyTCIsystem &operator=(const TMyTCIsystem &) = delete;

    // Sets Factor, Rank and ValuePerPoint from the market table; true when a row matched.
    bool LookupMarket(const std::string &name);
    void Calculate();
    void Clear();
    // Any button: the clicked stop in the front chart's price units.
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void FillSystemRecord(TciSystemResult *record) const;

    TMDIChild *Owner;
    charting::TPointSeries *Series = nullptr; // the stop marks
    double Factor = 1.43;
    int Rank = 99;
    double ValuePerPoint = 1000;
    const double AtrPeriod = 5.0;
    // The state the last run left.
    sysview::TciState State;

  private:
    std::unique_ptr<charting::TPointSeries> series_;
};
