#pragma once
// Live values of the live data type in the open charts: the latest bar of every chart of the
// symbol follows each value in place (close, high, low, price axis); a value that reaches an
// empty bar, or a read of bars that timed out, asks for a reload instead (WM_APP+9).
#include "core/datetime.h"

#include <functional>

class TMDIChild;

namespace chart
{
// Installs the live data type's services: the client and its reader, the handling of the data
// manager's notifications, these chart updates and the stop of a chart's symbol at close.
void InstallLiveChartUpdates();
} // namespace chart

// The slot's live value into the open charts of its symbol (the last window first).
void EsignalDataArrived(int slot);
// WM_APP+9: reloads a chart of every slot that asked for a reload.
void OnEsignalRefresh();
// The moment of a live value that the live updates compare bar times with, in the bars' own
// time (tests and benchmarks set their own; an empty function goes back to the value's arrival
// in exchange time).
void SetLiveUpdateClock(std::function<TDateTime()> clock);
// The first load of a live chart at its opening: LiveOpeningLoadStarts marks the slot of the
// chart's item as reloading (live values keep away from the bars being loaded) and returns it
// (-1 when the chart is no live chart); LiveOpeningLoadEnds waits, processing pending
// messages, while a load of the symbol is still running, and clears the mark.
int LiveOpeningLoadStarts(const TMDIChild &chart);
void LiveOpeningLoadEnds(int slot);
// A Time Period command of a live chart: the chart's bars in `minutes` (1440 daily, 10080
// weekly, 43200 monthly), loaded anew.
void LivePeriodClick(TMDIChild &chart, int minutes);
