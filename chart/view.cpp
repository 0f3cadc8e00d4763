// Activation of a chart window: the active chart takes the mouse, zoom, panning, its scroll bar
// and the main window's drawing modes; a chart that stops being active ends every pick mode and
// every tool placement. A click on the tool strip's tabs deactivates and activates the chart in
// front: its modes end, a tool being placed goes on.
#include "TMDIChild.h"
#include "interaction.h"
#include "kinds.h"
#include "pick.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"

#include <QScrollBar>

using namespace charting;

namespace
{
TMenuItem *MainItem(const char *name)
{
    return MainForm ? MainForm->Menus().Find(name) : nullptr;
}

void Enable(const char *name)
{
    if (TMenuItem *item = MainItem(name))
        item->SetEnabled(true);
}

void UncheckAndEnable(const char *name)
{
    if (TMenuItem *item = MainItem(name)) {
        item->SetChecked(false);
        item->SetEnabled(true);
    }
}
} // namespace

void TMDIChild::FormActivate(QObject *)
{
    BarsPerPage = 0;
    // The retracement command starts a retracement and removes the one a chart has: its two
    // items stay offered whichever chart comes to the front.
    for (const char *name : {"FibonacciSR1", "FibonacciRetracement1"})
        if (TMenuItem *item = MainItem(name))
            item->SetVisible(true);
    if (DataType == 12) {
        const std::pair<int, TMenuItem *> periods[] = {
            {1, N1Minute1},    {3, N3Minutes1},   {5, N5Minutes1},   {10, N10Minutes1},
            {15, N15Minutes1}, {30, N30Minutes1}, {60, N60Minutes1}, {1440, Daily1},
            {10080, Weekly1},  {43200, Monthly1}};
        for (const auto &p : periods)
            p.second->SetChecked(false);
        for (const auto &p : periods)
            if (p.first == BarMinutes)
                p.second->SetChecked(true);
    }
    if (MainForm)
        MainForm->CurrentItem = DataIndex;
    SkipNextMouseMove = true;
    Chart1->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
        Chart1MouseDown(b, s, x, y);
    };
    Chart1->OnMouseMove = [this](TShiftState s, int x, int y) { Chart1MouseMove(s, x, y); };
    Chart1->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
        Chart1MouseUp(b, s, x, y);
    };
    Chart1->OnDblClick = [this] { Chart1DblClick(); };
    // A pick or mode takes its presses first: the lines of studies and systems under them do
    // not take them.
    Chart1->OnAllowSeriesClick = [this](TMouseButton b, int x, int y) {
        return chart::SeriesMayTakePress(*this, b, x, y);
    };
    // A pitchfork being picked keeps the items it switched off (the chart stayed in front).
    if (!chart::PlacementRunning(*this))
        for (const char *name :
             {"FibonacciSR1", "FibonacciRetracement1", "TrendLines1", "TrendLines2", "Notes1"})
            Enable(name);
    if (TMenuItem *item = MainItem("ViewScrollbar1"); item && item->Checked())
        ScrollBar1->setEnabled(true);
    Chart1->Zoom->Allow = true;
    Chart1->AllowPanning = pmBoth;
}

void TMDIChild::FormDeactivate(QObject *, bool endPlacement)
{
    MouseDownPending = false;
    Chart1->OnDblClick = nullptr;
    Chart1->OnMouseDown = nullptr;
    Chart1->OnMouseUp = nullptr;
    ScrollBar1->setEnabled(false);
    Chart1->Zoom->Allow = false;
    // Leaving the window ends what it runs with its prompt, and a tool being placed goes with
    // its points (the prompt never shows again for it). A placement that goes on keeps its
    // prompt, and the items it switched off.
    chart::CancelPick(*this, endPlacement);
    if (endPlacement)
        for (const ToolKind &kind : ToolKinds())
            if (kind.abandon)
                kind.abandon(*this);
    DDSPick = false;
    FibPickState = false;
    NotesOn = false;
    TrendLinesOn = false;
    if (!chart::PlacementRunning(*this)) {
        ChartTool2->SetActive(false);
        UncheckAndEnable("FibonacciSR1");
        UncheckAndEnable("FibonacciRetracement1");
        UncheckAndEnable("Notes1");
        UncheckAndEnable("TrendLines1");
        UncheckAndEnable("TrendLines2");
    }
    ChartTool1->EnableDraw = false;
    ChartTool1->EnableSelect = false;
    Chart1->AllowPanning = pmNone;
    ProcessMessages();
}
