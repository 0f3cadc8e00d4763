#include "system_commands.h"

#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "chart_windows.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "sysview/TMySWING.h"
#include "sysview/TMyTCIsystem.h"
#include "sysview/system_boxes.h"
#include "sysview/system_dialogs.h"
#include "ui/custom_colors.h"
#include "ui/messagebox.h"

#include <QPointer>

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

void JolvTheory1Click(TMainForm &main, TMDIChild &c)
{
    c.JolvOn = !c.JolvOn;
    c.ZarvoPlusOn = false;
    if (c.JolvOn)
        c.TCIOn = true;
    Rebuild(main, c, true);
}

void ZarvoPlus1Click(TMainForm &main, TMDIChild &c)
{
    c.ZarvoPlusOn = !c.ZarvoPlusOn;
    c.JolvOn = false;
    if (c.ZarvoPlusOn)
        c.TCIOn = true;
    Rebuild(main, c, true);
}

void ParabolicZarvo1Click(TMainForm &main, TMDIChild &c)
{
    c.UseParaZarvoP = !c.UseParaZarvoP;
    c.VOLITOn = false;
    const StudyKind *para = FindStudyKind("PARA");
    if (c.UseParaZarvoP) {
        c.ZarvoPlusOn = true;
        if (!c.PARAOn) {
            c.PARAOn = true;
            if (para && para->create)
                para->create(c);
        }
    } else {
        if (c.PARAOn) {
            c.PARAOn = false;
            if (para && para->clear)
                para->clear(c);
        }
        c.ZarvoPlusOn = false;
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
        {
            TfrmSWINGSetup dialog(*front);
            ExecModal(dialog);
        }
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
}

} // namespace commands
