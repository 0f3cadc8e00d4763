#pragma once
// The requests that the program end: SIGTERM and SIGHUP (a logout or a shutdown, the terminal
// closed), the session manager's request to save before the session ends, and an Exit the user
// asks for while a step is under way. Each is taken in the event loop, never inside the signal
// handler, which only writes a byte to a pipe, and never inside a step that pumps events (a
// period change between closing its chart and opening it again, the start between two of the
// charts it reopens), whose session is half-changed: the dialogs and menus open at that moment
// are closed, and once no step is under way `quit` runs: the program's saving Exit. A request
// that comes while one is being answered adds nothing.
#include <functional>

class QWidget;

void InstallQuitRequests(std::function<void()> quit);
// No request is taken any more; the signals get their default action again.
void RemoveQuitRequests();

// A quit asked for now, answered as a signal's is; `quit` runs in place of the installed one
// (the one installed when empty).
void RequestQuit(std::function<void()> quit = {});
// A quit has been asked for and not answered yet: a long step ends early on it, and a step that
// goes over several charts stops before the next one.
bool QuitRequested();
// A handler is pumping events (ProcessMessages, a long step's pump) or runs an event loop of
// its own below the running code: what it changes may be half-done.
bool InsideStep();

// A window the user closed while a step was under way (a chart's close box clicked during its
// load): it closes as at any other time once no step is, and before a quit asked meanwhile is
// answered, so that the session the quit saves is without it.
void CloseWhenNoStep(QWidget *window);
