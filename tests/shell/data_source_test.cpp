// The main window's data source driven as a user drives it: dialogs answered by script through
// the modal-dialog hook, reader plug-ins loaded from a temporary program folder.
#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"
#include "core/stringlist.h"
#include "services/csi_auto_proxy.h"
#include "services/vendor_settings.h"
#include "shell/chart_window.h"
#include "shell/data_source_dialogs.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/program_files.h"
#include "ui/messagebox.h"
#include "ui/mru.h"
#include "vendor_files.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace varnak::vendorfiles;

namespace
{
using DialogStep = std::function<int(QDialog &)>;

// What ReadWholeFile returns is dropped, so the text alone does not tell an empty file from one
// that could not be read. Checks that need the difference, as for the item list file that may be a
// folder or a link, call ReadWholeFile themselves and keep its result.
std::string Slurp(const std::string &path)
{
    std::string s;
    ReadWholeFile(path, s);
    return s;
}

// Finds a control by its type and object name. A name that is not there is recorded as a failure
// with that name, and the null pointer goes back to the caller: gtest's ASSERT macros return
// without a value, so they cannot stand in a function that has a result.
template <typename W> W *Child(QDialog &d, const char *name)
{
    W *w = d.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Data Type dialog: pick a row and press OK.
DialogStep ChooseRow(int row)
{
    // The step runs in place of the dialog's own modal loop, so the dialog need not be shown:
    // click() runs OK's handler at once, and d.result() is then what that handler set. Returning
    // it lets the command go on as after a real OK.
    return [row](QDialog &d) {
        EXPECT_EQ(d.objectName().toStdString(), "frmDataType");
        // The number is the row of the list, not the data type code. The two part at the end of
        // the table: row 11 is code 13, row 12 is code 11 and row 13 is code 12.
        Child<QListWidget>(d, "ListBox1")->setCurrentRow(row);
        Child<QPushButton>(d, "BitBtn1")->click();
        return d.result();
    };
}

// Folder browser: pick `folder`.
DialogStep PickFolder(std::string folder, std::string *startedAt = nullptr)
{
    // The folder text is copied into the step, but startedAt is kept as a pointer and written when
    // the dialog comes up, so the string it points to must live until the command has run. A
    // dialog that is no file dialog is a failure and is answered as cancelled.
    return [folder, startedAt](QDialog &d) {
        auto *fd = qobject_cast<QFileDialog *>(&d);
        EXPECT_NE(fd, nullptr);
        if (!fd)
            return int(QDialog::Rejected);
        // The starting folder has to be read before setDirectory below replaces it. absolutePath
        // gives "/x/master" without an end separator, so one is added to compare with DataFolder,
        // which reads "/x/master/".
        if (startedAt)
            *startedAt = fd->directory().absolutePath().toStdString() + "/";
        // Picked as a user types it, without a trailing separator.
        const QString picked = QDir::cleanPath(QString::fromStdString(folder));
        // The same folder is set as the place shown and as the choice made in it, so the command
        // finds it whether it asks the dialog for its directory or for its selection.
        fd->setDirectory(picked);
        fd->selectFile(picked);
        return int(QDialog::Accepted);
    };
}

DialogStep Cancel(std::string *startedAt = nullptr)
{
    // Serves every dialog of a script. For one that is not a file dialog the cast gives null and
    // startedAt keeps its old text; for the folder browser it receives the folder shown, with the
    // end separator that DataFolder has.
    return [startedAt](QDialog &d) {
        if (auto *fd = qobject_cast<QFileDialog *>(&d); fd && startedAt)
            *startedAt = fd->directory().absolutePath().toStdString() + "/";
        return int(QDialog::Rejected);
    };
}

// Select Items: optionally change ticks, then OK.
DialogStep AcceptItems(std::function<void(QListWidget *)> change = {},
                       std::vector<std::string> *shown = nullptr)
{
    // The order matters: the lines and ticks are recorded first, so `shown` holds the state in
    // which the dialog opened; then `change` alters the ticks, and OK takes the altered ones. A
    // ticked line is recorded as "+" and its text, an unticked one as "-" and its text. Lines are
    // added to `shown`, which is not emptied first.
    return [change, shown](QDialog &d) {
        EXPECT_EQ(d.objectName().toStdString(), "frmSetup");
        QListWidget *list = Child<QListWidget>(d, "CheckListBox");
        if (shown)
            for (int i = 0; i < list->count(); ++i)
                shown->push_back((list->item(i)->checkState() == Qt::Checked ? "+" : "-") +
                                 list->item(i)->text().toStdString());
        // An empty std::function counts as false, so a call without arguments accepts the ticks as
        // the dialog set them.
        if (change)
            change(list);
        Child<QPushButton>(d, "BitBtn1")->click();
        return d.result();
    };
}

// The captions of the charts reloaded, in order.
std::vector<std::string> reloadedCharts;

// A label that also carries the chart interface: put into the MDI area it is counted and closed as
// a chart window, without reading prices. Its period is fixed, so tests that look at periods read
// the form's PendingPeriod instead.
class FakeChart : public QLabel, public IChartWindow
{
  public:
    std::string ChildrenPeriodCode() const override { return "~D"; }
    void Reload() override
    {
        // The caption belongs to the sub-window that QMdiArea wraps around the label, not to the
        // label, so a chart must have been added to the area before it is reloaded.
        reloadedCharts.push_back(parentWidget()->windowTitle().toStdString());
    }
};

// Builds one market record; fields not set here keep their defaults. The contract number is year
// and month: 200212 shows in the item line as "12/02" and 200303 as "03/03", while 0, a market
// without a contract month, shows as "00/00".
Qmaster2Entry Csi(uint32_t vendor, uint32_t contract, const char *name, const char *symbol)
{
    Qmaster2Entry e;
    e.vendor = vendor;
    e.contract = contract;
    e.code = 2;
    e.name = name;
    e.symbol = symbol;
    return e;
}

// Builds one entry of a MASTER file. The item line takes its name and symbol from here and fills
// the rest from the entry's defaults: name WHEAT and symbol W are listed as "WHEAT", blanks up to
// the symbol column, "W", and the period letter D.
MasterEntry Master(uint8_t number, const char *name, const char *symbol)
{
    MasterEntry e;
    e.fileNumber = number;
    e.name = name;
    e.symbol = symbol;
    return e;
}

// Gives each test a program folder of its own and answers the dialogs and message boxes of the
// form from queues. The data type, folder, reader and hooks are globals of the process, so SetUp
// gives them a known start and TearDown takes back what a test bound. The form is the last member,
// so it would also be destroyed before the queues its hooks use.
struct DataSourceTest : ::testing::Test, ProgramFiles {
    QTemporaryDir dir;
    std::vector<MessageBoxRequest> boxes;
    // Answers for the message boxes, used from the front. Once they are used up a box is answered
    // with OK, so a test fills this only where another button matters.
    std::deque<int> boxAnswers;
    // One step for each dialog, in the order the dialogs open. With no step left a dialog is
    // answered as cancelled, so an unexpected one does not wait for a user; its name still lands
    // in `dialogs`, where the test can see it.
    std::deque<DialogStep> script;
    std::vector<std::string> dialogs;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        // The program folder comes first because the paths made after it, such as the vendor
        // folder and the copied libraries, lie inside it. The data type of -1 and the empty folder
        // and library name wipe out what an earlier test in the same process left.
        SetProgramFolder(dir.path().toStdString());
        SetVendorSettingsFolder(P("vendor"));
        DataType = -1;
        DataFolder.clear();
        ReaderLibraryName.clear();
        // Every request is recorded before it is answered, so `boxes` keeps the order in which the
        // boxes appeared, including those answered by default.
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            if (boxAnswers.empty())
                return int(IDOK);
            int answer = boxAnswers.front();
            boxAnswers.pop_front();
            return answer;
        });
        SetModalDialogHook([this](QDialog &d) {
            dialogs.push_back(d.objectName().toStdString());
            if (script.empty())
                return int(QDialog::Rejected);
            // The step is moved out and taken off the queue before it runs. If it leads to another
            // dialog, this hook is entered again and must find the next step in front, not the
            // running one.
            DialogStep step = std::move(script.front());
            script.pop_front();
            return step(d);
        });
        InstallLibraries();
    }
    void TearDown() override
    {
        // The form goes first, while the reader it may call is still loaded. Then the library is
        // freed and the table emptied, since its function pointers lead into that library. The
        // hooks come after the form because closing it can still ask for an answer, and they must
        // be taken back because they hold `this`.
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        SetModalDialogHook(nullptr);
        SetMessageBoxHook(nullptr);
        SetVendorSettingsFolder("");
        // A factory set by a test may refer to that test's local variables, so it must not outlive
        // the test.
        SetCsiAutoProxyFactory(nullptr);
    }
    // Fills the program folder with the libraries most tests need. The program asks for readers by
    // names such as RDQMAST.DLL, while the files here are rdqmast.so. Readers that are not copied,
    // rdtrack and rdvault among them, are the ones the cases for a library that cannot be loaded
    // ask for.
    void InstallLibraries()
    {
        const std::string fx = SHELL_FIXTURES;
        Copy(fx + "/good/ZarvoDll.so", P("ZarvoDll.so"));
        Copy(fx + "/good/tradesys.so", P("tradesys.so"));
        for (const char *r : {"rdqmast", "rdmaster", "rdmsexp"})
            Copy(std::string(VARNAK_BIN_DIR) + "/" + r + ".so", P(std::string(r) + ".so"));
        // These two are readers made for the tests: rdplain gives a fixed listing and remembers
        // its options, and rdflink lacks ReadMaster. A test that wants the program's own reader
        // copies it over the file of the same name.
        Copy(fx + "/readers/rdplain.so", P("rdplain.so"));
        Copy(fx + "/readers/rdflink.so", P("rdflink.so"));
    }
    // A CompuTrac folder with three items; its text as the program keeps a data folder.
    std::string MasterFolder(const std::string &name = "master")
    {
        std::string folder = P(name);
        QDir().mkpath(QString::fromStdString(folder));
        // The entries are written as wheat, corn, gold, out of alphabetical order, so a listing of
        // corn, gold, wheat shows that the lines were sorted on the way.
        WriteFile(folder + "/MASTER", MasterFile({Master(1, "WHEAT", "W"), Master(2, "CORN", "C"),
                                                  Master(3, "GOLD", "GC")}));
        return folder + "/";
    }
    // Writes one record after another with no header, in the order given. As with MasterFolder the
    // returned text ends in a separator, so it can be compared with DataFolder directly.
    std::string CsiFolder(const std::string &name, const std::vector<Qmaster2Entry> &entries)
    {
        std::string folder = P(name);
        QDir().mkpath(QString::fromStdString(folder));
        std::string bytes;
        for (const Qmaster2Entry &e : entries)
            bytes += Qmaster2Record(e);
        WriteFile(folder + "/QMASTER2", bytes);
        return folder + "/";
    }
    // Runs the program's start up to the point where the window is shown and its waiting events
    // are handled. Opening the dialogs is part of that, so a script must be filled before the
    // call. Without settings the stored file is left alone: after a close, the next Start()
    // resumes from what that close saved.
    void Start(const std::string &settings = "")
    {
        if (!settings.empty())
            Put(P("ZV175.ini"), settings);
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
    }
    std::vector<std::string> ComboLines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < form->ComboBox1->count(); ++i)
            lines.push_back(form->ComboBox1->itemText(i).toStdString());
        return lines;
    }
    std::string Caption() const { return form->windowTitle().toStdString(); }
    // The MDI area takes ownership of the chart, so closing the charts also ends the returned
    // pointer's use. The caption is what the form compares with an item line, so it must be
    // spelled like one where a test wants them to match.
    QMdiSubWindow *AddChart(const std::string &caption)
    {
        QMdiSubWindow *w = form->MdiArea->addSubWindow(new FakeChart);
        w->setWindowTitle(QString::fromStdString(caption));
        w->show();
        return w;
    }
};
} // namespace

// --- Item lines and list file names ---

TEST(ItemLineTest, FieldsTakeTheirFixedColumns)
{
    // The line is name in 20 columns, a blank, symbol in 6 or 13, a blank, the period letter and
    // up to 5 columns of month. The letter thus stands in column 29, or in column 36 with the wide
    // symbol: 20 + 1 + 13 + 1 + 1. Blanks are then cut from the end, so a line's length depends on
    // its last filled field.
    struct Case {
        const char *name, *symbol, *format, *month;
        bool wide;
        const char *line;
    } cases[] = {
        // Name cut to 20, symbol to 6, then the period letter and the month.
        {"A Name Of Twenty-Five Chr", "LONGSYMB", "D", "12/02", false,
         "A Name Of Twenty-Fiv LONGSY D12/02"},
        // The eSignal symbol column is 13 wide.
        {"Gold", "GC Z4-COMEX-LONG", "D", "", true, "Gold                 GC Z4-COMEX-L D"},
        {"Gold", "GC", "D", "", true, "Gold                 GC            D"},
        // No month: the line ends with the period letter.
        {"Gold", "GC", "W", "", false, "Gold                 GC     W"},
        // No period letter and no month: it ends with the symbol.
        {"Corn", "C", " ", "  ", false, "Corn                 C"},
        {"Corn", "   ", "", "", false, "Corn"},
        // Every character of code 32 or less goes from the end, not only blanks.
        {"Oats", "O", "\t", "\x01", false, "Oats                 O"},
        // A month wider than its column is cut.
        {"Oats", "O", "D", "2002/12", false, "Oats                 O      D2002/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ItemLine(c.name, c.symbol, c.format, c.month, c.wide), c.line) << c.name;
}

TEST_F(DataSourceTest, ListFileNameTurnsSeparatorsIntoBlanks)
{
    Start("[Params]\r\nDataType=1\r\n");
    // Each separator becomes one blank, with no joining: the colon and backslash of "C:\PRICES"
    // give two blanks. So the name cannot be turned back into a folder, and an end separator
    // counts, as in the two blanks before "list.txt" in the second case.
    struct Case {
        const char *folder, *name;
    } cases[] = {
        {"C:\\PRICES\\DAILY", "C  PRICES DAILY list.txt"},
        {"/home/trader/data/", " home trader data  list.txt"},
        {"C:DATA", "C DATA list.txt"},
        {"C\\DATA", "C DATA list.txt"}, // shares the name of C:DATA
        {"", " list.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(form->ListFileName(c.folder), c.name) << c.folder;
    // ItemListFile replaces the "list.txt" part of the name; the folder part and the blank between
    // them stay as they were.
    form->ItemListFile = "Metals.txt";
    EXPECT_EQ(form->ListFileName("D:/CSI"), "D  CSI Metals.txt");
}

// The item list file's name for a folder text: separators read as blanks, then " list.txt".
std::string ListName(std::string folder)
{
    // Works the name out apart from the form, so a test can prepare list files before there is a
    // form and need not take its expected name from the code under test. "/was" gives " was
    // list.txt" and "/was/" gives " was  list.txt", with two blanks: one folder, two possible
    // files.
    for (char &c : folder)
        if (c == '/' || c == '\\' || c == ':')
            c = ' ';
    return folder + " list.txt";
}

TEST(FolderTextTest, OneTrailingSeparatorAndNoDoubledOnes)
{
    // The separator added at the end follows the text: "C:\UA" has backslashes and gets one, while
    // "C:" has neither kind and gets "/". Doubled slashes are joined wherever they stand, at the
    // start too, and an empty text stays empty instead of becoming the root folder.
    struct Case {
        const char *text, *folder;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"/data/csi", "/data/csi/"},
        {"/data/csi/", "/data/csi/"},
        {"/opt/varnak/bin//Data/", "/opt/varnak/bin/Data/"},
        {"//data///csi//", "/data/csi/"},
        {"C:\\UA\\", "C:\\UA\\"}, // a Windows-form folder already ends in its separator
        {"C:\\UA", "C:\\UA\\"},
        {"C:", "C:/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalisedFolder(c.text), c.folder) << c.text;
    // Says which types go on to a folder browser. The argument is the code, not the row of the
    // dialog's list.
    EXPECT_TRUE(DataTypeHasFolder(0));
    EXPECT_TRUE(DataTypeHasFolder(6));
    for (int code : {10, 12, 13})
        EXPECT_FALSE(DataTypeHasFolder(code)) << code;
}

TEST_F(DataSourceTest, OneFolderHasOneTextAndOneListFileHoweverItWasNamed)
{
    const std::string master = MasterFolder();
    // Settings and list files of earlier builds: the folder stored with a doubled separator and
    // no trailing one, its list under that text's name.
    std::string stored = master.substr(0, master.size() - 1);
    // Doubles the last slash: "/x/master" becomes "/x//master". With the end separator already cut
    // off, the text now differs from the normal one in both ways that the settings can hold.
    stored.insert(stored.rfind('/'), "/");
    // Guards the set-up: if the two texts were the same, the old and the new list file would be
    // one file and the checks below would prove nothing.
    ASSERT_NE(NormalisedFolder(stored), stored);
    const std::string oldList = P(ListName(stored));
    Put(oldList, "GOLD                 GC     D\r\n");
    Start("[Params]\r\nDataType=1\r\nDir=" + stored + "\r\n");
    EXPECT_EQ(DataFolder, master);
    EXPECT_EQ(Caption(), " ORVANTA Vintrel   CPT - " + master);
    EXPECT_EQ(ComboLines(), std::vector<std::string>{"GOLD                 GC     D"});
    // The close writes the settings and the list file, so it must come before they are read below.
    // Destroying the form then makes room for a second start from the same files.
    form->close();
    form.reset();
    // Saved under the folder's one text; the old file is left as it was.
    const std::string list = P(ListName(master));
    EXPECT_EQ(Slurp(list), "GOLD                 GC     D\r\n");
    EXPECT_EQ(Slurp(oldList), "GOLD                 GC     D\r\n");
    EXPECT_EQ(TIniFile(P("ZV175.ini")).ReadString("Params", "Dir", ""), master);

    // Picking the same folder in the browser, typed without its trailing separator, keeps the
    // selection: the same list file is read and written.
    Start();
    ASSERT_EQ(ComboLines().size(), 1u);
    // The items are accepted without a change, so the ticks come from the list file. Had the
    // picked folder led to another file name, there would be no list yet, all three markets would
    // come ticked and the box would hold three lines instead of one.
    script = {PickFolder(master.substr(0, master.size() - 1)), AcceptItems()};
    form->Menu("Folder1")->Click();
    EXPECT_EQ(DataFolder, master);
    EXPECT_EQ(ComboLines(), std::vector<std::string>{"GOLD                 GC     D"});
    EXPECT_EQ(Slurp(list), "GOLD                 GC     D\r\n");
}

TEST_F(DataSourceTest, AListPickedWithoutTrailingSeparatorBeforeIsStillRead)
{
    const std::string master = MasterFolder();
    // The list lies under the name made from the folder without its end separator, one blank
    // before "list.txt", while the settings name the folder with it. Nothing lies under the
    // two-blank name, so the start has to look for the older name as well.
    Put(P(ListName(master.substr(0, master.size() - 1))), "CORN                 C      D\r\n");
    Start("[Params]\r\nDataType=1\r\nDir=" + master + "\r\n");
    EXPECT_EQ(DataFolder, master);
    EXPECT_EQ(ComboLines(), std::vector<std::string>{"CORN                 C      D"});
}

// --- Data types, binding and caption ---

TEST(DataTypeTableTest, RowsCodesLibrariesAndCaptionNames)
{
    // The codes in the order of the dialog's rows. Code 13 stands between 10 and 11, so from row
    // 11 on a row number cannot be used as a code. The array must have kDataTypeRows entries,
    // since the loop below reads that many.
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11, 12};
    for (int r = 0; r < kDataTypeRows; ++r)
        EXPECT_EQ(DataTypeTable[r].Code, codes[r]) << r;
    // One more entry follows the rows shown, with code 99 and an empty name. It marks the end of
    // the table and is not a choice in the dialog.
    EXPECT_EQ(DataTypeTable[kDataTypeRows].Code, 99);
    EXPECT_STREQ(DataTypeTable[kDataTypeRows].Name, "");
    EXPECT_STREQ(DataTypeTable[4].Name, "FutureLink  Format");
    EXPECT_STREQ(DataTypeTable[11].Name, "TeleChart 2005");
    // These lookups go by code: 11 gives RDSYMF.DLL although that type stands in row 12. For a
    // code outside the table the library name is null but the caption name is an empty text, so a
    // caption can be built without a check for null.
    EXPECT_STREQ(DataTypeLibraryName(3), "RDTRACK.DLL");
    EXPECT_STREQ(DataTypeLibraryName(11), "RDSYMF.DLL");
    EXPECT_STREQ(DataTypeLibraryName(13), "RDCOMVER.DLL");
    EXPECT_EQ(DataTypeLibraryName(14), nullptr);
    EXPECT_STREQ(DataTypeCaptionName(8), "CRB Pro Format");
    EXPECT_STREQ(DataTypeCaptionName(12), "E-Signal");
    EXPECT_STREQ(DataTypeCaptionName(-1), "");
}

TEST_F(DataSourceTest, DataTypeDialogListsEveryRowAndSelectsTheCurrentCode)
{
    Start("[Params]\r\nDataType=1\r\n");
    // The dialog has to turn the current code back into its row: 13 is found in row 11 and 11 in
    // row 12. Codes that the table does not hold, -1 and 42, select nothing.
    struct Case {
        int code, row;
    } cases[] = {{0, 0}, {13, 11}, {12, 13}, {11, 12}, {-1, -1}, {42, -1}};
    for (const Case &c : cases) {
        DataType = c.code;
        TfrmDataType dialog(form.get());
        ASSERT_EQ(dialog.ListBox1->count(), kDataTypeRows);
        EXPECT_EQ(dialog.ListBox1->item(6)->text().toStdString(), "ASCII data");
        EXPECT_EQ(dialog.ListBox1->item(13)->text().toStdString(), "E-Signal");
        // The selection is asked for first, since a list can have a current row without a selected
        // one; no selection is counted as -1.
        EXPECT_EQ(dialog.ListBox1->selectedItems().isEmpty() ? -1 : dialog.ListBox1->currentRow(),
                  c.row)
            << c.code;
        // OK with nothing selected leaves the data type.
        dialog.BitBtn1Click();
        EXPECT_EQ(DataType, c.code);
    }
}

TEST_F(DataSourceTest, CaptionNamesPortfolioDataTypeAndFolder)
{
    Start("[Params]\r\nDataType=1\r\nDir=/prices\r\n");
    // The folder came from the settings as "/prices" and is shown in its normal form. The calls to
    // UpdateMainCaption below show the text they are given as it is: "C:\CRB" gets no end
    // separator there.
    EXPECT_EQ(Caption(), " ORVANTA Vintrel   CPT - /prices/");
    DataType = 12;
    form->UpdateMainCaption("");
    EXPECT_EQ(Caption(), " ORVANTA Vintrel   E-Signal - ");
    form->OvcMenuMRU2->Add("Metals");
    form->PortfolioName = "Metals";
    DataType = 8;
    form->UpdateMainCaption("C:\\CRB");
    EXPECT_EQ(Caption(), " ORVANTA Vintrel    <Metals>  CRB Pro Format - C:\\CRB");
    // Code 99 has an empty name, so the two blanks before the name and the one before the dash
    // meet: three blanks between the portfolio and the dash.
    DataType = 99;
    form->UpdateMainCaption("x");
    EXPECT_EQ(Caption(), " ORVANTA Vintrel    <Metals>   - x");
}

TEST_F(DataSourceTest, BindingFillsTheSlotsOfEachDataType)
{
    Start("[Params]\r\nDataType=1\r\n");
    boxes.clear();
    // Writes the state of the reader table as eight characters, a letter for a filled slot and "-"
    // for a null one. The last is "c" when Rconv, Dconv and OpenComm are all there. It reads the
    // global table at the time of the call, so one lambda serves after every binding.
    auto filled = [] {
        const TReaderTable &t = ReaderTable;
        return std::string() + (t.ReadMaster ? "R" : "-") + (t.GetFileName ? "F" : "-") +
               (t.ASCIIparams ? "A" : "-") + (t.GetLongSymbol ? "L" : "-") +
               (t.GetKWSymbolA ? "K" : "-") + (t.SetInterval ? "I" : "-") +
               (t.DoStartUp ? "S" : "-") + (t.Rconv && t.Dconv && t.OpenComm ? "c" : "-");
    };
    DataType = 6;
    form->BindReader();
    EXPECT_EQ(filled(), "RFAL---c");
    EXPECT_EQ(ReaderLibraryName, "RDPLAIN.DLL");
    // The reader bound before had filled the F, A and L slots, which this one does not offer. They
    // must be null afterwards, "R---K--c": a pointer kept from the earlier reader would lead into
    // a library that is no longer in use.
    DataType = 1;
    form->BindReader();
    EXPECT_EQ(filled(), "R---K--c");
    DataType = 0;
    form->BindReader();
    EXPECT_EQ(filled(), "RF--K--c");
    EXPECT_TRUE(boxes.empty());

    // The library is there but lacks ReadMaster: it stays loaded, every slot null.
    DataType = 4;
    // A failed binding does two things: it shows its own message box and it throws, so that the
    // command which asked for the reader stops.
    EXPECT_THROW(form->BindReader(), std::exception);
    EXPECT_NE(ReaderLibrary, nullptr);
    EXPECT_EQ(filled(), "--------");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ReadMaster is NULL.");
    EXPECT_EQ(boxes[0].caption, "Orvanta");

    // A missing library; a code outside the table keeps the last name.
    for (int code : {3, 7, 10, 42}) {
        // The order of the codes matters. 42 is not in the table and leaves ReaderLibraryName as
        // it was, so its box names RDCOMLIST.DLL, the library of code 10 tried just before.
        boxes.clear();
        DataType = code;
        EXPECT_THROW(form->BindReader(), std::exception);
        EXPECT_EQ(ReaderLibrary, nullptr);
        EXPECT_EQ(filled(), "--------");
        ASSERT_EQ(boxes.size(), 1u);
        const char *name = code == 3    ? "RDTRACK.DLL"
                           : code == 7  ? "RDVAULT.DLL"
                           : code == 10 ? "RDCOMLIST.DLL"
                                        : "RDCOMLIST.DLL";
        EXPECT_EQ(boxes[0].text, std::string("Unable to load:  ") + name + " ") << code;
    }
}

TEST_F(DataSourceTest, CallbacksShowTheReaderReportAndRoundToTheItemUnits)
{
    Start("[Params]\r\nDataType=6\r\nDir=" + P("empty") + "\r\n");
    // The resume step listed nothing: the reader's report, then the listing's failure.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "No records found");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    // The mask 0xF0 leaves the icon bits of the flags, so the check does not depend on which
    // buttons the box has.
    EXPECT_EQ(boxes[0].flags & 0xF0, unsigned(MB_ICONERROR));
    EXPECT_EQ(boxes[1].text, "No data found ");
    EXPECT_EQ(boxes[1].caption, "Application Error");
    // Quarter units: 10.13 is 41 quarters.
    EXPECT_DOUBLE_EQ(RoundToItemUnits(10.13), 10.25);
    // -0.1 is -0.4 quarters, nearest to none, so it rounds to zero and not to the next quarter
    // below.
    EXPECT_DOUBLE_EQ(RoundToItemUnits(-0.1), 0.0);
    // With an empty table there is no reader to give the item's units, and the price comes back
    // unrounded. The function thus has to look at the table on each call.
    ReaderTable = TReaderTable{};
    EXPECT_DOUBLE_EQ(RoundToItemUnits(10.13), 10.13);
}

// --- Item list ---

TEST_F(DataSourceTest, ItemLinesOfEachReaderKeepTheirColumns)
{
    // The first market has a name of more than 20 characters and a symbol of 8, so its line shows
    // both cuts: "Soybean Oil Continuo" and "BOABCD". The second has contract 0 and shows "00/00".
    const std::string csi =
        CsiFolder("csi", {Csi(101, 200212, "Soybean Oil Continuous Contract", "BOABCDEF"),
                          Csi(102, 0, "Gold", "GC")});
    const std::string master = MasterFolder();
    Start("[Params]\r\nDataType=1\r\n");
    struct Case {
        int type;
        std::string folder;
        std::vector<std::string> lines;
    } cases[] = {
        {0, csi, {"Gold                 GC     D00/00", "Soybean Oil Continuo BOABCD D12/02"}},
        // The CompuTrac reader's name export gives two blanks; its symbols are commodity codes.
        {1,
         master,
         {"CORN                 C      D", "GOLD                 GC     D",
          "WHEAT                W      D"}},
        {2,
         master,
         {"CORN                 C      D", "GOLD                 GC     D",
          "WHEAT                W      D"}},
        {6,
         P("fixture"),
         {"A Name Of Twenty-Fiv LONGSY D", "Gold                 GC     W12/02", "Blank Tail"}},
    };
    for (const Case &c : cases) {
        // Type and folder are set directly, without the dialogs. BindReader must then come before
        // LoadItemList, because the listing goes through the reader table and would otherwise ask
        // the reader of the case before.
        DataType = c.type;
        DataFolder = c.folder;
        form->BindReader();
        form->LoadItemList();
        EXPECT_EQ(form->ItemList->Lines(), c.lines) << c.type;
    }
}

TEST_F(DataSourceTest, AsciiListingPassesTheStoredOptions)
{
    Start("[Params]\r\nDataType=6\r\nDir=" + P("fixture") +
          "\r\n[ASCII]\r\nFormat=4\r\nExtension=5\r\nType=4\r\nSym=1\r\nTime=1\r\n");
    // Reaches into the loaded reader for six numbers that it kept from the last listing. They
    // stand in the order Format, Extension, Type, Sym and Time, with a sixth that is 0 in both
    // checks. The reader must stay loaded between the two checks, as the function lies inside it.
    auto args =
        reinterpret_cast<const int *(*)()>(GetProcAddress(ReaderLibrary, "FixtureAsciiArgs"));
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(std::vector<int>(args(), args() + 6), (std::vector<int>{4, 5, 4, 1, 1, 0}));
    EXPECT_EQ(form->ItemList->Count(), 3);
    // Missing keys take their defaults.
    Put(P("ZV175.ini"), "[Params]\r\nDataType=6\r\n");
    // The settings file was replaced while the form is open. The next listing passes the defaults
    // 1, 1, 3, 0, 0, so the options are read from the file at each listing and not kept from the
    // start.
    form->LoadItemList();
    EXPECT_EQ(std::vector<int>(args(), args() + 6), (std::vector<int>{1, 1, 3, 0, 0, 0}));
}

TEST_F(DataSourceTest, AReaderThatCannotBeBoundIsReportedOnceWithItsCause)
{
    struct {
        const char *type, *box, *caption;
    } cases[] = {
        {"3", "Unable to load:  RDTRACK.DLL ", " ORVANTA Vintrel   TTD - "},
        // The library loads but lacks ReadMaster.
        {"4", "ReadMaster is NULL.", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        boxes.clear();
        // The form of the case before must be gone before the next start, since both would work on
        // the same globals and settings file. On the first round there is none and this does
        // nothing.
        form.reset();
        Start(std::string("[Params]\r\nDataType=") + c.type +
              "\r\n[Children]\r\nCount=1\r\nItem0=Corn  C\r\nPer0=~W\r\n");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].caption, "Orvanta");
        if (c.caption) {
            EXPECT_EQ(Caption(), c.caption);
        }
        // Listing says the same cause, not a load failure of a library that loaded.
        boxes.clear();
        // A plain try block instead of EXPECT_THROW, because the text of the exception is needed:
        // it must give the same cause as the box shown at the start.
        try {
            form->LoadItemList();
            ADD_FAILURE() << "listed without a reader";
        } catch (const std::exception &e) {
            // The box ends its sentence with a period that the exception's text lacks: "ReadMaster
            // is NULL" against "ReadMaster is NULL.". The load message ends in a blank and is the
            // same in both places.
            EXPECT_EQ(std::string(e.what()) + (c.type[0] == '4' ? "." : ""), c.box);
        }
        // No chart could reopen: the entry is kept for the next start.
        form->close();
        TIniFile saved(P("ZV175.ini"));
        EXPECT_EQ(saved.ReadInteger("Children", "Count", 0), 1);
        EXPECT_EQ(saved.ReadString("Children", "Item0", ""), "Corn  C");
        EXPECT_EQ(saved.ReadString("Children", "Per0", ""), "~W");
    }
}

// --- First run ---

TEST_F(DataSourceTest, FirstRunWithTheBundledDataOpensSelectItems)
{
    QDir().mkpath(QString::fromStdString(P("Data")));
    QDir sample(QString::fromLatin1(VARNAK_BIN_DIR "/Data"));
    for (const QString &f : sample.entryList(QDir::Files))
        Copy(sample.filePath(f).toStdString(), P("Data/" + f.toStdString()));
    std::vector<std::string> shown;
    // The step must be queued before Start, since the dialog opens during the start itself. It
    // records the lines as first shown and then unticks the second one.
    script.push_back(AcceptItems(
        [](QListWidget *list) { list->item(1)->setCheckState(Qt::Unchecked); }, &shown));
    Start();
    EXPECT_EQ(dialogs, std::vector<std::string>{"frmSetup"});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(DataType, 0);
    EXPECT_NE(ReaderLibrary, nullptr);
    const std::string folder = ProgramFolder() + "Data/";
    EXPECT_EQ(DataFolder, folder);
    EXPECT_EQ(Caption(), " ORVANTA Vintrel   CSI - " + folder);
    // No list file yet: every market came ticked.
    ASSERT_GE(shown.size(), 3u);
    for (const std::string &s : shown)
        EXPECT_EQ(s[0], '+') << s;
    std::vector<std::string> kept;
    // Builds the expected selection from what the dialog showed: the line at index 1 is left out,
    // and substr(1) cuts off the tick sign that AcceptItems put in front.
    for (size_t i = 0; i < shown.size(); ++i)
        if (i != 1)
            kept.push_back(shown[i].substr(1));
    EXPECT_EQ(ComboLines(), kept);
    // No line is current after the selection, so the first run fills the box without opening a
    // chart.
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    TStringList saved;
    saved.LoadFromFile(P(form->ListFileName(folder)));
    EXPECT_EQ(saved.Lines(), kept);
    EXPECT_EQ(form->FolderListFile, form->ListFileName(folder));

    // The next start resumes with the same items.
    form->close();
    form.reset();
    dialogs.clear();
    Start();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(ComboLines(), kept);
    // ItemList holds the reader's full listing, with the market that was unticked; the combo box
    // holds the chosen part. The two therefore differ by one here.
    EXPECT_EQ(form->ItemList->Count(), int(shown.size()));
}

TEST_F(DataSourceTest, FirstRunWithoutDataRunsTheDataTypeCommand)
{
    script.push_back(Cancel());
    Start();
    EXPECT_EQ(dialogs, std::vector<std::string>{"frmDataType"});
    // SetUp had left -1; the start itself sets 0, the code of the first row, even though no reader
    // is bound and the dialog was cancelled.
    EXPECT_EQ(DataType, 0);
    EXPECT_EQ(ReaderLibrary, nullptr);
    EXPECT_TRUE(boxes.empty());

    // Left with Cancel, nothing names a data source: the close writes no folder and no item
    // list file named after nothing, and the next start is a first start again.
    form->close();
    form.reset();
    TIniFile saved(P("ZV175.ini"));
    EXPECT_FALSE(saved.ValueExists("Params", "Dir"));
    EXPECT_FALSE(saved.ValueExists("Params", "DataType"));
    // The close is still recorded as a regular one, so a settings file exists. It is the lack of
    // Dir and DataType in it, not the lack of a file, that makes the next start a first one.
    EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
    EXPECT_TRUE(QDir(QString::fromStdString(ProgramFolder()))
                    .entryList({QStringLiteral("*list.txt")}, QDir::Files)
                    .isEmpty());
    dialogs.clear();
    script.push_back(Cancel());
    Start();
    EXPECT_EQ(dialogs, std::vector<std::string>{"frmDataType"});
}

TEST_F(DataSourceTest, EnterPressesOkInSelectItemsAndDataType)
{
    const std::string master = MasterFolder();
    Start("[Params]\r\nDataType=1\r\nDir=" + master + "\r\n");
    bool accepted = false;
    // The dialog is shown here because the key has to reach a visible list that has the focus.
    // Return is pressed in the list and not on the button, so an accepted result means that the
    // dialog passed it on to OK. `accepted` is kept outside because the dialog is gone after the
    // command.
    script = {[&](QDialog &d) {
        d.show();
        // A dialog border: a fixed size, no resize handle.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        QListWidget *list = Child<QListWidget>(d, "CheckListBox");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        accepted = d.result() == QDialog::Accepted;
        return d.result();
    }};
    form->ToolButton1Click();
    EXPECT_TRUE(accepted);
    // OK's step ran: the ticked items are the combo box.
    EXPECT_EQ(ComboLines().size(), 3u);

    accepted = false;
    script = {[&](QDialog &d) {
                  d.show();
                  EXPECT_EQ(d.minimumSize(), d.maximumSize());
                  QListWidget *list = Child<QListWidget>(d, "ListBox1");
                  list->setFocus();
                  list->setCurrentRow(1);
                  QTest::keyClick(list, Qt::Key_Return);
                  accepted = d.result() == QDialog::Accepted;
                  return d.result();
              },
              Cancel()};
    // Row 1 is accepted by the key, and the command goes on to the folder browser, which the
    // second step cancels. That the browser was the last dialog shows that OK's own work was done,
    // not just the dialog closed.
    form->ToolButton6Click();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(dialogs.back(), "FolderBrowser");
}

// --- Data Type command ---

TEST_F(DataSourceTest, DataTypeChoicesBindTheirReaderOrReportWhy)
{
    const std::string master = MasterFolder();
    // `row` is the line clicked and `typeAfter` the code it stands for, which differ for row 12.
    // The new type stays set even when its reader fails. A failure gives two boxes, one from the
    // binding and one from the command that stopped. Row 4 has both boxes and still a library,
    // because that one loads and then lacks a function.
    struct Case {
        int row;
        int typeAfter;
        const char *reader; // library file name, or null for none loaded
        std::vector<std::string> dialogs;
        std::vector<std::string> boxes;
    } cases[] = {
        {0, 0, "RDQMAST.DLL", {"frmDataType", "FolderBrowser"}, {}},
        {2, 2, "RDMSEXP.DLL", {"frmDataType", "FolderBrowser"}, {}},
        {6, 6, "RDPLAIN.DLL", {"frmDataType", "frmASCII", "FolderBrowser"}, {}},
        {3,
         3,
         nullptr,
         {"frmDataType"},
         {"Unable to load:  RDTRACK.DLL ", "Unable to load:  RDTRACK.DLL "}},
        {7,
         7,
         nullptr,
         {"frmDataType"},
         {"Unable to load:  RDVAULT.DLL ", "Unable to load:  RDVAULT.DLL "}},
        {5,
         5,
         nullptr,
         {"frmDataType"},
         {"Unable to load:  RDDTA.DLL ", "Unable to load:  RDDTA.DLL "}},
        {8,
         8,
         nullptr,
         {"frmDataType"},
         {"Unable to load:  RDKRLST.DLL ", "Unable to load:  RDKRLST.DLL "}},
        {9,
         9,
         nullptr,
         {"frmDataType"},
         {"Unable to load:  RDNDX.DLL ", "Unable to load:  RDNDX.DLL "}},
        {12,
         11,
         nullptr,
         {"frmDataType"},
         {"Unable to load:  RDSYMF.DLL ", "Unable to load:  RDSYMF.DLL "}},
        {4, 4, "RDFLINK.DLL", {"frmDataType"}, {"ReadMaster is NULL.", "ReadMaster is NULL"}},
    };
    for (const Case &c : cases) {
        // The list is put under the name made from "/was". The start reads it there but saves
        // under the name made from "/was/", which is why the check below looks at a file with two
        // blanks.
        Put(P(" was list.txt"), "Gold  GC\r\n");
        Start("[Params]\r\nDataType=1\r\nDir=/was\r\n");
        AddChart("Gold  GC");
        form->ComboBox1->clear();
        form->ComboBox1->addItem("Corn  C");
        boxes.clear();
        dialogs.clear();
        // One step more than most rows use. When the reader cannot be bound the command stops
        // after the first dialog, and the steps left over are replaced in the next round. For the
        // ASCII row the second step becomes the options dialog and the third cancels the browser.
        script = {ChooseRow(c.row), Cancel(), Cancel()};
        if (c.row == 6) // the ASCII options, left with OK
            script[1] = [](QDialog &d) {
                Child<QPushButton>(d, "BitBtn1")->click();
                return d.result();
            };
        form->Menu("Browse1")->Click();
        EXPECT_EQ(DataType, c.typeAfter) << c.row;
        EXPECT_EQ(dialogs, c.dialogs) << c.row;
        std::vector<std::string> texts;
        for (const auto &b : boxes)
            texts.push_back(b.text);
        EXPECT_EQ(texts, c.boxes) << c.row;
        if (c.boxes.size() == 2) {
            EXPECT_EQ(boxes[0].caption, "Orvanta");
            EXPECT_EQ(boxes[1].caption, "Application Error");
        }
        EXPECT_EQ(ReaderLibraryName, DataTypeLibraryName(c.typeAfter)) << c.row;
        EXPECT_EQ(ReaderLibrary != nullptr, c.reader != nullptr) << c.row;
        if (c.reader) {
            // The loaded library is that file of the program folder.
            HMODULE same = LoadLibrary(ProgramFolder() + c.reader);
            // Loading a file that is already loaded gives the same handle and counts one more use,
            // so equal handles mean the same file. The FreeLibrary after it gives back just that
            // extra use; the form's own stays.
            EXPECT_EQ(same, ReaderLibrary) << c.row;
            FreeLibrary(same);
        }
        // The charts are closed, the combo box is saved under the folder left and kept.
        EXPECT_EQ(form->MDIChildCount(), 0) << c.row;
        EXPECT_EQ(form->ItemList->Count(), 0) << c.row;
        // (under the folder's one text; the list of the old text was read at start)
        EXPECT_EQ(Slurp(P(" was  list.txt")), "Corn  C\r\n") << c.row;
        EXPECT_EQ(ComboLines(), std::vector<std::string>{"Corn  C"}) << c.row;
        // A cancelled browser leaves the folder and caption.
        EXPECT_EQ(DataFolder, "/was/") << c.row;
        EXPECT_EQ(Caption(), " ORVANTA Vintrel   CPT - /was/") << c.row;
        if (c.row == 0) {
            EXPECT_EQ(form->StBrowser1.SelectedFolder, "C:\\UA\\");
        }
        form.reset();
    }
}

TEST_F(DataSourceTest, DataSourcesNotServedYetChangeNothing)
{
    const std::string master = MasterFolder();
    Start("[Params]\r\nDataType=1\r\nDir=" + master + "\r\n");
    AddChart("CORN");
    // The handle, the item count and the chart count are taken before the choice. An unserved type
    // has to be refused before the charts are closed or the reader is changed, so all of them must
    // be the same afterwards.
    const HMODULE reader = ReaderLibrary;
    const int items = form->ItemList->Count();
    // E-Signal, with no live-data service installed here.
    for (int row : {13}) {
        boxes.clear();
        dialogs.clear();
        script = {ChooseRow(row)};
        form->ToolButton6Click();
        EXPECT_EQ(dialogs, std::vector<std::string>{"frmDataType"});
        ASSERT_EQ(boxes.size(), 1u) << row;
        EXPECT_EQ(boxes[0].text, "The data source \"" + std::string(DataTypeTable[row].Name) +
                                     "\" is not available yet.");
        EXPECT_EQ(DataType, 1);
        EXPECT_EQ(ReaderLibrary, reader);
        EXPECT_EQ(form->MDIChildCount(), 1);
        EXPECT_EQ(form->ItemList->Count(), items);
        EXPECT_EQ(DataFolder, master);
    }
    // Cancel changes nothing either.
    script = {[](QDialog &d) {
        Child<QListWidget>(d, "ListBox1")->setCurrentRow(3);
        return int(QDialog::Rejected);
    }};
    // The step moved the list to row 3 and then cancelled. The type is taken over by OK alone, so
    // the row on which the list was left has no effect.
    boxes.clear();
    form->ToolButton6Click();
    EXPECT_EQ(DataType, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->MDIChildCount(), 1);
}

TEST_F(DataSourceTest, DataTypeWithAFolderEndsInSelectItems)
{
    const std::string master = MasterFolder();
    Start("[Params]\r\nDataType=0\r\nDir=/csi\r\n");
    // The three steps follow the command's course: the type is bound, the folder is chosen, and
    // the items of that folder are offered. With no list file for the folder all three items come
    // ticked, and OK writes them to one.
    script = {ChooseRow(1), PickFolder(master), AcceptItems()};
    form->Button("ToolButton6")->Click();
    EXPECT_EQ(dialogs, (std::vector<std::string>{"frmDataType", "FolderBrowser", "frmSetup"}));
    EXPECT_EQ(DataType, 1);
    EXPECT_EQ(DataFolder, master);
    EXPECT_EQ(Caption(), " ORVANTA Vintrel   CPT - " + master);
    EXPECT_EQ(ComboLines().size(), 3u);
    EXPECT_EQ(Slurp(P(form->ListFileName(master))),
              "CORN                 C      D\r\nGOLD                 GC     D\r\n"
              "WHEAT                W      D\r\n");
    // Choosing the current CSI type again starts the browser at the current folder.
    std::string started;
    DataType = 0;
    DataFolder = master;
    script = {ChooseRow(0), Cancel(&started)};
    // The type chosen equals the current one, so this is a change of folder within the same data
    // and the browser opens where the data is. In the next round the type is set to 1 first, which
    // makes the same row a new choice.
    form->ToolButton6Click();
    EXPECT_EQ(started, master);
    // CSI chosen anew starts at the vendor's usual Windows folder, which is no folder here: the
    // browser starts at the current data folder, not at the home folder.
    DataType = 1;
    script = {ChooseRow(0), Cancel(&started)};
    form->ToolButton6Click();
    EXPECT_EQ(form->StBrowser1.SelectedFolder, "C:\\UA\\");
    EXPECT_EQ(started, master);
}

// --- ASCII options ---

TEST_F(DataSourceTest, AsciiOptionsAreReadAndWrittenHoweverTheDialogCloses)
{
    Start("[Params]\r\nDataType=1\r\n");
    const std::string ini = P("ZV175.ini");
    // This object and the dialog meet in the file: the values are written here, read by the dialog
    // when it is built, and read back here after it has closed. The dialogs stand in blocks of
    // their own so that they are gone before the file is checked.
    TIniFile settings(ini);
    settings.WriteInteger("ASCII", "Format", 4);
    settings.WriteInteger("ASCII", "Extension", 2);
    settings.WriteInteger("ASCII", "Type", 4);
    settings.WriteBool("ASCII", "Sym", true);
    settings.WriteInteger("ASCII", "Time", 1);
    {
        TfrmASCII dialog(form.get(), ini);
        // The stored numbers count from 1 and the button arrays from 0: Format 4 is DateFormat[3],
        // and Extension 2 is Extension[1]. Type is stored as 4 when the box for records without an
        // open is ticked and as 3 when it is not.
        EXPECT_TRUE(dialog.DateFormat[3]->isChecked());
        EXPECT_TRUE(dialog.Extension[1]->isChecked());
        EXPECT_TRUE(dialog.OpenNotInRecord->isChecked());
        EXPECT_TRUE(dialog.SymInRecord->isChecked());
        EXPECT_TRUE(dialog.TimeInRecord->isChecked());
        EXPECT_FALSE(dialog.IntraDay->isChecked());
        EXPECT_FALSE(dialog.IntraDay->isEnabled());
        EXPECT_TRUE(dialog.IntraDay->isHidden());
        dialog.DateFormat[5]->setChecked(true);
        dialog.OpenNotInRecord->setChecked(false);
        dialog.TimeInRecord->setChecked(false);
        dialog.reject(); // the close box
    }
    EXPECT_EQ(settings.ReadInteger("ASCII", "Format", 0), 6);
    EXPECT_EQ(settings.ReadInteger("ASCII", "Extension", 0), 2);
    EXPECT_EQ(settings.ReadInteger("ASCII", "Type", 0), 3);
    EXPECT_TRUE(settings.ReadBool("ASCII", "Sym", false));
    // The default of 9 differs from the expected 0, so a key that was not written would fail here
    // instead of passing as an unticked box.
    EXPECT_EQ(settings.ReadInteger("ASCII", "Time", 9), 0);
    // Values out of range leave the design-time choices, which OK then writes.
    settings.WriteInteger("ASCII", "Format", 9);
    // Format is now above its range and Extension below it. The buttons then keep the choices they
    // were built with, indexes 0 and 4, and OK stores them as 1 and 5.
    settings.WriteInteger("ASCII", "Extension", 0);
    {
        TfrmASCII dialog(form.get(), ini);
        EXPECT_TRUE(dialog.DateFormat[0]->isChecked());
        EXPECT_TRUE(dialog.Extension[4]->isChecked());
        dialog.findChild<QPushButton *>("BitBtn1")->click();
    }
    EXPECT_EQ(settings.ReadInteger("ASCII", "Format", 0), 1);
    EXPECT_EQ(settings.ReadInteger("ASCII", "Extension", 0), 5);
}

// --- Select ---

TEST(PreselectTest, MergeAndLookUpRules)
{
    // Columns: name 1-20, blank, symbol 22-27, blank, period letter 29, month 30-34.
    auto line = [](const char *name, const char *symbol, const char *month) {
        return ItemLine(name, symbol, "D", month, false);
    };
    // The contract months run by date, 10/02, 12/02, 02/03, 03/03, which is not the order of their
    // texts. Check lists built from them would go wrong under a merge that compared the months as
    // plain text.
    const std::string x10 = line("Crude Oil", "CL", "10/02"),
                      x12 = line("Crude Oil", "CL", "12/02"),
                      x03 = line("Crude Oil", "CL", "03/03"),
                      x02 = line("Crude Oil", "CL", "02/03"), gold = line("Gold", "GC", "12/02"),
                      corn = line("Corn", "C", "12/02"), aaa = line("Aaa", "A", "12/02"),
                      zzz = line("Zzz", "Z", "12/02");
    // For type 0 the columns are compared: name and symbol without regard to case, the month
    // exactly, so "12/2" does not tick "12/02". A combo line without a partner is passed over and
    // the next still counts. For other types the whole line must match apart from its case, in any
    // order; a blank more at the end makes it another line.
    struct Case {
        const char *what;
        int type;
        std::vector<std::string> combo, check;
        std::vector<bool> ticks;
    } cases[] = {
        {"one month of three", 0, {x12}, {x10, x12, x03}, {false, true, false}},
        {"a month the check list lacks does not hide the next",
         0,
         {x12, x03},
         {x10, x02, x03},
         {false, false, true}},
        {"several months", 0, {x10, x03}, {x10, x12, x03}, {true, false, true}},
        {"combo line before every check line", 0, {aaa, gold}, {corn, gold}, {false, true}},
        {"combo line after the check line", 0, {gold}, {corn, gold}, {false, true}},
        {"name columns ignore letter case",
         0,
         {line("CRUDE OIL", "cl", "12/02")},
         {x10, x12},
         {false, true}},
        {"the month is compared exactly", 0, {line("Crude Oil", "CL", "12/2")}, {x12}, {false}},
        {"combo lines past the end", 0, {gold, zzz}, {corn, gold}, {false, true}},
        {"nothing in the combo box", 0, {}, {corn, gold}, {false, false}},
        {"other types: whole line, any order, any case",
         1,
         {"GOLD  GC", "corn  c"},
         {"Corn  C", "Gold  GC", "Wheat  W"},
         {true, true, false}},
        {"other types: a line differing in its tail", 1, {"Gold  GC "}, {"Gold  GC"}, {false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PreselectItems(c.combo, c.check, c.type), c.ticks) << c.what;
}

TEST_F(DataSourceTest, SelectItemsTicksTheComboLinesAndSavesTheChoice)
{
    const std::string master = MasterFolder();
    Start("[Params]\r\nDataType=1\r\nDir=" + master + "\r\n");
    const std::string listFile = P(form->ListFileName(master));
    const std::vector<std::string> items = form->ItemList->Lines();
    ASSERT_EQ(items.size(), 3u);
    // The list file holds one item, in another letter case, and one the reader no longer lists.
    Put(listFile, QString::fromStdString(items[1]).toLower().toStdString() + "\r\nGone  G\r\n");
    // The dialog's opening state shows how the stored list is used: the lower-case line still
    // ticks its item, and the line the reader no longer lists is not offered. After OK the box and
    // the file hold the reader's own spelling, so both are brought up to date.
    std::vector<std::string> shown;
    script = {AcceptItems([](QListWidget *l) { l->item(2)->setCheckState(Qt::Checked); }, &shown)};
    form->Menu("FileOpenItem")->Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"-" + items[0], "+" + items[1], "-" + items[2]}));
    EXPECT_EQ(ComboLines(), (std::vector<std::string>{items[1], items[2]}));
    EXPECT_EQ(Slurp(listFile), items[1] + "\r\n" + items[2] + "\r\n");
    // After an accepted selection the box drops its list down, ready for the user to pick a chart.
    EXPECT_TRUE(form->ComboBox1->view()->isVisible());

    // Driven by mouse and keys on the shown dialog: "None", then the space bar ticks and unticks
    // the line the arrow keys moved to, then OK.
    script = {[&](QDialog &d) {
        d.show();
        QListWidget *list = Child<QListWidget>(d, "CheckListBox");
        QTest::mouseClick(Child<QPushButton>(d, "Button2"), Qt::LeftButton);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked);
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        for (Qt::CheckState after : {Qt::Checked, Qt::Unchecked, Qt::Checked}) {
            QTest::keyClick(list, Qt::Key_Space);
            EXPECT_EQ(list->item(2)->checkState(), after);
            EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
        }
        QTest::mouseClick(Child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
        return d.result();
    }};
    form->ToolButton1Click();
    EXPECT_EQ(ComboLines(), std::vector<std::string>{items[2]});
    EXPECT_EQ(Slurp(listFile), items[2] + "\r\n");

    // "None" then OK empties both; closing the dialog otherwise keeps the reloaded lines.
    script = {[](QDialog &d) {
        Child<QPushButton>(d, "Button2")->click();
        Child<QPushButton>(d, "BitBtn1")->click();
        return d.result();
    }};
    // An empty selection is a choice like others: the list file is written with no lines and is
    // not left with its old ones.
    form->ToolButton1Click();
    EXPECT_TRUE(ComboLines().empty());
    EXPECT_EQ(Slurp(listFile), "");
    Put(listFile, items[0] + "\r\n");
    script = {[](QDialog &d) {
        Child<QPushButton>(d, "Button1")->click();
        return int(QDialog::Rejected);
    }};
    // The command fills the box from the list file before the dialog opens. That is why a
    // cancelled dialog leaves items[0] in a box that was empty before, while whatever was done to
    // the ticks is dropped.
    form->ToolButton1Click();
    EXPECT_EQ(ComboLines(), std::vector<std::string>{items[0]});
    EXPECT_EQ(Slurp(listFile), items[0] + "\r\n");
}

TEST_F(DataSourceTest, SelectInAFolderWithoutItemsShowsAnEmptyList)
{
    Start("[Params]\r\nDataType=6\r\nDir=" + P("empty") + "\r\n");
    Put(P(form->ListFileName(P("empty"))), "Gold  GC\r\n");
    // The start has already failed to list this folder and shown its boxes; they are cleared so
    // that what is counted below comes from the Select command.
    boxes.clear();
    std::vector<std::string> shown;
    script = {AcceptItems({}, &shown)};
    form->ToolButton1Click();
    // Only the reader's own report; the listing's failure is not shown here.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(ComboLines().empty());
}

// --- Data Folder and the UA commands ---

TEST_F(DataSourceTest, DataFolderCommandSavesTheOldListAndSelectsInTheNewFolder)
{
    const std::string master = MasterFolder(), other = MasterFolder("other");
    Start("[Params]\r\nDataType=1\r\nDir=" + master + "\r\n");
    // A line that the reader does not list makes the saved file easy to recognise. It is written
    // even though the browser is then cancelled, so the saving comes before the choice of a
    // folder.
    form->ComboBox1->addItem("Kept  K");
    AddChart("Kept  K");
    std::string started;
    script = {Cancel(&started)};
    form->Menu("Folder1")->Click();
    EXPECT_EQ(started, master);
    EXPECT_EQ(form->StBrowser1.Prompt, "Choose a directory for the data");
    EXPECT_EQ(DataFolder, master);
    EXPECT_EQ(form->MDIChildCount(), 1);
    EXPECT_EQ(Slurp(P(form->ListFileName(master))), "Kept  K\r\n");

    // Now a folder is chosen, and the charts of the old one are closed, since their captions name
    // items of the data that was left. With a cancelled browser the chart above stayed open.
    script = {PickFolder(other), AcceptItems()};
    form->Button("ToolButton20")->Click();
    EXPECT_EQ(DataFolder, other);
    EXPECT_EQ(Caption(), " ORVANTA Vintrel   CPT - " + other);
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_EQ(form->ItemList->Count(), 3);
    EXPECT_EQ(ComboLines().size(), 3u);
    EXPECT_EQ(form->FolderListFile, form->ListFileName(other));
}

TEST_F(DataSourceTest, UaDataFolderBrowsesFromTheDownloadProgramsFolder)
{
    const std::string csi = CsiFolder("ua data", {Csi(7, 200303, "Gold", "GC")});
    Start("[Params]\r\nDataType=1\r\nDir=/was\r\n");
    boxes.clear();
    form->ComboBox1->addItem("Corn  C");
    // Only for CSI data.
    form->Menu("UADataFolder1")->Click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dialogs.empty());

    // The command looks at the data type alone, so setting the global is enough to get past its
    // first check. The reader of type 1 is still bound at this point, which does no harm until
    // something has to be listed.
    DataType = 0;
    form->UADataFolder1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No UA data found");
    EXPECT_EQ(boxes[0].caption, "ERROR");

    // The download program's own settings name its data folder. Before this file was written the
    // command could only report that there is no such data; now the browser opens at the folder
    // named here.
    Put(VendorSettingsFolder() + "UA.INI", "[Program]\r\nDirectory=" + csi + "\r\n");
    std::string started;
    script = {Cancel(&started)};
    form->UADataFolder1Click();
    EXPECT_EQ(started, csi);
    // Cancel keeps the folder; the selection was saved under the folder being left.
    EXPECT_EQ(DataFolder, "/was/");
    EXPECT_EQ(Slurp(P(form->ListFileName("/was/"))), "Corn  C\r\n");
    EXPECT_FALSE(FileExists(P(form->ListFileName(csi))));

    // From here on items are listed, so the reader must fit the type that was set by hand above.
    form->BindReader();
    script = {PickFolder(csi), AcceptItems()};
    form->UADataFolder1Click();
    EXPECT_EQ(DataFolder, csi);
    EXPECT_EQ(ComboLines(), std::vector<std::string>{"Gold                 GC     D03/03"});
}

TEST_F(DataSourceTest, UaDataUpdateDrivesTheProxyUntilItEnds)
{
    Start("[Params]\r\nDataType=1\r\n");
    boxes.clear();
    const std::string state = VendorSettingsFolder() + "CSIAutoProxy.ini";
    form->UADataUpdate1Click(); // not CSI data: nothing
    EXPECT_TRUE(boxes.empty());
    DataType = 0;
    // `state` is the text from which the proxy takes its behaviour, null for no file. In the third
    // case it is complete while still active, which ends the wait and reloads the charts. In the
    // fourth it stops being active without completing: Terminate is still called, but no chart is
    // reloaded. `refreshes` serves as a yes or no.
    struct Case {
        const char *state;
        const char *box;
        bool terminated;
        int refreshes;
    } cases[] = {
        {nullptr, "Invalid class string.", false, 0},
        {"Registered=0\r\n", "Invalid class string.", false, 0},
        {"Registered=1\r\nActivePolls=3\r\nCompleteAfter=2\r\n", nullptr, true, 1},
        {"Registered=1\r\nActivePolls=2\r\n", nullptr, true, 0},
        {"Registered=1\r\n", nullptr, true, 0},
        {"Registered=1\r\nActivePolls=2\r\nCompleteAfter=1\r\nFail=Terminate\r\n",
         "CSIAutoProxy.Application.Terminate failed.", false, 0},
        {"Registered=1\r\nActivePolls=2\r\nFail=IsComplete\r\n",
         "CSIAutoProxy.Application.IsComplete failed.", false, 0},
    };
    // Three open charts; "Corn" is in front, "Gold" was opened first and is at the back.
    AddChart("Gold");
    AddChart("Wheat");
    AddChart("Corn");
    std::vector<std::string> lastToFirst;
    // Each title is put in front of the earlier ones, so the list is the form's order of children
    // turned round. It is taken from the form and not from the order of the AddChart calls.
    for (auto *child : form->MDIChildren())
        lastToFirst.insert(lastToFirst.begin(), child->windowTitle().toStdString());
    ASSERT_EQ(lastToFirst.size(), 3u);
    for (const Case &c : cases) {
        // The file is deleted first, so that the Terminated mark written by the case before cannot
        // be taken for this one's, and so that the null case has no file at all.
        DeleteFile(state);
        if (c.state)
            Put(state, std::string("[Application]\r\n") + c.state);
        boxes.clear();
        reloadedCharts.clear();
        form->Menu("UADataUpdate1")->Click();
        // A completed update reloads every open chart, from the last to the first.
        EXPECT_EQ(reloadedCharts, c.refreshes ? lastToFirst : std::vector<std::string>{})
            << (c.state ? c.state : "none");
        EXPECT_EQ(TIniFile(state).ReadBool("Application", "Terminated", false), c.terminated)
            << (c.state ? c.state : "none");
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "Orvanta");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // Holds after the failing cases too: the busy mark and the server have to be released when
        // a call of the proxy throws, or the command could not run again and the window could not
        // close.
        EXPECT_FALSE(form->UaUpdateBusy);
        EXPECT_EQ(form->UaServer, nullptr);
    }
}

TEST_F(DataSourceTest, TheWindowStaysOpenWhileTheDownloadRuns)
{
    Start("[Params]\r\nDataType=0\r\n");
    // A proxy whose second poll tries to close the main window.
    struct Proxy : ICsiAutoProxy {
        TMainForm *form;
        std::vector<bool> *closes;
        int polls = 0;
        Proxy(TMainForm *f, std::vector<bool> *c) : form(f), closes(c) {}
        int IsActive() override
        {
            EXPECT_TRUE(form->UaUpdateBusy);
            // The old value of `polls` is compared, so the window is closed on the second call
            // alone. The calls give 1 < 3, 2 < 3 and then 3 < 3, so the proxy stays active for two
            // polls, one of them after the attempt to close, and ends at the third.
            if (polls++ == 1)
                closes->push_back(form->close());
            return polls < 3;
        }
        int IsComplete() override { return 0; }
        void Terminate() override {}
    };
    std::vector<bool> closes;
    // The factory refers to the form and to `closes`, both alive while the command runs; TearDown
    // takes it back afterwards. IsComplete stays 0, so the wait ends through IsActive and nothing
    // is reloaded.
    SetCsiAutoProxyFactory([&] { return std::make_unique<Proxy>(form.get(), &closes); });
    form->UADataUpdate1Click();
    // One attempt was made and refused. close() returning false is how Qt tells that the window
    // did not accept it.
    EXPECT_EQ(closes, std::vector<bool>{false});
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->UaUpdateBusy);
}

TEST_F(DataSourceTest, GetPathShowsTheProgramFolder)
{
    Start("[Params]\r\nDataType=1\r\n");
    boxes.clear();
    form->Menu("GETDataDir1")->Click();
    ASSERT_EQ(boxes.size(), 1u);
    // ProgramFolder() already ends in a separator, so the name is added without one.
    EXPECT_EQ(boxes[0].text, ProgramFolder() + "Zarvo");
    EXPECT_EQ(boxes[0].caption, "Advance Get Path");
}

// --- Resume and the combo box click ---

TEST_F(DataSourceTest, ResumeReopensTheChartsBackToFrontInTheirPeriods)
{
    const std::string master = MasterFolder();
    const std::string settingsHead =
        "[Params]\r\nDataType=1\r\nSingleChart=0\r\nDir=" + master + "\r\n";
    const std::string lines = "Corn  C\r\nGold  GC\r\nWheat  W\r\n";
    struct Opened {
        std::string item, period;
        bool pending;
    };
    std::vector<Opened> opened;
    auto startWith = [&](const std::string &children,
                         std::function<void(const std::string &)> extra = {}) {
        opened.clear();
        Put(P("list.txt"), lines); // the one-time list of the start
        Put(P("ZV175.ini"), settingsHead + "[Children]\r\n" + children);
        // Start() cannot be used here: the hook that opens charts has to be set after the form is
        // made and before it is shown, because the charts are reopened while the first events are
        // handled.
        form = std::make_unique<TMainForm>();
        form->OpenChartWindowHook = [&, extra](const std::string &item) {
            // Recorded before `extra` may throw, so an item that fails is in `opened` although no
            // window is made for it. PendingPeriod and OpenPending are read here because they
            // describe the chart being opened at this moment.
            opened.push_back({item, form->PendingPeriod, form->OpenPending});
            if (extra)
                extra(item);
            QMdiSubWindow *w = form->MdiArea->addSubWindow(new FakeChart);
            w->setWindowTitle(QString::fromStdString(item));
            w->show();
        };
        form->show();
        QCoreApplication::processEvents();
    };
    startWith(
        "Count=4\r\nItem3=Corn  C\r\nPer3=~W\r\nItem2=gold  gc  \r\nItem1=Oats  O\r\nPer1=~M\r\n"
        "Item0=Wheat  W\r\nPer0=~I15\r\n");
    // The entries are taken from the highest number down, whatever their order in the file: Item3,
    // Item2, Item0. The chart opened last ends in front, so Item0 is the front one. Item1 is not
    // in the item list and is left out.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].item, "Corn  C");
    EXPECT_EQ(opened[0].period, "~W");
    EXPECT_TRUE(opened[0].pending);
    // Letter case and trailing blanks aside, it is the combo box's line; no period is daily.
    EXPECT_EQ(opened[1].item, "Gold  GC");
    EXPECT_EQ(opened[1].period, "~D");
    EXPECT_EQ(opened[2].item, "Wheat  W");
    EXPECT_EQ(opened[2].period, "~I15");
    EXPECT_EQ(form->ComboBox1->currentText().toStdString(), "Wheat  W");
    EXPECT_FALSE(form->Busy);
    // The one entry that is not in the item list is told.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("could not be reopened:\r    Oats  O\r"), std::string::npos);
    EXPECT_FALSE(form->ComboBox1->view()->isVisible());

    // One chart that fails is reported and skipped; the others open, and its entry is kept.
    form.reset();
    boxes.clear();
    startWith("Count=3\r\nItem2=Corn  C\r\nItem1=Gold  GC\r\nPer1=~Q\r\nItem0=Wheat  W\r\n",
              [](const std::string &item) {
                  if (item == "Gold  GC")
                      throw std::runtime_error("Cannot open Gold");
              });
    // Three attempts, of which the second threw: a failing chart must not keep those after it from
    // opening.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].item, "Wheat  W");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot open Gold.");
    EXPECT_TRUE(form->isVisible());
    form->close();
    TIniFile saved(P("ZV175.ini"));
    // The two open charts first, then the one that could not open.
    EXPECT_EQ(saved.ReadInteger("Children", "Count", 0), 3);
    EXPECT_EQ(saved.ReadString("Children", "Item2", ""), "Gold  GC");
    EXPECT_EQ(saved.ReadString("Children", "Per2", ""), "~Q");

    // No chart at the last close: the list drops down.
    form.reset();
    boxes.clear();
    // Nothing is stored, so there is no chart to show and the form offers the item list instead.
    // After the first start above, which had charts, the list stayed closed.
    startWith("Count=0\r\n");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(form->ComboBox1->view()->isVisible());
}

TEST_F(DataSourceTest, ResumeWithNoItemsReopensNothing)
{
    const std::string empty = P("nothing");
    QDir().mkpath(QString::fromStdString(empty));
    // A MASTER file that is there but holds no entries: the reader can be bound and finds the
    // folder, and it is the listing that comes out empty. The list file still names Corn, which
    // must not be enough to open a chart.
    WriteFile(empty + "/MASTER", MasterFile({}));
    Put(P("list.txt"), "Corn  C\r\n");
    Put(P("ZV175.ini"), "[Params]\r\nDataType=1\r\nDir=" + empty +
                            "\r\n[Children]\r\nCount=1\r\nItem0=Corn  C\r\n");
    int opened = 0;
    form = std::make_unique<TMainForm>();
    form->OpenChartWindowHook = [&](const std::string &) { ++opened; };
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[1].text, "No data found ");
    EXPECT_EQ(boxes[1].caption, "Application Error");
}

TEST_F(DataSourceTest, AMissingDataFolderAtStartKeepsTheOpenCharts)
{
    // The folder named in the settings is not created, so neither chart can open. The close must
    // then write back the entries it read, with their periods, since the folder may be there again
    // at the next start.
    const std::string children =
        "[Children]\r\nCount=2\r\nItem1=Corn  C\r\nPer1=~W\r\nItem0=Gold  GC\r\nPer0=~D\r\n";
    Put(P("list.txt"), "Corn  C\r\nGold  GC\r\n");
    Start("[Params]\r\nDataType=1\r\nDir=" + P("unmounted") + "\r\n" + children);
    form->close();
    TIniFile saved(P("ZV175.ini"));
    EXPECT_EQ(saved.ReadInteger("Children", "Count", 0), 2);
    EXPECT_EQ(saved.ReadString("Children", "Item1", ""), "Corn  C");
    EXPECT_EQ(saved.ReadString("Children", "Per1", ""), "~W");
    EXPECT_EQ(saved.ReadString("Children", "Item0", ""), "Gold  GC");
}

// The list is read by its keys: a damaged Count neither visits numbers that are not there nor
// hides the entries that are.
TEST_F(DataSourceTest, ADamagedChildrenCountVisitsOnlyTheEntriesThatExist)
{
    const std::string master = MasterFolder();
    // The largest and smallest int, numbers too small for the entries, and a text that is no
    // number. A loop up to Count would run for ages with the first and miss Item7 with the others,
    // so the expected charts are the same for all five.
    for (const char *count : {"2147483647", "-2147483648", "0", "1", "x"}) {
        SCOPED_TRACE(count);
        Put(P("list.txt"), "Corn  C\r\nGold  GC\r\n");
        Put(P("ZV175.ini"), "[Params]\r\nDataType=1\r\nSingleChart=0\r\nDir=" + master +
                                "\r\n[Children]\r\nCount=" + count +
                                "\r\nItem7=Corn  C\r\n"
                                "Item0=Gold  GC\r\nItem-1=Corn  C\r\nItem01=Corn  C\r\n");
        std::vector<std::string> opened;
        form = std::make_unique<TMainForm>();
        form->OpenChartWindowHook = [&](const std::string &item) { opened.push_back(item); };
        form->show();
        QCoreApplication::processEvents();
        // Item7 and Item0 are the numbers that count, taken from the highest down: Corn, then
        // Gold. Item-1 and Item01 are not written as the program writes a number and add nothing.
        EXPECT_EQ(opened, (std::vector<std::string>{"Corn  C", "Gold  GC"}));
        EXPECT_FALSE(form->Busy);
        // Puts the process back to where SetUp left it, so that the next round binds its reader
        // anew. The form goes before the library it uses, as in TearDown.
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }
}

TEST_F(DataSourceTest, ComboClickWarnsOfCopiesInMultiChartMode)
{
    const std::string master = MasterFolder();
    Start("[Params]\r\nDataType=1\r\nSingleChart=0\r\nDir=" + master + "\r\n");
    // Holds the number of charts open at the moment the hook is called. Its length tells how often
    // a chart was opened, and its values tell whether the old ones had been closed by then.
    std::vector<int> chartsAtOpen;
    form->OpenChartWindowHook = [&](const std::string &) {
        chartsAtOpen.push_back(form->MDIChildCount());
    };
    form->ComboBox1->clear();
    form->ComboBox1->addItems({"Corn  C", "Gold  GC"});
    AddChart("Gold  GC");
    AddChart("gold  gc");
    AddChart("Gold  GC");
    form->ComboBox1->setCurrentIndex(1);
    boxes.clear();
    boxAnswers = {IDOK, IDCANCEL};
    // Of the three charts two bear exactly this title, and there are two questions. The first is
    // answered with OK and the second with Cancel, and one Cancel is enough to open nothing. In
    // the next run no answers are left, both boxes get OK, and the chart opens with the three
    // others still there.
    form->ComboBox1Click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "You will have multiple copies of this chart\rGold  GC\r \rYou are in the "
              "\"Multi-Chart\" mode\rTo eliminate this error, click on View->SingleCharts");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_TRUE(chartsAtOpen.empty());
    EXPECT_FALSE(form->PeriodChange);
    boxes.clear();
    form->ComboBox1Click();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(chartsAtOpen, std::vector<int>{3});

    // Single-chart mode closes every chart first, without a warning.
    form->Menu("SingleCharts1")->SetChecked(true);
    // The mark on the menu item is enough to switch the mode. The 0 recorded below says that the
    // three charts were gone before the new one was asked for, so there was no copy to warn of.
    boxes.clear();
    form->ComboBox1Click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(chartsAtOpen, (std::vector<int>{3, 0}));

    // No selection, or the program closing: nothing.
    form->Closing = true;
    form->ComboBox1Click();
    form->Closing = false;
    form->ComboBox1->setCurrentIndex(-1);
    form->ComboBox1Click();
    EXPECT_EQ(chartsAtOpen.size(), 2u);
    // Picking a line in the combo box runs the click.
    form->ComboBox1->setCurrentIndex(0);
    // Qt sends `activated` when a user picks a line and not when the index is set from code, so
    // the signal is sent by hand here. The setCurrentIndex before it opened nothing, and the count
    // rises by one.
    emit form->ComboBox1->activated(0);
    EXPECT_EQ(chartsAtOpen.size(), 3u);
}

// Stored charts that cannot be matched to a line of the item list file are told once, with
// the reason, after the others have opened; a list file that cannot be read is left as it was.
TEST_F(DataSourceTest, StoredChartsThatCannotBeReopenedAreToldOnceWithTheReason)
{
    namespace fs = std::filesystem;
    const std::string master = MasterFolder();
    std::string listName = master;
    for (char &c : listName)
        if (c == '/' || c == '\\' || c == ':')
            c = ' ';
    const std::string list = P(listName + " list.txt");
    // The message lists the charts from the back to the front, as they would have been opened:
    // Item1, Corn, before Item0, Oats. Both are named in the cases where the list gives no lines
    // at all.
    const std::string head = "These charts of the last session could not be reopened:\r"
                             "    Corn  C\r    Oats  O\r\r";
    const std::string select = "\r\rThe Select command chooses the items of the data folder.";
    // `make` brings the list file's place into the state the case is about, with nothing there
    // before it. `opened` is what can still be matched, and `text` is the message up to the
    // sentence that all the cases share.
    struct Case {
        const char *name;
        std::function<void()> make;
        std::vector<std::string> opened;
        std::string text;
    } cases[] = {
        {"empty", [&] { Put(list, ""); }, {}, head + "The item list file " + list + " is empty."},
        {"missing", [] {}, {}, head + "There is no item list file " + list + "."},
        {"link that loops",
         [&] { fs::create_symlink(fs::path(list).filename(), list); },
         {},
         head + "The item list file " + list +
             " cannot be read: it is a link that leads round in a loop. It is left as it is."},
        {"folder",
         [&] { fs::create_directory(list); },
         {},
         head + "The item list file " + list +
             " cannot be read: it is a folder. It is left as "
             "it is."},
        {"unknown items",
         [&] { Put(list, "Corn  C\r\nWheat  W\r\n"); },
         {"Corn  C"},
         "This chart of the last session could not be reopened:\r    Oats  O\r\rIts item is not "
         "in the item list " +
             list + "."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // symlink_status looks at the entry itself. Following the link that points to itself would
        // end in an error instead of an answer.
        const bool wasLink = fs::is_symlink(list),
                   wasFolder = fs::is_directory(fs::symlink_status(list));
        std::string before;
        // The file is read only if it is neither a link nor a folder, so in those cases `before`
        // stays empty and is compared with an equally empty `after`.
        const bool hadFile = !wasLink && !wasFolder && ReadWholeFile(list, before);
        Put(P("ZV175.ini"), "[Params]\r\nDataType=1\r\nSingleChart=0\r\nDir=" + master +
                                "\r\n[Children]\r\nCount=2\r\nItem1=Corn  C\r\nPer1=~W\r\n"
                                "Item0=Oats  O\r\nPer0=~D\r\n");
        std::vector<std::string> opened;
        boxes.clear();
        form = std::make_unique<TMainForm>();
        // The chart is really added, since the close counts the open ones. In the last case Corn
        // is stored as an open chart and Oats as one that could not be reopened, which together
        // make the 2 checked below.
        form->OpenChartWindowHook = [&](const std::string &item) {
            opened.push_back(item);
            AddChart(item);
        };
        form->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.opened);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text + select);
        form->close();
        form.reset();
        // The list file as it was (a missing one is written, empty, as the exit always wrote
        // it); the charts not reopened stay stored.
        EXPECT_EQ(fs::is_symlink(list), wasLink);
        EXPECT_EQ(fs::is_directory(fs::symlink_status(list)), wasFolder);
        std::string after;
        const bool hasFile = !wasLink && !wasFolder && ReadWholeFile(list, after);
        // A list that was not there is written by the close, so it exists afterwards with no
        // lines; the other cases end with a readable file exactly when they began with one.
        EXPECT_EQ(hasFile, hadFile || std::string(c.name) == "missing");
        EXPECT_EQ(after, before);
        TIniFile saved(P("ZV175.ini"));
        EXPECT_EQ(saved.ReadInteger("Children", "Count", 0), 2);
        // The next case creates its link, folder or file at the same path, which must be free
        // again. remove_all takes a folder as well as a link, and of a link it removes the link
        // itself.
        fs::remove_all(list);
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }
    // A list that cannot be read is said even when no chart was stored.
    fs::create_directory(list);
    boxes.clear();
    Start("[Params]\r\nDataType=1\r\nDir=" + master + "\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The item list file " + list +
                                 " cannot be read: it is a folder. It is left as it is." + select);
}

// A chart stored more than once comes back once, in the place nearest the front, whatever the
// repeats (letter case and trailing blanks aside), without asking about copies; the same item
// in two periods is two charts.
TEST_F(DataSourceTest, StoredRepeatsReopenEachChartOnceWithoutAQuestion)
{
    // The second case stores 3000 entries for three different charts. Without the joining of
    // repeats it would open a chart for each entry.
    const std::string master = MasterFolder();
    std::string many = "Count=3000\r\n";
    const char *items[] = {"Corn  C", "Gold  GC", "Wheat  W"};
    for (int i = 0; i < 3000; ++i)
        many += "Item" + std::to_string(i) + "=" + items[i % 3] + "\r\nPer" + std::to_string(i) +
                "=~D\r\n";
    // In the first case Corn weekly stands at 5 and 3, Gold daily at 4, 1 and 0, and Gold weekly
    // at 2. Each keeps its lowest number, the place nearest the front, which gives 3, 2 and 0 and
    // so the order Corn weekly, Gold weekly, Gold daily. In the second the lowest numbers are
    // Wheat 2, Gold 1 and Corn 0.
    struct Case {
        std::string children;
        std::vector<std::pair<std::string, std::string>> opened;
    } cases[] = {
        {"Count=6\r\nItem5=Corn  C\r\nPer5=~W\r\nItem4=Gold  GC\r\nPer4=~D\r\nItem3=Corn  C\r\n"
         "Per3=~W\r\nItem2=Gold  GC\r\nPer2=~W\r\nItem1=gold  gc  \r\nPer1=~D\r\n"
         "Item0=Gold  GC\r\nPer0=~D\r\n",
         {{"Corn  C", "~W"}, {"Gold  GC", "~W"}, {"Gold  GC", "~D"}}},
        // The last index is the back-most chart: 2999 is Wheat's, 0 Corn's.
        {many, {{"Wheat  W", "~D"}, {"Gold  GC", "~D"}, {"Corn  C", "~D"}}},
    };
    for (const Case &c : cases) {
        Put(P("list.txt"), "Corn  C\r\nGold  GC\r\nWheat  W\r\n");
        Put(P("ZV175.ini"), "[Params]\r\nDataType=1\r\nSingleChart=0\r\nDir=" + master +
                                "\r\n[Children]\r\n" + c.children);
        std::vector<std::pair<std::string, std::string>> opened;
        boxes.clear();
        form = std::make_unique<TMainForm>();
        form->OpenChartWindowHook = [&](const std::string &item) {
            opened.push_back({item, form->PendingPeriod});
            AddChart(item);
        };
        form->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.opened);
        // The text after << is worked out only when the check fails, and then there is a box in
        // front to read.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        form->close();
        form.reset();
        // The repeats are not carried on: the close stores the three charts that are open, so the
        // list shrinks to its real length after one session.
        EXPECT_EQ(TIniFile(P("ZV175.ini")).ReadInteger("Children", "Count", 0), 3);
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }
}

// --- Every reader plug-in through the Data Type command ---

namespace
{
// The readers that look for their name tables in the program folder ask the host for it.
std::string g_hostProgramFolder;
} // namespace

// C linkage gives the function a plain name by which a reader can look it up in the program that
// loaded it. The returned pointer leads into the global string, so it is good until that string is
// next assigned.
extern "C" const char *VarnakProgramFolder()
{
    return g_hostProgramFolder.c_str();
}

TEST_F(DataSourceTest, EachReaderIsBoundByItsDataTypeAndListsAndReadsItsFolder)
{
    // Must be set before a reader is asked for items, since those with a name table outside the
    // data folder look for it through this text. FS.INX and KRMASTER.LST are put into the program
    // folder for them below.
    g_hostProgramFolder = ProgramFolder();
    const std::string data = P("vendor-data");
    // Writes a file below the common data folder, one subfolder for each reader, so that each
    // finds files of its own format and no others.
    auto put = [&](const std::string &folder, const std::string &name, const std::string &bytes) {
        Put(data + "/" + folder + "/" + name, bytes);
    };
    FsHeader fs;
    put("flink/FSDATA", "SPH4.DCH",
        FsPriceHeader(fs) + FsRecord(FsDay(20040312), 110000, 112000, 109000, 111000, false));
    Put(data + "/flink/FSVOI/.keep", "");
    Put(P("FS.INX"), "SP  S&P 500 Index\r\n");
    AiqHeader aiq;
    aiq.name = "Intl Business Machines";
    AiqBar prices;
    prices.open = prices.high = prices.low = prices.close = 80;
    prices.volume = 12;
    put("aiq", "IBM.DTA", AiqFile(aiq, {prices, prices}));
    AsciiBar text;
    text.date = 20040312;
    text.open = 1190;
    text.high = 1195.5;
    text.low = 1188;
    text.close = 1193.25;
    put("ascii", "GCZ04.TXT", "Date,Open,High,Low,Close\r\n" + AsciiLine({}, text));
    Put(P("KRMASTER.LST"), KrMasterLine("SP", "S&P 500", 2) + "\r\n");
    put("kr", "SPH2014.PRO", KrRecord(1, 1.5f, 2, 1, 1.75f, 900, 1200));
    put("ndx", "BASENAME", "1\r\nIBM\r\n");
    put("ndx", "I/IBM.NDX",
        NdxHeader("INTL BUSINESS MACHINE", 'n', 6) + NdxRecord({1040312, 81, 79, 80, 1000, 79.5f}));
    put("symf", "IBM.D", SymfRecord(1140312, 1.5f, 2, 1, 1.75f, 900));

    // Each folder holds one item. `line` shows where its parts come from: a name from a table, as
    // "S&P 500 Index", from the price file's header, as "Intl Business Machin", or from the file's
    // name, as "GCZ04". A name over 20 characters is cut.
    struct Case {
        int row, code;
        const char *reader, *folder;
        std::string line; // the item line Select Items shows
    } const cases[] = {
        {4, 4, "rdflink", "flink", "S&P 500 Index        SPH4   D"},
        {5, 5, "rddta", "aiq", "Intl Business Machin IBM    D"},
        {6, 6, "rdplain", "ascii", "GCZ04                GC     DZ04"},
        {8, 8, "rdkrlst", "kr", "S&P 500              SP     DH2014"},
        {9, 9, "rdndx", "ndx", "INTL BUSINESS MACHIN IBM    D"},
        {12, 11, "rdsymf", "symf", "IBM                  IBM    D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reader);
        // Puts the program's own reader in place, over the one made for the tests where SetUp had
        // copied rdplain or rdflink. It has to happen before the type is chosen, as that is when
        // the library is loaded.
        Copy(std::string(VARNAK_BIN_DIR) + "/" + c.reader + ".so",
             P(std::string(c.reader) + ".so"));
        Start("[Params]\r\nDataType=1\r\n[ASCII]\r\nExtension=2\r\n");
        boxes.clear();
        dialogs.clear();
        std::vector<std::string> shown;
        const std::string folder = data + "/" + c.folder;
        script = {ChooseRow(c.row), PickFolder(folder), AcceptItems({}, &shown)};
        // The ASCII type has one dialog more than the others, between the type and the folder, so
        // its step is inserted as the second.
        if (c.code == 6) // the ASCII options, left with OK
            script.insert(script.begin() + 1, [](QDialog &d) {
                Child<QPushButton>(d, "BitBtn1")->click();
                return d.result();
            });
        form->ToolButton6Click();
        EXPECT_EQ(DataType, c.code);
        ASSERT_FALSE(dialogs.empty());
        EXPECT_EQ(dialogs.back(), "frmSetup");
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_EQ(shown, std::vector<std::string>{"+" + c.line}); // a new item comes ticked
        // The bound reader gives the item's bars.
        ASSERT_NE(ReaderTable.OpenComm, nullptr);
        // The folder holds a single item, so its index is 0. OpenComm gives 1 on success, ReadComm
        // gives 1 as long as it has filled a bar, and CloseComm ends the reading.
        ASSERT_EQ(ReaderTable.OpenComm(DataFolder.c_str(), 0), 1);
        ReaderBar bar{};
        // Counts the bars with a close above zero, so a reader that finds records but does not
        // decode their prices fails the check below.
        int bars = 0;
        while (ReaderTable.ReadComm(&bar) == 1)
            bars += bar.close > 0 ? 1 : 0;
        ReaderTable.CloseComm();
        EXPECT_GT(bars, 0);
        form.reset();
    }
}

// An item list whose last line lacks its line end (an editor or a script ends a file so) keeps
// that line where it is whole in the shape the program writes for the data type, whatever the
// width of its month: an ASCII item's month comes from its file's name, a KR item's from its
// contract file's name. The item stays in the item box and its stored chart reopens at the
// start; the list is told once as without its line end. A last line cut inside its month is
// dropped and told, and its chart is told as not reopened.
TEST_F(DataSourceTest, AWholeLastItemLineWithoutItsLineEndKeepsItsChart)
{
    namespace fs = std::filesystem;
    // The KR reader takes its names from the table in the program folder, which it finds through
    // this text. The table has both markets of the KR cases, so a line that does not match fails
    // by its month and not by a name that is not known.
    g_hostProgramFolder = ProgramFolder();
    Put(P("KRMASTER.LST"),
        KrMasterLine("GC", "Gold", 2) + "\r\n" + KrMasterLine("SP", "S&P 500", 2) + "\r\n");
    // `last` is the final line as it stands in the list, and `whole` says whether it equals the
    // line the reader gives for the second file. "X" is a full month for GCX.TXT, while "Z0" is a
    // cut one for GCZ04.TXT. Length cannot decide it: ".PRO" with four characters is whole and
    // "Z20" with three is not.
    struct Case {
        const char *what;
        int dataType;
        std::vector<std::string> files; // in the data folder
        std::string first, last;        // the item lines of the list, the last without its end
        bool whole;
    } const cases[] = {
        {"ASCII, a month of one letter",
         6,
         {"GCZ04.TXT", "GCX.TXT"},
         ItemLine("GCZ04", "GC", "D", "Z04", false),
         ItemLine("GCX", "GC", "D", "X", false),
         true},
        {"ASCII, the blank of a '-' before the month",
         6,
         {"GCZ04.TXT", "S-H04.TXT"},
         ItemLine("GCZ04", "GC", "D", "Z04", false),
         ItemLine("S H04", "S ", "D", " H04", false),
         true},
        {"ASCII, no month",
         6,
         {"GCZ04.TXT", "AB.TXT"},
         ItemLine("GCZ04", "GC", "D", "Z04", false),
         ItemLine("AB", "AB", "D", "", false),
         true},
        {"ASCII, cut inside the month",
         6,
         {"GCX.TXT", "GCZ04.TXT"},
         ItemLine("GCX", "GC", "D", "X", false),
         ItemLine("GCZ04", "GC", "D", "Z0", false),
         false},
        {"KR, a month of five",
         8,
         {"SPH2014.PRO", "GCZ2014.PRO"},
         ItemLine("S&P 500", "SP", "D", "H2014", false),
         ItemLine("Gold", "GC", "D", "Z2014", false),
         true},
        {"KR, a contract file of two letters",
         8,
         {"SPH2014.PRO", "GC.PRO"},
         ItemLine("S&P 500", "SP", "D", "H2014", false),
         ItemLine("Gold", "GC", "D", ".PRO", false),
         true},
        {"KR, cut inside the month",
         8,
         {"SPH2014.PRO", "GCZ2014.PRO"},
         ItemLine("S&P 500", "SP", "D", "H2014", false),
         ItemLine("Gold", "GC", "D", "Z20", false),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the array is the case's index, so every case has a folder
        // of its own, data-0, data-1 and so on. As the list file is named after the folder, no
        // case reads the list of another.
        const std::string folder = P("data-" + std::to_string(&c - cases)) + "/";
        for (const std::string &name : c.files)
            Put(folder + name, c.dataType == 6
                                   ? "20040312,1190,1195.5,1188,1193.25,10,20\r\n"
                                   : KrRecord(7741, 1190, 1195.5f, 1188, 1193.25f, 10, 20));
        // For ASCII this replaces the reader made for the tests, whose listing is fixed, by the
        // one that reads the files just written.
        Copy(std::string(VARNAK_BIN_DIR) + (c.dataType == 6 ? "/rdplain.so" : "/rdkrlst.so"),
             P(c.dataType == 6 ? "rdplain.so" : "rdkrlst.so"));
        std::string listName = folder;
        for (char &ch : listName)
            if (ch == '/' || ch == '\\' || ch == ':')
                ch = ' ';
        const std::string list = P(listName + " list.txt");
        // The first line has its line end and the last does not: this is the state the test is
        // about. Both lines are also stored as charts below, the first as the back one, so the
        // expected order of opening is that of the list.
        Put(list, c.first + "\r\n" + c.last);
        Put(P("ZV175.ini"), "[Params]\r\nDataType=" + std::to_string(c.dataType) +
                                "\r\nSingleChart=0\r\nDir=" + folder +
                                "\r\n[ASCII]\r\nExtension=2\r\n[Children]\r\nCount=2\r\nItem1=" +
                                c.first + "\r\nPer1=~D\r\nItem0=" + c.last + "\r\nPer0=~W\r\n");
        std::vector<std::string> opened;
        boxes.clear();
        form = std::make_unique<TMainForm>();
        form->OpenChartWindowHook = [&](const std::string &item) {
            opened.push_back(item);
            AddChart(item);
        };
        form->show();
        QCoreApplication::processEvents();
        // The list as the program writes it has the line the reader lists for the item.
        ASSERT_NE(form->ItemList, nullptr);
        EXPECT_GE(form->ItemList->IndexOf(c.first), 0);
        // A whole line is kept, its chart opens, and the one box speaks of the line end alone. A
        // cut line is not in the reader's listing, so it goes from the box and its chart cannot
        // open, which gives a second box. The damage to the list is told before the chart that was
        // lost by it.
        if (c.whole) {
            EXPECT_GE(form->ItemList->IndexOf(c.last), 0);
            EXPECT_EQ(ComboLines(), (std::vector<std::string>{c.first, c.last}));
            EXPECT_EQ(opened, (std::vector<std::string>{c.first, c.last}));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("The file " + list +
                                         " is damaged: its last line (line "
                                         "2) has no line end."),
                      std::string::npos)
                << boxes[0].text;
        } else {
            EXPECT_EQ(ComboLines(), std::vector<std::string>{c.first});
            EXPECT_EQ(opened, std::vector<std::string>{c.first});
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_NE(boxes[0].text.find("its last line (line 2) is cut short"), std::string::npos)
                << boxes[0].text;
            // find must give 0, so the message has to begin with this text. The chart is named as
            // it was stored, with its month cut.
            EXPECT_EQ(boxes[1].text.find("This chart of the last session could not be "
                                         "reopened:\r    " +
                                         c.last),
                      0u)
                << boxes[1].text;
        }
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        // The table is emptied with the library it points into, so that the next case starts with
        // no reader, whether it needs the same one or the other.
        ReaderTable = TReaderTable{};
    }
}
