// Closing a chart window: every object the chart owns is released once, in a fixed order.
#include "TMDIChild.h"

#include "TMyCandleSeries.h"

namespace
{
template <class Tool> void FreeTools(std::vector<std::unique_ptr<Tool>> &tools)
{
    for (auto &tool : tools)
        tool.reset();
    tools.clear();
}
} // namespace

void TMDIChild::FormClose(QObject *Sender, TCloseAction &Action)
{
    Action = caFree;
    if (closed_)
        return;
    closed_ = true;

    // Price studies, drawing tools, pane studies and systems: the study and system objects are
    // released by their own classes' code together with their flags; their pointers stay null
    // until those classes exist.
    FreeTools(FibTimes);
    FreeTools(FibTimes2);
    FreeTools(FibTimes3);
    FreeTools(FibPrices);
    FreeTools(FibPriceExts);
    FreeTools(ElliottWaves);
    FreeTools(FibAPPs);
    FreeTools(FibATPs);
    FreeTools(FibEXTs);

    try {
        YearThirdsBand.reset();
    } catch (...) {
        // Releasing the band is the one step whose failure is ignored.
    }

    Volumes.reset();
    OpenInterests.reset();
    BarTimes.reset();
    SelectedLine = nullptr;
    Bars.reset();

    for (size_t i = 0; i < Notes.size(); ++i) {
        if (Notes[i]) {
            CurrentNote = static_cast<int>(i);
            DeleteNote1Click(Sender);
        }
    }
    Notes.clear();
    NoteDates.clear();
    LineStartDates.clear();
    LineEndDates.clear();

    FreeTools(AndrewsLines);
}
