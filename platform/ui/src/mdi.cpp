/*
 * Adds child windows to an MDI area, places and cascades them, and closes them so that the front
 * passes to the nearest usable window behind. Both ways of closing run through CloseHandingOver;
 * CloseMdiChild lets the area announce the change, MdiFrontReplacement::Close blocks the area's
 * signals. A MdiFrontReplacement object spans such a swap: it holds the area's painting, counts
 * itself in a property of the area, and when destroyed announces a front window the area's
 * listeners have not heard of.
 */
#include "ui/mdi.h"

#include "ui/formstate.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

QMdiSubWindow *AddMdiChild(QMdiArea &area, QWidget &form)
{
    QMdiSubWindow *sub = area.addSubWindow(&form);
    // A child stored while maximised keeps its own size for the next start.
    FollowNormalPlacement(*sub);
    // The system menu's close action may carry Ctrl+W as a standard key; two actions with one key
    // make it ambiguous. Its other shortcuts stay.
    const QKeySequence programKey(Qt::CTRL | Qt::Key_W);
    if (QMenu *menu = sub->systemMenu())
        for (QAction *a : menu->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(programKey) > 0)
                a->setShortcuts(keys);
        }
    return sub;
}

namespace
{
// The floor of 8 keeps the divisions by this step from dividing by zero.
int CascadeStep(const QWidget &window)
{
    return std::max(8, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
}
} // namespace

void PlaceNewMdiChild(QMdiArea &area, QMdiSubWindow &child, int width, int height)
{
    const QRect room = area.viewport()->rect();
    if (room.width() <= 50 || room.height() <= 50) {
        child.resize(width, height); // the area is not laid out yet
        return;
    }
    QRect r(child.pos(), QSize(std::min(width, room.width()), std::min(height, room.height())));
    if (!room.contains(r)) {
        const int step = CascadeStep(child);
        // Places on the diagonal before the cascade starts again at the corner. An 800 x 600
        // window in a 1000 x 700 area with step 25 gives 1 + min(8, 4) = 5, so with five others k
        // is 0 again.
        const int fit = 1 + std::max(0, std::min((room.width() - r.width()) / step,
                                                 (room.height() - r.height()) / step));
        // The child is already in the list, hence the minus one.
        const int others = int(area.subWindowList().size()) - 1;
        const int k = std::max(0, others) % fit;
        r.moveTopLeft(QPoint(k * step, k * step));
    }
    child.setGeometry(r);
}

void CascadeMdiChildren(QMdiArea &area)
{
    // Back to front, so that the one in front ends on top of the stack.
    const QList<QMdiSubWindow *> windows = area.subWindowList(QMdiArea::StackingOrder);
    if (windows.isEmpty())
        return;
    QMdiSubWindow *active = area.activeSubWindow();
    const QRect room = area.viewport()->rect();
    const int n = int(windows.size());
    QMdiSubWindow *top = windows.back();
    const int step = CascadeStep(*top);
    // Each further window costs one step of size, down to two thirds of the area. At 900 wide and
    // step 30, 4 windows get 810, and 20 get 600 rather than 330.
    const int width = std::max(room.width() - step * (n - 1), room.width() * 2 / 3);
    const int height = std::max(room.height() - step * (n - 1), room.height() * 2 / 3);
    const int fit =
        1 + std::max(0, std::min((room.width() - width) / step, (room.height() - height) / step));
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows[i];
        const int k = i % fit;
        // Leaves the maximised or minimised state first, so that the geometry set next is the
        // normal one.
        w->showNormal();
        w->setGeometry(k * step, k * step, width, height);
        w->raise();
    }
    if (active)
        area.setActiveSubWindow(active);
}

namespace
{
// The front handed to the child just behind `child` (left to itself, the area brings up the
// child it made first, above all the others), then `child` closed; on a refusal it is in
// front again.
bool CloseHandingOver(QMdiArea &area, QMdiSubWindow &child, bool quiet)
{
    // Handlers run by the activation or the close may delete the child, so it is tested again
    // after both.
    QPointer<QMdiSubWindow> closing(&child);
    const bool wasActive = area.activeSubWindow() == &child;
    if (wasActive) {
        QMdiSubWindow *behind = nullptr;
        // The list runs back to front: the last match before the child is its nearest neighbour.
        for (QMdiSubWindow *w : area.subWindowList(QMdiArea::StackingOrder)) {
            if (w == &child)
                break;
            if (!w->isHidden() && !w->isMinimized())
                behind = w;
        }
        if (behind) {
            const QSignalBlocker silence(quiet ? &area : nullptr);
            area.setActiveSubWindow(behind);
        }
    }
    if (!closing)
        return true;
    {
        const QSignalBlocker silence(quiet ? &area : nullptr);
        closing->close();
    }
    // A child that deletes itself on close does so later, from the event loop; being hidden
    // already counts as closed.
    if (!closing || closing->isHidden())
        return true;
    if (wasActive) {
        const QSignalBlocker silence(quiet ? &area : nullptr);
        area.setActiveSubWindow(closing);
    }
    return false;
}
} // namespace

bool CloseMdiChild(QMdiArea &area, QMdiSubWindow &child)
{
    return CloseHandingOver(area, child, false);
}

namespace
{
// How many hand-overs of the front window hold the area from painting now.
constexpr const char *kFrontBeingReplaced = "varnakFrontBeingReplaced";
} // namespace

MdiFrontReplacement::MdiFrontReplacement(QMdiArea &area)
    : area_(&area), announced_(area.activeSubWindow()), updates_(area.updatesEnabled())
{
    follow_ = QObject::connect(&area, &QMdiArea::subWindowActivated, &area,
                               [this](QMdiSubWindow *w) { announced_ = w; });
    // A count rather than a flag, so that nested replacements end only with the outermost one.
    area.setProperty(kFrontBeingReplaced, area.property(kFrontBeingReplaced).toInt() + 1);
    area.setUpdatesEnabled(false);
}

bool MdiFrontBeingReplaced(const QMdiArea &area)
{
    return area.property(kFrontBeingReplaced).toInt() > 0;
}

MdiFrontReplacement::~MdiFrontReplacement()
{
    QObject::disconnect(follow_);
    if (!area_)
        return;
    area_->setProperty(kFrontBeingReplaced, area_->property(kFrontBeingReplaced).toInt() - 1);
    // Painting that was already off at construction is left to whoever turned it off.
    if (updates_)
        area_->setUpdatesEnabled(true);
    QMdiSubWindow *front = area_->activeSubWindow();
    if (front && front != announced_) {
        // Activating the window that is already active emits nothing, so the front is cleared
        // first to make the area announce it.
        area_->setActiveSubWindow(nullptr);
        area_->setActiveSubWindow(front);
    }
}

bool MdiFrontReplacement::Close(QMdiSubWindow &child)
{
    return area_ ? CloseHandingOver(*area_, child, true) : false;
}
