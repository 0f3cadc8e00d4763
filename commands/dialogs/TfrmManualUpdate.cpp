/*
 * Edits the price lines of one text file in a grid and writes the file back once its checks pass.
 * FormShow picks the file, sets the line layout, parses the text into contents_ and keeps the raw
 * text in found_; FillGrid then copies the rows into the table. A finished edit returns through
 * OvcTable1DoneEdit, while adding or deleting a row changes contents_ and refills the grid, so
 * contents_, not the table, is what Button1Click checks, composes and writes. FormShow has to run
 * before the other handlers, which rely on its layout_ and filePath_.
 */
#include "TfrmManualUpdate.h"

#include "chart/TMDIChild.h"
#include "commands/chart_windows.h"
#include "core/error.h"
#include "core/files.h"
#include "core/text.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The longest text typed into a cell.
constexpr int kEditLength = 49;

// A file the user made read-only is meant not to be written: it is left as it is, and told.
bool RefusedAsReadOnly(const std::string &path)
{
    if (!WriteProtected(path))
        return false;
    MessageBox("The file " + path +
                   " is read-only, so Manual Update does not change it. To update its prices, "
                   "allow writing to it first.",
               "ERROR", MB_ICONERROR);
    return true;
}

// Limits typing by setting the length on the line edit that the base delegate creates; an editor
// of another kind, or none, is passed on as it is.
class CellDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(kEditLength);
        return editor;
    }
};

// Enter ends an edit and moves down a row, as the arrow key does.
class PriceGrid : public QTableWidget
{
  public:
    using QTableWidget::QTableWidget;
    // An edit still open is taken into its cell.
    void CommitEdit()
    {
        // For a cell being edited, indexWidget gives its open editor. Committing it raises
        // itemChanged, which carries the text into contents_; NoHint closes the editor without
        // moving the current cell.
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

  protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QTableWidget::closeEditor(editor, hint);
        // The delegate sends SubmitModelCache when Enter ends an edit; Tab and Escape send other
        // hints and keep the base behaviour. On the last row the current cell stays where it is.
        if (hint == QAbstractItemDelegate::SubmitModelCache && currentRow() + 1 < rowCount())
            setCurrentCell(currentRow() + 1, currentColumn());
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // During an edit the key is left to the base class. Otherwise the return keeps Enter from
        // going on to the dialog, where it would press the default button.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            state() != QAbstractItemView::EditingState) {
            if (currentRow() + 1 < rowCount())
                setCurrentCell(currentRow() + 1, currentColumn());
            return;
        }
        QTableWidget::keyPressEvent(e);
    }
};

} // namespace

TfrmManualUpdate::TfrmManualUpdate(TMainForm &main) : QDialog(&main), main_(main)
{
    setObjectName(QStringLiteral("frmManualUpdate"));
    setWindowTitle(QStringLiteral("Manual Update"));
    auto *column = new QVBoxLayout(this);
    OvcTable1 = new PriceGrid(this);
    OvcTable1->setObjectName(QStringLiteral("OvcTable1"));
    OvcTable1->verticalHeader()->hide();
    OvcTable1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    OvcTable1->setSelectionMode(QAbstractItemView::SingleSelection);
    OvcTable1->setItemDelegate(new CellDelegate(OvcTable1));
    // Mouse presses on the cells arrive at the table's viewport, not at the table itself, so the
    // filter has to sit there.
    OvcTable1->viewport()->installEventFilter(this);
    QFont heading = OvcTable1->horizontalHeader()->font();
    heading.setBold(true);
    OvcTable1->horizontalHeader()->setFont(heading);
    OvcTable1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette headingColours = OvcTable1->horizontalHeader()->palette();
    headingColours.setColor(QPalette::ButtonText, Qt::red);
    OvcTable1->horizontalHeader()->setPalette(headingColours);
    column->addWidget(OvcTable1, 1);

    auto *panel = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Update"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The grid's right-click menu adds rows too, but nothing on the grid shows that it does.
    Button3 = new QPushButton(QStringLiteral("Add a Row"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(QStringLiteral("Add a Row After the Active Row"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // add a row.
    Button3->setAutoDefault(false);
    panel->addWidget(Button3);
    panel->addStretch(1);
    panel->addWidget(Button1);
    panel->addWidget(Button2);
    panel->addStretch(1);
    column->addLayout(panel);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AddaRow1 = PopupMenu1->addAction(QStringLiteral("Add a Row After the Active Row"));
    DeletethisRow1 = PopupMenu1->addAction(QStringLiteral("Delete the Active Row"));
    Cancel1 = PopupMenu1->addAction(QStringLiteral("Cancel"));

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AddaRow1, &QAction::triggered, this, [this] { AddaRow1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] {
        AddaRow1Click();
        // What is typed next goes into the new row, not onto the button.
        OvcTable1->setFocus(Qt::OtherFocusReason);
    });
    connect(DeletethisRow1, &QAction::triggered, this, [this] { DeletethisRow1Click(); });
    // itemChanged also fires when the program sets an item, so FillGrid raises filling_ to keep
    // its own writes out of contents_.
    connect(OvcTable1, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { OvcTable1DoneEdit(item); });
    resize(860, 480);
}

int TfrmManualUpdate::ShowModal()
{
    FormShow();
    if (refused_)
        return QDialog::Rejected;
    return ExecModal(*this);
}

// The column is the cell's place in LineCells plus one, because column 0 holds the row number. If
// LineCells gave 0, 2, 3, cell 2 would be in column 2; a cell not in the list falls back to column
// 1, the first that can be edited.
int TfrmManualUpdate::ColumnOfCell(int cell) const
{
    const std::vector<int> cells = contract_file::LineCells(layout_);
    const auto at = std::find(cells.begin(), cells.end(), cell);
    return at == cells.end() ? 1 : int(at - cells.begin()) + 1;
}

// With the same list 0, 2, 3, column 3 gives cell 3, while columns 0 and 4 give -1. Callers have
// to rule out -1 before using the result as an index.
int TfrmManualUpdate::CellOfColumn(int column) const
{
    const std::vector<int> cells = contract_file::LineCells(layout_);
    return column <= 0 || column > int(cells.size()) ? -1 : cells[std::size_t(column - 1)];
}

void TfrmManualUpdate::FormShow()
{
    // The lines as the ASCII reader reads them with the options in force.
    layout_.time = main_.AsciiTime == 1;
    // Parsing, headings, checks and composing all take this one layout_, so it is set before any
    // of them and stays the same until the next FormShow.
    layout_.dateFormat = main_.AsciiFormat;
    layout_.symbol = main_.AsciiSym;
    layout_.open = varnak::ascii_forms::HasOpen(main_.AsciiType);
    contents_ = {};
    found_.clear();
    filePath_.clear();
    const std::string heading = contract_file::NewFileHeading(layout_.time);
    bool replacing = false;
    if (ContractFileName.empty()) {
        TMDIChild *chart = commands::FirstChart(main_);
        if (chart && ReaderTable.GetFileName) {
            // With no chart, no reader function or a null name the path stays empty, which ends
            // below as "File Not Found" with an empty grid.
            const char *name = ReaderTable.GetFileName(chart->DataIndex);
            filePath_ = name ? name : "";
        }
    } else {
        filePath_ = ContractFileName;
        // A new file holds its heading at once. A file that is there already, which the user
        // chose to replace, is replaced by Update alone: Cancel leaves it as it was.
        replacing = SomethingToRead(filePath_);
        if (!replacing) {
            try {
                AtomicWriteFile(filePath_, heading);
            } catch (const std::exception &e) {
                // A failed write is told but does not end the showing; the read below then decides
                // whether there is a file to edit.
                MessageBox(e.what(), "ERROR", MB_ICONERROR);
            }
        }
    }
    refused_ = !filePath_.empty() && RefusedAsReadOnly(filePath_);
    if (refused_)
        return;
    setWindowTitle(ToQString("Manual Data Update for " + filePath_));
    std::string text;
    // An empty path counts as unread without trying the disk. Button1Click uses unread_ to skip
    // the comparison with found_.
    unread_ = filePath_.empty() || !ReadWholeFile(filePath_, text);
    if (unread_)
        MessageBox("File Not Found", "ERROR", MB_ICONERROR);
    else
        contents_ = contract_file::Parse(replacing ? heading : text, layout_);
    // Moved only after Parse has used the text. When a file is being replaced the grid starts from
    // the heading alone, yet found_ still holds the old text, so a change on disk can be noticed.
    found_ = std::move(text);
    FillGrid();
    // Starts at the newest end of the list. With no rows the index is -1, which leaves no current
    // cell, and the first added row then goes in at 0.
    OvcTable1->setCurrentCell(OvcTable1->rowCount() - 1, 1);
}

void TfrmManualUpdate::FillGrid()
{
    filling_ = true;
    QStringList headings;
    for (const std::string &heading : contract_file::ColumnHeadings(layout_))
        headings.push_back(ToQString(heading));
    // clear() drops the headings along with the items, so the labels are set again after it.
    OvcTable1->clear();
    OvcTable1->setColumnCount(int(headings.size()));
    OvcTable1->setHorizontalHeaderLabels(headings);
    OvcTable1->setColumnWidth(0, 50);
    for (int k = 1; k < headings.size(); ++k)
        OvcTable1->setColumnWidth(k, 100);
    OvcTable1->setRowCount(int(contents_.rows.size()));
    for (int r = 0; r < int(contents_.rows.size()); ++r) {
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        // Leaving out ItemIsEditable keeps the row number from being typed over.
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        number->setTextAlignment(Qt::AlignCenter);
        OvcTable1->setItem(r, 0, number);
        for (int column = 1; column < headings.size(); ++column) {
            // Relies on ColumnHeadings giving the row-number heading plus one for each entry of
            // LineCells; a further heading would make CellOfColumn return -1, which is no valid
            // index.
            const std::string &cell =
                contents_.rows[std::size_t(r)][std::size_t(CellOfColumn(column))];
            auto *item = new QTableWidgetItem(ToQString(cell));
            item->setTextAlignment(Qt::AlignCenter);
            OvcTable1->setItem(r, column, item);
        }
    }
    filling_ = false;
}

void TfrmManualUpdate::OvcTable1DoneEdit(QTableWidgetItem *item)
{
    if (filling_ || !item)
        return;
    const int cell = CellOfColumn(item->column());
    if (cell < 0 || item->row() >= int(contents_.rows.size()))
        return;
    // The row and column of the item map directly to contents_ because FillGrid lays the rows out
    // in the same order. The text is cut to kCellLength before it is stored.
    contents_.rows[std::size_t(item->row())][std::size_t(cell)] =
        FromQString(item->text()).substr(0, contract_file::kCellLength);
}

void TfrmManualUpdate::OvcTable1MouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button == Qt::RightButton)
        PopupMenu1->popup(globalPos);
}

bool TfrmManualUpdate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == OvcTable1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        OvcTable1MouseDown(mouse->button(), mouse->globalPosition().toPoint());
    }
    // popup() shows the menu without waiting for a choice, and the event is passed on, so the grid
    // still handles the press itself.
    return QDialog::eventFilter(watched, event);
}

void TfrmManualUpdate::AddaRow1Click()
{
    // With row 2 current (counted from 0) the new row goes in at 3; with no current row, -1 + 1
    // puts it at the top. Row and column are read first because FillGrid rebuilds the table.
    const int at = OvcTable1->currentRow() + 1;
    const int column = std::max(1, OvcTable1->currentColumn());
    contents_.InsertRow(std::size_t(std::clamp(at, 0, int(contents_.rows.size()))), layout_);
    FillGrid();
    OvcTable1->setCurrentCell(std::clamp(at, 0, OvcTable1->rowCount() - 1), column);
}

void TfrmManualUpdate::DeletethisRow1Click()
{
    const int at = OvcTable1->currentRow();
    if (at < 0 || at >= int(contents_.rows.size()))
        return;
    const int column = std::max(1, OvcTable1->currentColumn());
    contents_.EraseRow(std::size_t(at));
    FillGrid();
    // The row that followed the deleted one takes its index and becomes current. Deleting index 4
    // of five rows leaves four, so min(4, 3) picks the new last row.
    if (OvcTable1->rowCount() > 0)
        OvcTable1->setCurrentCell(std::min(at, OvcTable1->rowCount() - 1), column);
}

// Runs the checks from the cheapest to the last look at the disk, and each failure returns with
// the dialog open and the edits kept. The file is written only after every check has passed.
void TfrmManualUpdate::Button1Click()
{
    // Must come first: text still in an open editor is not yet in contents_, and the checks would
    // miss it. The cast holds because the constructor makes the table a PriceGrid.
    static_cast<PriceGrid *>(OvcTable1)->CommitEdit();
    if (auto fault = contract_file::FindFault(contents_, layout_)) {
        OvcTable1->setCurrentCell(fault->row, ColumnOfCell(fault->cell));
        MessageBox(fault->message + "\nNothing was written; correct the row or delete it.", "ERROR",
                   MB_ICONERROR);
        return;
    }
    // A file that is there but could not be read is not replaced by the rows added here.
    if (unread_ && FileExists(filePath_)) {
        MessageBox("The file " + filePath_ + " could not be read, so it is not replaced.", "ERROR",
                   MB_ICONERROR);
        return;
    }
    // Nothing the file held is lost but what the user took out: a text that the reader would not
    // read back as the grid shows it is not written.
    const std::string composed = contract_file::Compose(contents_, layout_);
    if (auto loss = contract_file::FindLoss(contents_, layout_, composed)) {
        // The row is tested because a loss may lie outside the rows of the grid; then the current
        // cell is left alone and the message alone tells.
        if (loss->row < OvcTable1->rowCount())
            OvcTable1->setCurrentCell(loss->row, 1);
        MessageBox(loss->message + "\nNothing was written; the file is left as it was.", "ERROR",
                   MB_ICONERROR);
        return;
    }
    // A file another program wrote since it was read (a data updater adding the day's bar) is
    // not replaced by the rows read before.
    // Nor is one it removed or moved away written again from them.
    std::string now;
    if (!unread_ && !ReadWholeFile(filePath_, now)) {
        MessageBox("The file " + filePath_ +
                       " has been removed or cannot be read since it was read, so it is not "
                       "written again.",
                   "ERROR", MB_ICONERROR);
        return;
    }
    // The whole text is compared, so even a change of one character stops the update.
    if (!unread_ && now != found_) {
        MessageBox("The file " + filePath_ +
                       " has changed since it was read, so it is not replaced; choose Manual "
                       "Update again to edit it as it is now.",
                   "ERROR", MB_ICONERROR);
        return;
    }
    // Protected while the grid was open.
    if (RefusedAsReadOnly(filePath_))
        return;
    // If the write throws, the message is shown and the dialog stays open, so Update can be tried
    // again with the same rows.
    try {
        AtomicWriteFile(filePath_, composed);
    } catch (const std::exception &e) {
        MessageBox(e.what(), "ERROR", MB_ICONERROR);
        return;
    }
    done(QDialog::Accepted);
}
