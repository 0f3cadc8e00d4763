/*
 * Supplies the checks and closing steps that mouse handling and tool placement share. Screen
 * positions become bar indexes, and HasBar tests an index before its label is read and turned into
 * a date. FinishPick ends a placement by way of RefreshMainMenus, and ToolUnder asks the rows of
 * the tool table in table order.
 */
#include "interaction.h"

#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "bar_dates.h"
#include "kinds.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"

#include <cmath>
#include <stdexcept>

namespace chart
{

bool ReportRunning()
{
    return TciReportRunning || ZarvoPlusReportRunning || JolvReportRunning;
}

bool MainMenuChecked(const char *name)
{
    if (!MainForm)
        return false;
    TMenuItem *item = MainForm->Menus().Find(name);
    return item && item->Checked();
}

int NearestBar(const TMDIChild &c, int x)
{
    // An axis value of 12.4 gives bar 12 and 12.6 gives 13. Nothing is clamped: -1.6 gives -1, so
    // the result needs HasBar before it serves as an index.
    return static_cast<int>(std::trunc(c.Bars->XScreenToValue(x) + 0.5));
}

bool HasBar(const TMDIChild &c, int bar)
{
    return c.Bars && bar >= 0 && bar < c.Bars->Count();
}

std::string BarDateText(const TMDIChild &c, int bar)
{
    long long day = 0;
    if (!HasBar(c, bar) || !LabelToDay(c.Bars->XLabel(bar), day))
        throw std::runtime_error("bar without a date");
    return DateToStr(static_cast<TDateTime>(day));
}

bool SystemDateHolds(const TMDIChild &c, int bar)
{
    long long day = 0;
    return HasBar(c, bar) && LabelToDay(c.Bars->XLabel(bar), day) && day > 32509;
}

void RefreshMainMenus(TMDIChild &c)
{
    c.SkipNextMouseMove = true;
    if (const CommandBinding *update = FindCommand("UpdateMenuItems"); update && MainForm)
        update->run(*MainForm);
}

void FinishPick(TMDIChild &c)
{
    c.EndPickPrompt(PickKind::Tool);
    RefreshMainMenus(c);
    c.Chart1->Repaint();
}

bool ToolUnder(TMDIChild &c, int x, int y)
{
    for (const ToolKind &kind : ToolKinds()) {
        // Calling an empty std::function throws, so a row lacking one of these four entries is
        // skipped.
        if (!kind.setup || !kind.hitsSlot || !kind.slotCount || !kind.present)
            continue;
        for (size_t i = 0; i < kind.slotCount(c); ++i)
            if (kind.present(c, i) && kind.hitsSlot(c, i, x, y))
                return true;
    }
    return false;
}

void SetChartCursor(TMDIChild &c, Qt::CursorShape shape)
{
    if (shape == Qt::ArrowCursor)
        c.Chart1->unsetCursor();
    else
        c.Chart1->setCursor(shape);
}

} // namespace chart
