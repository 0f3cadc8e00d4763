#pragma once
// The main window's commands: each group of commands lives in a folder of its own and installs
// its rows here; the main window binds every installed row to its menu items and tool buttons.
// So the main window never depends on the code of its commands.
#include <functional>
#include <string>
#include <vector>

class TMainForm;
class TMDIChild;

struct CommandBinding {
    // The handler's name ("Exit1Click").
    std::string name;
    // The menu items and tool buttons that run it, by component name.
    std::vector<std::string> menus;
    std::vector<std::string> buttons;
    std::function<void(TMainForm &)> run;
    // When set, the check marks of its menu items show this state of the chart in front (a
    // study's on flag), set with the menus' other chart-dependent states: a study's row says
    // once which flag its items mirror.
    std::function<bool(TMDIChild &)> checkedBy = {};
};

// A row installed again under the same name replaces the old one.
void InstallCommand(CommandBinding command);
const std::vector<CommandBinding> &InstalledCommands();
const CommandBinding *FindCommand(const std::string &name);
void ClearCommands();

// A command that takes a text: the entry chosen in a most-recently-used list.
using TextCommand = std::function<void(TMainForm &, const std::string &)>;
void InstallTextCommand(const std::string &name, TextCommand run);
const TextCommand *FindTextCommand(const std::string &name);

// Opening a chart window for an item line: the chart window's own code, installed by the
// program entry.
using ChartWindowFactory = std::function<void(TMainForm &, const std::string &itemText)>;
void SetChartWindowFactory(ChartWindowFactory factory);
const ChartWindowFactory &InstalledChartWindowFactory();

// The derivation of every menu item's and button's state from the chart in front: the commands'
// code, installed by the program entry; TMainForm::UpdateMenuItems runs it.
using MenuStateUpdater = std::function<void(TMainForm &)>;
void SetMenuStateUpdater(MenuStateUpdater updater);
const MenuStateUpdater &InstalledMenuStateUpdater();

// The daily update check of the main window's show step: the commands' code, installed by the
// program entry; TMainForm::FormShow runs it after reading AutoUpdateCheck, when it is set.
using DailyUpdateCheck = std::function<void(TMainForm &)>;
void SetDailyUpdateCheck(DailyUpdateCheck check);
const DailyUpdateCheck &InstalledDailyUpdateCheck();
