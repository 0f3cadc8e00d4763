// The two TC2000 data types through the main window, as a user drives them: Data Type, the
// chart-list picker, the item combo box and a chart opened from it, over the local TC2000
// server registered in the program folder's vendor-settings folder. Data type 13 is the reader
// built into the program; data type 10 the rdcomlist plug-in copied into the program folder.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/files.h"
#include "readers/rdcomlist/com_reader.h"
#include "services/vendor_settings.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "shell/tc2000.h"
#include "tests/support/program_test.h"
#include "ui/menu.h"
#include "ui/messagebox.h"
#include "tests/support/program_files.h"
#include "vendor_files.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace varnak::vendorfiles;

// The program folder as the plug-in asks the host for it.
extern "C" const char *VarnakProgramFolder()
{
    static std::string folder;
    folder = ProgramFolder();
    return folder.c_str();
}

namespace
{
using DialogStep = std::function<int(QDialog &)>;

// The Data Type dialog: a row, then OK.
DialogStep ChooseRow(int row)
{
    return [row](QDialog &d) {
        EXPECT_EQ(d.objectName().toStdString(), "frmDataType");
        d.findChild<QListWidget *>(QStringLiteral("ListBox1"))->setCurrentRow(row);
        d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        return d.result();
    };
}

// The picker, shown and made active as the user sees it; `act` then works it with the mouse or
// keys. The lines listed when it became active, and the one selected, are kept.
struct Picker {
    std::vector<std::string> lines;
    int selected = -2;
};
DialogStep Pick(Picker *seen, std::function<void(QListWidget *)> act)
{
    return [seen, act](QDialog &d) {
        EXPECT_EQ(d.objectName().toStdString(), "frmTC4select");
        EXPECT_EQ(d.windowTitle().toStdString(), "TC2000   All Chart Lists");
        d.show();
        // The offscreen platform activates a window only when told.
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(d.isActiveWindow());
        auto *list = d.findChild<QListWidget *>(QStringLiteral("ListBox1"));
        if (seen) {
            seen->lines.clear();
            for (int i = 0; i < list->count(); ++i)
                seen->lines.push_back(list->item(i)->text().toStdString());
            const QList<QListWidgetItem *> selected = list->selectedItems();
            seen->selected = selected.empty() ? -1 : list->row(selected.front());
        }
        act(list);
        const int result = d.result();
        d.hide();
        return result;
    };
}
std::function<void(QListWidget *)> ClickLine(int row)
{
    return [row](QListWidget *list) {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    };
}

struct Tc2000Test : ::testing::Test, ProgramFiles {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageBoxRequest> boxes;
    std::deque<DialogStep> script;
    std::vector<std::string> dialogs;

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        SetVendorSettingsFolder("");
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return int(IDOK);
        });
        SetModalDialogHook([this](QDialog &d) {
            dialogs.push_back(d.objectName().toStdString());
            if (script.empty())
                return int(QDialog::Rejected);
            DialogStep step = std::move(script.front());
            script.pop_front();
            return step(d);
        });
        for (const char *library : {"ZarvoDll", "tradesys", "rdcomlist", "rdmaster"})
            Copy(std::string(VARNAK_BIN_DIR) + "/" + library + ".so",
                 P(std::string(library) + ".so"));
        MaxP = 100;
        MaxS = 20;
    }
    void TearDown() override
    {
        form.reset();
        DetachBuiltInTc2000Reader();
        SetModalDialogHook(nullptr);
        ReaderTable = TReaderTable{};
        ReleaseProgram();
    }
    // The server's folder with two chart lists; registered unless told otherwise.
    void PutServer(bool registered = true)
    {
        if (registered)
            Put(P("vendor/TC2000Dev.ini"), Tc2000SettingsFile("tc2000"));
        const std::string server = P("tc2000/");
        Put(server + "Symbols.txt", Tc2000SymbolsFile({{11, "MSFT", 3, "Microsoft Corp"},
                                                       {12, "IBM", 1, "Intl Business Machines"},
                                                       {13, "XAU", 0, "Gold Index"}}));
        Put(server + "ChartLists.txt",
            Tc2000ChartListsFile({{"Tech", {"MSFT", "IBM"}}, {"Everything", {"XAU", "IBM"}}}));
        // 40 weekdays from Monday 2 November 2026.
        std::vector<Tc2000Bar> bars;
        std::chrono::sys_days day{std::chrono::year{2026} / 11 / 2};
        while (bars.size() < 40) {
            const std::chrono::year_month_day ymd{day};
            const unsigned weekday = std::chrono::weekday{day}.c_encoding();
            if (weekday != 0 && weekday != 6) {
                const double k = double(bars.size());
                bars.push_back({int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 +
                                    int(unsigned(ymd.day())),
                                100 + k, 102 + k, 99 + k, 101 + k, 1000 + int(k)});
            }
            day += std::chrono::days{1};
        }
        Put(server + "IBM.day", Tc2000PricesFile(bars));
        ibmBars = int(bars.size());
    }
    void Start(const std::string &settings)
    {
        Put(P("ZV175.ini"), settings + "[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        form->ComboBox1->hidePopup();
    }
    std::vector<std::string> ComboLines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < form->ComboBox1->count(); ++i)
            lines.push_back(form->ComboBox1->itemText(i).toStdString());
        return lines;
    }
    std::string Caption() const { return form->windowTitle().toStdString(); }
    // Picks a combo line as the user does; gives the chart window it opened.
    TMDIChild *OpenLine(int line)
    {
        form->ComboBox1->setCurrentIndex(line);
        emit form->ComboBox1->activated(line);
        QCoreApplication::processEvents();
        const std::vector<QMdiSubWindow *> children = form->MDIChildren();
        return children.empty() ? nullptr : dynamic_cast<TMDIChild *>(children.front()->widget());
    }
    int ibmBars = 0;
};

const std::string kIbm = "Intl Business Machin IBM     NYSE";
const std::string kMsft = "Microsoft Corp       MSFT    OTC";
const std::string kXau = "Gold Index           XAU";

} // namespace

TEST_F(Tc2000Test, BuiltInReaderThroughDataTypeThePickerAndAChart)
{
    PutServer();
    Start("[Params]\r\nDataType=1\r\n");
    boxes.clear();
    Picker picker;
    script = {ChooseRow(11), Pick(&picker, ClickLine(1))};
    form->Menu("Browse1")->OnClick();
    EXPECT_EQ(dialogs, (std::vector<std::string>{"frmDataType", "frmTC4select"}));
    EXPECT_EQ(DataType, 13);
    EXPECT_TRUE(varnak::readers::tc2000::ComReaderAttached());
    EXPECT_EQ(picker.lines, (std::vector<std::string>{"Tech", "Everything"}));
    // The stored name is two blanks: nothing is selected.
    EXPECT_EQ(picker.selected, -1);
    EXPECT_EQ(form->Tc2000ListIndex, 1);
    EXPECT_EQ(form->Tc2000ListName, "Everything");
    EXPECT_EQ(DataFolder, "Everything");
    EXPECT_EQ(Caption(), " ORVANTA Vintrel   TeleChart 2005 - Everything");
    // No check list: the combo box is the whole chart list, in the server's symbol order.
    EXPECT_EQ(ComboLines(), (std::vector<std::string>{kIbm, kXau}));
    EXPECT_TRUE(boxes.empty());
    TMDIChild *chart = OpenLine(0);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->windowTitle().toStdString(), kIbm);
    ASSERT_EQ(int(chart->Volumes->size()), ibmBars);
    EXPECT_DOUBLE_EQ(chart->Bars->CloseValues[0], 101.0);
    EXPECT_DOUBLE_EQ(chart->Bars->CloseValues[ibmBars - 1], 101.0 + 39);
    EXPECT_EQ(chart->Volumes->back(), 1039);
    // Price units of a cent.
    EXPECT_DOUBLE_EQ(RoundToItemUnits(12.3449), 12.34);
    EXPECT_TRUE(boxes.empty());

    // Closing the program tears the built-in reader down.
    form->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(varnak::readers::tc2000::ComReaderAttached());
}

TEST_F(Tc2000Test, TheChosenChartListComesBackAtTheNextStartAndChoosingTheTypeAgainReattaches)
{
    PutServer();
    Start("[Params]\r\nDataType=13\r\nTC2000Selected=0\r\nTC2000Lists=Tech   \r\n");
    EXPECT_EQ(DataType, 13);
    EXPECT_EQ(ComboLines(), (std::vector<std::string>{kIbm, kMsft}));
    TMDIChild *chart = OpenLine(0);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(form->MDIChildCount(), 1);
    // Data Type again: the charts close, the reader is attached afresh, the picker shows the
    // stored list selected (trailing blanks do not count); closing it keeps the chart list.
    Picker picker;
    script = {ChooseRow(11),
              Pick(&picker, [](QListWidget *list) { QTest::keyClick(list, Qt::Key_Escape); })};
    form->Menu("Browse1")->OnClick();
    EXPECT_EQ(picker.lines, (std::vector<std::string>{"Tech", "Everything"}));
    EXPECT_EQ(picker.selected, 0);
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_EQ(form->Tc2000ListIndex, 0);
    EXPECT_EQ(ComboLines(), (std::vector<std::string>{kIbm, kMsft}));
    // Keys: Down moves to the next list, Enter takes it.
    script = {Pick(&picker, [](QListWidget *list) {
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    })};
    form->Menu("FileOpenItem")->OnClick();
    EXPECT_EQ(form->Tc2000ListName, "Everything");
    EXPECT_EQ(ComboLines(), (std::vector<std::string>{kIbm, kXau}));
    form->close();
    QCoreApplication::processEvents();
    std::string ini;
    ReadWholeFile(P("ZV175.ini"), ini);
    EXPECT_NE(ini.find("TC2000Selected=1\r\n"), std::string::npos);
    EXPECT_NE(ini.find("TC2000Lists=Everything\r\n"), std::string::npos);
}

TEST_F(Tc2000Test, ThePluginThroughDataTypeThePickerAndAChartInEveryPeriod)
{
    PutServer();
    Start("[Params]\r\nDataType=1\r\n");
    boxes.clear();
    script = {ChooseRow(10), Pick(nullptr, ClickLine(0))};
    form->Menu("Browse1")->OnClick();
    EXPECT_EQ(DataType, 10);
    EXPECT_NE(ReaderLibrary, nullptr);
    EXPECT_NE(ReaderTable.DoStartUp, nullptr);
    EXPECT_EQ(Caption(), " ORVANTA Vintrel   TC2000 V5 - Tech");
    EXPECT_EQ(ComboLines(), (std::vector<std::string>{kIbm, kMsft}));
    for (const char *period : {"~D", "~W", "~M", "~Q", "~Y"}) {
        form->PendingPeriod = period;
        TMDIChild *chart = OpenLine(0);
        ASSERT_NE(chart, nullptr) << period;
        EXPECT_GT(chart->Volumes->size(), 0u) << period;
        EXPECT_LE(int(chart->Volumes->size()), ibmBars) << period;
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(boxes.empty());
}

// CSI chosen again after TC2000 starts the folder browser in the CSI folder used last, and,
// with none used in this run, in the sample data's folder; never in the home folder.
TEST_F(Tc2000Test, CsiChosenAgainBrowsesFromTheLastCsiFolderOrTheSampleData)
{
    PutServer();
    Copy(std::string(VARNAK_BIN_DIR) + "/rdqmast.so", P("rdqmast.so"));
    const std::string csi = P("csi data/");
    const std::string sample = P("Data/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(csi)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sample)));
    std::string started;
    const DialogStep browse = [&started](QDialog &d) {
        EXPECT_EQ(d.objectName().toStdString(), "FolderBrowser");
        if (auto *fd = qobject_cast<QFileDialog *>(&d))
            started = fd->directory().absolutePath().toStdString() + "/";
        return int(QDialog::Rejected);
    };
    for (const bool csiFirst : {true, false}) {
        SCOPED_TRACE(csiFirst ? "after CSI" : "TC2000 at start");
        Start(csiFirst ? "[Params]\r\nDataType=0\r\nDir=" + csi + "\r\n"
                       : std::string("[Params]\r\nDataType=13\r\nTC2000Selected=0\r\n"));
        if (csiFirst) {
            ASSERT_EQ(DataFolder, csi);
            script = {ChooseRow(11), Pick(nullptr, ClickLine(1))};
            form->Menu("Browse1")->OnClick();
            ASSERT_EQ(DataType, 13);
        }
        ASSERT_EQ(DataFolder, form->Tc2000ListName);
        started.clear();
        dialogs.clear();
        script = {ChooseRow(0), browse};
        form->Menu("Browse1")->OnClick();
        EXPECT_EQ(dialogs, (std::vector<std::string>{"frmDataType", "FolderBrowser"}));
        EXPECT_EQ(DataType, 0);
        EXPECT_EQ(started, csiFirst ? csi : sample);
        form.reset();
        DetachBuiltInTc2000Reader();
    }
}

TEST_F(Tc2000Test, AnUnregisteredServerIsReportedByBothForms)
{
    PutServer(false);
    Start("[Params]\r\nDataType=1\r\n");
    for (int row : {11, 10}) {
        boxes.clear();
        dialogs.clear();
        script = {ChooseRow(row)};
        form->Menu("Browse1")->OnClick();
        // The binding shows the server's message, then the application's handler again.
        ASSERT_EQ(boxes.size(), 2u) << row;
        EXPECT_EQ(boxes[0].text, "Invalid class string.") << row;
        EXPECT_EQ(boxes[1].text, "Invalid class string") << row;
        EXPECT_EQ(boxes[1].caption, "Application Error") << row;
        // The command ended at the binding: no picker.
        EXPECT_EQ(dialogs, std::vector<std::string>{"frmDataType"}) << row;
    }
    // The built-in reader's slots stay filled; its calls fail as the server does.
    script = {ChooseRow(11)};
    form->Menu("Browse1")->OnClick();
    ASSERT_NE(ReaderTable.GetMenuLine, nullptr);
    boxes.clear();
    EXPECT_THROW(ReaderTable.GetMenuLine(0), std::exception);
}

TEST_F(Tc2000Test, TheWaitFormShowsWhileThePluginWorks)
{
    VarnakWaitForm(1);
    QWidget *wait = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "Form2" && w->isVisible())
            wait = w;
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->size(), QSize(356, 68));
    EXPECT_EQ(wait->windowTitle().toStdString(), "Working");
    auto *panel = wait->findChild<QLabel *>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text().toStdString(), "Loading Data - Please Wait...");
    // What was drawn: red text on the panel.
    const QImage image = wait->grab().toImage();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(red);
    VarnakWaitForm(0);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "Form2");
}

TEST_F(Tc2000Test, TheBuiltInFormFillsItsElevenSlotsAndAsksForChartListOneBelowOne)
{
    PutServer();
    DetachBuiltInTc2000Reader(); // a detach without an attach does nothing
    TReaderTable t;
    BindBuiltInTc2000Reader(t);
    for (const void *slot :
         {(const void *)t.ReadMaster, (const void *)t.GetMenuLine, (const void *)t.GetSymbolA,
          (const void *)t.GetName, (const void *)t.GetContractMon, (const void *)t.GetFormat,
          (const void *)t.OpenComm, (const void *)t.ReadComm, (const void *)t.CloseComm,
          (const void *)t.Rconv, (const void *)t.Dconv})
        EXPECT_NE(slot, nullptr);
    for (const void *slot :
         {(const void *)t.GetKWSymbolA, (const void *)t.GetFileName, (const void *)t.SetInterval,
          (const void *)t.ASCIIparams, (const void *)t.GetLongSymbol, (const void *)t.DoStartUp})
        EXPECT_EQ(slot, nullptr);
    EXPECT_STREQ(t.GetMenuLine(0), "2");
    // Unlike the plug-in, a position below 0 is chart list 1.
    EXPECT_EQ(t.ReadMaster("-1", ReaderErrorBox), 2);
    EXPECT_STREQ(t.GetSymbolA(1), "MSFT  ");
    EXPECT_EQ(t.ReadMaster("1", ReaderErrorBox), 2);
    EXPECT_STREQ(t.GetSymbolA(1), "XAU   ");
    EXPECT_EQ(t.Rconv(0, 0.996), 100);
    DetachBuiltInTc2000Reader();
    // Detached, its entry points give nothing.
    EXPECT_EQ(t.ReadMaster("0", ReaderErrorBox), 0);
    EXPECT_STREQ(t.GetName(0), "");
    EXPECT_TRUE(boxes.empty());
}

namespace
{
const char *const *g_menuLines = nullptr;
const char *FakeMenuLine(int n)
{
    return g_menuLines[n];
}
} // namespace

TEST_F(Tc2000Test, ThePickerSelectsTheStoredNameByItsTrailingBlanksOnly)
{
    Start("[Params]\r\nDataType=1\r\n");
    const char *const lines[] = {"3", "Tech", " Energy", "Energy  "};
    g_menuLines = lines;
    const struct {
        const char *stored;
        int selected;
    } cases[] = {{"Energy", 2}, {"Energy   ", 2}, {" Tech", -1}, {"  ", -1}, {" Energy", 1}};
    for (const auto &c : cases) {
        form->Tc2000ListName = c.stored;
        ReaderTable = TReaderTable{};
        ReaderTable.GetMenuLine = FakeMenuLine;
        TfrmTC4select picker(*form);
        picker.show();
        QApplication::setActiveWindow(&picker);
        ASSERT_EQ(picker.ListBox1->count(), 3) << c.stored;
        const QList<QListWidgetItem *> selected = picker.ListBox1->selectedItems();
        EXPECT_EQ(selected.empty() ? -1 : picker.ListBox1->row(selected.front()), c.selected)
            << c.stored;
        // Activated again (the user came back from another window): listed afresh.
        QApplication::setActiveWindow(form.get());
        QApplication::setActiveWindow(&picker);
        EXPECT_EQ(picker.ListBox1->count(), 3);
    }
    // No chart lists: nothing to pick; closing leaves the chart list as it was.
    const char *const none[] = {"0"};
    g_menuLines = none;
    form->Tc2000ListIndex = 4;
    form->Tc2000ListName = "Tech";
    TfrmTC4select picker(*form);
    picker.show();
    QApplication::setActiveWindow(&picker);
    EXPECT_EQ(picker.ListBox1->count(), 0);
    QTest::keyClick(picker.ListBox1, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(form->Tc2000ListIndex, 4);
    EXPECT_EQ(form->Tc2000ListName, "Tech");
    ReaderTable = TReaderTable{};
}

TEST_F(Tc2000Test, TheBuiltInFormReportsAFullTransferArrayInAnErrorBox)
{
    Put(P("vendor/TC2000Dev.ini"), Tc2000SettingsFile("tc2000"));
    std::vector<Tc2000ChartList> lists(10001);
    for (std::size_t k = 0; k < lists.size(); ++k)
        lists[k].name = "List " + std::to_string(k + 1);
    Put(P("tc2000/ChartLists.txt"), Tc2000ChartListsFile(lists));
    TReaderTable t;
    BindBuiltInTc2000Reader(t);
    EXPECT_STREQ(t.GetMenuLine(0), "10000");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].text,
              "The TC2000 server has more than 10000 chart lists; the first 10000 are listed.");
    EXPECT_STREQ(t.GetMenuLine(10000), "List 10000");
    DetachBuiltInTc2000Reader();
}
