#pragma once
// Andrews median lines (a pitchfork): a median line from pivot C through the middle of A and B,
// two parallels through A and B, and optional warning lines beyond them.
//
// Only the stored state lives here for now; the five line series and the drag tool the
// pitchfork draws with come with its drawing code.
#include "core/datetime.h"
#include "tools/tool_fields.h"

#include <cstdint>
#include <string>

class TCustomIniFile;
class TMDIChild;

class TMyAL
{
  public:
    explicit TMyAL(TMDIChild *owner);
    // Reads the tool's keys from its section of the chart INI.
    void Read(TCustomIniFile &ini, const std::string &section);

    // The stored fields, in the order of their keys. The pivots are stored as "%g" text.
    template <class Self, class F> static void Fields(Self &t, F &f)
    {
        f.Text("AndrewsLinesA Date", t.DateA);
        f.Text("AndrewsLinesA Value", t.PriceA);
        f.Text("AndrewsLinesB Date", t.DateB);
        f.Text("AndrewsLinesB Value", t.PriceB);
        f.Text("AndrewsLinesC Date", t.DateC);
        f.Text("AndrewsLinesC Value", t.PriceC);
        f.Integer("AndrewsLines WarnNum", t.WarnNum);
        f.Bool("AndrewsLines Both", t.WarnBoth);
        f.Bool("AndrewsLines High", t.WarnHigh);
        f.Bool("AndrewsLines Low", t.WarnLow);
        f.Integer("AndrewsLines WC", t.WidthC);
        f.Integer("AndrewsLines WHL", t.WidthHL);
        f.Integer("AndrewsLines WWarn", t.WidthWarn);
        f.Bool("AndrewsLines RegML", t.RegML);
        f.Bool("AndrewsLines SchiffML", t.SchiffML);
        f.Bool("AndrewsLines ModSchiff", t.ModSchiff);
    }

    std::int32_t MedianColor = 255;
    std::int32_t ParallelColor = 255;
    std::int32_t WarningColor = 255;
    TMDIChild *Owner = nullptr; // not owned
    std::int32_t BarA = 0, BarB = 0, BarC = 0;
    std::int32_t Pick3X = 0, Pick2X = 0, Pick1X = 0;
    std::int32_t Pick3Y = 0, Pick2Y = 0, Pick1Y = 0;
    std::int32_t PickStep = 0;
    TDateTime DateA = 0, DateB = 0, DateC = 0;
    double PriceA = 0, PriceB = 0, PriceC = 0;
    std::int32_t WarnNum = 0;
    bool WarnBoth = true;
    bool WarnHigh = false;
    bool WarnLow = false;
    bool RegML = true;
    bool SchiffML = false;
    bool ModSchiff = false;
    std::int32_t WidthC = 1;
    std::int32_t WidthHL = 1;
    std::int32_t WidthWarn = 1;
};
