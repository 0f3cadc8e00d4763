#pragma once
// The Fibonacci retracement over the prices: seven level lines from the bar of a picked move to
// the right end of the bottom axis. The pick lives in the chart INI ("FIB Date" or, on intraday
// charts, "FIB DateX", "FIB High", "FIB Low"), written when the drag ends and read back by every
// Calculate; the colour is [FIB] Color of the settings INI.
#include "charting/Charting.h"

#include "core/datetime.h"

#include <array>
#include <memory>
#include <string>

class TCustomIniFile;
class TMDIChild;

class TMyFIB
{
  public:
    explicit TMyFIB(TMDIChild *Owner);
    ~TMyFIB();
    TMyFIB(const TMyFIB &) = delete;
    TMyFIB &operator=(const TMyFIB &) = delete;

    void Calculate();
    void Clear();
    // The levels laid again from their anchor to the right edge of the page shown, when that
    // page ends elsewhere than the one they were laid for (panned, paged, scrolled, printed).
    void FitToPage();
    // The anchor date the chart INI holds for the pick ("FIB DateX" intraday, else "FIB
    // Date", `missing` when that key is absent); throws EConvertError for a date that is no
    // date.
    static TDateTime StoredDate(const TMDIChild &chart, TCustomIniFile &ini, TDateTime missing);
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    // The text of the left-click message: the seven level prices from the top one down.
    std::string LevelsMessage() const;

    int Color = 255;
    TMDIChild *OwnerChart;
    charting::TLineSeries *HighLine = nullptr;
    charting::TLineSeries *HalfLine = nullptr;
    charting::TLineSeries *LowLine = nullptr;
    charting::TLineSeries *Low618Line = nullptr;
    charting::TLineSeries *High618Line = nullptr;
    charting::TLineSeries *Low1618Line = nullptr;
    charting::TLineSeries *High1618Line = nullptr;
    TDateTime FibDate = 0;
    double FibHigh = 0;
    double FibLow = 0;

  private:
    void Lay();

    // The bar of the anchor (-1 for none) and the level prices of the last computation, and
    // the page edge the levels were laid to.
    int AnchorBar = -1;
    std::array<double, 7> Levels{};
    double LinesEnd = 0;
    std::unique_ptr<charting::TLineSeries> lines_[7];
};

namespace studies
{
// "M/d/yyyy" (the retracement's date keys) to a date; throws EConvertError for other text.
TDateTime ParseFibDate(const std::string &text);
// A date as "M/d/yyyy".
std::string FormatFibDate(TDateTime date);
} // namespace studies
