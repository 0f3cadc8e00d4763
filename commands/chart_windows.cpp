/*
 * Turns the main window's MDI children into chart pointers for the other commands. ChartOf decides
 * what counts as an open chart, OpenCharts filters the children through it, and the counting,
 * picking and looping functions build on these two, so they agree on which windows qualify.
 */
#include "chart_windows.h"

#include "chart/TMDIChild.h"
#include "shell/main_form.h"

#include "core/text.h"
#include "ui/application.h"
#include "ui/menu.h"
#include "ui/mru.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace commands
{

namespace
{
TMDIChild *ChartOf(QMdiSubWindow *w)
{
    // The cast gives null for a window whose widget is not a chart, so callers need one test.
    return w && !w->isHidden() ? qobject_cast<TMDIChild *>(w->widget()) : nullptr;
}
} // namespace

std::vector<TMDIChild *> OpenCharts(const TMainForm &main)
{
    std::vector<TMDIChild *> charts;
    for (QMdiSubWindow *w : main.MDIChildren())
        if (TMDIChild *c = ChartOf(w))
            charts.push_back(c);
    return charts;
}

int ChartCount(const TMainForm &main)
{
    return static_cast<int>(OpenCharts(main).size());
}

TMDIChild *ActiveChart(TMainForm &main)
{
    // A pending close or activation can take effect here, so the active window is looked up only
    // afterwards.
    ProcessMessages();
    if (TMDIChild *c = ChartOf(main.MdiArea->activeSubWindow()))
        return c;
    return FirstChart(main);
}

TMDIChild *FirstChart(TMainForm &main)
{
    ProcessMessages();
    const std::vector<TMDIChild *> charts = OpenCharts(main);
    return charts.empty() ? nullptr : charts.front();
}

void ForEveryChart(TMainForm &main, const std::function<void(TMDIChild &)> &f)
{
    std::vector<QPointer<TMDIChild>> charts;
    for (TMDIChild *c : OpenCharts(main))
        charts.emplace_back(c);
    for (auto it = charts.rbegin(); it != charts.rend(); ++it)
        if (*it)
            f(**it);
}

void RepaintEveryChart(TMainForm &main)
{
    ForEveryChart(main, [](TMDIChild &c) { c.Chart1->Repaint(); });
}

void PopupBelowButton(TMainForm &main, const char *popup, const char *button)
{
    QMenu *menu = main.PopupMenu(popup);
    QToolButton *b = main.Button(button)->Button();
    // popup() returns at once, so the menu is still open when this function ends.
    menu->popup(b->mapToGlobal(QPoint(0, b->height() + 2)));
}

} // namespace commands
