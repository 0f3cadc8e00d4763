#include "reopen.h"

#include "TMDIChild.h"
#include "core/text.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/mdi.h"
#include "ui/mru.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace chart
{

namespace
{
// The chart's own line of the item box. A window's title is its item line, perhaps with the
// blanks of a fixed-width line trimmed.
int ItemLineOf(TMainForm &main, const QString &title)
{
    QComboBox *combo = main.ComboBox1;
    int index = combo->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        return index;
    const std::string trimmed = TrimRight(FromQString(title));
    for (int i = 0; i < combo->count(); ++i)
        if (TrimRight(FromQString(combo->itemText(i))) == trimmed)
            return i;
    return -1;
}
} // namespace

bool ReopenChart(TMainForm &main, TMDIChild &chart, const ReopenRequest &request)
{
    QPointer<QMdiSubWindow> window = qobject_cast<QMdiSubWindow *>(chart.parentWidget());
    const QString title = window ? window->windowTitle() : chart.windowTitle();
    const std::string caption = TrimRight(FromQString(title));
    // Found before the close: closing the chart brings the one behind to the front, and the
    // item box follows it to that chart's line.
    const int index = ItemLineOf(main, title);
    main.CarryReference = chart.Reference;
    main.CarryUseShort = chart.UseShort;
    // The window state the chart's close stores under its own period, where the chart that
    // comes back takes its place and size from.
    const std::string oldPeriod = chart.WindowStateSuffix();
    const std::string period = request.period.empty() ? chart.ChildrenPeriodCode() : request.period;
    // The place the user sees the window at. The chart that comes back stands there, whatever
    // the files of its period stored (a period never shown before stored none).
    const bool maximised = window && window->isMaximized();
    const QRect place =
        window && !maximised && !window->isMinimized() ? window->geometry() : QRect();
    // The stack of windows as the user left it, back to front; the chart that comes back takes
    // the place of the one that closed.
    std::vector<QPointer<QMdiSubWindow>> stack;
    size_t depth = 0;
    for (QMdiSubWindow *w : main.MdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (w == window)
            depth = stack.size();
        stack.emplace_back(w);
    }
    WindowListAsFound windowList(main);
    main.TemplateBusy = request.closeAsTemplate;
    QPointer<TMDIChild> guard(&chart);
    // The chart is not left: no window behind comes to the front meanwhile.
    std::optional<MdiFrontReplacement> replacement(std::in_place, *main.MdiArea);
    if (window)
        replacement->Close(*window);
    else
        chart.close();
    ProcessMessages();
    const bool stayed = window ? !window->isHidden() : guard && guard->isVisible();
    if (stayed) {
        main.TemplateBusy = false;
        return false;
    }
    if (request.afterClose)
        request.afterClose();
    main.TemplateBusy = request.openAsTemplate;
    main.PeriodChange = true;
    main.OldPeriod = oldPeriod;
    main.PendingPeriod = period;
    main.ComboBox1->setCurrentIndex(index);
    if (index >= 0 && main.ComboBox1->currentIndex() == index)
        main.ComboBox1Click();
    // A chart that did not open leaves neither a placement nor a period to the next one.
    main.TemplateBusy = false;
    main.PeriodChange = false;
    main.PendingPeriod.clear();
    windowList.Restore();
    QMdiSubWindow *reopened = main.FirstChart();
    if (reopened && TrimRight(FromQString(reopened->windowTitle())) == caption) {
        if (place.isValid() && !reopened->isMaximized())
            reopened->setGeometry(place);
        // Opening and closing a window activates and raises others of the area; the stack is
        // put back so that the command leaves every window where it was.
        if (depth < stack.size())
            stack[depth] = reopened;
        for (const QPointer<QMdiSubWindow> &w : stack)
            if (w && !w->isHidden())
                w->raise();
    }
    // The new chart opened while the area showed nothing: its opening's last paint, which
    // settles the chart's margins, comes now that the area paints again.
    replacement.reset();
    if (QMdiSubWindow *front = main.FirstChart())
        if (auto *c = qobject_cast<TMDIChild *>(front->widget()))
            c->Chart1->Repaint();
    return true;
}

WindowListAsFound::WindowListAsFound(TMainForm &main) : main_(main)
{
    if (main.OvcMenuMRU1)
        entries_ = main.OvcMenuMRU1->Items();
}

void WindowListAsFound::Restore()
{
    TMenuMRU *list = main_.OvcMenuMRU1;
    if (!list)
        return;
    const std::vector<std::string> now = list->Items();
    auto in = [](const std::vector<std::string> &v, const std::string &e) {
        return std::any_of(v.begin(), v.end(),
                           [&](const std::string &s) { return SameText(s, e); });
    };
    std::vector<std::string> order;
    for (const std::string &e : now)
        if (!in(entries_, e))
            order.push_back(e);
    for (const std::string &e : entries_)
        if (in(now, e))
            order.push_back(e);
    if (order == now)
        return;
    // The list adds at the top: the last entry goes in first.
    list->Clear();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        list->Add(*it);
}

} // namespace chart
