#pragma once
// "E-Signal Symbols": the editor of "ESIGsymbols.txt", the symbols and names the live data
// type's reader offers as items. A table of Symbol and Name cells; OK writes the file, Cancel
// leaves it alone. The rows beyond the heading are kept in `EditorRows`.
#include <QDialog>

#include <string>
#include <vector>

class QMenu;
class QPushButton;
class QTableWidget;

class TfrmESIGsym : public QDialog
{
    Q_OBJECT
  public:
    struct Row {
        std::string symbol, name;
    };
    // Rows 1 to 1999 of the table; row 0 is the heading.
    static constexpr int kMaxRows = 2000;
    // A cell holds at most this many characters.
    static constexpr int kCellLimit = 49;

    explicit TfrmESIGsym(QWidget *owner);
    void FormShow();
    void Button1Click(); // OK
    void Button2Click(); // Cancel
    void AddaRow1Click();
    void DeletethisRow1Click();
    // The sort of rows 1 to the last by column 1 (symbol) or 2 (name); other columns do nothing.
    void SortByColumn(int column);

    // The data rows shown (the table's rows 1 and up), in order.
    const std::vector<Row> &Rows() const { return rows_; }
    std::string EditorFileName;

    QTableWidget *OvcTable1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QMenu *PopupMenu1 = nullptr;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void ShowRows();
    void DoneEdit(int row, int column, const std::string &text);
    void EnterPressed();
    void EnterInName();
    std::vector<Row> rows_;
    bool filling_ = false;
};

// Row order of the sorts: an empty text after any other, else byte order.
int CompareRowsBySymbol(const TfrmESIGsym::Row &a, const TfrmESIGsym::Row &b);
int CompareRowsByName(const TfrmESIGsym::Row &a, const TfrmESIGsym::Row &b);
