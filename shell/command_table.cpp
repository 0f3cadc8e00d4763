/*
 * Keeps the registries through which the main window reaches code it does not depend on: command
 * rows, text commands and three single hooks. Each lives in a static local to an accessor, created
 * on first use, so an install during static initialisation also finds it ready. A hook that was
 * never set comes back as an empty function, which callers must test before running.
 */
#include "command_table.h"

#include <algorithm>
#include <map>

namespace
{
std::vector<CommandBinding> &Table()
{
    static std::vector<CommandBinding> table;
    return table;
}

std::map<std::string, TextCommand> &TextTable()
{
    static std::map<std::string, TextCommand> table;
    return table;
}

ChartWindowFactory &Factory()
{
    static ChartWindowFactory factory;
    return factory;
}
} // namespace

void InstallCommand(CommandBinding command)
{
    auto &table = Table();
    auto same = std::find_if(table.begin(), table.end(),
                             [&](const CommandBinding &c) { return c.name == command.name; });
    // A replaced row keeps its place, so the order of first installation lasts.
    if (same != table.end())
        *same = std::move(command);
    else
        table.push_back(std::move(command));
}

const std::vector<CommandBinding> &InstalledCommands()
{
    return Table();
}

// The pointer leads into the vector: installing a new name may move the rows, and ClearCommands
// ends them.
const CommandBinding *FindCommand(const std::string &name)
{
    for (const auto &c : Table())
        if (c.name == name)
            return &c;
    return nullptr;
}

// The three hooks stay installed.
void ClearCommands()
{
    Table().clear();
    TextTable().clear();
}

void InstallTextCommand(const std::string &name, TextCommand run)
{
    TextTable()[name] = std::move(run);
}

const TextCommand *FindTextCommand(const std::string &name)
{
    auto it = TextTable().find(name);
    return it == TextTable().end() ? nullptr : &it->second;
}

void SetChartWindowFactory(ChartWindowFactory factory)
{
    Factory() = std::move(factory);
}

const ChartWindowFactory &InstalledChartWindowFactory()
{
    return Factory();
}

namespace
{
MenuStateUpdater &Updater()
{
    static MenuStateUpdater updater;
    return updater;
}
} // namespace

void SetMenuStateUpdater(MenuStateUpdater updater)
{
    Updater() = std::move(updater);
}

const MenuStateUpdater &InstalledMenuStateUpdater()
{
    return Updater();
}

namespace
{
DailyUpdateCheck &UpdateCheck()
{
    static DailyUpdateCheck check;
    return check;
}
} // namespace

void SetDailyUpdateCheck(DailyUpdateCheck check)
{
    UpdateCheck() = std::move(check);
}

const DailyUpdateCheck &InstalledDailyUpdateCheck()
{
    return UpdateCheck();
}
