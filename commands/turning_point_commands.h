#pragma once
// The Turning Points menu: the setup dialog, the three term switches and the STD DEV bars.

namespace commands
{
void InstallTurningPointCommands();
}
