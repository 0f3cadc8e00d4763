#pragma once
// Program-defined window messages (WM_APP + n) posted to a window and handled, after the
// current event, by its Dispatch.
#include <QEvent>
#include <cstdint>

constexpr unsigned WM_APP = 0x8000;

struct TMessage {
    unsigned Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

class AppMessageEvent : public QEvent {
public:
    explicit AppMessageEvent(const TMessage &m) : QEvent(EventType()), message(m) {}
    static QEvent::Type EventType();
    TMessage message;
};

// Queues the message for the target; it is handled once control returns to the event loop.
void PostMessage(QObject *target, unsigned msg, intptr_t wParam = 0, intptr_t lParam = 0);
