#include "core/keystate.h"

#include <QGuiApplication>

namespace {
bool g_down[2] = {false, false};
int g_override[2] = {-1, -1};
int Index(HeldKey k) { return k == HeldKey::Shift ? 0 : 1; }
} // namespace

bool IsKeyDown(HeldKey key)
{
    int i = Index(key);
    if (g_override[i] >= 0)
        return g_override[i] != 0;
    if (key == HeldKey::Shift && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    return g_down[i];
}

void NoteKeyEvent(HeldKey key, bool down) { g_down[Index(key)] = down; }

void SetKeyOverrideForTesting(HeldKey key, bool down) { g_override[Index(key)] = down ? 1 : 0; }

void ClearKeyOverrides() { g_override[0] = g_override[1] = -1; }
