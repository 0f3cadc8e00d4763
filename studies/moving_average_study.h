#pragma once
// The body the three moving averages share (TMyMA1, TMyMA2, TMyMA3 differ only in their
// section, their defaults and their command): the parameters, the three lines and Calculate.
#include "charting/Charting.h"

#include <memory>
#include <string>
#include <vector>

class TMDIChild;

namespace studies
{

struct MovingAverageKind {
    const char *section; // "MA1": settings section and chart key prefix
    int defaultColor;    // COLORREF
    int defaultPeriod;
    const char *commandName; // the study's command ("MovingAverage11Click")
};

class MovingAverageStudy
{
  public:
    MovingAverageStudy(TMDIChild *Owner, const MovingAverageKind &kind);
    ~MovingAverageStudy();
    MovingAverageStudy(const MovingAverageStudy &) = delete;
    MovingAverageStudy &operator=(const MovingAverageStudy &) = delete;

    void Calculate();
    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    // The keys as the settings INI and the chart INI hold them (the chart's own with `Global`
    // false); also used by the setup dialog's tests.
    void ReadParameters();
    // The status-bar read-out of the bar: "  MA1 101.2500", with its bands
    // "   MA1 lower, average, upper" (reader units with `priceUnits`); empty without a point.
    std::string ReadOut(int bar, bool priceUnits) const;
    // The price-box lines of the bar: "\rMA1(14) 10125+" (the sign: up or level against the
    // last positive point before), with its bands a second line " upper, lower"; empty without
    // a point.
    std::string PriceBoxText(int bar) const;

    // In declared order.
    int Color = 0;
    TMDIChild *OwnerChart;
    bool Expon = false;
    bool Disp = false;
    bool Global = true;
    int Value = 1;
    int DispX = 0;
    charting::TLineSeries *MALine = nullptr;
    charting::TLineSeries *UpperBand = nullptr;
    charting::TLineSeries *LowerBand = nullptr;
    // Bar point index of MALine by displaced bar; empty when there is none.
    std::vector<int> PointIndex;
    bool Band = false;
    double Width = 0;
    double Period = 0;

    const MovingAverageKind &Kind() const { return kind_; }

  private:
    MovingAverageKind kind_;
    std::unique_ptr<charting::TLineSeries> ma_, upper_, lower_;
    std::vector<double> values_; // working buffer of the computation
};

} // namespace studies
