#pragma once
// Opens a file or address with the desktop's handler. The target is passed as one argument,
// never through a shell, so no character in it can change what runs.
#include <functional>
#include <string>

bool ShellOpen(const std::string &target);

// Test hook: called in place of the desktop's handler when set; its result is ShellOpen's.
void SetShellOpenHookForTesting(std::function<bool(const std::string &)> hook);
