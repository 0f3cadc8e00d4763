/*
 * Switches the front chart in and out of its trend-line and notes modes. Turning a mode on first
 * claims the chart through StartPick, and only after that succeeds are the mode flag, the chart's
 * zoom and the competing menu items changed; turning it off releases the claim with EndPick and
 * reverses the flag and those restrictions. The callback given to StartPick clears the mode's own
 * flags on the chart.
 */
#include "drawing_mode_commands.h"

#include "chart/TMDIChild.h"
#include "chart/pick.h"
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

// A name without a menu item is skipped.
void EnableItems(TMainForm &main, std::initializer_list<const char *> names, bool on)
{
    for (const char *name : names)
        if (TMenuItem *item = main.Menu(name))
            item->SetEnabled(on);
}

void TrendLines(TMainForm &main)
{
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    // Tested before Shift, so Ctrl and Shift together widen the lines and don't open the colour
    // choice.
    if (keys & Qt::ControlModifier) {
        ForEveryChart(main, [](TMDIChild &c) {
            c.ChartTool1->Pen.Width = 5;
            c.Chart1->Repaint();
        });
        return;
    }
    TMDIChild *c = FirstChart(main);
    // Shift counts from either source, Qt's modifiers or the held-key state.
    if ((keys & Qt::ShiftModifier) || IsKeyDown(HeldKey::Shift)) {
        // The colour is chosen and given to every chart as the trend-line menu does it.
        if (c)
            c->LinesColor1Click(&main);
        return;
    }
    if (!c)
        return;
    // The flag itself is left alone until StartPick has accepted, so a refusal leaves the chart as
    // it was.
    const bool on = !c->TrendLinesOn;
    if (on) {
        if (!chart::StartPick(*c, chart::PickKind::TrendLines, "Draw Trend Lines    ",
                              [](TMDIChild &chart) {
                                  chart.TrendLinesOn = false;
                                  chart.ChartTool1->EnableDraw = false;
                                  chart.ChartTool1->EnableSelect = false;
                              })) {
            QApplication::beep();
            return;
        }
    } else {
        chart::EndPick(*c, chart::PickKind::TrendLines);
    }
    c->TrendLinesOn = on;
    EnableItems(main, {"Notes1", "FibonacciSR1", "FibonacciRetracement1"}, !on);
    // Panning and zooming are off during the mode, leaving mouse drags to the drawing tool;
    // leaving the mode allows both again.
    c->Chart1->AllowPanning = on ? charting::pmNone : charting::pmBoth;
    c->ChartTool1->EnableDraw = c->ChartTool1->EnableSelect = on;
    c->Chart1->Zoom->Allow = !on;
    main.UpdateMenuItems();
    c->Chart1->setFocus();
}

void Notes(TMainForm &main)
{
    TMDIChild *c = FirstChart(main);
    if (!c)
        return;
    const bool on = !c->NotesOn;
    if (on) {
        // Notes mode takes the prompt and the presses: while a tool, a pick or another mode
        // has them, the command is refused (the placement goes on, its prompt showing).
        if (!chart::StartPick(*c, chart::PickKind::Notes, "Notes Mode   ",
                              [](TMDIChild &chart) { chart.NotesOn = false; })) {
            QApplication::beep();
            return;
        }
    } else {
        chart::EndPick(*c, chart::PickKind::Notes);
    }
    c->NotesOn = on;
    // While notes are being placed, the items of the other drawing modes are greyed; they come
    // back when the mode ends.
    EnableItems(main, {"TrendLines1", "TrendLines2", "FibonacciSR1", "FibonacciRetracement1"}, !on);
    c->Chart1->Zoom->Allow = !on;
    // Allow only governs zooming from here on, so the active state is cleared separately, whether
    // the mode goes on or off.
    c->Chart1->Zoom->SetActive(false);
    main.UpdateMenuItems();
    c->Chart1->setFocus();
}

} // namespace

void InstallDrawingModeCommands()
{
    // Both trend-line items run the same function, and UpdateMenuItems gives them the same check
    // mark.
    InstallCommand({"TrandLines1Click", {"TrendLines1", "TrendLines2"}, {}, TrendLines});
    InstallCommand({"Notes1Click", {"Notes1"}, {}, Notes});
}

} // namespace commands
