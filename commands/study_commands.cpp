/*
 * Turns a study into a StudyCommand row of callbacks and binds it to the command table. A click
 * reaches RunStudyCommand, which takes either the setup path or the on/off toggle and calls the
 * row's callbacks in a fixed order. PriceStudy builds the basic row from a chart's flag and object
 * pointer; MovingAverage and Channel start from that row and replace what differs. The Fibonacci
 * retracement and the price box have handlers of their own, because one waits for a pick on the
 * chart and the other switches every chart at once. On/off state stays in the chart's flags, or
 * for the price box in its menu item.
 */
#include "study_commands.h"

#include "chart/TMDIChild.h"
#include "chart/pick.h"
#include "chart_windows.h"
#include "core/keystate.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "studies/TMyBoll.h"
#include "studies/TMyFIB.h"
#include "studies/TMyKeltner.h"
#include "studies/TMyMA1.h"
#include "studies/TMyMA2.h"
#include "studies/TMyMA3.h"
#include "studies/dialogs/TfrmBollsetup.h"
#include "studies/dialogs/TfrmFIBsetup.h"
#include "studies/dialogs/TfrmKeltnersetup.h"
#include "studies/dialogs/TfrmMAsetup.h"
#include "studies/fib_pick.h"
#include "studies/study_common.h"
#include "ui/menu.h"

#include <QApplication>
#include <QMdiSubWindow>

namespace commands
{

// The binding is looked up by name on each call, so it may be installed after the study commands;
// until then the call does nothing.
void UpdateMenus(TMainForm &main)
{
    if (const CommandBinding *update = FindCommand("UpdateMenuItems"))
        update->run(main);
}

// flag, create and destroy must be set in the row, as they are called unchecked and an empty
// std::function throws; the other callbacks are tested first.
void RunStudyCommand(TMainForm &main, const StudyCommand &c)
{
    TMDIChild *front = studies::FrontChart();
    // Setup is decided before the front chart is tested, so the dialog opens even with no chart in
    // front.
    if (IsKeyDown(HeldKey::Shift) || main.SetupFlag != 0) {
        if (c.dialog)
            c.dialog(main);
        // After OK and after closing alike, every chart that shows the study is recomputed.
        for (TMDIChild *chart : studies::ChartsLastToFirst())
            if (c.flag(*chart) && c.recompute)
                c.recompute(*chart);
        return;
    }
    if (!front)
        return;
    // The refusal covers both directions and comes before the flag is touched, so a kept study can
    // be neither switched on nor off here.
    if (c.keptBySystem && c.keptBySystem(*front)) {
        QApplication::beep();
        return;
    }
    // A reference into the chart: the assignments below change the chart's own flag.
    bool &on = c.flag(*front);
    if (!on) {
        // The flag is raised before the object exists, so code called from create and calculate
        // already sees the study as on.
        on = true;
        c.create(*front);
        if (c.calculate)
            c.calculate(*front);
    } else {
        on = false;
        c.destroy(*front);
    }
    if (c.afterToggle)
        c.afterToggle(main, *front);
}

void InstallStudyCommand(StudyCommand command)
{
    // menus must hold at least one entry, since front() on an empty vector is undefined.
    CommandBinding b;
    b.name = command.menus.front() + "Click";
    b.menus = command.menus;
    b.buttons = command.buttons;
    // flag and keptBySystem are copied here because the next statement moves the whole row into
    // the run handler.
    b.checkedBy = [flag = command.flag, kept = command.keptBySystem](TMDIChild &chart) {
        return flag(chart) && !(kept && kept(chart));
    };
    b.run = [c = std::move(command)](TMainForm &main) { RunStudyCommand(main, c); };
    InstallCommand(std::move(b));
}

namespace
{
void Repaint(TMDIChild &chart)
{
    chart.Chart1->Repaint();
}

// A price-pane study held in `Ptr` under `Flag`.
template <class T, bool StudyState::*Flag, KindPtr<T> StudyState::*Ptr>
StudyCommand PriceStudy(std::vector<std::string> menus)
{
    StudyCommand c;
    c.menus = std::move(menus);
    c.flag = [](TMDIChild &chart) -> bool & { return chart.*Flag; };
    c.create = [](TMDIChild &chart) { chart.*Ptr = MakeKind<T>(&chart); };
    c.calculate = [](TMDIChild &chart) { (chart.*Ptr)->Calculate(); };
    c.destroy = [](TMDIChild &chart) {
        if (chart.*Ptr)
            (chart.*Ptr)->Clear();
        (chart.*Ptr).reset();
    };
    // The flag alone does not prove that the object exists, so the pointer is tested before use.
    c.recompute = [](TMDIChild &chart) {
        if (!(chart.*Ptr))
            return;
        (chart.*Ptr)->Clear();
        (chart.*Ptr)->Calculate();
        Repaint(chart);
    };
    c.afterToggle = [](TMainForm &main, TMDIChild &chart) {
        UpdateMenus(main);
        Repaint(chart);
    };
    return c;
}

template <class T, bool StudyState::*Flag, KindPtr<T> StudyState::*Ptr>
StudyCommand MovingAverage(int number, std::vector<std::string> menus)
{
    // The row keeps its flag, create and calculate from PriceStudy; the callbacks assigned below
    // replace the rest.
    StudyCommand c = PriceStudy<T, Flag, Ptr>(std::move(menus));
    c.dialog = [number](TMainForm &main) {
        // The averages share one dialog class, so the number is stored before the dialog is
        // constructed.
        main.MaNumber = number;
        TfrmMAsetup dialog(&main);
        studies::ShowSetupDialog(dialog);
    };
    return c;
}

// Bollinger and Keltner: the toggle deletes without Clear and ends with the price axis fitted
// to the bands; the setup path recomputes without a repaint.
template <class T, bool StudyState::*Flag, KindPtr<T> StudyState::*Ptr, class Dialog>
StudyCommand Channel(std::vector<std::string> menus)
{
    StudyCommand c = PriceStudy<T, Flag, Ptr>(std::move(menus));
    c.destroy = [](TMDIChild &chart) { (chart.*Ptr).reset(); };
    c.recompute = [](TMDIChild &chart) {
        if (!(chart.*Ptr))
            return;
        (chart.*Ptr)->Clear();
        (chart.*Ptr)->Calculate();
    };
    c.afterToggle = [](TMainForm &main, TMDIChild &chart) {
        UpdateMenus(main);
        Repaint(chart);
        chart.RescalePriceAxis();
    };
    c.dialog = [](TMainForm &main) {
        Dialog dialog(&main);
        studies::ShowSetupDialog(dialog);
    };
    return c;
}
// The Fibonacci retracement: switching on arms the chart's pick (the drag makes the object);
// switching off removes it.
void FibonacciSR1Click(TMainForm &main)
{
    TMDIChild *front = studies::FrontChart();
    // An active ChartTool2 blocks only a chart without a retracement; with FIBOn set the click
    // passes, so the study can still be switched off. NotesOn blocks both, and the setup path as
    // well.
    if (front && (front->NotesOn || (front->ChartTool2->Active() && !front->FIBOn))) {
        QApplication::beep();
        return;
    }
    // The inner block destroys the dialog before the charts are recomputed.
    if (IsKeyDown(HeldKey::Shift) || main.SetupFlag != 0) {
        {
            TfrmFIBsetup dialog(&main);
            studies::ShowFibSetupDialog(dialog);
        }
        for (TMDIChild *chart : studies::ChartsLastToFirst())
            if (chart->FIBOn && chart->MyFIB) {
                chart->MyFIB->Clear();
                chart->MyFIB->Calculate();
                Repaint(*chart);
            }
    } else if (front) {
        // FIBOn stays false while the pick is pending; this branch only arms it and disables the
        // pick items, which the callback enables again when the pick ends.
        if (!front->FIBOn) {
            // Its own end is the release of the drag; leaving the chart ends it as well.
            chart::StartPick(*front, chart::PickKind::Retracement,
                             "Fibonacci Retracement Setup - High, 50%, Low  ", [](TMDIChild &c) {
                                 c.FibPickState = false;
                                 c.RubberX0 = c.RubberY0 = c.RubberX1 = c.RubberY1 = 0;
                                 studies::EnableFibPickItems(true);
                             });
            front->FibX1 = front->FibX2 = front->FibY1 = front->FibY2 = 0;
            front->FibPickState = true;
            studies::EnableFibPickItems(false);
        } else {
            // The retracement goes; a placement or mode that runs keeps its prompt.
            chart::EndPick(*front, chart::PickKind::Retracement);
            front->FibPickState = false;
            front->FIBOn = false;
            front->MyFIB.reset();
            // A pitchfork being picked keeps the items it switched off.
            if (!chart::PickRunning(*front))
                studies::EnableFibPickItems(true);
        }
        UpdateMenus(main);
        front->RescalePriceAxis();
    }
    if (front)
        front->Chart1->setFocus();
}
// The price box on every chart, shown while View > Price Box is checked.
void PriceBox1Click(TMainForm &main)
{
    // Without charts the menu item keeps its check mark.
    if (ChartCount(main) == 0)
        return;
    TMenuItem *item = main.Menu("PriceBox1");
    item->SetChecked(!item->Checked());
    // The new check state is read once and applied to every chart, so charts that differed before
    // end up alike.
    const bool on = item->Checked();
    ForEveryChart(main, [on](TMDIChild &chart) {
        chart.Chart1->Repaint();
        chart.ChartTool5->SetActive(on);
        chart.Chart1->Repaint();
    });
}

// The group buttons of the tool strip's "Studies" page, each with the pop-up menu it opens.
struct StudyGroup {
    const char *command, *button, *popup;
};
// Button numbers do not follow group order: 27 opens group 1, 26 group 2 and 28 group 3.
constexpr StudyGroup kStudyGroups[] = {
    {"OvcSpeedButton27Click", "OvcSpeedButton27", "Group1PopupMenu1"},
    {"OvcSpeedButton26Click", "OvcSpeedButton26", "Group2PopupMenu1"},
    {"OvcSpeedButton28Click", "OvcSpeedButton28", "Group3PopupMenu1"},
    {"OvcSpeedButton30Click", "OvcSpeedButton30", "Group4PopupMenu1"},
    {"OvcSpeedButton29Click", "OvcSpeedButton29", "Group5PopupMenu1"},
    {"OvcSpeedButton33Click", "OvcSpeedButton33", "Gruop6PopupMenu1"},
};
} // namespace

void InstallStudyCommands()
{
    InstallCommand({"PriceBox1Click", {"PriceBox1"}, {}, PriceBox1Click});
    for (const StudyGroup &g : kStudyGroups)
        InstallCommand({g.command, {}, {g.button}, [g](TMainForm &main) {
                            // g is captured by value, so the handler keeps its own copy after the
                            // loop ends; the pointers inside refer to string literals, which last
                            // for the whole run.
                            PopupBelowButton(main, g.popup, g.button);
                        }});
    // The first menu name makes the command name: "MovingAverage11" is installed as
    // "MovingAverage11Click".
    InstallStudyCommand(MovingAverage<TMyMA1, &StudyState::MA1On, &StudyState::MyMA1>(
        1, {"MovingAverage11", "MovingAverage12"}));
    InstallStudyCommand(MovingAverage<TMyMA2, &StudyState::MA2On, &StudyState::MyMA2>(
        2, {"MovingAverage21", "MovingAverage22"}));
    InstallStudyCommand(MovingAverage<TMyMA3, &StudyState::MA3On, &StudyState::MyMA3>(
        3, {"MovingAverage31", "MovingAverage32"}));
    InstallStudyCommand(Channel<TMyBoll, &StudyState::BOLLOn, &StudyState::MyBoll, TfrmBollsetup>(
        {"BollingerBands1", "BollingerBands2"}));
    InstallStudyCommand(
        Channel<TMyKeltner, &StudyState::KELTNEROn, &StudyState::MyKeltner, TfrmKeltnersetup>(
            {"KeltnerChannel1", "KeltnerChannel2"}));
    InstallCommand(
        {"FibonacciSR1Click", {"FibonacciSR1", "FibonacciRetracement1"}, {}, FibonacciSR1Click});
}

} // namespace commands
