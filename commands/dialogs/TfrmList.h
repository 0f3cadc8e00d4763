#pragma once
// The stock list: the stocks of "list.csv" in the program folder with their industry group
// numbers, sorted by a click on a column heading and searched by typing the start of a symbol.
#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

class QPushButton;
class QTableWidget;

namespace stock_list
{

struct Stock {
    std::string symbol; // at most 10 characters
    std::string name;   // at most 50
    std::string group;  // the digits of the group number, at most 11
};

// One line of the file as a stock; a line that begins with a double quote is a heading and
// gives none.
bool ParseLine(std::string_view line, Stock &stock);

// The group number: the decimal value of its digits, 0 when there are none.
long long GroupNumber(const Stock &stock);

} // namespace stock_list

class TfrmList : public QDialog
{
  public:
    explicit TfrmList(QWidget *owner = nullptr);

    // FormShow, then the dialog modally; its result.
    int ShowModal();

    // Loads "list.csv" as it is now (a missing file shows no stocks) and sorts by symbol; the
    // search text starts empty.
    void FormShow();
    // A release of `button` at `pos` of the heading row sorts by that column: "Sym" and
    // "Name" by their text, "Group" by the group number and then by symbol (left button) or
    // by name (right button).
    void OvcTable1MouseUp(Qt::MouseButton button, const QPoint &pos);
    // A typed character: letters and digits extend the search text, backspace shortens it, and
    // the first row whose symbol is not below the search text (case ignored) becomes active.
    void OvcTable1KeyPress(char key);

    // The stocks in the order shown.
    static const std::vector<stock_list::Stock> &Stocks();
    const std::string &SearchText() const { return search_; }

    QTableWidget *OvcTable1 = nullptr;
    QPushButton *OK = nullptr;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void ShowStocks();
    std::string search_;
};
