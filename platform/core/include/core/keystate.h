#pragma once
// Whether a key is held down right now: Shift at start and on study commands, Escape while a
// chart closes. It is the keyboard's state at the moment of the question, asked of the window
// system where it can tell; tests set the state directly.
enum class HeldKey { Shift, Escape };

bool IsKeyDown(HeldKey key);

// Where the keyboard's present state is asked: the user interface installs the window
// system's key map. The source answers 1 (down), 0 (up) or -1 when it cannot tell; then the
// key events seen decide.
using KeyStateSource = int (*)(HeldKey key);
void SetKeyStateSource(KeyStateSource source);

// Called by the application's event filter for every key press and release.
void NoteKeyEvent(HeldKey key, bool down);
// Every key the events said was down is let go: a window lost the keyboard, and the release
// of a key held then goes to another program or to no window at all.
void ReleaseNotedKeys();

// Test hook: force a key up or down until ClearKeyOverrides.
void SetKeyOverrideForTesting(HeldKey key, bool down);
void ClearKeyOverrides();
