#pragma once
// The study commands of the main window. Every study command follows one protocol
// (RunStudyCommand): with Shift held or TMainForm::SetupFlag set it shows the study's setup
// dialog and then recomputes the study on every chart that shows it, from the last chart window
// to the first; otherwise it switches the study on or off in the chart in front. A study joins
// by one StudyCommand row naming its flag, object and dialog and what its command does
// differently; InstallStudyCommands installs the rows of the studies built so far.
#include <functional>
#include <string>
#include <vector>

class TMainForm;
class TMDIChild;

namespace commands
{

struct StudyCommand {
    std::vector<std::string> menus;   // the items that carry it; the first names the command
                                      // ("MovingAverage11" runs "MovingAverage11Click")
    std::vector<std::string> buttons; // tool-strip buttons, if any
    std::function<bool &(TMDIChild &)> flag;
    // Switching on: a new object into the chart's pointer, then its first computation.
    std::function<void(TMDIChild &)> create;
    std::function<void(TMDIChild &)> calculate;
    // Switching off: the object's Clear (when the study's command calls it) and its deletion.
    std::function<void(TMDIChild &)> destroy;
    // The setup path: the dialog, then per chart that shows the study the recomputation.
    std::function<void(TMainForm &)> dialog;
    std::function<void(TMDIChild &)> recompute;
    // Set when a system of the chart keeps the study for itself: the toggle then refuses.
    std::function<bool(const TMDIChild &)> keptBySystem;
    // What follows a toggle (menu state, repaint, title lines, price axis).
    std::function<void(TMainForm &, TMDIChild &)> afterToggle;
};

void RunStudyCommand(TMainForm &main, const StudyCommand &command);
// Installs the row as a command of the command table, its items checked while its flag is on
// and no system keeps the study.
void InstallStudyCommand(StudyCommand command);
// The menu and button state after a command (TMainForm::UpdateMenuItems, when installed).
void UpdateMenus(TMainForm &main);

void InstallStudyCommands();

} // namespace commands
