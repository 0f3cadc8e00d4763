// Placeholder until the chart save lands: a chart closes without writing its chart INI.
// Remove this file when chart/save.cpp defines FormCloseQuery.
#include "TMDIChild.h"

void TMDIChild::FormCloseQuery(QObject *, bool &CanClose)
{
    CanClose = true;
}
