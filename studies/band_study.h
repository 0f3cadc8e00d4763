#pragma once
// What the two band studies over the prices (TMyBoll, TMyKeltner) share: their three lines and
// parameters (colour, period and a width stored in hundredths), read from their section and
// chart keys, and the price-axis fit over their bands.
#include "charting/Charting.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMDIChild;

namespace studies
{

struct BandKind {
    const char *section;   // "BOLL": the settings section, and "BOLL Global" in the chart INI
    const char *periodKey; // "Boll Period", the same name in both files
    const char *widthKey;  // "Boll Width", hundredths
    int defaultPeriod;
    const char *commandName;
};

class BandStudy
{
  public:
    BandStudy(TMDIChild *Owner, const BandKind &kind);
    ~BandStudy();
    BandStudy(const BandStudy &) = delete;
    BandStudy &operator=(const BandStudy &) = delete;

    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    // Widens [low, high] by the largest upper band and the smallest lower band of the points
    // whose X lies in [first, last].
    void FitPriceAxis(int first, int last, double &low, double &high) const;
    // The status-bar read-out of the bar: `label` then lower, middle and upper, joined by
    // commas without blanks ("%.4f", or reader units with `priceUnits`); empty without a point.
    std::string ReadOut(const std::string &label, int bar, bool priceUnits) const;

    int Color = 0;
    double Period = 0;
    double Width = 0;
    TMDIChild *OwnerChart;
    std::vector<int> PointIndex; // of MiddleLine; empty when there is none
    bool Global = true;
    charting::TLineSeries *UpperBand = nullptr;
    charting::TLineSeries *MiddleLine = nullptr;
    charting::TLineSeries *LowerBand = nullptr;

  protected:
    // Reads the parameters, colours the lines, makes the point index and floors the period.
    void BeginCalculate();
    std::vector<double> mid_, up_, low_; // working buffers of the computation

  private:
    BandKind kind_;
    std::unique_ptr<charting::TLineSeries> upper_, middle_, lower_;
};

} // namespace studies
