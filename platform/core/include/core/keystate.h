#pragma once
// Whether a key is held down right now: Shift at start and on study commands, Escape while a
// chart closes. The user interface feeds key events in; tests set the state directly.
enum class HeldKey { Shift, Escape };

bool IsKeyDown(HeldKey key);
// Called by the application's event filter for every key press and release.
void NoteKeyEvent(HeldKey key, bool down);
// Test hook: force a key up or down until ClearKeyOverrides.
void SetKeyOverrideForTesting(HeldKey key, bool down);
void ClearKeyOverrides();
