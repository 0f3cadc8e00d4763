#pragma once
// The title line of a chart window: name, bar period, the last bar's date and close with its
// change, the turning-point table in use and, for CSI data, the data file.
#include "core/datetime.h"
#include "period_bars.h"

#include <string>

namespace chart
{

struct TitleParts {
    std::string name; // already with the CSI format letter and contract month
    ChartPeriod period = ChartPeriod::Daily;
    int dataType = 0;
    int barMinutes = 1440;
    TDateTime lastReadDate = 0;
    double lastClose = 0, prevClose = 0;
    // Turning-point table: shown when not intraday, a term is shown and reference > -1.
    bool termShown = false;
    int reference = -1;
    int commodityNumber = -1;
    std::string commodityCode;
    std::string commodityCaption;
    std::string chartTitle; // the CSI data file text
    int decimals = 3;       // decimals of the close and its change (the item's, at least 3)
};

// A number as the title writes it: fixed with `decimals` decimals (3 unless the item's prices
// have more) at 8 significant digits, scientific when it has more than 8 integer digits.
std::string TitleNumber(double value, int decimals = 3);

// Line 0 of the chart title. A load that read no bar (lastReadDate 0) gets no date-and-close
// part, so no 1899 date is shown.
std::string BuildChartTitle(const TitleParts &parts);

} // namespace chart
