#include "ui/long_step.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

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
    QCoreApplication::processEvents();
    sincePump_.restart();
}

void LongStepPump::Request()
{
    if (quit_.request && (!quit_.allowed || quit_.allowed()))
        quit_.request();
}

bool LongStepPump::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!window_ || !(IsInput(type) || type == QEvent::Close))
        return false;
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
    if (type == QEvent::MouseButtonRelease && quit_.button && Within(target, quit_.button)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = quit_.button->mapFromGlobal(mouse->globalPosition().toPoint());
        if (mouse->button() == Qt::LeftButton && quit_.button->rect().contains(at))
            Request();
    }
    return true;
}
