/*
 * Builds three dialogs for choosing what data the program reads: the data type, the layout of
 * ASCII files and the items to work with. The first writes its choice to the global DataType,
 * which the item dialog passes to PreselectItems when it is shown. The ASCII dialog loads its
 * settings in the constructor and saves them in done. The item dialog is filled by FormShow, not
 * by its constructor, and exchanges its lines with the main window's ComboBox1 and the folder list
 * file.
 */
#include "data_source_dialogs.h"

#include "core/files.h"
#include "core/ini.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "data_types.h"
#include "globals.h"
#include "main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
QPushButton *AddButton(QWidget *parent, QLayout *layout, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes the buttons of a dialog auto-default, so the focused one would take Enter; turning
    // this off leaves Enter to the button marked with setDefault.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

QFont FixedFont()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it on
// every way out of the scope, exceptions included.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Characters 1 to 24 of an item line: the name, its blank and three characters of the symbol.
std::string NameKey(const std::string &line)
{
    return line.substr(0, 24);
}
// Characters 29 to 34: the period letter and the contract month.
std::string MonthKey(const std::string &line)
{
    // The length test comes first because substr throws when its start lies past the end; a short
    // line yields an empty month.
    return line.size() > 28 ? line.substr(28, 6) : std::string();
}
} // namespace

// --- Data Type ---

TfrmDataType::TfrmDataType(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDataType"));
    setWindowTitle(QStringLiteral("Select data Type"));
    auto *column = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(ListBox1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *ok = AddButton(this, row, "BitBtn1", "OK");
    ok->setDefault(true); // an OK button: Enter presses it
    QPushButton *cancel = AddButton(this, row, "BitBtn2", "Cancel");
    column->addLayout(row);
    // The choice is stored before accept closes the dialog, so DataType is already current when
    // the caller goes on. Cancel skips this step and leaves DataType alone.
    connect(ok, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    ListBox1->clear();
    // The row with code 99 ends the table and is not listed. List rows and table rows therefore
    // share their index, which BitBtn1Click uses to get from a row back to its code.
    for (int r = 0; DataTypeTable[r].Code != 99; ++r) {
        ListBox1->addItem(QString::fromLatin1(DataTypeTable[r].Name));
        if (DataTypeTable[r].Code == DataType)
            ListBox1->setCurrentRow(r);
    }
    setFixedSize(360, 320); // a dialog border: not resizable
}

void TfrmDataType::BitBtn1Click()
{
    int row = ListBox1->currentRow();
    // Without a current item the row is -1, and the range tests must come before item(row) is
    // used. A current row may also be deselected, in which case DataType keeps its value.
    if (row >= 0 && row < kDataTypeRows && ListBox1->item(row)->isSelected())
        DataType = DataTypeTable[row].Code;
}

// --- ASCII options ---

TfrmASCII::TfrmASCII(QWidget *owner, std::string settingsIniPath)
    : QDialog(owner), iniPath_(std::move(settingsIniPath))
{
    static const char *const kDates[] = {"YYMMDD",     "MMDDYY",   "MM/DD/YY",
                                         "MM/DD/YYYY", "YYYYMMDD", "MMDDYYYY"};
    static const char *const kExtensions[] = {"*.AC9", "*.TXT", "*.PRN", "*.CSV", "*.CSF"};
    setObjectName(QStringLiteral("frmASCII"));
    setWindowTitle(QStringLiteral("ASCII setup"));
    auto *column = new QVBoxLayout(this);
    auto *options = new QGroupBox(QStringLiteral("ASCII Options:  "), this);
    auto *optionRows = new QVBoxLayout(options);
    auto *groups = new QHBoxLayout;
    auto *dates = new QGroupBox(QStringLiteral("Date Format: "), options);
    auto *dateColumn = new QVBoxLayout(dates);
    for (int i = 0; i < 6; ++i) {
        DateFormat[i] = new QRadioButton(QString::fromLatin1(kDates[i]), dates);
        // Object names count from 1 while the arrays count from 0; the stored settings use the
        // numbers from 1 too.
        DateFormat[i]->setObjectName(QStringLiteral("DateFormat%1").arg(i + 1));
        dateColumn->addWidget(DateFormat[i]);
    }
    auto *extensions = new QGroupBox(QStringLiteral("File Extension: "), options);
    auto *extColumn = new QVBoxLayout(extensions);
    for (int i = 0; i < 5; ++i) {
        Extension[i] = new QRadioButton(QString::fromLatin1(kExtensions[i]), extensions);
        Extension[i]->setObjectName(QStringLiteral("Extension%1").arg(i + 1));
        extColumn->addWidget(Extension[i]);
    }
    auto *record = new QGroupBox(QStringLiteral("  Record  "), options);
    auto *recordColumn = new QVBoxLayout(record);
    auto check = [&](QWidget *parent, QVBoxLayout *layout, const char *name, const char *caption) {
        auto *c = new QCheckBox(QString::fromLatin1(caption), parent);
        c->setObjectName(QString::fromLatin1(name));
        layout->addWidget(c);
        return c;
    };
    SymInRecord = check(record, recordColumn, "SymInRecord", "Sym is in record");
    OpenNotInRecord = check(record, recordColumn, "OpenNotInRecord", "Open is NOT in record");
    TimeInRecord = check(record, recordColumn, "TimeInRecord", "Time is in record");
    groups->addWidget(dates);
    groups->addWidget(extensions);
    groups->addWidget(record);
    optionRows->addLayout(groups);
    IntraDay = check(options, optionRows, "IntraDay", "Use Data as IntraDay Data");
    column->addWidget(options);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *ok = AddButton(this, row, "BitBtn1", "OK");
    ok->setDefault(true); // an OK button: Enter presses it
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Design-time selections.
    DateFormat[0]->setChecked(true);
    // These choices last only if the number read below is out of range: format and extension start
    // at 1, so an ini file that cannot be opened selects *.AC9, not this one.
    Extension[4]->setChecked(true);

    // The box is hidden and disabled, and its state is neither loaded here nor saved by done.
    IntraDay->setChecked(false);
    IntraDay->setEnabled(false);
    IntraDay->setVisible(false);
    int format = 1, extension = 1, type = 3, time = 0;
    bool sym = false;
    try {
        TIniFile ini(iniPath_);
        format = ini.ReadInteger("ASCII", "Format", 1);
        extension = ini.ReadInteger("ASCII", "Extension", 1);
        type = ini.ReadInteger("ASCII", "Type", 3);
        sym = ini.ReadBool("ASCII", "Sym", false);
        time = ini.ReadInteger("ASCII", "Time", 0);
    } catch (...) {
        // An unreadable file leaves the values read so far and the defaults.
    }
    // The range test guards the array index against whatever number the file holds; format 3
    // checks DateFormat[2].
    if (format >= 1 && format <= 6)
        DateFormat[format - 1]->setChecked(true);
    if (extension >= 1 && extension <= 5)
        Extension[extension - 1]->setChecked(true);
    // Type 4 means that the open is missing from the record; any other number leaves the box
    // clear, and done writes 3 for that case.
    OpenNotInRecord->setChecked(type == 4);
    SymInRecord->setChecked(sym);
    TimeInRecord->setChecked(time == 1);
}

// QDialog sends accept and reject through done, so the options are saved when the dialog is
// dismissed with Escape as well as with OK.
void TfrmASCII::done(int result)
{
    // Gives the number of the checked button from 1, as the constructor expects it back, or 0 when
    // none is checked, which the constructor's range test ignores.
    auto selected = [](QRadioButton *const *buttons, int n) {
        for (int i = 0; i < n; ++i)
            if (buttons[i]->isChecked())
                return i + 1;
        return 0;
    };
    try {
        TIniFile ini(iniPath_);
        ini.WriteInteger("ASCII", "Format", selected(DateFormat, 6));
        ini.WriteInteger("ASCII", "Extension", selected(Extension, 5));
        ini.WriteInteger("ASCII", "Type", OpenNotInRecord->isChecked() ? 4 : 3);
        ini.WriteBool("ASCII", "Sym", SymInRecord->isChecked());
        ini.WriteInteger("ASCII", "Time", TimeInRecord->isChecked() ? 1 : 0);
    } catch (...) {
        // The options stay as they were stored; the dialog still closes.
    }
    QDialog::done(result);
}

// --- Select Items ---

TfrmSetup::TfrmSetup(TMainForm &mainForm) : QDialog(&mainForm), main_(mainForm)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    auto *column = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Select Items "), this);
    auto *groupColumn = new QVBoxLayout(group);
    CheckListBox = new QListWidget(group);
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    CheckListBox->setFont(FixedFont());
    groupColumn->addWidget(CheckListBox);
    column->addWidget(group);
    auto *row = new QHBoxLayout;
    QPushButton *all = AddButton(this, row, "Button1", "All");
    QPushButton *none = AddButton(this, row, "Button2", "None");
    row->addStretch(1);
    QPushButton *ok = AddButton(this, row, "BitBtn1", "OK");
    ok->setDefault(true); // an OK button: Enter presses it
    column->addLayout(row);
    connect(all, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(none, &QPushButton::clicked, this, [this] { Button2Click(); });
    // There is no Cancel button: closing the dialog another way skips BitBtn1Click, so the folder
    // list file keeps its lines.
    connect(ok, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    setFixedSize(480, 420); // a dialog border: not resizable
}

// Reloads the combo box from the saved list, lists the reader's items unticked, then ticks those
// that both lists share. It starts from empty lists each time, so it can run again whenever the
// dialog is shown.
void TfrmSetup::FormShow()
{
    QComboBox *combo = main_.ComboBox1;
    try {
        TStringList lines;
        lines.LoadKeptFile(ProgramFile(main_.FolderListFile));
        combo->clear();
        for (const std::string &l : lines.Lines())
            combo->addItem(ToQString(l));
    } catch (...) {
        // The load can throw before the clear above is reached, so entries from an earlier list
        // are removed here.
        combo->clear();
    }
    // Qt selects the first entry added to an empty combo box; this takes the selection back.
    combo->setCurrentIndex(-1);
    CheckListBox->clear();
    std::vector<std::string> checkLines;
    // Without an item list the check list stays empty, and the steps below have nothing to tick.
    if (main_.ItemList)
        checkLines = main_.ItemList->Lines();
    for (const std::string &l : checkLines) {
        // Passing the list as parent appends the item and hands over its ownership. Row j
        // therefore stands for checkLines[j], as the ticks further down require.
        auto *item = new QListWidgetItem(ToQString(l), CheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    WaitCursor wait;
    std::vector<std::string> comboLines;
    for (int i = 0; i < combo->count(); ++i)
        comboLines.push_back(FromQString(combo->itemText(i)));
    std::vector<bool> ticks = PreselectItems(comboLines, checkLines, DataType);
    bool any = false;
    for (size_t j = 0; j < ticks.size(); ++j)
        if (ticks[j]) {
            CheckListBox->item(int(j))->setCheckState(Qt::Checked);
            any = true;
        }
    // When no saved line matches, as on a first run with no saved list, every item is ticked.
    if (!any)
        Button1Click();
}

void TfrmSetup::Button1Click()
{
    for (int j = 0; j < CheckListBox->count(); ++j)
        CheckListBox->item(j)->setCheckState(Qt::Checked);
}

void TfrmSetup::Button2Click()
{
    for (int j = 0; j < CheckListBox->count(); ++j)
        CheckListBox->item(j)->setCheckState(Qt::Unchecked);
}

// Rebuilds the combo box from the ticked rows in list order and saves the same lines to the file
// that FormShow loads. With nothing ticked both end up without lines, and FormShow then falls back
// to ticking everything.
void TfrmSetup::BitBtn1Click()
{
    QComboBox *combo = main_.ComboBox1;
    combo->clear();
    TStringList lines;
    for (int j = 0; j < CheckListBox->count(); ++j)
        if (CheckListBox->item(j)->checkState() == Qt::Checked) {
            combo->addItem(CheckListBox->item(j)->text());
            lines.Add(FromQString(CheckListBox->item(j)->text()));
        }
    combo->setCurrentIndex(-1);
    try {
        lines.SaveToFile(ProgramFile(main_.FolderListFile));
    } catch (...) {
        // The combo box holds the ticked lines for this run.
    }
}

// Returns one flag for each check line. Type 0 walks both lists once and needs them sorted by name
// key in CompareText order; a line out of order could be passed over. Other types need no order,
// because each combo line is compared with the whole check list.
std::vector<bool> PreselectItems(const std::vector<std::string> &comboLines,
                                 const std::vector<std::string> &checkLines, int dataType)
{
    std::vector<bool> ticks(checkLines.size(), false);
    if (dataType != 0) {
        for (const std::string &c : comboLines)
            for (size_t j = 0; j < checkLines.size(); ++j)
                if (SameText(c, checkLines[j])) {
                    ticks[j] = true;
                    // Only the first of several equal check lines is ticked.
                    break;
                }
        return ticks;
    }
    // Both lists are in the reader's order, so one pass over each finds the lines they share.
    size_t i = 0, j = 0;
    while (i < comboLines.size() && j < checkLines.size()) {
        const std::string &c = comboLines[i];
        // The name decides which list moves on. The one with the smaller key has no partner in the
        // other, so its line is skipped.
        int order = CompareText(NameKey(c), NameKey(checkLines[j]));
        if (order > 0) {
            ++j;
        } else if (order < 0) {
            // A saved item that the reader no longer lists is passed over here and ticks nothing.
            ++i;
        } else if (MonthKey(c) == MonthKey(checkLines[j])) {
            // Both lists move on together, so one combo line ticks one check line at most.
            ticks[j] = true;
            ++i;
            ++j;
        } else {
            // Same item, another month: move on in the check list only while the combo line's
            // month is still ahead there; a month the check list lacks moves on in the combo box.
            bool ahead = false;
            // The search ends at the first line of another item. Take months 03 and 07 in the
            // combo box against 01, 03 and 05: 03 lies ahead of 01, so the check list moves on and
            // 03 is ticked; 07 is not found after 05, so the combo box moves on and 05 stays
            // unticked.
            for (size_t k = j + 1;
                 k < checkLines.size() && CompareText(NameKey(checkLines[k]), NameKey(c)) == 0; ++k)
                if (MonthKey(checkLines[k]) == MonthKey(c)) {
                    ahead = true;
                    break;
                }
            if (ahead)
                ++j;
            else
                ++i;
        }
    }
    return ticks;
}
