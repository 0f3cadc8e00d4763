/*
 * Gathers the command groups behind one call. A group such as InstallChartCommands hands over rows
 * that pair a handler name and menu names with a function; that function receives the main form
 * when the command runs, so none is needed here.
 */
#include "commands.h"

#include "astro_calendar.h"
#include "chart_commands.h"
#include "display_options.h"
#include "drawing_mode_commands.h"
#include "menu_state.h"
#include "note_editor.h"
#include "pane_study_commands.h"
#include "period_commands.h"
#include "rotation_download.h"
#include "stop_study_commands.h"
#include "study_commands.h"
#include "system_commands.h"
#include "tool_commands.h"
#include "turning_point_commands.h"
#include "update_check.h"
#include "window_commands.h"

#include "chart_export.h"
#include "portfolios.h"
#include "utility_dialogs.h"
#include "report_commands.h"

namespace commands
{

void InstallCommands()
{
    // Each command group (a file pair of this folder) adds its Install call here.
    InstallAstroCalendar();
    InstallToolCommands();
    InstallMenuState();
    InstallWindowCommands();
    InstallDisplayOptions();
    // Its handlers look up the chart in front each time they run, so no chart has to be open yet.
    InstallChartExport();
    InstallPortfolios();
    InstallStudyCommands();
    InstallUpdateCommands();
    InstallRotationCommands();
    InstallTurningPointCommands();
    InstallPaneStudyCommands();
    InstallStopStudyCommands();
    InstallSystemCommands();
    InstallChartCommands();
    InstallUtilityDialogs();
    InstallPeriodCommands();
    InstallReportCommands();
    InstallNoteEditor();
    InstallDrawingModeCommands();
}

} // namespace commands
