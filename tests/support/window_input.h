#pragma once
// Input delivered as the window system delivers it: to the top-level window, which hands it on
// to the widget under the pointer or with the focus, through every filter a real click or key
// passes.
#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace window_input
{
// A left click at `at` (the widget's own coordinates; its middle when not given).
inline void Click(QWidget *w, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, at));
}

inline void Key(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *w = window->window()->windowHandle();
    QTest::keyClick(w, key, modifiers);
    // The modifier keys let go as well: the held-key state follows the last key event.
    if (modifiers != Qt::NoModifier)
        QTest::keyRelease(w, Qt::Key_Shift, Qt::NoModifier);
}

// The close of the window as its close box asks for it: through the platform window, which
// hands the window system's close request to the window.
inline void CloseBox(QWidget *window)
{
    window->window()->windowHandle()->close();
}

// The menu bar's menu that holds `item`, opened by a click on its title, and then `item`
// clicked in it.
inline bool ChooseFromMenuBar(QMenuBar *bar, QAction *item)
{
    QMenu *menu = nullptr;
    for (QObject *o : item->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o); m && bar->actions().contains(m->menuAction()))
            menu = m;
    if (!menu)
        return false;
    Click(bar, bar->actionGeometry(menu->menuAction()).center());
    if (!menu->isVisible() || !menu->windowHandle())
        return false;
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      menu->actionGeometry(item).center());
    return true;
}

// Where the close box of a chart window's title bar lies, in the window's own coordinates.
inline QPoint CloseBoxOf(QMdiSubWindow *sub)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub) + 4;
    opt.rect = QRect(4, 4, sub->width() - 8, height - 4);
    return sub->style()
        ->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub)
        .center();
}
// Picks `command` ("Restore", "Maximize", …) from the chart window's own menu, as the user
// picks it there; false when the menu has no such item.
inline bool PickFromWindowMenu(QMdiSubWindow &w, const char *command)
{
    for (QAction *a : w.systemMenu()->actions())
        if (a->text().remove('&') == QLatin1String(command)) {
            a->trigger();
            QCoreApplication::processEvents();
            return true;
        }
    return false;
}
} // namespace window_input
