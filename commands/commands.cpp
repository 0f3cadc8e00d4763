#include "commands.h"

#include "tool_commands.h"

namespace commands
{

void InstallCommands()
{
    // Each command group (a file pair of this folder) adds its Install call here.
    InstallToolCommands();
}

} // namespace commands
