#pragma once
// Opens a file or address with the desktop's handler. The target is passed as one argument,
// never through a shell, so no character in it can change what runs.
#include <functional>
#include <string>

// False when the handler cannot be started. The handler itself may find nothing that opens
// the target (no viewer for its type on a desktop-less machine): given `onFailure`, the
// handler is watched and `onFailure` runs later, on the GUI thread, when it ends with a
// failure; without it the handler is started and left to itself.
bool ShellOpen(const std::string &target, std::function<void()> onFailure = {});

// Test hook: called in place of the desktop's handler when set; its result is ShellOpen's.
void SetShellOpenHookForTesting(std::function<bool(const std::string &)> hook);
