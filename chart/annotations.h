#pragma once
// Trend lines and notes: where a stored date puts them on the chart's current bars, and the
// file that carries a note's text to the note editor and back.
#include "bar_dates.h"
#include "core/datetime.h"

#include <optional>
#include <string>

class TMDIChild;

namespace chart
{
// The bar position of `date` (a whole day on daily and longer bars lands on the bar of that
// day); std::nullopt when no bar answers it.
std::optional<double> AnchorPosition(TMDIChild &c, TDateTime date);
// The same over the chart's bar moments read once (see BarMoments), for many dates in a row.
std::optional<double> AnchorPosition(TMDIChild &c, TDateTime date, const BarMoments &moments);
// The chart's bar moments as the date look-ups read them.
BarMoments ChartBarMoments(TMDIChild &c);
// "Notes.txt" in the program folder.
std::string NoteTransferFile();
} // namespace chart
