/*
 * Edits the symbol list in a table of symbols and names. The rows live in rows_, and the table
 * widget only mirrors them: FormShow loads rows_ from the list, ShowRows copies them to the cells,
 * and an edited cell comes back through itemChanged to DoneEdit. While the code itself writes
 * cells, filling_ is set so that those changes are not taken for typing. Adding, deleting and
 * sorting change rows_ first and then redraw, and nothing reaches the disk until OK.
 */
#include "symbol_list_editor.h"

#include "core/error.h"
#include "core/files.h"
#include "core/text.h"
#include "esignal_reader.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

namespace
{
constexpr int kSymbolColumn = 0, kNameColumn = 1, kFillColumn = 2;

// The cell editor: at most the cell limit of characters.
class CellDelegate : public QStyledItemDelegate
{
  public:
    // `onEnter` runs after the text of the editor has been stored, and may move the current cell
    // or add rows.
    CellDelegate(QObject *parent, std::function<void()> onEnter)
        : QStyledItemDelegate(parent), onEnter_(std::move(onEnter))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // The limit stops typing at the length that DoneEdit would cut to anyway.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setMaxLength(TfrmESIGsym::kCellLimit);
            edit->setAlignment(Qt::AlignCenter);
        }
        return w;
    }

  protected:
    // Enter in a cell editor keeps the text and moves on, as Enter outside the editor does.
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *w = qobject_cast<QWidget *>(editor);
                // The order counts: commitData writes the text to the cell and so to rows_, and
                // closeEditor puts the editor away. Only then may onEnter_ run, as it can redraw
                // the table from rows_ and would otherwise bring the old text back.
                emit commitData(w);
                emit closeEditor(w, QAbstractItemDelegate::NoHint);
                if (onEnter_)
                    onEnter_();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

  private:
    std::function<void()> onEnter_;
};

// Changes only the letters a to z; other bytes, such as those of accented letters, stay as they
// are.
std::string UpperAToZ(std::string s)
{
    for (char &ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// Empty texts go after all others. Two empty ones give 1 either way round, which the sort's "< 0"
// test reads as equal, so they keep their order. Other texts compare byte by byte, capitals before
// small letters.
int CompareTexts(const std::string &a, const std::string &b)
{
    if (a.empty())
        return 1;
    if (b.empty())
        return -1;
    const int c = a.compare(b);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}
} // namespace

int CompareRowsBySymbol(const TfrmESIGsym::Row &a, const TfrmESIGsym::Row &b)
{
    return CompareTexts(a.symbol, b.symbol);
}

int CompareRowsByName(const TfrmESIGsym::Row &a, const TfrmESIGsym::Row &b)
{
    return CompareTexts(a.name, b.name);
}

TfrmESIGsym::TfrmESIGsym(QWidget *owner) : QDialog(owner)
{
    setObjectName("frmESIGsym");
    setWindowTitle(QStringLiteral("E-Signal Symbols"));
    resize(480, 452);
    OvcTable1 = new QTableWidget(this);
    OvcTable1->setObjectName("OvcTable1");
    OvcTable1->setColumnCount(3);
    OvcTable1->setHorizontalHeaderLabels({"Symbol", "Name", ""});
    QFont bold = OvcTable1->horizontalHeader()->font();
    bold.setBold(true);
    for (int c = 0; c < 3; ++c)
        if (QTableWidgetItem *h = OvcTable1->horizontalHeaderItem(c)) {
            h->setFont(bold);
            h->setForeground(Qt::red);
            h->setTextAlignment(Qt::AlignCenter);
        }
    OvcTable1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    OvcTable1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    OvcTable1->verticalHeader()->setDefaultSectionSize(30);
    OvcTable1->verticalHeader()->setFixedWidth(50);
    OvcTable1->setColumnWidth(kSymbolColumn, 100);
    OvcTable1->setColumnWidth(kNameColumn, 300);
    OvcTable1->setColumnWidth(kFillColumn, 10);
    OvcTable1->setSelectionMode(QAbstractItemView::NoSelection);
    // The view does not take ownership of a delegate, so the table is also made its parent and
    // deletes it.
    OvcTable1->setItemDelegate(new CellDelegate(OvcTable1, [this] { EnterPressed(); }));
    OvcTable1->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    OvcTable1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Catches Enter while no cell editor is open; inside an editor CellDelegate handles the key.
    OvcTable1->installEventFilter(this);
    // Setting a cell's text from code raises itemChanged as typing does, so the signal is ignored
    // while filling_ is set.
    connect(OvcTable1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!filling_)
            DoneEdit(item->row(), item->column(), FromQString(item->text()));
    });
    // Header sections count from 0, SortByColumn from 1. A click on the third, narrow column
    // passes 3 and sorts nothing.
    connect(OvcTable1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortByColumn(section + 1); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction *add = PopupMenu1->addAction(QStringLiteral("Add a Row After the Active Row"));
    add->setObjectName("AddaRow1");
    connect(add, &QAction::triggered, this, [this] { AddaRow1Click(); });
    QAction *del = PopupMenu1->addAction(QStringLiteral("Delete the Active Row"));
    del->setObjectName("DeletethisRow1");
    connect(del, &QAction::triggered, this, [this] { DeletethisRow1Click(); });
    PopupMenu1->addAction(QStringLiteral("Cancel"))->setObjectName("Cancel1");
    // The position arrives in the coordinates of the viewport, below the header, and has to be
    // mapped from there.
    connect(OvcTable1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(OvcTable1->viewport()->mapToGlobal(p)); });

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName("Button2");
    // Buttons in a QDialog are auto-default, and Enter in the table could then press one and close
    // the dialog.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    auto *panel = new QWidget(this);
    panel->setFixedHeight(50);
    auto *buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OvcTable1);
    layout->addWidget(panel);
}

// Starts from the file at each call, so edits left in rows_ from an earlier showing are dropped.
void TfrmESIGsym::FormShow()
{
    EditorFileName = ProgramFile("ESIGsymbols.txt");
    rows_.clear();
    // Read whole through the layer: a pipe or a device under the name is refused, not waited on.
    std::string content;
    // The result is not checked: when nothing was read, the table simply opens with its one empty
    // row.
    ReadWholeFile(EditorFileName, content);
    std::istringstream in(content);
    char chunk[256];
    // The table has room for kMaxRows - 2 lines and the empty row after them.
    while (in && rows_.size() < size_t(kMaxRows - 2)) {
        in.getline(chunk, 255);
        const std::streamsize got = in.gcount();
        if (in.bad() || got == 0)
            break;
        // A line of more than 254 characters sets the fail state, which would end the loop;
        // cleared, the rest comes as the next line.
        if (in.fail())
            in.clear();
        std::string line(chunk, std::strlen(chunk));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // No symbol before the comma: the split would otherwise move the name into the symbol's
        // place.
        if (!line.empty() && line[0] == ',')
            continue;
        // A blank line ends the list here, whereas EsignalReadMaster takes it as an entry. The
        // '\r' is already gone, so a line holding only that counts as blank.
        if (line.empty())
            break;
        const SymbolListLine fields = SplitSymbolListLine(line);
        rows_.push_back({fields.symbol.substr(0, kCellLimit), fields.name.substr(0, kCellLimit)});
    }
    // The empty row is where a new symbol is typed; Button1Click leaves it out of the file as long
    // as it has no symbol.
    rows_.push_back({});
    ShowRows();
    OvcTable1->setCurrentCell(int(rows_.size()) - 1, kSymbolColumn);
}

// Brings the table in line with rows_, making items only for cells that have none yet, so it can
// be called after every change to the rows.
void TfrmESIGsym::ShowRows()
{
    filling_ = true;
    OvcTable1->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        for (int c : {kSymbolColumn, kNameColumn}) {
            const std::string &text =
                c == kSymbolColumn ? rows_[size_t(r)].symbol : rows_[size_t(r)].name;
            QTableWidgetItem *item = OvcTable1->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                OvcTable1->setItem(r, c, item);
            }
            item->setText(ToQString(text));
        }
        if (!OvcTable1->item(r, kFillColumn)) {
            auto *fill = new QTableWidgetItem;
            // Enabled only, without the editable flag, so the filler column accepts no typing.
            fill->setFlags(Qt::ItemIsEnabled);
            OvcTable1->setItem(r, kFillColumn, fill);
        }
    }
    filling_ = false;
}

// Stores an edited cell in its row, cut to kCellLimit. A row number outside rows_ is ignored.
void TfrmESIGsym::DoneEdit(int row, int column, const std::string &text)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    Row &r = rows_[size_t(row)];
    if (column == kSymbolColumn) {
        r.symbol = UpperAToZ(text.substr(0, kCellLimit));
        // Putting the capitals back into the cell raises itemChanged again; the flag keeps that
        // from calling DoneEdit once more.
        filling_ = true;
        OvcTable1->item(row, column)->setText(ToQString(r.symbol));
        filling_ = false;
    } else if (column == kNameColumn) {
        r.name = text.substr(0, kCellLimit);
    }
}

// Writes the rows in the order shown, so a sort is saved too: "ABC" and "First name" give the line
// "ABC,First name" with CR and LF. A row without a symbol is left out even when it has a name.
void TfrmESIGsym::Button1Click()
{
    std::string content;
    for (const Row &r : rows_)
        if (!r.symbol.empty())
            content += r.symbol + "," + r.name + "\r\n";
    try {
        AtomicWriteFile(EditorFileName, content);
    } catch (const std::exception &e) {
        // The list stays on screen, so nothing typed is lost.
        MessageBox(std::string("Unable to save ") + EditorFileName + "\r" + e.what(), "Error",
                   MB_ICONERROR);
        return;
    }
    // Reached only after the write went through, so Accepted tells the caller that the list on
    // disk is the one shown.
    done(QDialog::Accepted);
}

void TfrmESIGsym::Button2Click()
{
    done(QDialog::Rejected);
}

// Does nothing once kMaxRows - 1 rows are there, the same total that FormShow can load with its
// empty row.
void TfrmESIGsym::AddaRow1Click()
{
    if (rows_.size() >= size_t(kMaxRows - 1))
        return;
    // Without a current cell currentRow is -1, and the new row then goes in after the first.
    const int active = std::max(OvcTable1->currentRow(), 0);
    // The cap at the number of rows covers a table whose rows were all deleted: active is 0, and
    // the row goes in at 0 rather than at 1.
    rows_.insert(rows_.begin() + std::min<size_t>(size_t(active) + 1, rows_.size()), Row{});
    ShowRows();
}

void TfrmESIGsym::DeletethisRow1Click()
{
    // It is -1 when no cell is current, and then nothing is deleted.
    const int active = OvcTable1->currentRow();
    if (active < 0 || active >= int(rows_.size()))
        return;
    rows_.erase(rows_.begin() + active);
    ShowRows();
}

// From the last row a new one is added first, so that there is a row to move to; when the table is
// full the cursor stays where it is. With no rows at all, -1 equals size - 1, so the first row is
// made and row 0 becomes current.
void TfrmESIGsym::EnterInName()
{
    const int row = OvcTable1->currentRow();
    if (row == int(rows_.size()) - 1) {
        if (rows_.size() >= size_t(kMaxRows - 1))
            return;
        rows_.push_back({});
        ShowRows();
    }
    OvcTable1->setCurrentCell(row + 1, kSymbolColumn);
}

// From the symbol the cursor goes to the name; from any other column it goes on to the next row.
void TfrmESIGsym::EnterPressed()
{
    if (OvcTable1->currentColumn() == kSymbolColumn)
        OvcTable1->setCurrentCell(OvcTable1->currentRow(), kNameColumn);
    else
        EnterInName();
}

// Takes 1 for the symbol and 2 for the name. The sort is stable, so sorting by name and then by
// symbol leaves rows with the same symbol in order of name. Rows with an empty key end up at the
// bottom.
void TfrmESIGsym::SortByColumn(int column)
{
    if (column != 1 && column != 2)
        return;
    auto compare = column == 1 ? CompareRowsBySymbol : CompareRowsByName;
    std::stable_sort(rows_.begin(), rows_.end(),
                     [compare](const Row &a, const Row &b) { return compare(a, b) < 0; });
    ShowRows();
}

bool TfrmESIGsym::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on like the arrow keys: from the symbol to the name, and from the name to the
    // symbol of the next row, a new row after the last.
    if (watched == OvcTable1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Returning true keeps the key from the table and the dialog, which could act on Enter
            // a second time.
            EnterPressed();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
