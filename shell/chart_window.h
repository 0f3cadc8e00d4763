#pragma once
// What the main window needs of a chart window it holds as an MDI child.
#include <string>

class IChartWindow
{
  public:
    virtual ~IChartWindow() = default;
    // The chart's period code for [Children]: "~I" with the minutes, "~D", "~W", "~M", "~Q",
    // "~Y"; empty when no period flag is set.
    virtual std::string ChildrenPeriodCode() const = 0;
    // Reads the chart's bars again, from the first to the last (a cut date is dropped), and
    // recalculates everything it shows (the Refresh All Open Windows command, after a data
    // update).
    virtual void Reload() = 0;
};
