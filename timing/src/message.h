// The library's own message boxes and its reports through the host's callback.
#pragma once

namespace zarvo
{

// Shows text in the host's message box when the running program provides one
// (VarnakLibraryMessageBox), else writes it to standard error.
void ShowLibraryMessage(const char *text);

} // namespace zarvo
