/*
 * Shows the menus of the active child form in the frame's menu bar and puts the frame's own
 * entries back when no child is merged. Merge and Unmerge set child_, and Lay does the work: from
 * own_, the frame's entries, and the child's actions it computes the wanted list and refills the
 * bar if it differs. placed_ remembers which entries came from a child. An event filter and the
 * destroyed signal bring later changes of the child back to Lay.
 */
#include "ui/menu_merge.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QVariant>

#include <algorithm>
#include <set>

namespace
{
const char kGroupProperty[] = "varnakMenuGroup";
const char kFormMenuProperty[] = "varnakFormMenu";
} // namespace

void SetMenuGroupIndex(QAction *topLevel, int group)
{
    if (topLevel)
        topLevel->setProperty(kGroupProperty, group);
}

int MenuGroupIndex(const QAction *topLevel)
{
    if (!topLevel)
        return 0;
    const QVariant v = topLevel->property(kGroupProperty);
    return v.isValid() ? v.toInt() : 0;
}

void SetFormMenu(QWidget *form, QMenuBar *menu)
{
    // The guarded pointer reads as null once the menu bar is destroyed, so FormMenu does not
    // return a dangling one.
    if (form)
        form->setProperty(kFormMenuProperty, QVariant::fromValue(QPointer<QObject>(menu)));
}

QMenuBar *FormMenu(const QWidget *form)
{
    if (!form)
        return nullptr;
    const QVariant v = form->property(kFormMenuProperty);
    return v.isValid() ? qobject_cast<QMenuBar *>(v.value<QPointer<QObject>>().data()) : nullptr;
}

TMenuMerge::TMenuMerge(QMenuBar *frame, QObject *parent) : QObject(parent), frame_(frame) {}

TMenuMerge::~TMenuMerge()
{
    Disconnect();
    child_ = nullptr;
    if (frame_)
        Lay();
}

void TMenuMerge::Merge(QMenuBar *child)
{
    if (!frame_)
        return;
    if (!child || child == frame_) {
        Unmerge();
        return;
    }
    if (child == child_) {
        Lay();
        return;
    }
    // Must come before child_ changes, since it takes the event filter off the old child.
    Disconnect();
    // While another child is merged the bar also holds that child's entries, so own_ is taken from
    // it only when none is.
    if (!child_) {
        own_.clear();
        for (QAction *a : frame_->actions())
            own_.emplace_back(a);
    }
    child_ = child;
    Lay();
}

void TMenuMerge::Unmerge()
{
    Disconnect();
    child_ = nullptr;
    if (frame_)
        Lay();
    // With own_ and placed_ both empty, a further Lay without a child leaves the bar alone.
    own_.clear();
}

void TMenuMerge::FollowActiveChild(QMdiArea *area)
{
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        QMenuBar *menu = window ? FormMenu(window->widget()) : nullptr;
        if (menu)
            Merge(menu);
        else
            Unmerge();
    });
}

void TMenuMerge::Disconnect()
{
    for (const QMetaObject::Connection &c : childConnections_)
        disconnect(c);
    childConnections_.clear();
    if (child_)
        child_->removeEventFilter(this);
}

bool TMenuMerge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == child_) {
        if (event->type() == QEvent::ActionChanged)
            Lay();
        else if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)
            LayLater();
    }
    return QObject::eventFilter(watched, event);
}

void TMenuMerge::LayLater()
{
    // Several additions or removals in a row share one queued Lay.
    if (layPosted_)
        return;
    layPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            layPosted_ = false;
            if (child_)
                Lay();
        },
        Qt::QueuedConnection);
}

void TMenuMerge::ChildDestroyed()
{
    childConnections_.clear();
    child_ = nullptr;
    Lay();
    own_.clear();
}

void TMenuMerge::Lay()
{
    if (!frame_)
        return;
    const QList<QAction *> current = frame_->actions();
    std::vector<QAction *> childMenus;
    if (child_)
        for (QAction *a : child_->actions())
            childMenus.push_back(a);

    auto holds = [](const std::vector<QPointer<QAction>> &list, QAction *a) {
        return std::any_of(list.begin(), list.end(),
                           [a](const QPointer<QAction> &o) { return o == a; });
    };
    // Entries that joined the frame's bar while a child was merged become its own.
    own_.erase(std::remove_if(own_.begin(), own_.end(),
                              [](const QPointer<QAction> &a) { return a.isNull(); }),
               own_.end());
    // placed_ still lists the previous layout here, so a former child's entries are not mistaken
    // for the frame's own.
    if (child_)
        for (QAction *a : current)
            if (!holds(own_, a) && !holds(placed_, a) &&
                std::find(childMenus.begin(), childMenus.end(), a) == childMenus.end())
                own_.emplace_back(a);
    if (!child_ && own_.empty() && placed_.empty())
        return; // nothing was ever merged: the frame's bar is its own

    // A hidden child menu still counts here, so it displaces the frame's entries of its group
    // without being shown itself.
    std::set<int> childGroups;
    for (QAction *a : childMenus)
        childGroups.insert(MenuGroupIndex(a));
    std::vector<QAction *> wanted;
    for (const QPointer<QAction> &a : own_)
        if (!childGroups.count(MenuGroupIndex(a)))
            wanted.push_back(a);
    placed_.clear();
    for (QAction *a : childMenus) {
        if (!a->isVisible())
            continue;
        const int group = MenuGroupIndex(a);
        // Going in before the first higher group keeps equal groups in the child's order: frame
        // groups 0, 2, 9 and child groups 2, 5 give 0, 2, 5, 9, the 2 being the child's.
        auto at = std::find_if(wanted.begin(), wanted.end(),
                               [group](QAction *w) { return MenuGroupIndex(w) > group; });
        wanted.insert(at, a);
        placed_.emplace_back(a);
    }

    if (!std::equal(wanted.begin(), wanted.end(), current.begin(), current.end())) {
        for (QAction *a : current)
            frame_->removeAction(a);
        for (QAction *a : wanted)
            frame_->addAction(a);
    }

    // An empty childConnections_ marks a child not watched yet, so laying the same child again
    // adds no second connection.
    if (child_ && childConnections_.empty()) {
        childConnections_.push_back(
            connect(child_, &QObject::destroyed, this, [this] { ChildDestroyed(); }));
        child_->installEventFilter(this);
    }
}
