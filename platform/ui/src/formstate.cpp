#include "ui/formstate.h"

#include "core/ini.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace
{
// The size of all screens together, and never less than a large desktop's.
QSize PlacementBound()
{
    QSize all(4096, 4096);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        all = all.expandedTo(screen->virtualGeometry().size());
    return all;
}
} // namespace

#include <algorithm>

namespace
{
// The room a window inside another one will have in its parent. A maximised main window grows
// to its screen's free area only when the window manager answers, after its first charts are
// placed: its parent (the MDI area) then grows by as much as the main window still has to.
QSize ParentRoom(const QWidget &window, const QWidget &parent)
{
    QSize room = parent.size();
    const QWidget *top = window.window();
    if (!top || top == &window || !(top->windowState() & Qt::WindowMaximized))
        return room;
    const QScreen *screen = top->screen();
    if (!screen)
        return room;
    QRect free = screen->availableGeometry();
    if (const QWindow *handle = top->windowHandle())
        free = free.marginsRemoved(handle->frameMargins());
    room +=
        QSize(std::max(0, free.width() - top->width()), std::max(0, free.height() - top->height()));
    return room;
}

// A window inside another one (a chart window in the MDI area) stays within its parent: a
// placement stored in a larger area, or beyond its right or lower edge, is moved in and, when
// it is larger than the parent, cut to the parent's size (the size the parent is growing to).
QRect WithinParent(const QWidget &window, QRect r)
{
    const QWidget *parent = window.parentWidget();
    if (window.isWindow() || !parent)
        return r;
    const QSize bounds = ParentRoom(window, *parent);
    if (parent->width() <= 50 || parent->height() <= 50)
        return r; // not laid out yet
    r.setWidth(std::min(r.width(), bounds.width()));
    r.setHeight(std::min(r.height(), bounds.height()));
    r.moveLeft(std::clamp(r.left(), 0, bounds.width() - r.width()));
    r.moveTop(std::clamp(r.top(), 0, bounds.height() - r.height()));
    return r;
}

// A window of its own wholly on one screen: the one it overlaps most, else the one it was saved
// on (`monitor`, its number + 1), else the main one. It is moved in and, when it is larger than
// that screen's free area, cut to it; a frame the window already has is kept on the screen too.
QRect OnScreen(const QWidget &window, QRect r, int monitor)
{
    if (!window.isWindow())
        return r;
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *chosen = nullptr;
    qint64 most = 0;
    for (QScreen *s : screens) {
        const QRect common = s->availableGeometry() & r;
        const qint64 area = qint64(common.width()) * common.height();
        if (!common.isEmpty() && area > most) {
            most = area;
            chosen = s;
        }
    }
    if (!chosen && monitor >= 1 && monitor <= screens.size())
        chosen = screens[monitor - 1];
    if (!chosen)
        chosen = QGuiApplication::primaryScreen();
    if (!chosen)
        return r;
    QRect room = chosen->availableGeometry();
    if (const QWindow *handle = window.windowHandle())
        room = room.marginsRemoved(handle->frameMargins());
    if (room.width() <= 50 || room.height() <= 50)
        return r;
    r.setWidth(std::min(r.width(), room.width()));
    r.setHeight(std::min(r.height(), room.height()));
    r.moveLeft(std::clamp(r.left(), room.left(), room.left() + room.width() - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.top() + room.height() - r.height()));
    return r;
}
} // namespace

void KeepOnScreen(QWidget &window, int monitor)
{
    if (!window.isWindow() || window.isMaximized() || window.isFullScreen())
        return;
    const QRect now = window.geometry();
    const QRect fitted = OnScreen(window, now, monitor > 0 ? monitor : MonitorNumber(window) + 1);
    if (fitted != now)
        window.setGeometry(fitted);
}

int MonitorNumber(const QWidget &window)
{
    QScreen *s = window.screen();
    int n = int(QGuiApplication::screens().indexOf(s));
    return n < 0 ? 0 : n;
}

namespace
{
// The placement a window inside another one left for its maximised or minimised state: the
// toolkit keeps it only for windows of their own (normalGeometry).
const char *const kNormalPlacement = "formStateNormalPlacement";

constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;

class NormalPlacementFollower : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The state change reaches the filter before the window itself, which takes its new
        // size on it: the window still stands in the placement it leaves. The toolkit also
        // turns the state off and on again by itself while the window stays maximised; a
        // window that already fills its parent then leaves no placement of its own.
        if (e->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            const auto *change = static_cast<QWindowStateChangeEvent *>(e);
            const QWidget *parent = window->parentWidget();
            if (!change->isOverride() && !(change->oldState() & kNotNormal) &&
                (window->windowState() & kNotNormal) &&
                !(parent && window->geometry() == parent->rect()))
                window->setProperty(kNormalPlacement, window->geometry());
        }
        return false;
    }
};
} // namespace

void FollowNormalPlacement(QWidget &window)
{
    const char *const name = "formStateNormalPlacementFollower";
    if (window.isWindow() || window.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *follower = new NormalPlacementFollower(&window);
    follower->setObjectName(name);
    window.installEventFilter(follower);
}

void SaveFormState(const QWidget &window, TCustomIniFile &ini, const std::string &section)
{
    QRect r = window.normalGeometry();
    if (!r.isValid()) {
        r = window.geometry();
        // A maximised window inside another one (a chart in the MDI area) fills its parent; its
        // own placement is the one it left, and the one it goes back to.
        if (!window.isWindow() && (window.windowState() & kNotNormal)) {
            const QRect kept = window.property(kNormalPlacement).toRect();
            if (kept.isValid())
                r = kept;
        }
    }
    int show = window.isMinimized() ? 2 : window.isMaximized() ? 3 : 1;
    ini.WriteInteger(section, "Left", r.x());
    ini.WriteInteger(section, "Top", r.y());
    ini.WriteInteger(section, "Width", r.width());
    ini.WriteInteger(section, "Height", r.height());
    ini.WriteInteger(section, "ShowCmd", show);
    ini.WriteInteger(section, "DefaultMonitor", MonitorNumber(window) + 1);
}

bool RestoreFormState(QWidget &window, TCustomIniFile &ini, const std::string &section)
{
    if (!ini.ValueExists(section, "Width"))
        return false;
    // A damaged store must not ask for a window larger than every screen together (its
    // backing image alone would take gigabytes) or a place whose far edge overflows.
    const QSize room = PlacementBound();
    int w = std::clamp(ini.ReadInteger(section, "Width", window.width()), 0, room.width());
    int h = std::clamp(ini.ReadInteger(section, "Height", window.height()), 0, room.height());
    int x = std::clamp(ini.ReadInteger(section, "Left", window.x()), -room.width(), room.width());
    int y = std::clamp(ini.ReadInteger(section, "Top", window.y()), -room.height(), room.height());
    int show = ini.ReadInteger(section, "ShowCmd", 1);
    // A window of its own that comes back maximised has its normal placement fitted onto a
    // screen here, before it is maximised: the toolkit keeps the placement a window had when it
    // was maximised as the one it returns to, and no later move of the maximised window changes
    // that. A window in its normal state is fitted when it is first shown (KeepOnScreen).
    if (w > 50 && h > 50) {
        QRect placed = WithinParent(window, QRect(x, y, w, h));
        if (show == 3)
            placed = OnScreen(window, placed, ini.ReadInteger(section, "DefaultMonitor", 0));
        window.setGeometry(placed);
    }
    if (show == 3)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
    return true;
}
