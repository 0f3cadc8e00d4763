#pragma once
// The Windows menu and its tool buttons: arranging the chart windows, stepping through them,
// paging the chart in front, the list of open charts; Exit and the help file.
namespace commands
{
void InstallWindowCommands();
}
