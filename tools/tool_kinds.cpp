#include "tool_kinds.h"

#include "TMyAL.h"
#include "TMyELLIOTTWAVE.h"
#include "TMyFIBPRICE.h"
#include "TMyFIBTIME.h"
#include "TMyFibAPP.h"
#include "TMyFibATP.h"
#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "shell/tool_settings.h"
#include "tools/dialogs/TfrmElliottWaveSetup.h"
#include "tools/dialogs/level_table_dialog.h"
#include "tools/tool_view.h"

#include <functional>
#include <memory>

namespace tools
{
namespace
{
// Whether a tool has its first point: a tool chosen and never placed has none.
bool HasPoint(const TMyELLIOTTWAVE &t)
{
    return t.X[0] != 0;
}
// A pitchfork stands on its three pivots: one without a date is being picked.
bool HasPoint(const TMyAL &t)
{
    return t.DateA > 0 && t.DateB > 0 && t.DateC > 0;
}
template <class T> bool HasPoint(const T &t)
{
    return t.X1 != 0;
}

// A wave is drawn by its segments: it comes back drawn only with two points fixed, and a point
// that follows the mouse is not stored.
bool Drawable(const TMyELLIOTTWAVE &t)
{
    size_t fixed = 0;
    while (fixed < 6 && t.X[fixed] != 0 && (!t.Placing || fixed < size_t(t.PointCount)))
        ++fixed;
    return fixed >= 2;
}

// A row for one list of the chart window's ToolState. `make` creates a tool for the chart,
// `read` fills it from its section.
template <class T, ToolList<T> ToolState::*List>
ToolKind ListKind(const char *name, const char *countKey, const char *sectionFormat,
                  std::function<KindPtr<T>(TMDIChild &)> make,
                  std::function<bool(T &, TCustomIniFile &, const std::string &)> read)
{
    ToolKind k;
    k.name = name;
    k.countKey = countKey;
    k.sectionFormat = sectionFormat;
    k.slotCount = [](const TMDIChild &c) { return (c.*List).size(); };
    k.present = [](const TMDIChild &c, size_t slot) {
        const T *tool = (c.*List)[slot];
        return tool && HasPoint(*tool);
    };
    k.count = [](TMDIChild &c) -> int & { return (c.*List).Count; };
    k.index = [](TMDIChild &c) -> int & { return (c.*List).Index; };
    k.clear = [](TMDIChild &c) { (c.*List).Clear(); };
    k.readOne = [make, read](TMDIChild &c, TCustomIniFile &ini, const std::string &section) {
        auto &items = (c.*List).Items;
        // The slot is grown first, so a tool whose creation fails leaves an empty slot.
        items.emplace_back();
        items.back() = make(c);
        // A tool with a point that cannot stand is left out whole, as a trend line or a note
        // with such a point is: not kept unseen, and not written back.
        if (read(*items.back(), ini, section))
            return true;
        items.pop_back();
        return false;
    };
    k.writeOne = [](const TMDIChild &c, size_t slot, TCustomIniFile &ini,
                    const std::string &section) {
        if (const T *tool = (c.*List)[slot])
            tool_fields::Write(*tool, ini, section);
    };
    k.storedDates = [](const TMDIChild &c, std::vector<double> &out) {
        for (const auto &tool : (c.*List).Items)
            if (tool)
                tool_fields::StoredDates(*tool, out);
    };
    k.storedPoints = [](const TMDIChild &c, std::vector<std::pair<double, double>> &out) {
        for (const auto &tool : (c.*List).Items)
            if (tool)
                tool_fields::StoredPoints(*tool, out);
    };
    k.equal = [](const TMDIChild &a, const TMDIChild &b, size_t slot) {
        const T *x = (a.*List)[slot];
        const T *y = (b.*List)[slot];
        return x && y ? tool_fields::Equal(*x, *y) : x == y;
    };
    return k;
}

template <class T> bool ReadPlain(T &tool, TCustomIniFile &ini, const std::string &section)
{
    return tool.Read(ini, section);
}

template <class T> KindPtr<T> MakePlain(TMDIChild &c)
{
    return MakeKind<T>(&c);
}

// A Fibonacci time family: its colour and its level table.
template <ToolList<TMyFIBTIME> ToolState::*List>
ToolKind TimeKind(const char *name, const char *countKey, const char *sectionFormat,
                  std::int32_t DrawingToolSettings::*color, const TimeLevelTable &table)
{
    return ListKind<TMyFIBTIME, List>(
        name, countKey, sectionFormat,
        [color, &table](TMDIChild &c) {
            return MakeKind<TMyFIBTIME>(&c, CurrentDrawingToolSettings().*color, table.use,
                                        table.level);
        },
        // A stored tool without a colour key takes the first family's colour, in every family.
        [](TMyFIBTIME &t, TCustomIniFile &ini, const std::string &section) {
            return t.Read(ini, section, CurrentDrawingToolSettings().FibTimeColor);
        });
}

// The drawing, hit tests and placement of a list whose tools have Draw, HitTest, Press, Follow
// and Release. Placement goes to the first tool of the list being placed. With
// `hoverHolds`, a move over an earlier placed tool of the list leaves the point being placed
// where it is (the hover cursor takes the move).
template <class T, ToolList<T> ToolState::*List> void AddDrawing(ToolKind &k, bool hoverHolds)
{
    k.draw = [](TMDIChild &c) {
        const ToolView view(c);
        view.Canvas().Pen.Mode = charting::pmCopy;
        // Only the canvas draws while the list draws: it need not set its whole state again
        // for every level of every tool.
        const charting::TCanvasBatch batch(view.Canvas());
        for (auto &tool : (c.*List).Items)
            if (tool)
                tool->Draw(view);
    };
    k.hitTest = [](TMDIChild &c, int x, int y) {
        const ToolView view(c);
        auto &items = (c.*List).Items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] && items[i]->HitTest(view, x, y))
                return static_cast<int>(i);
        return -1;
    };
    // A right click opens the dialog of every tool of the list under the pointer in turn.
    k.hitsSlot = [](TMDIChild &c, size_t slot, int x, int y) {
        T *tool = (c.*List)[slot];
        return tool && tool->HitTest(ToolView(c), x, y);
    };
    k.placing = [](const TMDIChild &c) {
        for (const auto &tool : (c.*List).Items)
            if (tool && tool->Placing)
                return true;
        return false;
    };
    k.abandon = [](TMDIChild &c) {
        for (auto &tool : (c.*List).Items)
            if (tool && tool->Placing) {
                tool.reset();
                c.Chart1->Invalidate();
            }
    };
    k.place = [hoverHolds](TMDIChild &c, const ChartMouse &m) {
        const bool left = m.button == charting::mbLeft;
        std::unique_ptr<ToolView> view;
        for (auto &tool : (c.*List).Items) {
            if (!tool)
                continue;
            if (!tool->Placing) {
                if (hoverHolds && m.phase == ChartMouse::Move) {
                    if (!view)
                        view = std::make_unique<ToolView>(c);
                    if (tool->HitTest(*view, m.x, m.y))
                        return false;
                }
                continue;
            }
            switch (m.phase) {
            case ChartMouse::Down:
                return left && tool->Press(m.x, m.y);
            case ChartMouse::Move:
                return tool->Follow(m.x, m.y);
            case ChartMouse::Up:
                return left && tool->Release(m.x, m.y);
            }
        }
        return false;
    };
}

template <class T, ToolList<T> ToolState::*List>
ToolKind PlainKind(const char *name, const char *countKey, const char *sectionFormat)
{
    return ListKind<T, List>(name, countKey, sectionFormat, MakePlain<T>, ReadPlain<T>);
}
// A row with the drawing, hit tests and placement of its tools and their setup dialog.
template <class T, ToolList<T> ToolState::*List>
ToolKind Drawn(ToolKind k, void (*setup)(TMDIChild &), bool hoverHolds = false)
{
    AddDrawing<T, List>(k, hoverHolds);
    k.setup = setup;
    return k;
}
} // namespace

void InstallToolKinds()
{
    // Paint order: the three time families, the price retracement and extension, the waves,
    // the price projection and the two four-point time tools; the pitchforks draw as series.
    InstallToolKind(Drawn<TMyFIBTIME, &ToolState::FibTimes>(
        TimeKind<&ToolState::FibTimes>("FibTimes", "FIBTIMECOUNT", "%s FT%02d",
                                       &DrawingToolSettings::FibTimeColor, FIBtime),
        OpenLevelTableDialog<TfrmFibTimeSetup>));
    InstallToolKind(Drawn<TMyFIBTIME, &ToolState::FibTimes2>(
        TimeKind<&ToolState::FibTimes2>("FibTimes2", "FIBTIME2COUNT", "%s 2FT%02d",
                                        &DrawingToolSettings::FibTime2Color, FIBtime2),
        OpenLevelTableDialog<TfrmFibTime2Setup>));
    InstallToolKind(Drawn<TMyFIBTIME, &ToolState::FibTimes3>(
        TimeKind<&ToolState::FibTimes3>("FibTimes3", "FIBTIME3COUNT", "%s 3FT%02d",
                                        &DrawingToolSettings::FibTime3Color, FIBtime3),
        OpenLevelTableDialog<TfrmFibTime3Setup>));
    InstallToolKind(Drawn<TMyFIBPRICE, &ToolState::FibPrices>(
        PlainKind<TMyFIBPRICE, &ToolState::FibPrices>("FibPrices", "FIBPRICECOUNT", "%s FP%02d"),
        OpenLevelTableDialog<TfrmFibPriceSetup>));
    InstallToolKind(Drawn<TMyFIBPRICEext, &ToolState::FibPriceExts>(
        PlainKind<TMyFIBPRICEext, &ToolState::FibPriceExts>("FibPriceExts", "FIBPRICEextCOUNT",
                                                            "%s FPext%02d"),
        OpenLevelTableDialog<TfrmFibPriceExtSetup>));
    ToolKind waves = Drawn<TMyELLIOTTWAVE, &ToolState::ElliottWaves>(
        PlainKind<TMyELLIOTTWAVE, &ToolState::ElliottWaves>("ElliottWaves", "ELLIOTTWAVECount",
                                                            "%s ElliottWave%02d"),
        OpenElliottWaveDialog, true);
    waves.stored = [](const TMDIChild &c, size_t slot) {
        const TMyELLIOTTWAVE *wave = c.ElliottWaves[slot];
        return wave && Drawable(*wave);
    };
    InstallToolKind(std::move(waves));
    InstallToolKind(Drawn<TMyFibAPP, &ToolState::FibAPPs>(
        PlainKind<TMyFibAPP, &ToolState::FibAPPs>("FibAPPs", "FIBAPPCOUNT", "%s FAPP%02d"),
        OpenLevelTableDialog<TfrmFibAPPSetup>, true));
    InstallToolKind(Drawn<TMyFibATP, &ToolState::FibATPs>(
        PlainKind<TMyFibATP, &ToolState::FibATPs>("FibATPs", "FIBATPCOUNT", "%s FATP%02d"),
        OpenLevelTableDialog<TfrmFibATPSetup>));
    InstallToolKind(Drawn<TMyFibEXT, &ToolState::FibEXTs>(
        PlainKind<TMyFibEXT, &ToolState::FibEXTs>("FibEXTs", "FIBEXTCOUNT", "%s FEXT%02d"),
        OpenLevelTableDialog<TfrmFibEXTSetup>));
    ToolKind andrews = PlainKind<TMyAL, &ToolState::AndrewsLines>("AndrewsLines",
                                                                  "ANDREWSLINESCOUNT", "%s AL%02d");
    andrews.order = kind_order::AndrewsLines;
    andrews.clear = [](TMDIChild &c) {
        c.AndrewsLines.Clear();
        c.AndrewsRemoved.clear();
    };
    andrews.beforeLoad = [](TMDIChild &c) {
        for (auto &fork : c.AndrewsLines)
            if (fork)
                fork->Clear();
    };
    // A right click on a line is the pitchfork's, before any study or system line under it.
    andrews.hitsSlot = [](TMDIChild &c, size_t slot, int x, int y) {
        const TMyAL *fork = c.AndrewsLines[slot];
        return fork && fork->Hit(x, y);
    };
    andrews.setup = AndrewsRightClick;
    andrews.calculate = RecalculateAndrewsLines;
    andrews.beforeDrawSeries = FitAndrewsLinesToPage;
    andrews.place = AndrewsMouse;
    andrews.placing = [](const TMDIChild &c) { return c.AndrewsPick; };
    andrews.abandon = [](TMDIChild &c) {
        if (!c.AndrewsPick)
            return;
        c.AndrewsPick = false;
        RemoveCurrentAndrewsLines(c);
        c.Chart1->Invalidate();
    };
    InstallToolKind(std::move(andrews));
}

} // namespace tools
