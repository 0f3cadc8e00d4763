/*
 * Starts the placing of a new line-study tool on the chart in front and ties these commands to
 * their menu items and buttons. InstallToolCommands fills the command table; the chart is looked
 * up when a command runs, and with none found nothing happens. The Fibonacci and Elliott handlers
 * go through StartPlacing, which asks chart::StartPick first, then appends a tool to the chart's
 * own list and resets its placing fields. Andrews Lines takes its own path, because it also serves
 * the setup dialog and uses another pick kind.
 */
#include "tool_commands.h"

#include "chart/TMDIChild.h"
#include "chart/pick.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "shell/tool_settings.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/TMyFIBPRICE.h"
#include "tools/TMyFIBTIME.h"
#include "tools/TMyFibAPP.h"
#include "tools/TMyFibATP.h"
#include "tools/dialogs/TfrmALsetup.h"
#include "tools/tool_view.h"

#include <QApplication>

#include <QMdiArea>
#include <QMdiSubWindow>

namespace commands
{
namespace
{
// The active chart window of the main window, or null with none open.
TMDIChild *ActiveChart(TMainForm &main)
{
    if (!main.MdiArea)
        return nullptr;
    QMdiSubWindow *sub = main.MdiArea->activeSubWindow();
    // With no active subwindow the first entry of MDIChildren stands in, so a command can still
    // reach an open chart.
    if (!sub) {
        const auto children = main.MDIChildren();
        sub = children.empty() ? nullptr : children.front();
    }
    // The cast gives null for a subwindow that holds some other widget, and callers treat that as
    // no chart.
    return sub ? dynamic_cast<TMDIChild *>(sub->widget()) : nullptr;
}

// Appends a new tool to the list and makes it the list's current one; `start` sets its
// placing state.
template <class T, class Start, class Make>
void StartPlacing(TMDIChild &chart, ToolList<T> &list, const char *prompt, Start start, Make make)
{
    // The pick is asked for before the list is touched, so a refusal leaves no half-made tool
    // behind.
    if (!chart::StartPick(chart, chart::PickKind::Tool, prompt, tools::AbandonPlacements))
        return;
    // The empty slot and Index come before make() runs: with two tools in the list, the new one
    // gets Index 2 and the slot is filled afterwards. `start` dereferences the slot, so it has to
    // come last.
    list.Items.emplace_back();
    list.Index = static_cast<int>(list.Items.size() - 1);
    list.Items.back() = make();
    start(*list.Items.back());
    chart.Chart1->Repaint();
}

// For tools that need nothing but their chart to be built; the time tools pass their own make
// function instead, for a colour and a table.
template <class T, class Start>
void StartPlacing(TMDIChild &chart, ToolList<T> &list, const char *prompt, Start start)
{
    StartPlacing(chart, list, prompt, start, [&chart] { return MakeKind<T>(&chart); });
}

// Begins a tool at point 0 with both X positions cleared and the first point still to come.
template <class T> void StartTwoPoint(T &t)
{
    t.Placing = t.FirstPointPending = true;
    t.Point = 0;
    t.X1 = t.X2 = 0;
}

// A Fibonacci time tool of a family: the family's colour and default table, placed by one
// drag.
void StartTime(TMDIChild &chart, ToolList<TMyFIBTIME> &list, const char *prompt,
               std::int32_t DrawingToolSettings::*color, const TimeLevelTable &table)
{
    // The colour is read through the member pointer when make runs, after the pick was accepted,
    // so the tool gets the setting current at that moment. Capturing by reference works because
    // StartPlacing calls make before it returns.
    StartPlacing(
        chart, list, prompt, [](TMyFIBTIME &t) { t.Placing = t.FirstPointPending = true; },
        [&] {
            return MakeKind<TMyFIBTIME>(&chart, CurrentDrawingToolSettings().*color, table.use,
                                        table.level);
        });
}

// The four-point time tools: placed from their first point.
template <class T> void StartCounted(T &t)
{
    t.Placing = true;
    t.Point = 0;
    t.X1 = t.X2 = t.X3 = 0;
}

// Wraps a chart command for the table, which passes the main window. The lambda keeps a copy of
// the function pointer and finds the chart anew at each click.
void Install(const char *name, std::vector<std::string> menus, std::vector<std::string> buttons,
             void (*command)(TMDIChild &))
{
    InstallCommand({name, std::move(menus), std::move(buttons), [command](TMainForm &main) {
                        if (TMDIChild *chart = ActiveChart(main))
                            command(*chart);
                    }});
}
} // namespace

void FibonacciPriceindevelopment1Click(TMDIChild &chart)
{
    StartPlacing(chart, chart.FibPrices, "Fibonacci Price Setup  Pt 1 ",
                 StartTwoPoint<TMyFIBPRICE>);
}

void FibonacciPriceExtension1Click(TMDIChild &chart)
{
    StartPlacing(chart, chart.FibPriceExts, "Fibonacci Price Extension Setup Pt 1 ",
                 StartTwoPoint<TMyFIBPRICEext>);
}

void FibonacciAlternatePriceProjection1Click(TMDIChild &chart)
{
    StartPlacing(chart, chart.FibAPPs, "Fibonacci Alternate Price Projection Setup - Pt 1  ",
                 [](TMyFibAPP &t) {
                     t.Placing = true;
                     t.Point = 0;
                     t.X1 = t.X2 = t.X3 = 0;
                 });
}

void Elliot1Click(TMDIChild &chart)
{
    StartPlacing(chart, chart.ElliottWaves, "Elliott Wave Setup - Click on Beginning Point ",
                 [](TMyELLIOTTWAVE &t) {
                     // This tool counts its points in PointCount, where the Fibonacci price tools
                     // reset Point and the X fields.
                     t.Placing = true;
                     t.PointCount = 0;
                 });
}

void AndrewsLines1Click(TMainForm &main, TMDIChild &chart)
{
    // The test stands before both branches, so note mode or a shown prompt blocks the setup dialog
    // as well as a new pitchfork.
    if (chart.NotesOn || tools::PromptShown(chart)) {
        QApplication::beep();
        return;
    }
    if (main.SetupFlag != 0) {
        tools::OpenAndrewsSetupDialog(chart);
        // New colours show on every chart.
        const auto children = main.MDIChildren();
        // Runs however the dialog was closed, as its result is not looked at. The windows are
        // taken from last to first, and those that hold no chart are skipped.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto *c = dynamic_cast<TMDIChild *>((*it)->widget())) {
                tools::RecalculateAndrewsLines(*c);
                c->Chart1->Repaint();
            }
    } else {
        // A refused pick returns here, before the list, the menu state or the focus changes.
        if (!chart::StartPick(chart, chart::PickKind::Pitchfork,
                              "Andrews Lines Setup - Select first pivot ",
                              tools::AbandonPlacements))
            return;
        auto &list = chart.AndrewsLines;
        list.Items.emplace_back();
        list.Index = static_cast<int>(list.Items.size() - 1);
        // Same order as in StartPlacing: empty slot, Index, then the tool, whose pick fields are
        // cleared before AndrewsPick is set.
        list.Items.back() = MakeKind<TMyAL>(&chart);
        TMyAL &t = *list.Items.back();
        t.Pick1X = t.Pick2X = t.Pick3X = 0;
        t.PickStep = 0;
        chart.AndrewsPick = true;
        tools::EnableAndrewsPickItems(false, false);
        main.UpdateMenuItems();
        chart.RescalePriceAxis();
    }
    // Reached after the dialog and after a started pick, so the keyboard goes to the chart in both
    // cases.
    chart.Chart1->setFocus();
}

void FibonacciTime1Click(TMDIChild &chart)
{
    StartTime(chart, chart.FibTimes, "Fibonacci Time Setup  ", &DrawingToolSettings::FibTimeColor,
              FIBtime);
}

void FibonacciTime21Click(TMDIChild &chart)
{
    StartTime(chart, chart.FibTimes2, "Fibonacci Time2 Setup  ",
              &DrawingToolSettings::FibTime2Color, FIBtime2);
}

void FibonacciTime31Click(TMDIChild &chart)
{
    StartTime(chart, chart.FibTimes3, "Fibonacci Time3 Setup  ",
              &DrawingToolSettings::FibTime3Color, FIBtime3);
}

// Despite its name this places an alternate time projection in FibATPs; the second Fibonacci time
// family is FibonacciTime21Click.
void FibonacciTime2Click(TMDIChild &chart)
{
    StartPlacing(chart, chart.FibATPs, "Fibonacci Alternate Time Projection Setup  PT 1 ",
                 StartCounted<TMyFibATP>);
}

void FibonacciTimeExtension1Click(TMDIChild &chart)
{
    StartPlacing(chart, chart.FibEXTs, "Fibonacci Time Extension Setup  PT 1 ",
                 StartCounted<TMyFibEXT>);
}

void InstallToolCommands()
{
    // The first item of each command stands in the "Line Studies" menu, the second in the pop-up
    // menu of the "Line Studies" button.
    Install("FibonacciPriceindevelopment1Click",
            {"FibonacciPriceindevelopment1", "FibonacciPriceindevelopment2"}, {"OvcSpeedButton40"},
            FibonacciPriceindevelopment1Click);
    Install("FibonacciPriceExtension1Click",
            {"FibonacciPriceExtension1", "FibonacciPriceExtension2"}, {"OvcSpeedButton41"},
            FibonacciPriceExtension1Click);
    Install("FibonacciAlternatePriceProjection1Click",
            {"FibonacciAlternatePriceProjection1", "FibonacciAlternatePriceProjection2"},
            {"OvcSpeedButton43"}, FibonacciAlternatePriceProjection1Click);
    Install("Elliot1Click", {"Elliot1", "ElliottWave1"}, {}, Elliot1Click);
    // Registered directly because Install passes on the chart alone, while this handler also needs
    // the main window for SetupFlag and the menus.
    InstallCommand(
        {"AndrewsLines1Click", {"AndrewsLines1", "AndrewsLines2"}, {}, [](TMainForm &main) {
             if (TMDIChild *chart = ActiveChart(main))
                 AndrewsLines1Click(main, *chart);
         }});
    Install("FibonacciTime1Click", {"FibonacciTime11", "FibonacciTimeindevelopment1"},
            {"OvcSpeedButton39", "OvcSpeedButton42"}, FibonacciTime1Click);
    // This command and the next have a single menu item and no button.
    Install("FibonacciTime21Click", {"FibonacciTime21"}, {}, FibonacciTime21Click);
    Install("FibonacciTime31Click", {"FibonacciTime31"}, {}, FibonacciTime31Click);
    Install("FibonacciTime2Click", {"FibonacciTime2", "FibonacciAlternateTimeProjection1"}, {},
            FibonacciTime2Click);
    Install("FibonacciTimeExtension1Click", {"FibonacciTimeExtension1", "FibonacciTimeExtension2"},
            {}, FibonacciTimeExtension1Click);
    // The action reaction lines have no effect; their menu items stay.
    InstallCommand({"ActionReactionLines1Click",
                    {"ActionReactionLines1", "ActionReactionLines2"},
                    {},
                    [](TMainForm &) {}});
}

} // namespace commands
