#include "ui/long_step.h"

#include "ui/application.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>
#include <QWindow>

#include <cstring>

namespace
{
// How often the windows get their events while a step runs.
constexpr qint64 kPumpMilliseconds = 40;
// Records between two looks at the clock.
constexpr unsigned kTicksPerLook = 256;

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        // A key release only ends what a press began, and the held-key state needs it.
        return false;
    }
}

// The widget an event is for: the widget itself, or the top-level widget of a window.
QWidget *WidgetOf(QObject *o)
{
    if (auto *w = qobject_cast<QWidget *>(o))
        return w;
    if (auto *window = qobject_cast<QWindow *>(o))
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return top;
    return nullptr;
}

bool Within(const QWidget *w, const QWidget *ancestor)
{
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

bool IsMouse(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

// A menu of `window`: opened from its menu bar, or from one of those menus.
QMenu *MenuOf(QWidget *w, const QWidget *window)
{
    auto *menu = qobject_cast<QMenu *>(w);
    if (!menu)
        return nullptr;
    QWidget *from = menu;
    while (qobject_cast<QMenu *>(from) && from->parentWidget())
        from = from->parentWidget();
    return from != menu && from->window() == window ? menu : nullptr;
}

// The maximised chart window of `window`'s MDI area, whose controls stand in the menu bar.
QMdiSubWindow *MaximisedChart(const QWidget *window)
{
    const QList<QMdiArea *> areas = window->findChildren<QMdiArea *>();
    for (QMdiArea *area : areas) {
        if (QMdiSubWindow *active = area->activeSubWindow(); active && active->isMaximized())
            return active;
        const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if ((*it)->isVisible() && (*it)->isMaximized())
                return *it;
    }
    return nullptr;
}

// The chart window whose close box `at` (global) lies on, `w` being the widget under it: the
// box in the window's title bar, or among the controls a maximised chart puts into the menu bar
// of `window`. The hit is the window's own style's, as the window itself tests its clicks.
QMdiSubWindow *OnCloseBox(QWidget *w, const QPoint &at, const QWidget *window)
{
    if (!w)
        return nullptr;
    // Known by its class name alone: the toolkit's private class answers no inherits() for
    // its qualified name, and the close control of a maximised chart was never found.
    if (std::strcmp(w->metaObject()->className(), "QMdi::ControllerWidget") == 0) {
        QStyleOptionComplex opt;
        opt.initFrom(w);
        opt.subControls =
            QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        opt.activeSubControls = QStyle::SC_None;
        const bool hit = w->style()->hitTestComplexControl(QStyle::CC_MdiControls, &opt,
                                                           w->mapFromGlobal(at),
                                                           w) == QStyle::SC_MdiCloseButton;
        return hit ? MaximisedChart(window) : nullptr;
    }
    auto *sub = qobject_cast<QMdiSubWindow *>(w);
    if (!sub || sub->isMaximized())
        return nullptr;
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    if (sub->isMinimized())
        opt.titleBarFlags |= Qt::WindowMinimizeButtonHint;
    const bool border = !(opt.titleBarFlags & Qt::FramelessWindowHint) &&
                        !sub->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &opt, sub);
    const int frame = border ? 4 : 0;
    int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    if (border)
        height += sub->isMinimized() ? 8 : 4;
    height -= sub->isMinimized() ? 2 * frame : frame;
    opt.rect = QRect(frame, frame, sub->width() - 2 * frame, height);
    return sub->style()->hitTestComplexControl(QStyle::CC_TitleBar, &opt, sub->mapFromGlobal(at),
                                               sub) == QStyle::SC_TitleBarCloseButton
               ? sub
               : nullptr;
}

void ClosePopups()
{
    for (int k = 0; k < 16; ++k) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}
} // namespace

LongStepPump::LongStepPump(QWidget &window, Quit quit) : window_(&window), quit_(std::move(quit))
{
    sincePump_.start();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

LongStepPump::~LongStepPump()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (pumped_) {
        for (const QPointer<QWidget> &w : frozen_)
            if (w)
                w->setUpdatesEnabled(true);
        for (const auto &hold : held_)
            hold(false);
    }
}

void LongStepPump::Freeze(QWidget *w)
{
    if (w)
        frozen_.push_back(w);
}

void LongStepPump::Hold(std::function<void(bool)> hold)
{
    if (hold)
        held_.push_back(std::move(hold));
}

void LongStepPump::Tick()
{
    if (++ticks_ % kTicksPerLook != 0)
        return;
    TickNow();
}

void LongStepPump::TickNow()
{
    if (sincePump_.elapsed() < kPumpMilliseconds)
        return;
    if (!pumped_) {
        pumped_ = true;
        // Only what is not kept from painting already; the rest is its holder's to let go.
        QList<QPointer<QWidget>> froze;
        for (const QPointer<QWidget> &w : frozen_)
            if (w && !w->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
                w->setUpdatesEnabled(false);
                froze.push_back(w);
            }
        frozen_ = froze;
        for (const auto &hold : held_)
            hold(true);
    }
    {
        PumpingEvents pumping;
        QCoreApplication::processEvents();
    }
    sincePump_.restart();
}

void LongStepPump::Request()
{
    if (quit_.request && (!quit_.allowed || quit_.allowed()))
        quit_.request();
}

bool LongStepPump::FilterMouse(QWidget *under, QMouseEvent *mouse)
{
    // The menu bar opens its menus; their items are sorted out in FilterMenu.
    if (auto *bar = qobject_cast<QMenuBar *>(under); bar && bar->window() == window_)
        return false;
    if (mouse->type() != QEvent::MouseButtonRelease || mouse->button() != Qt::LeftButton)
        return true;
    const QPoint at = mouse->globalPosition().toPoint();
    if (quit_.button && Within(under, quit_.button)) {
        if (quit_.button->rect().contains(quit_.button->mapFromGlobal(at)))
            Request();
        return true;
    }
    for (QWidget *w = under; w && w != window_; w = w->parentWidget())
        if (QMdiSubWindow *chart = OnCloseBox(w, at, window_)) {
            if (quit_.closeWindow)
                quit_.closeWindow(chart);
            else
                Request();
            break;
        }
    return true;
}

bool LongStepPump::FilterMenu(QWidget *widget, QEvent *event)
{
    auto *menu = static_cast<QMenu *>(widget);
    auto chosen = [&](QAction *action) {
        if (!action || action->menu() || action->isSeparator())
            return false; // a submenu opens, a separator does nothing
        if (action == quit_.action) {
            ClosePopups();
            Request();
        }
        return true;
    };
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        return chosen(menu->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ShortcutOverride:
        return false;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            return chosen(menu->activeAction());
        default:
            return true;
        }
    default:
        return true;
    }
}

bool LongStepPump::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!window_ || !(IsInput(type) || type == QEvent::Close))
        return false;
    const bool atWindow = qobject_cast<QWindow *>(watched) != nullptr;
    QWidget *target = WidgetOf(watched);
    // A shortcut goes to its action or shortcut object: the widget that holds it decides.
    for (QObject *o = watched; !target && o; o = o->parent())
        target = qobject_cast<QWidget *>(o);
    if (!target)
        return false;
    QWidget *top = target->window();
    if (type == QEvent::Close) {
        if (target != window_)
            return false;
        event->ignore();
        Request();
        return true;
    }
    // The dialog in front, and the pop-ups it opens, take their input.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window_ && Within(top, modal))
        return false;
    if (type == QEvent::Shortcut) {
        if (static_cast<QShortcutEvent *>(event)->key() == quit_.key)
            Request();
        return true;
    }
    // The menus of the window's menu bar: only their quit item acts. Their events come to the
    // window in front first, which hands them on to the menu.
    if (QMenu *menu = MenuOf(top, window_))
        return atWindow ? false : FilterMenu(menu, event);
    if (atWindow && top == window_ &&
        (type == QEvent::KeyPress || type == QEvent::ShortcutOverride))
        if (MenuOf(QApplication::activePopupWidget(), window_))
            return false;
    if (top != window_)
        return true; // other windows wait
    if (type == QEvent::ShortcutOverride) {
        // Taken here, so that no command of the window runs by its shortcut.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat() && !quit_.key.isEmpty() &&
            QKeySequence(key->keyCombination()) == quit_.key)
            Request();
        return true;
    }
    if (IsMouse(type)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A click comes to the top-level window first, which hands it on to the widget under
        // the pointer: that widget decides, at the window already.
        QWidget *under = target;
        if (atWindow) {
            under = window_->childAt(window_->mapFromGlobal(mouse->globalPosition().toPoint()));
            if (!under)
                under = window_;
        }
        return FilterMouse(under, mouse);
    }
    return true;
}
