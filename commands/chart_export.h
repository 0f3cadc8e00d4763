#pragma once
// The File menu's pictures and bars of the chart in front: to the clipboard, to picture files
// and a CSV file through the one save dialog, and by e-mail; the e-mail of the inversion-mark
// archive.
#include <string>

class QFileDialog;
class TMainForm;

namespace commands
{
void InstallChartExport();

// The main window's save dialog, made on first use; it keeps its file name and folder from one
// use to the next.
QFileDialog &SaveDialog(TMainForm &main);

// The folder for files handed to the mail client: the user's own folder inside the system's
// temporary folder (made with owner-only access, refused when it is anyone else's or a link),
// with a trailing '/'; empty when there is none.
std::string MailFolder();
} // namespace commands
