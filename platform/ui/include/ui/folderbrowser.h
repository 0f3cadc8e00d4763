#pragma once
// The folder-browse dialog: a folder picker that starts at the selected folder and, when the
// user picks one, makes it the selected folder. It runs through ExecModal, so tests answer it
// by script: the hook gets a QFileDialog (object name "FolderBrowser") and accepts it after
// setting its directory or selecting a folder.
#include <string>

class QWidget;

class TFolderBrowser
{
  public:
    // The folder the dialog starts at and, after a pick, the folder picked (no trailing
    // separator). Windows-form folders are taken with '\' read as '/'.
    std::string SelectedFolder;
    // Where the dialog starts when SelectedFolder is no folder here (a vendor's Windows folder,
    // say); when that is none either, the user's home folder.
    std::string FallbackFolder;
    // The prompt shown above the folder tree; empty for none.
    std::string Prompt;
    // True when the user picked a folder.
    bool Execute(QWidget *owner);
};
