#pragma once
// Commands on charts as a whole: the key reversal marks (on or off in the chart in front, or
// their colour for every chart), Clear Studies, the ReadMe file, Select Charts and Open All
// Charts.

namespace commands
{

void InstallChartCommands();

} // namespace commands
