#include "system_kinds.h"

#include "chart/TMDIChild.h"
#include "chart/kinds.h"

namespace sysview
{

void InstallSystemKinds()
{
    // The swing system and the Jolv projection keep their flags under per-period keys; the
    // TCI and DDS systems' flags are read with the chart's other system keys. Each system's
    // computation and drawing join its row as it is built.
    StudyKind projection;
    projection.key = "JolvProjection";
    projection.order = kind_order::JolvProjection;
    projection.flag = [](TMDIChild &c) -> bool & { return c.JolvProjectionOn; };
    InstallStudyKind(std::move(projection));

    StudyKind swing;
    swing.key = "SWING";
    swing.order = kind_order::Swing;
    swing.flag = [](TMDIChild &c) -> bool & { return c.SWINGOn; };
    InstallStudyKind(std::move(swing));
}

} // namespace sysview
