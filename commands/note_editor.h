#pragma once
// The note editor: the text of a chart's current note, carried through the transfer file
// Notes.txt of the program folder; OK stores the text into the note and fits its box, Delete
// deletes the note.
#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;
class TMDIChild;

namespace commands
{

class TNoteEdit : public QDialog
{
  public:
    TNoteEdit(TMDIChild &chart, QWidget *parent);
    // Loads the transfer file into the memo (throws when it cannot be read); a note just
    // placed has its whole text selected, so typing replaces it.
    void FormShow();
    void Button1Click(); // OK
    void Button2Click(); // Delete

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

  private:
    QPointer<TMDIChild> chart_;
};

// Shows the editor modally for the chart's current note.
void EditNote(TMDIChild &chart);
// The chart windows' note commands open this editor.
void InstallNoteEditor();

} // namespace commands
