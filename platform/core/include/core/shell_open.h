#pragma once
// Opens a file or address with the desktop's handler. The target is passed as one argument,
// never through a shell, so no character in it can change what runs.
#include <string>

bool ShellOpen(const std::string &target);
