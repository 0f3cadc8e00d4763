#pragma once
// A window's placement kept in an INI section: Left, Top, Width, Height, ShowCmd
// (1 normal, 2 minimised, 3 maximised) and DefaultMonitor (monitor number + 1).
#include <string>

class QWidget;
class TCustomIniFile;

// A window inside another one (a chart window in the MDI area) keeps the placement it had when
// it was maximised or minimised, which SaveFormState stores for it: such a window stored
// maximised comes back maximised and goes back to its own size when restored.
void FollowNormalPlacement(QWidget &window);
// Stores the window's normal placement (for a window inside another one, as followed by
// FollowNormalPlacement) and its state.
void SaveFormState(const QWidget &window, TCustomIniFile &ini, const std::string &section);
// Returns false when the section holds no placement; the window is then left as it is.
bool RestoreFormState(QWidget &window, TCustomIniFile &ini, const std::string &section);
// A window of its own moved (and cut to size when larger) so that it lies wholly on one screen:
// the one it overlaps most, else screen `monitor` (number + 1; 0: the window's own), else the
// main one. Once the window is shown its frame is kept on the screen too.
void KeepOnScreen(QWidget &window, int monitor = 0);
int MonitorNumber(const QWidget &window);
