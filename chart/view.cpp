// Activation of a chart window: the active chart takes the mouse, zoom, panning, its scroll bar
// and the main window's drawing modes; a chart that stops being active ends every pick mode and
// every tool placement.
#include "TMDIChild.h"
#include "kinds.h"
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
    // While a tool is being placed a left press places its point: the lines of studies and
    // systems under it do not take it.
    Chart1->OnAllowSeriesClick = [this](TMouseButton b) {
        if (b != mbLeft)
            return true;
        for (const ToolKind &kind : ToolKinds())
            if (kind.placing && kind.placing(*this))
                return false;
        return true;
    };
    for (const char *name :
         {"FibonacciSR1", "FibonacciRetracement1", "TrendLines1", "TrendLines2", "Notes1"})
        Enable(name);
    if (TMenuItem *item = MainItem("ViewScrollbar1"); item && item->Checked())
        ScrollBar1->setEnabled(true);
    Chart1->Zoom->Allow = true;
    Chart1->AllowPanning = pmBoth;
}

void TMDIChild::FormDeactivate(QObject *)
{
    MouseDownPending = false;
    Chart1->OnDblClick = nullptr;
    Chart1->OnMouseDown = nullptr;
    Chart1->OnMouseUp = nullptr;
    ScrollBar1->setEnabled(false);
    Chart1->Zoom->Allow = false;
    // A placement goes on only while its prompt shows, and the prompt goes with the window:
    // leaving the window ends every placement and pick, the tool being placed with it.
    for (const ToolKind &kind : ToolKinds())
        if (kind.abandon)
            kind.abandon(*this);
    DDSPick = false;
    ChartTool2->SetActive(false);
    FibPickState = false;
    UncheckAndEnable("FibonacciSR1");
    UncheckAndEnable("FibonacciRetracement1");
    NotesOn = false;
    UncheckAndEnable("Notes1");
    TrendLinesOn = false;
    UncheckAndEnable("TrendLines1");
    UncheckAndEnable("TrendLines2");
    ChartTool1->EnableDraw = false;
    ChartTool1->EnableSelect = false;
    Chart1->AllowPanning = pmNone;
    ProcessMessages();
}
