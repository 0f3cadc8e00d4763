/*
 * Answers whether a key is held by asking in a fixed order: the test override, Qt's live modifiers
 * for Shift, the installed source, and last the state noted from key events.
 */
#include "core/keystate.h"

#include <QGuiApplication>

namespace
{
bool g_down[2] = {false, false};
int g_override[2] = {-1, -1};
KeyStateSource g_source = nullptr;
int Index(HeldKey k)
{
    return k == HeldKey::Shift ? 0 : 1;
}
} // namespace

bool IsKeyDown(HeldKey key)
{
    int i = Index(key);
    // -1 means no override, so a forced "up" (0) still beats the live state.
    if (g_override[i] >= 0)
        return g_override[i] != 0;
    if (key == HeldKey::Shift && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (g_source) {
        const int now = g_source(key);
        // A negative answer leaves the decision to the noted state.
        if (now >= 0)
            return now != 0;
    }
    return g_down[i];
}

void SetKeyStateSource(KeyStateSource source)
{
    g_source = source;
}

void NoteKeyEvent(HeldKey key, bool down)
{
    g_down[Index(key)] = down;
}

void ReleaseNotedKeys()
{
    g_down[0] = g_down[1] = false;
}

void SetKeyOverrideForTesting(HeldKey key, bool down)
{
    g_override[Index(key)] = down ? 1 : 0;
}

void ClearKeyOverrides()
{
    g_override[0] = g_override[1] = -1;
}
