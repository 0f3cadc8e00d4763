#pragma once
// The drawing-tool table: one row per stored tool list, in the order the lists are drawn.

namespace tools
{
void InstallToolKinds();
}
