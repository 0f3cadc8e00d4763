#include "program.h"

#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "chart/live_updates.h"
#include "commands/commands.h"
#include "gridview/grid_lines.h"
#include "shell/command_table.h"
#include "studies/TMyVOLIT.h"
#include "studies/study_kinds.h"
#include "sysview/TMyDDSsystem.h"
#include "sysview/dds_feed.h"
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
    // The volatility stop and the DDS system are built side by side; here each gets what it
    // reads of the other: the system's start for the stop's DDS variant, the day the stop was
    // hit for the end of the system's trade, and the stop's last value for the price box.
    InstalledChartHandlers().DDSStopInputs = [](TMDIChild &c, double &startDay, char &mode,
                                                double &baseline) {
        if (!c.MyDDSsystem)
            return false;
        startDay = c.MyDDSsystem->StartDate;
        mode = c.MyDDSsystem->StartMode;
        baseline = c.MyDDSsystem->Baseline;
        return true;
    };
    sysview::SetVolatilityStopOutDaySource(
        [](TMDIChild &c) { return c.MyVOLIT ? c.MyVOLIT->DdsExitDate : 0; });
    sysview::SetVolatilityLastStopSource([](TMDIChild &c, double &stop) {
        if (!c.MyVOLIT)
            return false;
        stop = c.MyVOLIT->LastStop;
        return true;
    });
}
