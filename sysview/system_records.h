#pragma once
// The TCI system's record in the chart window: the state of the system's last run, read by the
// chart's price box and by the TCI report.
#include "core/datetime.h"

#include <cstdint>

struct TciSystemResult {
    double ValuePerPoint = 0;
    TDateTime EntryDate = 0;   // most recent entry or reversal; 0 when none
    bool StopSet = false;      // the trend turned against the position on the last bar
    bool TrendResumed = false; // it turned back in favour of the position on the last bar
    bool Entered = false;      // an entry or reversal happened on the last bar
    double Sar = 0;            // the stop shown on the last bar; 0 when none
    int32_t Rank = 0;          // 99 when the market is not in the table
    int32_t Position = 0;      // +1 long, -1 short, 0 none yet
    double TradeEquity = 0;    // money result of the last closed trade
    double OpenEquity = 0;     // of the open position at the last close; kept while flat
    double ReportStop = 0;     // TurnStop when above 0, else 0
    double TurnStop = 0;       // the stop placed at the most recent turn
    double EntryPrice = 0;
    // The entry line's text; "%d" marks where the entry price in the item's units goes. It is
    // a plain text, never a format.
    char EntryFormat[16] = {};
};
