#include "drawing_mode_commands.h"

#include "chart/TMDIChild.h"
#include "chart_windows.h"
#include "core/keystate.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "ui/menu.h"

#include <QApplication>
#include <QGuiApplication>

namespace commands
{

namespace
{

void EnableItems(TMainForm &main, std::initializer_list<const char *> names, bool on)
{
    for (const char *name : names)
        if (TMenuItem *item = main.Menu(name))
            item->SetEnabled(on);
}

void TrendLines(TMainForm &main)
{
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    if (keys & Qt::ControlModifier) {
        ForEveryChart(main, [](TMDIChild &c) {
            c.ChartTool1->Pen.Width = 5;
            c.Chart1->Repaint();
        });
        return;
    }
    TMDIChild *c = FirstChart(main);
    if ((keys & Qt::ShiftModifier) || IsKeyDown(HeldKey::Shift)) {
        // The colour is chosen and given to every chart as the trend-line menu does it.
        if (c)
            c->LinesColor1Click(&main);
        return;
    }
    if (!c)
        return;
    if (c->ChartTool2->Active() && !c->TrendLinesOn) {
        QApplication::beep();
        return;
    }
    c->TrendLinesOn = !c->TrendLinesOn;
    const bool on = c->TrendLinesOn;
    EnableItems(main, {"Notes1", "FibonacciSR1", "FibonacciRetracement1"}, !on);
    c->Chart1->AllowPanning = on ? charting::pmNone : charting::pmBoth;
    c->ChartTool1->EnableDraw = c->ChartTool1->EnableSelect = on;
    c->ChartTool2->SetText("Draw Trend Lines    ");
    c->ChartTool2->SetActive(on);
    c->Chart1->Zoom->Allow = !on;
    main.UpdateMenuItems();
    c->Chart1->setFocus();
}

void Notes(TMainForm &main)
{
    TMDIChild *c = FirstChart(main);
    if (!c)
        return;
    c->NotesOn = !c->NotesOn;
    const bool on = c->NotesOn;
    EnableItems(main, {"TrendLines1", "TrendLines2", "FibonacciSR1", "FibonacciRetracement1"}, !on);
    c->ChartTool2->SetText("Notes Mode   ");
    c->ChartTool2->SetActive(on);
    c->Chart1->Zoom->Allow = !on;
    c->Chart1->Zoom->SetActive(false);
    main.UpdateMenuItems();
    c->Chart1->setFocus();
}

} // namespace

void InstallDrawingModeCommands()
{
    InstallCommand({"TrandLines1Click", {"TrendLines1", "TrendLines2"}, {}, TrendLines});
    InstallCommand({"Notes1Click", {"Notes1"}, {}, Notes});
}

} // namespace commands
