// A release on the chart completes what the press began: the right button opens the setup
// dialog of every drawing tool under the pointer; the left button ends the DDS start pick, the
// Fibonacci retracement pick and advances the drawing tool being placed (through the tool
// table, which holds the pitchfork too).
#include "TMDIChild.h"
#include "interaction.h"
#include "kinds.h"

using namespace charting;

namespace
{

// Every tool under the pointer, list by list and slot by slot, opens its dialog in turn; a
// dialog that removes its tool leaves an empty slot, and the scan goes on.
void SetupDialogsUnder(TMDIChild &c, int x, int y)
{
    for (const ToolKind &kind : ToolKinds()) {
        if (!kind.setup || !kind.hitsSlot || !kind.slotCount || !kind.present || !kind.index)
            continue;
        for (size_t i = 0; i < kind.slotCount(c); ++i) {
            if (!kind.present(c, i))
                continue;
            c.Chart1->Zoom->Allow = false;
            if (kind.hitsSlot(c, i, x, y)) {
                kind.index(c) = static_cast<int>(i);
                kind.setup(c);
                chart::SetChartCursor(c, Qt::ArrowCursor);
                c.Chart1->Repaint();
            }
            c.Chart1->Zoom->Allow = true;
        }
    }
}

} // namespace

void TMDIChild::EndPickPrompt(chart::PickKind kind)
{
    chart::EndPick(*this, kind);
    Chart1->Zoom->Allow = true;
    Chart1->Zoom->SetActive(false);
}

void TMDIChild::Chart1MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    ZPSeriesClickDone = false;
    if (chart::ReportRunning())
        return;
    if (NoteMouseDown)
        Chart1->AllowPanning = pmBoth;
    NoteMouseDown = false;
    if (!Bars)
        return;
    if (Button == mbRight)
        SetupDialogsUnder(*this, X, Y);
    if (Button != mbLeft)
        return;

    if (DDSPick) {
        DDSPick = false;
        EndPickPrompt(chart::PickKind::DdsStart);
        DDSOn = true;
        if (auto &start = InstalledChartHandlers().StartDDSsystem)
            start(*this);
        chart::RefreshMainMenus(*this);
    }
    if (FibPickState)
        for (const StudyKind &kind : StudyKinds())
            if (kind.completePick)
                kind.completePick(*this, X, Y);

    ChartMouse m;
    m.phase = ChartMouse::Up;
    m.button = Button;
    m.shift = Shift;
    m.x = X;
    m.y = Y;
    for (const ToolKind &kind : ToolKinds())
        if (kind.place && kind.place(*this, m))
            return;
}
