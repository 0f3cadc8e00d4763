#pragma once
// Every group of main-window commands installs its rows into the command table.

namespace commands
{
void InstallCommands();
}
