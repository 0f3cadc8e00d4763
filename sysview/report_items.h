#pragma once
// The lines of the system reports: one item per item of the item combo box that qualifies,
// formatted from the system record of the chart that was opened for it, and the running money
// total of the report.
#include "chart/parabolic_zarvo.h"
#include "core/datetime.h"
#include "systems/include/tradesys_api.h"
#include "sysview/system_records.h"

#include <functional>
#include <string>

namespace sysview
{

enum class ReportKind { Tci, ZarvoPlus, ParabolicZarvoPlus, Jolv };

// One report line: the texts the page prints, the running total after it, and the flags that
// colour the texts (only those of its report are ever set).
struct ReportItem {
    std::string LineText, EntryDateText, CloseText, TradeEqText, PositionText, EntryText, StopText;
    double Total = 0;
    bool Entered = false, StopSet = false, TrendResumed = false;      // TCI
    bool NewSignal = false, StopChanged = false, StopDiffers = false; // Zarvo Plus
    bool Flat = false;
};

// What formatting needs of the chart being reported.
struct ReportChartValues {
    std::string comboLine;
    double lastClose = 0;
    double contracts = 1;
    // Price in the item's integer units; that integer in the item's contract notation.
    std::function<int(double)> units;
    std::function<std::string(int)> contractPrice;
};

// Format one item; `runningTotal` grows by contracts x open equity.
ReportItem FormatTciItem(const ReportChartValues &v, const ::TciSystemResult &r,
                         double &runningTotal);
ReportItem FormatZarvoPlusItem(const ReportChartValues &v, const ::ZarvoPlusSummary &z,
                               const ParaZarvoPlusState &para, bool parabolic,
                               double &runningTotal);
// Raises an EConvertError when the stop date of a position is not a date.
ReportItem FormatJolvItem(const ReportChartValues &v, const ::SystemSummary &s,
                          double &runningTotal);

} // namespace sysview
