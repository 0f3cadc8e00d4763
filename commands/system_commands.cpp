#include "system_commands.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "chart/pick.h"
#include "chart_windows.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "sysview/TMyDDSsystem.h"
#include "sysview/TMySWING.h"
#include "sysview/TMyTCIsystem.h"
#include "sysview/system_boxes.h"
#include "sysview/system_dialogs.h"
#include "ui/custom_colors.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <cmath>

#include <stdexcept>

namespace commands
{
namespace
{

void Add(const char *name, std::vector<std::string> menus, std::vector<std::string> buttons,
         void (*command)(TMainForm &, TMDIChild &))
{
    InstallCommand({name, std::move(menus), std::move(buttons), [command](TMainForm &main) {
                        if (ChartCount(main) == 0)
                            return;
                        if (TMDIChild *c = ActiveChart(main))
                            command(main, *c);
                    }});
}

// The volatility stop off: its object goes, and with it the dots it drew.
void SwitchVolatilityOff(TMDIChild &c)
{
    if (const StudyKind *volatility = FindStudyKind("VOLIT"); volatility && volatility->clear)
        volatility->clear(c);
    c.VOLITOn = false;
}

// The parabolic variant of Zarvo Plus off, and its parabolic study with it.
void SwitchParaVariantOff(TMDIChild &c)
{
    if (!c.UseParaZarvoP)
        return;
    c.UseParaZarvoP = false;
    if (c.PARAOn) {
        c.PARAOn = false;
        if (const StudyKind *para = FindStudyKind("PARA"); para && para->clear)
            para->clear(c);
    }
}

// Zarvo Plus off, in either variant: the parabolic variant never stays set without it.
void SwitchZarvoPlusOff(TMDIChild &c)
{
    c.ZarvoPlusOn = false;
    SwitchParaVariantOff(c);
}

// The chart rebuilt after a command changed what it shows.
void Rebuild(TMainForm &main, TMDIChild &c, bool resetCursor)
{
    QPointer<TMDIChild> chart(&c);
    if (resetCursor)
        c.CursorBar = -1;
    c.MenuRebuild = true;
    c.RecalcChart(nullptr);
    if (!chart)
        return;
    c.MenuRebuild = false;
    main.UpdateMenuItems();
    c.Chart1->Repaint();
}

void TCI1Click(TMainForm &main, TMDIChild &c)
{
    if (IsKeyDown(HeldKey::Shift)) {
        TfrmTCIsetup dialog;
        ExecModal(dialog);
    } else {
        c.TCIOn = !c.TCIOn;
    }
    Rebuild(main, c, true);
}

// The two library systems are never on together: switching one on switches the other off, in
// either of Zarvo Plus's variants. While the DDS system runs, Zarvo Plus is the DDS stop, which
// only the DDS commands switch; the Jolv system leaves it alone then.
void JolvTheory1Click(TMainForm &main, TMDIChild &c)
{
    c.JolvOn = !c.JolvOn;
    if (!c.DDSOn)
        SwitchZarvoPlusOff(c);
    if (c.JolvOn)
        c.TCIOn = true;
    Rebuild(main, c, true);
}

void ZarvoPlus1Click(TMainForm &main, TMDIChild &c)
{
    // Under the DDS system its items are greyed: the stop is the system's.
    if (c.DDSOn)
        return;
    if (c.ZarvoPlusOn)
        SwitchZarvoPlusOff(c);
    else
        c.ZarvoPlusOn = true;
    c.JolvOn = false;
    if (c.ZarvoPlusOn)
        c.TCIOn = true;
    Rebuild(main, c, true);
}

void ParabolicZarvo1Click(TMainForm &main, TMDIChild &c)
{
    if (c.DDSOn)
        return;
    const bool on = !c.UseParaZarvoP;
    // The parabolic variant and the volatility stop are never shown together.
    SwitchVolatilityOff(c);
    if (on) {
        c.UseParaZarvoP = true;
        c.ZarvoPlusOn = true;
        c.JolvOn = false;
        if (!c.PARAOn) {
            c.PARAOn = true;
            if (const StudyKind *para = FindStudyKind("PARA"); para && para->create)
                para->create(c);
        }
    } else {
        SwitchZarvoPlusOff(c);
    }
    Rebuild(main, c, false);
}

void JolvProjection1Click(TMainForm &main, TMDIChild &c)
{
    if (!IsKeyDown(HeldKey::Shift)) {
        c.JolvProjectionOn = !c.JolvProjectionOn;
        c.JolvPro->Clear();
        if (c.JolvProjectionOn)
            sysview::BuildJolvProjection(c);
        main.UpdateMenuItems();
        c.RescalePriceAxis();
        return;
    }
    // The projection colour: the stored one, the default when the file cannot be read.
    try {
        TIniFile ini(ProgramFolder() + main.SettingsIniName);
        main.JolvProColor = ini.ReadInteger("COLORS", "JolvProColor", 65280);
    } catch (const std::exception &) {
        main.JolvProColor = 65280;
    }
    int colour = main.JolvProColor;
    if (ChooseColor(colour)) {
        main.JolvProColor = colour;
        try {
            TIniFile ini(ProgramFolder() + main.SettingsIniName);
            ini.WriteInteger("COLORS", "JolvProColor", colour);
        } catch (const std::exception &) {
            // The colour holds for this run all the same.
        }
    }
    ForEveryChart(main, [](TMDIChild &chart) {
        if (!chart.JolvProjectionOn)
            return;
        chart.JolvPro->Clear();
        sysview::BuildJolvProjection(chart);
    });
}

void TCISystem1Click(TMainForm &main, TMDIChild &c)
{
    c.TCIsystemOn = !c.TCIsystemOn;
    c.CursorBar = -1;
    if (c.TCIsystemOn) {
        c.TCIOn = true;
        c.MyTCIsystem = MakeKind<TMyTCIsystem>(&c);
        c.MyTCIsystem->Clear();
        c.MyTCIsystem->Calculate();
    } else if (c.MyTCIsystem) {
        c.MyTCIsystem->Clear();
        c.MyTCIsystem.reset();
    }
    Rebuild(main, c, false);
}

void SwingSystem1Click(TMainForm &main)
{
    if (IsKeyDown(HeldKey::Shift) || main.SetupFlag != 0) {
        TMDIChild *front = FirstChart(main);
        if (!front)
            return;
        QPointer<QMdiSubWindow> window = qobject_cast<QMdiSubWindow *>(front->parentWidget());
        {
            TfrmSWINGSetup dialog(*front);
            ExecModal(dialog);
        }
        // The chart the dialog was for stays in front.
        if (window && main.MdiArea && main.MdiArea->activeSubWindow() != window)
            main.MdiArea->setActiveSubWindow(window);
        ForEveryChart(main, [](TMDIChild &chart) {
            if (!chart.SWINGOn || !chart.MySWING)
                return;
            chart.MySWING->Clear();
            chart.MySWING->Calculate();
            chart.Chart1->Repaint();
        });
        return;
    }
    TMDIChild *c = ActiveChart(main);
    if (!c)
        return;
    if (!c->SWINGOn) {
        c->SWINGOn = true;
        c->MySWING = MakeKind<TMySWING>(c);
        c->MySWING->Clear();
        c->MySWING->Calculate();
    } else {
        c->SWINGOn = false;
        if (c->MySWING)
            c->MySWING->Clear();
        c->MySWING.reset();
    }
    main.UpdateMenuItems();
    c->Chart1->Repaint();
    c->UpdateChartTitles();
}

// --- The DDS system ---

void FreeDDSsystem(TMDIChild &c)
{
    if (c.MyDDSsystem)
        c.MyDDSsystem->Clear();
    c.MyDDSsystem.reset();
}

// A prompt that is showing: a pending DDS pick is cancelled, another tool's pick refuses.
bool PromptShowing(TMDIChild &c)
{
    if (!chart::PickRunning(c))
        return false;
    if (c.DDSPick) {
        c.EndPickPrompt(chart::PickKind::DdsStart);
        c.DDSPick = false;
    } else {
        QApplication::beep();
    }
    return true;
}

void StartDDSPick(TMainForm &main, TMDIChild &c, bool stopsOnly)
{
    if (PromptShowing(c))
        return;
    if (c.DDSOn) {
        FreeDDSsystem(c);
        c.DDSOn = false;
        c.DDSPick = false;
        main.UpdateMenuItems();
        // The Zarvo Plus the system ran as its stop goes with it, as Clear DDS Points takes
        // it: left on, it would show as the library system without being computed as one.
        if (c.ZarvoPlusOn) {
            SwitchZarvoPlusOff(c);
            Rebuild(main, c, false);
        }
        return;
    }
    chart::StartPick(c, chart::PickKind::DdsStart,
                     stopsOnly ? "DDS - Click on H or L Point  " : "DDS - Click on Point 5  ",
                     [](TMDIChild &chart) { chart.DDSPick = false; });
    c.Chart1->Zoom->Allow = false;
    if (stopsOnly) {
        c.JolvOn = false;
        SwitchZarvoPlusOff(c);
    } else {
        c.DDSMoveFlags = {0, 0, 0, 0};
    }
    c.DDSPick = true;
    c.DDSX1 = 0;
    c.DDSY1 = " ";
    c.DDSZ1 = stopsOnly ? "S" : " ";
}

void SelectPoint51Click(TMainForm &main, TMDIChild &c)
{
    StartDDSPick(main, c, false);
}

void SetStop1Click(TMainForm &main, TMDIChild &c)
{
    StartDDSPick(main, c, true);
}

// Move Point N: point N's counter sits at DDSMoveFlags[4 - N].
template <int N> void MovePointClick(TMainForm &, TMDIChild &c)
{
    if (!c.DDSOn || !c.MyDDSsystem)
        return;
    ++c.DDSMoveFlags[4 - N];
    c.MyDDSsystem->Clear();
    c.MyDDSsystem->Run();
}

void DisplayStops1Click(TMainForm &, TMDIChild &c)
{
    if (c.DDSOn && c.MyDDSsystem)
        c.MyDDSsystem->ShowEntryPoint();
}

void topbottomthirdofthe52Weeks1Click(TMainForm &main, TMDIChild &c)
{
    c.Chart1->update();
    if (c.Period() != chart::ChartPeriod::Daily)
        return;
    if (c.DDSthirdOn) {
        c.DDSthirdOn = false;
        if (c.YearThirdsBand)
            c.YearThirdsBand->SetActive(false);
    } else {
        c.DDSthirdOn = true;
        TMyDDSsystem::ShowYearThirdsBand(&c);
    }
    main.UpdateMenuItems();
}

void ClearDDSPoints1Click(TMainForm &main, TMDIChild &c)
{
    if (PromptShowing(c))
        return;
    if (!c.DDSOn)
        return;
    QPointer<TMDIChild> chart(&c);
    FreeDDSsystem(c);
    c.DDSOn = false;
    c.DDSPick = false;
    c.DDSTopValue = c.DDSBottomValue = 0;
    main.UpdateMenuItems();
    if (c.VOLITOn)
        SwitchVolatilityOff(c);
    if (c.ZarvoPlusOn) {
        SwitchZarvoPlusOff(c);
        Rebuild(main, c, false);
        if (!chart)
            return;
    }
    c.Chart1->update();
    // The price axis from the lowest low to the highest high of the bars in view.
    const charting::TChartAxis &bottom = *c.Chart1->BottomAxis;
    double low = 0, high = 0;
    const TMyCandleSeries &bars = *c.Bars;
    for (double k = std::trunc(bottom.Minimum()); k < bottom.Maximum(); k += 1) {
        const int i = static_cast<int>(k);
        if (i < 0 || i >= bars.Count())
            continue;
        const double x = bars.XValue(i);
        if (x < bottom.Minimum() || x > bottom.Maximum() || !(bars.CloseValues[i] > 0))
            continue;
        if (low == 0 || bars.LowValues[i] < low)
            low = bars.LowValues[i];
        if (high == 0 || bars.HighValues[i] > high)
            high = bars.HighValues[i];
    }
    if (low != 0 || high != 0)
        c.Chart1->RightAxis->SetMinMax(low, high);
}

} // namespace

void InstallSystemCommands()
{
    Add("TCI1Click", {"TCI2"}, {"OvcSpeedButton22"}, TCI1Click);
    Add("JolvTheory1Click", {"JolvSystem1"}, {"OvcSpeedButton23"}, JolvTheory1Click);
    Add("ZarvoPlus1Click", {"ZarvoPlus2"}, {"OvcSpeedButton24"}, ZarvoPlus1Click);
    Add("ParabolicZarvo1Click", {"ParabolicZarvo1"}, {"OvcSpeedButton38"}, ParabolicZarvo1Click);
    Add("JolvProjection1Click", {"JolvProjection2"}, {"OvcSpeedButton25"}, JolvProjection1Click);
    Add("TCISystem1Click", {"TCISystem1"}, {"OvcSpeedButton34"}, TCISystem1Click);
    InstallCommand({"SwingSystem1Click", {"SwingSystem1", "SwingSystem2"}, {}, [](TMainForm &main) {
                        if (ChartCount(main) > 0)
                            SwingSystem1Click(main);
                    }});
    Add("SelectPoint51Click", {"SelectPoint51", "Selectpoint52"}, {}, SelectPoint51Click);
    Add("SetStop1Click", {"SetStop1", "SetStop2"}, {}, SetStop1Click);
    Add("MovePoint41Click", {"MovePoint41", "MovePoint42"}, {}, MovePointClick<4>);
    Add("MovePoint31Click", {"MovePoint31", "MovePoint32"}, {}, MovePointClick<3>);
    Add("MovePoint21Click", {"MovePoint21", "MovePoint22"}, {}, MovePointClick<2>);
    Add("MovePoint11Click", {"MovePoint11", "MovePoint12"}, {}, MovePointClick<1>);
    Add("DisplayStops1Click", {"DisplayStops1", "DisplayStops2"}, {}, DisplayStops1Click);
    Add("topbottomthirdofthe52Weeks1Click",
        {"topbottomthirdofthe52Weeks1", "TopBottom3rdofLast52Weeks1"}, {},
        topbottomthirdofthe52Weeks1Click);
    Add("ClearDDSPoints1Click", {"ClearDDSPoints1", "ClearDDSPoints2"}, {}, ClearDDSPoints1Click);
    // The DDS button opens the DDS pop-up below itself.
    InstallCommand({"OvcSpeedButton35Click", {}, {"OvcSpeedButton35"}, [](TMainForm &main) {
                        PopupBelowButton(main, "PopupMenu1", "OvcSpeedButton35");
                    }});
}

} // namespace commands
