/*
 * Ties one menu entry to a handler whose dialog lives on the stack, gone once its modal run ends.
 */
#include "astro_calendar.h"

#include "dialogs/TfrmAstCalU.h"
#include "shell/command_table.h"
#include "ui/messagebox.h"

namespace commands
{

void InstallAstroCalendar()
{
    InstallCommand({"AstronomicalCalendar1Click", {"AstronomicalCalendar1"}, {}, [](TMainForm &) {
                        TfrmAstCalU dialog;
                        ExecModal(dialog);
                    }});
}

} // namespace commands
