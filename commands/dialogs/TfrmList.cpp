/*
 * Loads stocks from list.csv, shows them in a grid, sorts them by a click on a heading and finds a
 * symbol as it is typed. FormShow parses the file into one program-wide vector, which Stocks hands
 * out and ShowStocks copies into the grid. Grid row r stands for element r of that vector, so a
 * change of its order must be followed by ShowStocks. eventFilter feeds heading clicks to
 * OvcTable1MouseUp and keys to OvcTable1KeyPress.
 */
#include "TfrmList.h"

#include "core/files.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "ui/messagebox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace stock_list
{

// Splits a line into symbol, name and group; false means a line that starts with a quote, and
// leaves `stock` untouched. For example, ABC,"Foo, Inc",12a gives the symbol ABC, the name "Foo,
// Inc " with a trailing blank, and the group 12. A line without a comma is a symbol alone, and an
// empty line gives a stock with empty fields.
bool ParseLine(std::string_view line, Stock &stock)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (!line.empty() && line.front() == '"')
        return false;
    // The caller reuses one Stock for all lines and the name and group are built by appending, so
    // old contents must go first.
    stock = {};
    const std::size_t comma = line.find(',');
    // npos is the largest size_t, so the minimum also cuts a line without a comma to 10
    // characters.
    stock.symbol = std::string(line.substr(0, std::min<std::size_t>(comma, 10)));
    if (comma == std::string_view::npos)
        return true;
    std::size_t k = comma + 1;
    bool quoted = k < line.size() && line[k] == '"';
    if (quoted)
        ++k;
    for (; k < line.size(); ++k) {
        char c = line[k];
        if (quoted) {
            // The closing quote turns into a blank, and from here a comma ends the name again.
            if (c == '"') {
                quoted = false;
                c = ' ';
            }
        } else if (c == ',') {
            break;
        }
        // Characters beyond 50 are dropped but still scanned, so that k reaches the comma before
        // the group.
        if (stock.name.size() < 50)
            stock.name += c;
    }
    if (k < line.size()) {
        // The group ends at the first character that is not a digit; a blank right after the comma
        // leaves it empty.
        for (++k; k < line.size() && std::isdigit(static_cast<unsigned char>(line[k])); ++k)
            if (stock.group.size() < 11)
                stock.group += line[k];
    }
    return true;
}

long long GroupNumber(const Stock &stock)
{
    // stoll throws on an empty string, hence the test. ParseLine keeps at most 11 digits, which
    // fit a long long.
    return stock.group.empty() ? 0 : std::stoll(stock.group);
}

} // namespace stock_list

namespace
{
using stock_list::Stock;

// The stocks of the last loading, for the life of the program.
std::vector<Stock> &Table()
{
    static std::vector<Stock> stocks;
    return stocks;
}

constexpr std::size_t kSearchLength = 127;

// Whether `search` is not above the first search.size() characters of `symbol`, case ignored.
bool NotBelow(const std::string &search, const std::string &symbol)
{
    for (std::size_t k = 0; k < search.size(); ++k) {
        const int a = std::tolower(static_cast<unsigned char>(search[k]));
        // A symbol shorter than the search is padded with 0, which is below every typed character:
        // for the search "ab", the symbol "A" is passed over, while "ABC" and "AC" are accepted.
        const int b = k < symbol.size() ? std::tolower(static_cast<unsigned char>(symbol[k])) : 0;
        if (a != b)
            return a < b;
    }
    return true;
}
} // namespace

TfrmList::TfrmList(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmList"));
    setWindowTitle(QStringLiteral("Stock List"));
    auto *column = new QVBoxLayout(this);
    OvcTable1 = new QTableWidget(0, 4, this);
    OvcTable1->setObjectName(QStringLiteral("OvcTable1"));
    OvcTable1->setHorizontalHeaderLabels({QString(), "Sym", "Name", "Group"});
    OvcTable1->verticalHeader()->hide();
    OvcTable1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OvcTable1->setSelectionBehavior(QAbstractItemView::SelectRows);
    OvcTable1->setSelectionMode(QAbstractItemView::SingleSelection);
    OvcTable1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    OvcTable1->setColumnWidth(0, 40);
    OvcTable1->setColumnWidth(1, 50);
    OvcTable1->setColumnWidth(2, 228);
    OvcTable1->setColumnWidth(3, 75);
    QHeaderView *heading = OvcTable1->horizontalHeader();
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setDefaultAlignment(Qt::AlignCenter);
    // Sorting is done from eventFilter instead, which also reports the mouse button, as the Group
    // column needs.
    heading->setSectionsClickable(false);
    QPalette colours = heading->palette();
    colours.setColor(QPalette::ButtonText, Qt::red);
    heading->setPalette(colours);
    // The heading receives its mouse events on its viewport, so the filter has to sit there and
    // not on the heading itself.
    heading->viewport()->installEventFilter(this);
    OvcTable1->installEventFilter(this);
    column->addWidget(OvcTable1, 1);
    auto *row = new QHBoxLayout;
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(OK);
    row->addStretch(1);
    column->addLayout(row);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    // The marker column shows which row is active.
    connect(OvcTable1, &QTableWidget::currentCellChanged, this, [this](int now, int, int was, int) {
        // item returns null for row -1 and for a row that no longer exists, so both ends of the
        // move are tested.
        if (QTableWidgetItem *old = OvcTable1->item(was, 0))
            old->setText(QString());
        if (QTableWidgetItem *marker = OvcTable1->item(now, 0))
            marker->setText(QStringLiteral("\u25B6"));
    });
    resize(440, 480);
}

// Empty until the first FormShow. The vector is replaced at each showing and reordered by heading
// clicks, so positions and references to elements do not outlast those.
const std::vector<Stock> &TfrmList::Stocks()
{
    return Table();
}

int TfrmList::ShowModal()
{
    FormShow();
    return ExecModal(*this);
}

void TfrmList::FormShow()
{
    search_.clear();
    // The list shows the file as it is now: a file gone or unreadable shows no stocks, not
    // those of an earlier showing.
    std::vector<Stock> stocks;
    if (std::string content; ReadWholeFile(ProgramFile("list.csv"), content)) {
        std::istringstream file(content);
        std::string line;
        Stock stock;
        while (std::getline(file, line))
            if (stock_list::ParseLine(line, stock))
                stocks.push_back(std::move(stock));
        // Symbols compare by character code, so capitals come before small letters; equal symbols
        // keep the order of the file.
        std::stable_sort(stocks.begin(), stocks.end(),
                         [](const Stock &a, const Stock &b) { return a.symbol < b.symbol; });
    }
    Table() = std::move(stocks);
    ShowStocks();
}

void TfrmList::ShowStocks()
{
    const std::vector<Stock> &stocks = Table();
    // The current row is remembered by number, not by stock: after a sort the same row stays
    // current and may hold another stock.
    const int current = OvcTable1->currentRow();
    OvcTable1->setRowCount(int(stocks.size()));
    for (int r = 0; r < int(stocks.size()); ++r) {
        const Stock &s = stocks[std::size_t(r)];
        const std::string *texts[] = {&s.symbol, &s.name, &s.group};
        // setItem deletes the item it replaces, so the old marker disappears with it.
        OvcTable1->setItem(r, 0, new QTableWidgetItem);
        for (int c = 0; c < 3; ++c)
            OvcTable1->setItem(r, c + 1, new QTableWidgetItem(ToQString(*texts[c])));
    }
    // With no current row, -1 becomes 0; row 9 of a list now 4 long becomes 3. An empty list must
    // be skipped, because clamp requires its upper bound not to be below the lower one.
    if (!stocks.empty())
        OvcTable1->setCurrentCell(std::clamp(current, 0, int(stocks.size()) - 1), 1);
    // The marker is set here as well, because currentCellChanged is not emitted when the current
    // cell stays the same.
    if (QTableWidgetItem *marker = OvcTable1->item(OvcTable1->currentRow(), 0))
        marker->setText(QStringLiteral("\u25B6"));
}

// Sorts the shared vector in place and redraws. The marker column, or a position outside all
// columns (-1), changes nothing. The sorts are stable, so ties keep their previous order.
void TfrmList::OvcTable1MouseUp(Qt::MouseButton button, const QPoint &pos)
{
    const int column = OvcTable1->horizontalHeader()->logicalIndexAt(pos);
    std::vector<Stock> &stocks = Table();
    auto by = [&](auto less) { std::stable_sort(stocks.begin(), stocks.end(), less); };
    switch (column) {
    case 1:
        by([](const Stock &a, const Stock &b) { return a.symbol < b.symbol; });
        break;
    case 2:
        by([](const Stock &a, const Stock &b) { return a.name < b.name; });
        break;
    case 3:
        // Groups compare as numbers, which puts 9 before 10. Within a group the right button
        // orders by name, any other by symbol.
        if (button == Qt::RightButton)
            by([](const Stock &a, const Stock &b) {
                const long long ga = GroupNumber(a), gb = GroupNumber(b);
                return ga != gb ? ga < gb : a.name < b.name;
            });
        else
            by([](const Stock &a, const Stock &b) {
                const long long ga = GroupNumber(a), gb = GroupNumber(b);
                return ga != gb ? ga < gb : a.symbol < b.symbol;
            });
        break;
    default:
        return;
    }
    ShowStocks();
}

void TfrmList::OvcTable1KeyPress(char key)
{
    const bool backspace = key == '\b';
    const bool wordChar = std::isalnum(static_cast<unsigned char>(key)) != 0;
    if (backspace && !search_.empty())
        search_.pop_back();
    else if (wordChar && search_.size() < kSearchLength)
        search_ += key;
    if (backspace || wordChar) {
        const std::vector<Stock> &stocks = Table();
        // Row 0 is the heading row, which holds no symbol: only an empty search stops there.
        int row = int(stocks.size());
        if (search_.empty()) {
            row = 0;
        } else {
            // Takes the first match in the order shown. With AB, CD and EF, the search "c" stops
            // at row 1; "x" matches none, so row stays 3 and is cut to 2, the last row.
            for (int i = 0; i < int(stocks.size()); ++i)
                if (NotBelow(search_, stocks[std::size_t(i)].symbol)) {
                    row = i;
                    break;
                }
        }
        // Column 1 is the least allowed, which keeps the current cell out of the marker column.
        if (!stocks.empty())
            OvcTable1->setCurrentCell(std::min(row, int(stocks.size()) - 1),
                                      std::max(1, OvcTable1->currentColumn()));
    }
    setWindowTitle(ToQString(Format("Stock List - Search = %s", search_)));
}

bool TfrmList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == OvcTable1->horizontalHeader()->viewport() &&
        event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        OvcTable1MouseUp(mouse->button(), mouse->position().toPoint());
        // False lets the heading finish its own handling of the release.
        return false;
    }
    if (watched == OvcTable1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys such as the arrows carry no text and skip this block; characters beyond ASCII are
        // left out because they would not survive the cast to char.
        if (text.size() == 1 && text[0].unicode() < 0x80) {
            const char key = char(text[0].unicode());
            OvcTable1KeyPress(key);
            // Keys used by the search stop here, so the table does not start its own keyboard
            // search with them; others, such as Enter, go on to the table.
            return key == '\b' || std::isalnum(static_cast<unsigned char>(key));
        }
    }
    return QDialog::eventFilter(watched, event);
}
