#pragma once
// A chart closed and its item opened again in its place: a period change, a template saved or
// got, Clear Studies, a live chart's period change. One step for all of them, so that each
// reopens the same item, in the period it means, at the window's place and in its place in
// the stack, and leaves nothing pending for the next chart the user opens.
#include <functional>
#include <string>
#include <vector>

class TMainForm;
class TMDIChild;

namespace chart
{

struct ReopenRequest {
    // The period code the chart opens in ("~D", "~W", "~I15" …); empty for the period the
    // chart is in now.
    std::string period;
    // TemplateBusy while the chart closes and while it opens again.
    bool closeAsTemplate = false;
    bool openAsTemplate = false;
    // Run after the chart closed (its files written), before it opens again.
    std::function<void()> afterClose;
};

// Closes `chart` (which must be the chart in front) and opens its item again as `request`
// says. False when the chart would not close (Escape held, a save that failed and said so):
// nothing is reopened then and the chart stays as it was.
bool ReopenChart(TMainForm &main, TMDIChild &chart, const ReopenRequest &request);

// The Windows menu's list of charts as a command found it: a command that closes a chart and
// opens it again puts the list back in that order afterwards, entries gone since left out,
// entries new since on top.
class WindowListAsFound
{
  public:
    explicit WindowListAsFound(TMainForm &main);
    void Restore();

  private:
    TMainForm &main_;
    std::vector<std::string> entries_;
};

} // namespace chart
