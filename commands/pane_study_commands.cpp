#include "pane_study_commands.h"

#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "core/keystate.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "studies/TMyADX.h"
#include "studies/TMyCCI.h"
#include "studies/TMyDMI.h"
#include "studies/TMyMACD.h"
#include "studies/TMyMOM.h"
#include "studies/TMyRSI.h"
#include "studies/TMyVOLOI.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "studies/dialogs/pane_setup_dialogs.h"
#include "studies/dialogs/volume_setup_dialog.h"
#include "studies/study_common.h"
#include "study_commands.h"

#include <functional>
#include <string>

namespace commands
{
namespace
{
// Shows a setup dialog of the kind D modally and frees it.
template <class D> std::function<void()> Dialog()
{
    return [] {
        D dialog(MainForm);
        studies::ShowSetupDialog(dialog);
    };
}

// One row of the protocol: the study's table row (flag, object), its dialog and what the
// command does beyond the protocol.
struct PaneCommand {
    // The item of the "Studies" menu and its twin in the group's pop-up menu; the first names
    // the command ("RSI1" runs "RSI1Click"), and both are checked while the study is on.
    std::vector<std::string> menus;
    const char *kindKey;
    // The study's setup dialog, shown modally; its result does not matter.
    std::function<void()> dialog;
    // After each Calculate (MACD fits its pane).
    std::function<void(TMDIChild &)> afterCalculate;
    // After the repaint of each chart the setup path recomputes (DMI rebuilds its titles).
    bool titlesAfterSetup = false;
};

// `afterSetup`, when given, takes the place of the per-chart recomputation after the dialog
// (the volume study reloads every chart, so a new volume type reaches the reader).
void Run(TMainForm &main, const PaneCommand &cmd, const std::function<void()> &afterSetup)
{
    const StudyKind *kind = FindStudyKind(cmd.kindKey);
    if (!kind)
        return;
    const bool setup = IsKeyDown(HeldKey::Shift) || (MainForm && MainForm->SetupFlag != 0);
    if (setup) {
        if (cmd.dialog)
            cmd.dialog();
        if (afterSetup) {
            afterSetup();
            return;
        }
        for (TMDIChild *c : studies::ChartsLastToFirst()) {
            if (!kind->flag(*c))
                continue;
            if (kind->beforeLoad)
                kind->beforeLoad(*c); // Clear
            kind->calculate(*c);
            if (cmd.afterCalculate)
                cmd.afterCalculate(*c);
            c->Chart1->Repaint();
            if (cmd.titlesAfterSetup)
                c->UpdateChartTitles();
        }
        return;
    }
    TMDIChild *c = studies::FrontChart();
    if (!c)
        return;
    bool &on = kind->flag(*c);
    if (!on) {
        on = true;
        kind->create(*c);
        kind->calculate(*c);
        if (cmd.afterCalculate)
            cmd.afterCalculate(*c);
    } else {
        on = false;
        kind->clear(*c);
    }
    UpdateMenus(main);
    c->Chart1->Repaint();
    c->UpdateChartTitles();
}

void Install(PaneCommand cmd, std::function<void()> afterSetup = {})
{
    CommandBinding b;
    b.name = cmd.menus.front() + "Click";
    b.menus = cmd.menus;
    b.checkedBy = [key = std::string(cmd.kindKey)](TMDIChild &c) {
        const StudyKind *kind = FindStudyKind(key);
        return kind && kind->flag(c);
    };
    b.run = [cmd = std::move(cmd), afterSetup = std::move(afterSetup)](TMainForm &main) {
        Run(main, cmd, afterSetup);
    };
    InstallCommand(std::move(b));
}
} // namespace

void InstallPaneStudyCommands()
{
    Install({{"RSI1", "RSI2"}, "RSI", Dialog<studies::TfrmRSIsetup>(), {}, false});
    Install({{"DMI1", "DMI2"}, "DMI", Dialog<studies::TfrmDMIsetup>(), {}, true});
    Install({{"MACD1", "MACD2"},
             "MACD",
             Dialog<studies::TfrmMACDsetup>(),
             [](TMDIChild &c) {
                 if (c.MyMACD)
                     c.MyMACD->Rescale();
             },
             false});
    Install({{"CCI2", "CCI1"}, "CCI", Dialog<studies::TfrmCCIsetup>(), {}, false});
    Install({{"ADX1", "ADX2"}, "ADX", Dialog<studies::TfrmADXsetup>(), {}, false});
    Install(
        {{"Stocastic1", "Stocastic2"}, "STOCHASTIC", Dialog<studies::TfrmSTOsetup>(), {}, false});
    Install({{"momentumindex1", "MomentumIndex2"},
             "Momentum",
             Dialog<studies::TfrmMOMsetup>(),
             [](TMDIChild &c) {
                 if (c.MyMOM)
                     c.MyMOM->Rescale();
             },
             false});
    Install({{"VolumeandOI1", "VolumeandOI2"},
             "VOLOI",
             Dialog<studies::TfrmVOLOIsetup>(),
             [](TMDIChild &c) {
                 if (c.MyVOLOI)
                     c.MyVOLOI->Rescale();
             },
             false},
            [] {
                if (MainForm)
                    MainForm->RefreashallOpenwindows1Click();
            });
    Install({{"MoneyFlowIndicator1", "MoneyFlowIndicator2"},
             "MFI",
             Dialog<studies::TfrmMFIsetup>(),
             {},
             false});
}

} // namespace commands
