#pragma once
// The study table: one row per study, in the order of the recalculation.

namespace studies
{
void InstallStudyKinds();
}
