#include "program.h"

#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "chart/live_updates.h"
#include "commands/commands.h"
#include "gridview/grid_lines.h"
#include "shell/command_table.h"
#include "studies/study_kinds.h"
#include "sysview/system_kinds.h"
#include "timingview/turning_points.h"
#include "tools/tool_kinds.h"

void InstallProgram()
{
    // From empty tables, so that installing again gives exactly the program's rows.
    ClearKinds();
    ClearCommands();
    SetChartWindowFactory(
        [](TMainForm &main, const std::string &itemText) { TMDIChild::Open(main, itemText); });
    studies::InstallStudyKinds();
    sysview::InstallSystemKinds();
    tools::InstallToolKinds();
    timingview::InstallTurningPointDisplay();
    commands::InstallCommands();
    gridview::Install();
    chart::InstallLiveChartUpdates();
}
