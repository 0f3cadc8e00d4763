/*
 * Builds the modal setup dialog and carries its choices between the controls, the front chart and
 * the main window. ShowModal runs FormShow, the modal loop and then FormClose. FormShow loads the
 * controls and, for a chart whose Reference is negative, runs the symbol look-up and stores a hit
 * right away. Button2Click finds the symbol in a CSV file and selects the matching row, while
 * Button1Click writes the controls back and repaints the chart. The list shows a market table in
 * table order, so a list row number serves directly as a table index, and the list must be
 * refilled whenever the table changes.
 */
#include "TfrmZarvo.h"

#include "chart/TMDIChild.h"
#include "chart/market_tables.h"
#include "core/files.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/custom_colors.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cctype>
#include <cstdlib>

namespace
{
// The DataType value for which the look-up takes its symbol from the chart's LongSymbol instead of
// ZarvoSetupSymbol.
constexpr int kAsciiData = 6;
constexpr size_t kLineChunk = 254; // lines are read this many characters at a time

// The lowest byte of a colour is its red part, so it has to come first in the #rrggbb text: 255
// becomes #ff0000, 65280 becomes #00ff00 and 0xFFFF becomes #ffff00. The width of 2 with '0' as
// fill keeps small parts at two digits.
QString ColorStyle(int color)
{
    return QStringLiteral("background-color: #%1%2%3; border: 1px solid black;")
        .arg(color & 0xFF, 2, 16, QChar('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QChar('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QChar('0'));
}

// Counts up to the row whose key is 0. The table must not be null and must end with such a row, or
// the loop runs past its end.
int RowCount(const chart::MarketRow *table)
{
    int n = 0;
    while (table[n].key != 0)
        ++n;
    return n;
}

// The lines of a look-up file as a reader of 254 characters at a time sees them: the rest of a
// longer line comes as a further line.
std::vector<std::string> LookupLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // The carriage return goes before the line is cut up, so it neither counts towards the 254
        // characters nor ends up in the last piece.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The body runs at least once, so an empty line still gives one empty entry. A line of 300
        // characters gives pieces of 254 and 46, and one of exactly 254 gives a single piece.
        do {
            lines.push_back(line.substr(0, kLineChunk));
            line = line.size() > kLineChunk ? line.substr(kLineChunk) : std::string();
        } while (!line.empty());
    }
    return lines;
}

// The name serves to find a commodity row and the number to find a stock-group row.
struct LookupEntry {
    std::string name;
    int number = 0;
};

// Splits "symbol, name, number" where the name may be quoted and hold commas. False when the
// line has no comma after its symbol.
bool ParseLookupLine(const std::string &line, std::string &symbol, LookupEntry &entry)
{
    const size_t comma = line.find(',');
    if (comma == std::string::npos)
        return false;
    symbol = TrimLeft(line.substr(0, comma));
    size_t i = comma + 1;
    std::string name;
    // The quote counts only directly after the first comma. With GC,"Gold, NY",12 the comma inside
    // the quotes is passed over, the name becomes Gold, NY and the number 12.
    if (i < line.size() && line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        // Without a closing quote the rest of the line is the name. Setting i to the line's length
        // makes the search below find no comma, so the number stays 0.
        if (close == std::string::npos) {
            name = line.substr(i + 1);
            i = line.size();
        } else {
            // The added blank separates the quoted part from any text between the closing quote
            // and the next comma; TrimRight drops it when nothing follows.
            name = line.substr(i + 1, close - i - 1) + " ";
            i = close + 1;
        }
    }
    const size_t next = line.find(',', i);
    name += line.substr(i, next == std::string::npos ? std::string::npos : next - i);
    entry.name = TrimRight(name);
    entry.number = 0;
    // atoi stops at the first character that is no digit and gives 0 when there is no number, so
    // text after the number does no harm.
    if (next != std::string::npos)
        entry.number = std::atoi(line.c_str() + next + 1);
    return true;
}
} // namespace

TfrmZarvo::TfrmZarvo(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmZarvo"));
    setWindowTitle(QStringLiteral("Zarvo Setup"));
    setFixedSize(536, 348);

    GroupBox1 = new QGroupBox(QStringLiteral(" Turning Point Types  "), this);
    GroupBox1->setGeometry(48, 32, 185, 121);
    auto box = [](QWidget *parent, const char *name, const char *caption, int y) {
        auto *b = new QCheckBox(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(12, y, 130, 20);
        return b;
    };
    CheckBox6 = box(GroupBox1, "CheckBox6", "Short Term", 18);
    OvcNumberEdit1 = new QSpinBox(GroupBox1);
    OvcNumberEdit1->setObjectName(QStringLiteral("OvcNumberEdit1"));
    OvcNumberEdit1->setGeometry(120, 18, 50, 20);
    CheckBox1 = box(GroupBox1, "CheckBox1", "Intermediate Term", 42);
    CheckBox2 = box(GroupBox1, "CheckBox2", "Medium Term", 66);
    CheckBox3 = box(GroupBox1, "CheckBox3", "Long Term", 90);
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    CheckBox3->setChecked(true);
    auto panel = [this](const char *name, int y) {
        auto *p = new QPushButton(GroupBox1);
        p->setObjectName(QString::fromLatin1(name));
        p->setGeometry(150, y + 1, 17, 17);
        // The flat button serves as a colour swatch; SetPanelColor paints it through a style
        // sheet.
        p->setFlat(true);
        // A colour panel is clicked, never focused: Enter is not its to take.
        p->setFocusPolicy(Qt::NoFocus);
        p->setAutoDefault(false);
        return p;
    };
    IMTpanel = panel("IMTpanel", 42);
    MDMpanel = panel("MDMpanel", 66);
    LNGpanel = panel("LNGpanel", 90);

    GroupBox2 = new QGroupBox(QStringLiteral(" Asset Type "), this);
    GroupBox2->setGeometry(48, 176, 185, 89);
    RadioButton1 = new QRadioButton(QStringLiteral("Commodities"), GroupBox2);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(16, 24, 150, 20);
    RadioButton2 = new QRadioButton(QStringLiteral("Stocks"), GroupBox2);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(16, 52, 150, 20);
    // The dialog decides which of the two is checked (a chart may have neither).
    RadioButton1->setAutoExclusive(false);
    RadioButton2->setAutoExclusive(false);
    RadioButton1->setChecked(true);

    GroupBox3 = new QGroupBox(QStringLiteral(" Select "), this);
    GroupBox3->setGeometry(288, 40, 217, 233);
    ListHeader = new QLabel(QStringLiteral("Commodities"), GroupBox3);
    ListHeader->setGeometry(8, 18, 201, 16);
    OvcVirtualListBox1 = new QListWidget(GroupBox3);
    OvcVirtualListBox1->setObjectName(QStringLiteral("OvcVirtualListBox1"));
    OvcVirtualListBox1->setGeometry(8, 36, 201, 189);
    // A fixed-width font keeps the names in one column, since the row numbers are padded to two
    // places.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    OvcVirtualListBox1->setFont(mono);

    CheckBox5 = new QCheckBox(QStringLiteral("ITD Lines Shown"), this);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setGeometry(56, 280, 150, 20);
    CheckBox4 = new QCheckBox(QStringLiteral(" Show STD DEV Bars"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox4->setGeometry(272, 280, 180, 20);
    // Stays hidden and disabled until FormShow turns it on.
    CheckBox4->setEnabled(false);
    CheckBox4->setVisible(false);

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(135, 304, 75, 25);
    Button2 = new QPushButton(QStringLiteral("&Look Up"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(328, 304, 75, 25);

    // These use clicked, which setChecked does not emit, so FormShow can set the radio buttons
    // without a handler refilling the list behind its back.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(IMTpanel, &QPushButton::clicked, this, [this] { IMTpanelClick(); });
    connect(MDMpanel, &QPushButton::clicked, this, [this] { MDMpanelClick(); });
    connect(LNGpanel, &QPushButton::clicked, this, [this] { LNGpanelClick(); });
}

TfrmZarvo &TfrmZarvo::Instance(TMainForm &main)
{
    // The dialog is a child of the main window and is deleted with it. QPointer then turns null by
    // itself, so the next call makes a new dialog instead of using a dead one.
    static QPointer<TfrmZarvo> instance;
    if (!instance || instance->parent() != &main) {
        instance = new TfrmZarvo(&main);
        instance->setWindowFlag(Qt::Dialog);
    }
    return *instance;
}

// FormShow has to run before the modal loop, since it fills the controls and pauses live updates,
// which FormClose resumes. A failed first look-up therefore shows its message before the dialog
// appears.
int TfrmZarvo::ShowModal()
{
    FormShow();
    const int result = ExecModal(*this);
    FormClose();
    return result;
}

// Null without a main window, without a chart in front, or when the front window holds another
// kind of widget; callers test for that.
TMDIChild *TfrmZarvo::FrontChart() const
{
    if (!MainForm)
        return nullptr;
    QMdiSubWindow *sub = MainForm->FirstChart();
    return sub ? dynamic_cast<TMDIChild *>(sub->widget()) : nullptr;
}

// Commodities win if both buttons are checked, and null comes back when neither is.
const chart::MarketRow *TfrmZarvo::CheckedTable() const
{
    if (RadioButton1->isChecked())
        return chart::CommodityTable();
    if (RadioButton2->isChecked())
        return chart::StockGroupTable();
    return nullptr;
}

// Uses the same text format as FillList, so the two must change together. An index outside the
// table, or no checked type, gives an empty string.
std::string TfrmZarvo::OvcVirtualListBox1GetItem(int Index) const
{
    const chart::MarketRow *table = CheckedTable();
    if (!table || Index < 0 || Index >= RowCount(table))
        return "";
    return Format("%2d. %s", static_cast<int>(table[Index].number), table[Index].name);
}

// Adds the rows in table order without sorting, because SelectedRow's result is used to index the
// same table. It ends with nothing selected, so a caller that wants a row selected must do that
// afterwards.
void TfrmZarvo::FillList(bool commodities)
{
    ListHeader->setText(commodities ? QStringLiteral("Commodities")
                                    : QStringLiteral("Stock Groups"));
    const chart::MarketRow *table =
        commodities ? chart::CommodityTable() : chart::StockGroupTable();
    OvcVirtualListBox1->clear();
    for (int i = 0; i < RowCount(table); ++i)
        OvcVirtualListBox1->addItem(
            ToQString(Format("%2d. %s", static_cast<int>(table[i].number), table[i].name)));
    OvcVirtualListBox1->setCurrentRow(-1);
    OvcVirtualListBox1->clearSelection();
}

// Selects the first row with this key. The list must already show the same table, and a key that
// is not found leaves the selection as it was.
void TfrmZarvo::SelectKey(const chart::MarketRow *table, int key)
{
    for (int i = 0; table[i].key != 0; ++i)
        if (table[i].key == key) {
            OvcVirtualListBox1->setCurrentRow(i);
            return;
        }
}

// A list can have a current item that is not selected, so both are tested before a row counts as
// chosen.
int TfrmZarvo::SelectedRow() const
{
    const QListWidgetItem *item = OvcVirtualListBox1->currentItem();
    return item && item->isSelected() ? OvcVirtualListBox1->row(item) : -1;
}

// Clicking a button that is already checked would switch it off, as exclusion is off, so it is
// checked again here. Refilling the list drops the selected row.
void TfrmZarvo::RadioButton1Click()
{
    RadioButton1->setChecked(true);
    RadioButton2->setChecked(false);
    FillList(true);
}

void TfrmZarvo::RadioButton2Click()
{
    RadioButton2->setChecked(true);
    RadioButton1->setChecked(false);
    FillList(false);
}

// The number is kept as a property and the style sheet only displays it, so PanelColor never has
// to read a colour back out of the style text.
void TfrmZarvo::SetPanelColor(QPushButton *panel, int color)
{
    panel->setProperty("color", color);
    panel->setStyleSheet(ColorStyle(color));
}

int TfrmZarvo::PanelColor(const QPushButton *panel) const
{
    return panel->property("color").toInt();
}

// A new colour stays in the panel for now; Button1Click is what hands it to the main window.
void TfrmZarvo::PanelClick(QPushButton *panel)
{
    int color = PanelColor(panel);
    if (ChooseColor(color))
        SetPanelColor(panel, color);
}

void TfrmZarvo::IMTpanelClick()
{
    PanelClick(IMTpanel);
}
void TfrmZarvo::MDMpanelClick()
{
    PanelClick(MDMpanel);
}
void TfrmZarvo::LNGpanelClick()
{
    PanelClick(LNGpanel);
}

void TfrmZarvo::FormShow()
{
    // Live updates stay off while the dialog is open; FormClose turns them on again.
    if (MainForm)
        MainForm->LiveUpdates = false;
    setWindowTitle(ToQString("Zarvo Setup for  " + ZarvoSetupName));
    TMDIChild *c = FrontChart();
    CheckBox6->setEnabled(false);
    CheckBox6->setChecked(false);
    // Without a chart the boxes keep the state they had before.
    if (c) {
        CheckBox1->setChecked(c->ShowIMT);
        CheckBox2->setChecked(c->ShowMDM);
        CheckBox3->setChecked(c->ShowLNG);
        CheckBox5->setChecked(c->IMTlines);
    }
    CheckBox4->setEnabled(true);
    CheckBox4->setVisible(true);
    CheckBox4->setChecked(MainForm && MainForm->StdDevBars);
    if (c) {
        // If both flags are set, stocks win: RadioButton2Click checks Stocks, unchecks Commodities
        // and fills the stock list. If neither is set, both buttons end up unchecked and the list
        // is not refilled here.
        auto takeFlags = [this](bool comm, bool stock) {
            RadioButton1->setChecked(comm);
            RadioButton2->setChecked(stock && !comm);
            if (stock)
                RadioButton2Click();
            else if (comm)
                RadioButton1Click();
            if (comm && stock)
                RadioButton1->setChecked(false);
        };
        // A negative Reference means that no market is chosen yet. The chart then starts from the
        // asset type last confirmed with OK, and its symbol is looked up at once.
        if (c->Reference < 0) {
            c->Comm = MainForm ? MainForm->LastComm : true;
            c->Stock = MainForm ? MainForm->LastStock : false;
            takeFlags(c->Comm, c->Stock);
            Button2Click();
            const int row = SelectedRow();
            // Written at once: the choice stays even if the dialog is closed without OK.
            if (row >= 0) {
                if (c->Comm)
                    c->Reference = chart::CommodityTable()[row].key;
                if (c->Stock)
                    c->Reference = chart::StockGroupTable()[row].key;
            }
        } else {
            takeFlags(c->Comm, c->Stock);
        }
        // The list is now rebuilt from the chart's stored flags and key, whichever branch ran. A
        // row just found by the look-up is selected again through its key; with Reference still
        // negative, none is expected to match.
        OvcVirtualListBox1->setCurrentRow(-1);
        OvcVirtualListBox1->clearSelection();
        if (c->Comm) {
            FillList(true);
            SelectKey(chart::CommodityTable(), c->Reference);
        }
        if (c->Stock) {
            FillList(false);
            SelectKey(chart::StockGroupTable(), c->Reference);
        }
    }
    SetPanelColor(IMTpanel, MainForm ? MainForm->ImtColor : 255);
    SetPanelColor(MDMpanel, MainForm ? MainForm->MdmColor : 65280);
    SetPanelColor(LNGpanel, MainForm ? MainForm->LngColor : 0xFFFF);
    // The dialog opens on Look Up, so Enter looks the symbol up again.
    Button2->setFocus();
}

void TfrmZarvo::Button2Click()
{
    const bool commodities = RadioButton1->isChecked();
    const bool stocks = RadioButton2->isChecked();
    TMDIChild *c = FrontChart();
    std::string source = ZarvoSetupSymbol;
    if (DataType == kAsciiData && c) {
        // The long symbol is asked for only while the chart has none, and then kept in the chart
        // for later look-ups.
        if (c->LongSymbol.empty() && ReaderTable.GetLongSymbol)
            if (const char *s = ReaderTable.GetLongSymbol(c->DataIndex))
                c->LongSymbol = TrimRight(s);
        source = c->LongSymbol;
    }
    // At most 19 characters are taken and then cut at the first blank, so "GC Gold" is looked up
    // as "GC". Without a blank the whole piece is kept.
    std::string symbol = source.substr(0, 19);
    symbol = symbol.substr(0, symbol.find(' '));
    // The old selection must go first, or a failed look-up would leave it standing and the test at
    // the end would take it for a hit.
    OvcVirtualListBox1->setCurrentRow(-1);
    OvcVirtualListBox1->clearSelection();
    if (!commodities && !stocks)
        return;

    std::string text;
    // A file that cannot be read is not reported separately; it ends in the same "not found"
    // message.
    if (ReadWholeFile(ProgramFile(commodities ? "clist.csv" : "list.csv"), text)) {
        const std::vector<std::string> lines = LookupLines(text);
        // Starts at 1 because the first line is not treated as an entry.
        for (size_t i = 1; i < lines.size(); ++i) {
            std::string first;
            LookupEntry entry;
            if (!ParseLookupLine(lines[i], first, entry) || !SameText(first, symbol))
                continue;
            const chart::MarketRow *table =
                commodities ? chart::CommodityTable() : chart::StockGroupTable();
            // Fills the list from the table searched below, so that r is the right row in both.
            FillList(commodities);
            for (int r = 0; table[r].key != 0; ++r) {
                // Commodities are matched by name and stocks by group number: an entry with number
                // 12 selects the first stock row whose number is 12.
                if (commodities ? SameText(table[r].name, entry.name)
                                : table[r].number == entry.number) {
                    OvcVirtualListBox1->setCurrentRow(r);
                    break;
                }
            }
            // Only the first line with the symbol counts, even when its name or number matched no
            // row.
            break;
        }
    }
    // Reached with no selection when the file, the symbol's line or the table row is missing. The
    // message shows the full source text, not the shortened symbol.
    if (SelectedRow() < 0)
        MessageBox(std::string(commodities ? "Commodity" : "Stock") + " Symbol  *" + source +
                       "*  not found",
                   "Error", MB_OK);
}

void TfrmZarvo::Button1Click()
{
    const int row = SelectedRow();
    const bool anyTerm = CheckBox1->isChecked() || CheckBox2->isChecked() || CheckBox3->isChecked();
    // This only informs the user: the settings are still stored and the dialog still closes.
    if (row < 0 && anyTerm)
        MessageBox(" No Commodity or Stock Selected ", "Error", MB_OK);
    TMDIChild *c = FrontChart();
    if (c) {
        // Without a selected row no term is shown, whatever the boxes say, because there is no
        // market to ask points for.
        c->ShowIMT = row >= 0 && CheckBox1->isChecked();
        c->ShowMDM = row >= 0 && CheckBox2->isChecked();
        c->ShowLNG = row >= 0 && CheckBox3->isChecked();
        c->IMTlines = CheckBox5->isChecked();
        c->Comm = RadioButton1->isChecked();
        c->Stock = RadioButton2->isChecked();
    }
    if (MainForm) {
        // Kept for the next chart that has no Reference, whose FormShow starts from LastComm and
        // LastStock.
        MainForm->StdDevBars = CheckBox4->isChecked();
        MainForm->LastComm = RadioButton1->isChecked();
        MainForm->LastStock = RadioButton2->isChecked();
    }
    if (c) {
        const chart::MarketRow *table = CheckedTable();
        if (row < 0 || !table || row >= RowCount(table)) {
            // A Reference of -1 makes RequestTurningPoints skip the chart and FormShow look its
            // symbol up next time.
            c->Reference = -1;
            c->UseShort = -1;
        } else {
            c->Reference = table[row].key;
        }
        // True when the row's name begins with FOREX in capitals; a shorter name simply compares
        // unequal.
        c->Forex = row >= 0 && table && row < RowCount(table) &&
                   std::string(table[row].name).compare(0, 5, "FOREX") == 0;
    }
    // The colours must be stored before the repaint below, because the turning-point pass reads
    // them from the main window.
    if (MainForm) {
        MainForm->ImtColor = PanelColor(IMTpanel);
        MainForm->MdmColor = PanelColor(MDMpanel);
        MainForm->LngColor = PanelColor(LNGpanel);
    }
    if (c) {
        // The pass clears only the series of terms it asks for, so a term just switched off would
        // keep its old points without this. The repaint then places the shown terms anew.
        c->LNGseries->Clear();
        c->MDMseries->Clear();
        c->IMTseries->Clear();
        c->Chart1->Repaint();
    }
    accept();
}

// Sets the flag to true outright; it does not bring back the value from before the dialog.
void TfrmZarvo::FormClose()
{
    if (MainForm)
        MainForm->LiveUpdates = true;
}
