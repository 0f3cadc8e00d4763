#pragma once
// A window's placement kept in an INI section: Left, Top, Width, Height, ShowCmd
// (1 normal, 2 minimised, 3 maximised) and DefaultMonitor (monitor number + 1).
#include <string>

class QWidget;
class TCustomIniFile;

void SaveFormState(const QWidget &window, TCustomIniFile &ini, const std::string &section);
// Returns false when the section holds no placement; the window is then left as it is.
bool RestoreFormState(QWidget &window, TCustomIniFile &ini, const std::string &section);
// A window of its own that is on screen now, its frame known: moved (and cut) so that the frame
// too lies wholly on one screen, as the restore could not know the frame before the show.
void KeepOnScreen(QWidget &window);
int MonitorNumber(const QWidget &window);
