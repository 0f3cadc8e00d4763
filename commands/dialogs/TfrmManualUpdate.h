#pragma once
// The contract price editor: the bar lines of an ASCII price file in a grid, one row per bar
// line the ASCII reader reads, rows added and deleted through the grid's pop-up menu. "Update"
// checks every changed row and writes the file only when all are good and the reader would read
// back every row kept as the grid shows it; every line left as it was is written as it stood.
// "Cancel" leaves the file as it was.
#include "commands/contract_file.h"

#include <QDialog>

#include <string>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TMainForm;

class TfrmManualUpdate : public QDialog
{
  public:
    explicit TfrmManualUpdate(TMainForm &main);

    // FormShow, then the dialog modally; its result. A file the user made read-only is not
    // shown for editing: told, and Rejected.
    int ShowModal();

    // Reads the file into the grid: the front chart's item file, or the new contract file
    // (ContractFileName), which is made first holding only the heading line. A read-only file
    // is told and not read (Refused).
    void FormShow();
    bool Refused() const { return refused_; }
    // The right mouse button opens the pop-up menu at `globalPos`.
    void OvcTable1MouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void AddaRow1Click();
    void DeletethisRow1Click();
    // "Update": the first bad row, or the first row the file would lose, is named in an error
    // box and nothing is written; otherwise the file is replaced and the dialog ends with OK.
    void Button1Click();

    // The file being edited and the rows held for it.
    const std::string &FilePath() const { return filePath_; }
    const contract_file::Contents &Contents() const { return contents_; }

    QTableWidget *OvcTable1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *AddaRow1 = nullptr;
    QAction *DeletethisRow1 = nullptr;
    QAction *Cancel1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr; // "Add a Row"

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // The grid column of a cell, and the reverse (-1 for the row-number column).
    int ColumnOfCell(int cell) const;
    int CellOfColumn(int column) const;
    void FillGrid();
    void OvcTable1DoneEdit(QTableWidgetItem *item);

    TMainForm &main_;
    contract_file::Layout layout_;
    std::string filePath_;
    contract_file::Contents contents_;
    bool unread_ = false;  // the file could not be read at the showing
    bool refused_ = false; // the file is read-only
    // The file as it stood at the showing: what Update finds it still holds before it replaces
    // it (for a file that Create a Contract replaces, not the rows the grid starts from).
    std::string found_;
    bool filling_ = false;
};
