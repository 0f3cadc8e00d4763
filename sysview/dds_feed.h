#pragma once
// The DDS system's trade handed to Zarvo Plus in its DDS stop mode: the block's DDS inputs,
// one run of the library over the chart's bars from the first to the last bar with a close, and
// the summary after the last bar.
#include <functional>

class TMDIChild;
struct ZarvoPlusBlock;

namespace sysview
{

struct DdsFeed {
    bool ddsOn = false;
    int startDay = 0; // date number of the start bar
    int entryBar = 0;
    double actualEntry = 0;
    int actualEntryBar = 0;
    int extremeBar = 0; // the start bar
    char side = ' ';
    int entryBarCopy = 0;
    double entryPriceCopy = 0;
    // With the volatility study on, its stop-out day ends the run (ApplyDdsEndDay).
    bool volatility = false;
    int stopOutDay = 0;
};

// Runs the chart's Zarvo Plus over its bars with the DDS inputs into the chart's block and
// summary; false when no bar was fed (the summary is left as it was).
bool FeedDdsStopSystem(TMDIChild &c, const DdsFeed &feed);

// The date number one calendar year before `day` (29 February goes to 28 February).
int YearEarlier(int day);

// The volatility study's stop-out day of a chart (0 when none); the study installs the source.
int VolatilityStopOutDay(TMDIChild &c);
void SetVolatilityStopOutDaySource(std::function<int(TMDIChild &)> source);

// The volatility study's stop for the bar after the last one it processed; false when the chart
// has no volatility study. The study installs the source.
bool VolatilityLastStop(TMDIChild &c, double &stop);
void SetVolatilityLastStopSource(std::function<bool(TMDIChild &, double &)> source);

// The DDS trade as the feed left it in the block: the start bar of the analysis (the bar whose
// high or low gives the first stop) and the bar the trade was entered on; 0 for none.
int DdsStartBar(const ::ZarvoPlusBlock &b);
int DdsEntryBar(const ::ZarvoPlusBlock &b);

} // namespace sysview
