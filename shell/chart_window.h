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
    // Whether the last close was refused because the chart's files could not be written (the
    // chart has said so); a close refused for another reason (a held key) is not a failure.
    virtual bool SaveFailed() const { return false; }
    // Closes the window and writes nothing: the user chose to quit without saving.
    virtual void CloseWithoutSaving() {}
    // The item list was built anew (the reader listed its folder again): the item numbers
    // handed out before mean nothing now, so the chart finds its item again by its line.
    virtual void ItemListRebuilt() {}
    // A chart a system report opened for its run: not part of the user's session.
    virtual bool OpenedForReport() const { return false; }
};
