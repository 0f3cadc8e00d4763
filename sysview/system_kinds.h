#pragma once
// The chart-side systems' rows of the study table (the Jolv projection, the swing, TCI and DDS
// systems), in the order of the recalculation.

namespace sysview
{
void InstallSystemKinds();
}
