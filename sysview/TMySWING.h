#pragma once
// The swing index system of one chart window: its stops as points (one colour while long,
// another while short) and the entry price as a line, run over the chart's own bars.
#include "charting/Charting.h"

#include <functional>
#include <memory>
#include <vector>

class TMDIChild;

class TMySWING
{
  public:
    explicit TMySWING(TMDIChild *owner);
    ~TMySWING();
    TMySWING(const TMySWING &) = delete;
    TMySWING &operator=(const TMySWING &) = delete;

    // Reads the settings and the chart's limit (asking for it when the chart has none), then
    // runs the system over the chart's bars into both series.
    void Calculate();
    void Clear();
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);

    int Color1 = 65280;    // stops while long
    int Color2 = 255;      // stops while short
    int Color3 = 0xFFFFFF; // entry line
    TMDIChild *Owner;
    bool DispEntryLine = true;
    int ValidBars = 0;
    int Position = 0;
    double SwingLimit = 0;
    charting::TLineSeries *EntryLine = nullptr;
    charting::TPointSeries *SarPoints = nullptr;
    std::vector<double> SarByBar;   // stop in force per bar (0 = none); empty after Clear
    std::vector<double> EntryByBar; // entry price of the position held per bar (0 = none)

  private:
    std::unique_ptr<charting::TLineSeries> entryLine_;
    std::unique_ptr<charting::TPointSeries> sarPoints_;
};

namespace sysview
{
// The chart's stored swing limit ("SwingLIMIT" of its per-period chart INI), 0 when it has none.
double ReadSwingLimit(const TMDIChild &chart);
// The setup dialog a calculation opens when its chart has no limit; the program installs it
// (tests replace it). It gets the chart whose limit is asked for.
void SetSwingLimitPrompt(std::function<void(TMDIChild &)> prompt);
} // namespace sysview
