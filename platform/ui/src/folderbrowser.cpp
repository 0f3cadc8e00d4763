#include "ui/folderbrowser.h"

#include "core/files.h"
#include "core/text.h"
#include "ui/messagebox.h"

#include <QDir>
#include <QFileDialog>

namespace
{
// The folder to start at: the text as given, or in its Windows form read with '/'; a folder
// that does not exist starts the dialog at the user's home folder.
QString StartFolder(const std::string &folder)
{
    for (const std::string &candidate : {folder, WinToPosix(folder)})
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
    dialog.setDirectory(StartFolder(SelectedFolder));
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
