#pragma once
// The drawing tools a chart window holds: the stored lists of every tool kind and the state of
// an Andrews pitchfork being placed. The chart window inherits this, so its fields keep their
// names (`FibTimes`, `AndrewsPick`).
#include "chart/kind_ptr.h"
#include "tools/bar_date_index.h"

#include <vector>

class TMyAL;
class TMyELLIOTTWAVE;
class TMyFIBPRICE;
class TMyFIBPRICEext;
class TMyFIBTIME;
class TMyFibAPP;
class TMyFibATP;
class TMyFibEXT;

struct ToolState {
    // Fibonacci time tools of the three families, each with its own colour and level table.
    ToolList<TMyFIBTIME> FibTimes;
    ToolList<TMyFIBTIME> FibTimes2;
    ToolList<TMyFIBTIME> FibTimes3;
    ToolList<TMyFibATP> FibATPs;
    ToolList<TMyFibEXT> FibEXTs;
    ToolList<TMyFIBPRICE> FibPrices;
    ToolList<TMyFIBPRICEext> FibPriceExts;
    ToolList<TMyELLIOTTWAVE> ElliottWaves;
    ToolList<TMyFibAPP> FibAPPs;
    ToolList<TMyAL> AndrewsLines;
    bool AndrewsPick = false;    // a pitchfork is being placed
    bool AndrewsDragged = false; // a pitchfork point was dragged
    // The release of the click that armed a pitchfork's drag tool has come.
    bool AndrewsClickReleased = false;
    // Pitchforks removed while an event of their own lines ran, freed when it has returned.
    std::vector<KindPtr<TMyAL>> AndrewsRemoved;
    // The bar dates as the tools look them up while they draw and hit-test.
    tools::BarDateIndex ToolBarDates;
};
