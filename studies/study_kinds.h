#pragma once
// The study table: one row per study, in the order of the recalculation.

namespace studies
{
void InstallStudyKinds();
// The rows of the oscillators in panes of their own (RSI, DMI, MACD, CCI, ADX).
void InstallPaneStudyKinds();
// The rows of the pane oscillators with user lines (stochastic, volume and open interest,
// momentum, money flow).
void InstallLinePaneStudyKinds();
} // namespace studies
