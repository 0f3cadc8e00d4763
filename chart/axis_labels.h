#pragma once
// Texts of the chart's axis labels.
#include <string>

namespace chart
{

// A volume-axis label shortened with K (from 1,000) and M (from 100,000); thousand separators
// in the text are ignored. A text that is no number comes back unchanged.
std::string VolumeLabel(const std::string &text);

// The label of a bar on the bottom axis: its date (date serial in `serial`), on intraday charts
// with the bar's time above it; empty when the serial is no number.
std::string BarDateLabel(const std::string &serial, bool intraday, int hhmm, bool haveTime);

} // namespace chart
