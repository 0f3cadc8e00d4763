/*
 * Queues a message for a Qt object as an event of one registered type, delivered later by its
 * thread's event loop.
 */
#include "ui/messages.h"

#include <QCoreApplication>

QEvent::Type AppMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostMessage(QObject *target, unsigned msg, intptr_t wParam, intptr_t lParam)
{
    if (!target)
        return;
    QCoreApplication::postEvent(target, new AppMessageEvent(TMessage{msg, wParam, lParam, 0}));
}
