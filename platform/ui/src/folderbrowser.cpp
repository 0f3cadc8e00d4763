#include "ui/folderbrowser.h"

#include "core/files.h"
#include "core/text.h"
#include "ui/messagebox.h"

#include <QDir>
#include <QFileDialog>

namespace
{
// The folder to start at: the text as given, or in its Windows form read with '/', else the
// fallback the same way; when none exists, the user's home folder.
QString StartFolder(const std::string &folder, const std::string &fallback)
{
    for (const std::string &candidate :
         {folder, WinToPosix(folder), fallback, WinToPosix(fallback)})
        if (!candidate.empty() && DirectoryExists(candidate))
            return ToQString(candidate);
    return QDir::homePath();
}
} // namespace

bool TFolderBrowser::Execute(QWidget *owner)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("FolderBrowser"));
    dialog.setWindowTitle(Prompt.empty() ? QStringLiteral("Browse for Folder") : ToQString(Prompt));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectory(StartFolder(SelectedFolder, FallbackFolder));
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    QStringList picked = dialog.selectedFiles();
    QString folder = picked.isEmpty() ? dialog.directory().absolutePath() : picked.front();
    if (folder.isEmpty())
        return false;
    std::string result = FromQString(QDir::cleanPath(folder));
    SelectedFolder = result;
    return true;
}
