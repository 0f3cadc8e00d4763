#pragma once
// The desktop's requests that the program end: SIGTERM and SIGHUP (a logout or a shutdown, the
// terminal closed) and the session manager's request to save before the session ends. Each is
// taken in the event loop, never inside the signal handler, which only writes a byte to a pipe;
// the dialogs and menus open at that moment are closed, and then `quit` runs: the program's
// saving Exit. A request that comes while one is being answered adds nothing.
#include <functional>

void InstallQuitRequests(std::function<void()> quit);
// No request is taken any more; the signals get their default action again.
void RemoveQuitRequests();
