#pragma once
// The Systems commands of the main window: the TCI colouring and its colours, the two library
// systems and the parabolic variant, the Jolv projection and its colour, and the TCI and swing
// systems of the chart in front.
namespace commands
{
void InstallSystemCommands();
}
