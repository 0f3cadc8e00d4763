// The live data type against the local data manager: the client's start, the reader's symbol
// list, the symbol list editor, history and live values in open charts, period changes while
// values flow, the data manager going away and charts closing while values arrive.
#include "live_data_fixture.h"

#include "chart/chart_titles.h"
#include "readers/live/live_values.h"
#include "readers/live/symbol_list_editor.h"
#include "shell/data_source_dialogs.h"
#include "shell/live_data.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>

using live_fixture::LiveDataTest;
using live_fixture::MinuteClose;
using live_fixture::PumpUntil;

namespace
{

TEST(LivePrices, DecodeTickPrice)
{
    struct Case {
        int32_t v;
        char code;
        double price;
    } cases[] = {
        {1011625, 'U', 1012.953125},
        {1052, 'G', 10.525},
        {1051, 'G', 10.51},
        {12, 'I', 120},
        {12, 'i', 1.2},
        {12345, '?', 12345},
        {7, 'A', 70000},
        {1234, 'M', 12.34},
        {123456, 'O', 12.3456},
        {1234, 'F', 123 + 4 * 0.5},
        {-1234, 'F', -123 - 2},
        {10312, 'K', 103 + 12 * 0.03125},
        {101128, 'Q', 101 + 128 * 0.0078125},
        {5, 'z', 5e-9},
        {1047, 'T', 10.475},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(DecodeTickPrice(c.v, c.code), c.price, 1e-9) << c.v << " " << c.code;
}

TEST(LivePrices, EncodedPricesDecodeBack)
{
    for (double price : {101.25, 0.5, 1.2345, 1234.56, -3.75}) {
        int32_t v = 0;
        char code = 0;
        streaming::EncodeTickPrice(price, v, code);
        EXPECT_NEAR(DecodeTickPrice(v, code), price, 1e-9) << price;
    }
}

// --- The client's start ---

TEST_F(LiveDataTest, StartFailuresAreReportedAndOpenNoConnection)
{
    struct Case {
        const char *what;
        std::function<void(LiveDataTest &)> prepare;
        std::string text, caption;
    } cases[] = {
        {"no winros.ini", [](LiveDataTest &) { DeleteFile(VendorSettingsFolder() + "winros.ini"); },
         "No INI file found", "ERROR"},
        {"library folder missing",
         [](LiveDataTest &t) { t.WriteWinrosIni(t.managerFolder + "gone/"); },
         "Can't load DBCAPI.DLL", "Error"},
        {"no data manager in the folder",
         [](LiveDataTest &t) { DeleteFile(t.managerFolder + "datamanager.ini"); },
         "Error loading Winros.exe", "Error"},
        {"client library too old",
         [](LiveDataTest &t) {
             AtomicWriteFile(t.managerFolder + "datamanager.ini",
                             "[DataManager]\r\nTickInterval=0\r\nBuild=116\r\n");
         },
         "This application requires DBCAPI.DLL build 117 or greater.\nPlease upgrade and try "
         "again.",
         "Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        live_fixture::ResetLiveData();
        SetVendorSettingsFolder(dir.path().toStdString() + "/vendor/");
        WriteWinrosIni(managerFolder);
        AtomicWriteFile(managerFolder + "datamanager.ini", "[DataManager]\r\nTickInterval=0\r\n");
        c.prepare(*this);
        boxes.clear();
        EXPECT_EQ(EsignalStart(0, 1, 0), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(LocalConnection, 0);
        EXPECT_EQ(RealtimeConnection, 0);
        // A reader bound without a client gives up at once instead of waiting for it.
        FillEsignalReaderTable(ReaderTable);
        EXPECT_EQ(EsignalReadMaster("", nullptr), 2);
        EXPECT_EQ(EsignalOpenComm("", 0), 0);
        // Nor does the resume wait for a data manager that will never answer.
        EXPECT_TRUE(InstalledLiveDataService().ready());
    }
}

TEST_F(LiveDataTest, StartConnectsAndTheDataManagerReportsReady)
{
    DataType = 12;
    form->BindReader();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(streaming::LocalDataManager::Running());
    EXPECT_EQ(Panel(1), "Connected to E-Signal OK");
    EXPECT_NE(LocalConnection, 0);
    EXPECT_NE(HistoryConnection, 0);
    EXPECT_TRUE(LocalPending);
    form->LiveUpdates = true;
    ASSERT_TRUE(PumpUntil([] { return DataManagerReady; }));
    EXPECT_TRUE(RealtimeConnected);
    EXPECT_FALSE(LocalPending);
    EXPECT_EQ(Panel(0), "OK");
    // The built-in reader is bound, with the two entries only it has.
    EXPECT_NE(ReaderTable.SetInterval, nullptr);
    EXPECT_NE(ReaderTable.GetKWSymbolA, nullptr);
    EXPECT_EQ(ReaderTable.GetFileName, nullptr);
    // Binding again starts again on the running data manager.
    form->BindReader();
    ASSERT_TRUE(PumpUntil([] { return DataManagerReady; }));
    // The close stops the client.
    InstalledLiveDataService().stop();
    EXPECT_EQ(LocalConnection, 0);
    EXPECT_EQ(EsignalLibrary, nullptr);
}

// --- The reader's symbol list ---

TEST_F(LiveDataTest, SymbolListLinesGiveSymbolsAndNames)
{
    AtomicWriteFile(
        ProgramFile("ESIGsymbols.txt"),
        ",skipped\r\nIBM   ,  Intl Business Machines,NYSE\r\n\r\nSPX\r\n6E H7,Euro\r\n" +
            std::string(300, 'X') + "\r\n");
    FillEsignalReaderTable(ReaderTable);
    ASSERT_EQ(ReaderTable.ReadMaster("", nullptr), 6);
    auto text = [](GetItemTextProc p, int i) { return std::string(p(i)); };
    EXPECT_EQ(text(ReaderTable.GetSymbolA, 0), "IBM");
    EXPECT_EQ(text(ReaderTable.GetName, 0), "  Intl Business Machines");
    EXPECT_EQ(text(ReaderTable.GetSymbolA, 1), ""); // a blank line is an empty entry
    EXPECT_EQ(text(ReaderTable.GetName, 2), "SPX"); // no name: the symbol
    EXPECT_EQ(text(ReaderTable.GetContractMon, 2), "  ");
    // 254 characters of a line at a time; a symbol keeps 19 of them.
    EXPECT_EQ(text(ReaderTable.GetSymbolA, 4), std::string(19, 'X'));
    EXPECT_EQ(text(ReaderTable.GetSymbolA, 5), std::string(19, 'X'));
    EXPECT_EQ(text(ReaderTable.GetFormat, 0), "I");
    ReaderTable.SetInterval(0, 1440);
    EXPECT_EQ(text(ReaderTable.GetFormat, 0), "D");
    ReaderTable.SetInterval(0, 43200);
    EXPECT_EQ(text(ReaderTable.GetFormat, 0), "M");
    EXPECT_EQ(ReaderTable.Rconv(3, 1.23456), 12346); // "6E": four decimals, the nearest
    EXPECT_EQ(ReaderTable.Rconv(0, 123.456), 12346);
    EXPECT_EQ(ReaderTable.Rconv(0, double(72.70f)), 7270); // the float's error is no unit
    EXPECT_EQ(ReaderTable.Rconv(0, -1.25), -125);
    EXPECT_DOUBLE_EQ(ReaderTable.Dconv(0, 12345), 123.45);
    // A missing list lists nothing.
    DeleteFile(ProgramFile("ESIGsymbols.txt"));
    EXPECT_EQ(ReaderTable.ReadMaster("", nullptr), 0);
}

// --- The symbol list editor ---

struct SymbolEditorTest : LiveDataTest {
    void Type(TfrmESIGsym &d, int row, int column, const char *text)
    {
        QCoreApplication::processEvents(); // an editor closed before goes
        d.OvcTable1->setCurrentCell(row, column);
        d.OvcTable1->editItem(d.OvcTable1->item(row, column));
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : d.OvcTable1->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

TEST_F(SymbolEditorTest, EditsSortsAndSavesTheList)
{
    AtomicWriteFile(ProgramFile("ESIGsymbols.txt"),
                    "MSFT,Microsoft\r\nIBM,ibm corp\r\nES,E-mini\r\n");
    TfrmESIGsym d(form.get());
    d.show();
    d.FormShow();
    ASSERT_EQ(d.OvcTable1->rowCount(), 4);
    EXPECT_EQ(d.OvcTable1->currentRow(), 3);
    EXPECT_EQ(d.OvcTable1->currentColumn(), 0);
    // Symbol, Enter, name, Enter: the letters of a symbol become capitals, and the next row
    // follows, a new one after the last.
    Type(d, 3, 0, "aapl");
    EXPECT_EQ(d.OvcTable1->currentColumn(), 1);
    Type(d, 3, 1, "apple inc");
    EXPECT_EQ(d.OvcTable1->rowCount(), 5);
    EXPECT_EQ(d.OvcTable1->currentRow(), 4);
    EXPECT_EQ(d.OvcTable1->currentColumn(), 0);
    ASSERT_EQ(d.Rows().size(), 5u);
    EXPECT_EQ(d.Rows()[3].symbol, "AAPL");
    EXPECT_EQ(d.Rows()[3].name, "apple inc");
    // Enter in the name of another row moves to the next row without adding one.
    d.OvcTable1->setCurrentCell(0, 1);
    QTest::keyClick(d.OvcTable1, Qt::Key_Return);
    EXPECT_EQ(d.OvcTable1->currentRow(), 1);
    EXPECT_EQ(d.OvcTable1->rowCount(), 5);
    // A cell holds 49 characters.
    Type(d, 4, 1, std::string(60, 'n').c_str());
    EXPECT_EQ(d.Rows()[4].name.size(), 49u);

    // Add a Row after row 2 and delete it again.
    d.OvcTable1->setCurrentCell(1, 0);
    d.AddaRow1Click();
    ASSERT_EQ(d.Rows().size(), 7u);
    EXPECT_EQ(d.Rows()[2].symbol, "");
    EXPECT_EQ(d.Rows()[3].symbol, "ES");
    d.OvcTable1->setCurrentCell(2, 0);
    d.DeletethisRow1Click();
    EXPECT_EQ(d.Rows()[2].symbol, "ES");

    // The Name heading sorts in byte order, capitals first and empty names last.
    QHeaderView *header = d.OvcTable1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, 5));
    std::vector<std::string> names;
    for (const auto &r : d.Rows())
        names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"E-mini", "Microsoft", "apple inc", "ibm corp",
                                               std::string(49, 'n'), ""}));
    d.SortByColumn(1);
    EXPECT_EQ(d.Rows()[0].symbol, "AAPL");

    // OK writes the rows that have a symbol.
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Read("ESIGsymbols.txt"),
              "AAPL,apple inc\r\nES,E-mini\r\nIBM,ibm corp\r\nMSFT,Microsoft\r\n");
}

TEST_F(SymbolEditorTest, CancelAndAMissingFileLeaveTheFileAsItWas)
{
    DeleteFile(ProgramFile("ESIGsymbols.txt"));
    {
        TfrmESIGsym d(form.get());
        d.show();
        d.FormShow();
        EXPECT_EQ(d.OvcTable1->rowCount(), 1); // no file: one empty row
        Type(d, 0, 0, "x");
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(FileExists(ProgramFile("ESIGsymbols.txt")));
    // Cancel after edits of an existing list leaves it as it was.
    AtomicWriteFile(ProgramFile("ESIGsymbols.txt"), "IBM,ibm\r\n");
    {
        TfrmESIGsym d(form.get());
        d.show();
        d.FormShow();
        Type(d, 0, 0, "msft");
        d.DeletethisRow1Click();
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    }
    EXPECT_EQ(Read("ESIGsymbols.txt"), "IBM,ibm\r\n");
}

// Data Type: "E-Signal" chosen, the list edited, then the items of the edited list offered.
TEST_F(SymbolEditorTest, DataTypeCommandEditsTheListAndListsItsItems)
{
    dialogs.push_back([](QDialog &d) {
        auto *list = d.findChild<QListWidget *>();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == "E-Signal")
                list->setCurrentRow(i);
        static_cast<TfrmDataType &>(d).BitBtn1Click();
        return int(QDialog::Accepted);
    });
    dialogs.push_back([this](QDialog &d) {
        auto &editor = dynamic_cast<TfrmESIGsym &>(d);
        editor.show();
        Type(editor, 2, 0, "qqq");
        editor.Button1Click();
        return editor.result();
    });
    std::vector<std::string> offered;
    dialogs.push_back([&](QDialog &d) {
        auto *list = d.findChild<QListWidget *>();
        for (int i = 0; i < list->count(); ++i)
            offered.push_back(list->item(i)->text().toStdString());
        return int(QDialog::Rejected);
    });
    form->ToolButton6Click();
    EXPECT_EQ(DataType, 12);
    EXPECT_EQ(DataFolder, "");
    EXPECT_EQ(shown, (std::vector<std::string>{shown[0], "frmESIGsym", shown[2]}));
    EXPECT_EQ(Read("ESIGsymbols.txt"), "AAPL,Apple Inc\r\nESH7,E-mini\r\nQQQ,\r\n");
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_NE(offered[2].find("QQQ"), std::string::npos);
    EXPECT_TRUE(form->windowTitle().endsWith(" - "));
}

// --- History and live values in a chart ---

// The bars of the history file in bars of `minutes`: per day one for every `minutes` from 9:30
// and the 16:00 bar.
int BarsADay(int minutes)
{
    return (live_fixture::kMinutes - 1) / minutes + 1;
}
double BucketClose(int d, int bucket, int minutes)
{
    return MinuteClose(d, std::min(bucket * minutes + minutes - 1, live_fixture::kMinutes - 1));
}

TEST_F(LiveDataTest, HistoryThenLiveValuesUpdateTheLastBar)
{
    ASSERT_TRUE(Connect());
    TMDIChild *chart = OpenItem(0);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->BarMinutes, 15);
    // The history and the blank bars after it.
    ASSERT_EQ(chart->BarCount, 3 * BarsADay(15) + MaxS);
    const int last = 3 * BarsADay(15) - 1;
    TMyCandleSeries &bars = *chart->Bars;
    for (int k = 0; k <= last; ++k)
        EXPECT_NEAR(bars.CloseValues[k], BucketClose(k / BarsADay(15), k % BarsADay(15), 15), 1e-4)
            << k;
    EXPECT_EQ((*chart->BarTimes)[0], 930);
    EXPECT_EQ((*chart->BarTimes)[1], 945);
    EXPECT_EQ((*chart->BarTimes)[size_t(last)], 1600);
    EXPECT_EQ(std::vector<std::string>{"AAPL"},
              live_fixture::LiveDataTest::Manager().RegisteredSymbols());
    std::vector<double> before = bars.CloseValues.Values();
    before.erase(before.begin() + last);

    const double ticks[] = {102.75, 104.5, 95.25, 250.0, 250.0, 103.0};
    Manager().SetTicks("AAPL", {std::begin(ticks), std::end(ticks)});
    double high = bars.HighValues[last], low = bars.LowValues[last];
    for (double price : ticks) {
        SCOPED_TRACE(price);
        Tick();
        high = std::max(high, price);
        low = std::min(low, price);
        EXPECT_DOUBLE_EQ(bars.CloseValues[last], price);
        EXPECT_DOUBLE_EQ(bars.HighValues[last], high);
        EXPECT_DOUBLE_EQ(bars.LowValues[last], low);
        EXPECT_NE(chart->Chart1->Title.Text[0].find("Close = " + chart::TitleNumber(price)),
                  std::string::npos)
            << chart->Chart1->Title.Text[0];
        EXPECT_EQ(Panel(0), "AAPL");
    }
    // The other bars stay as loaded, and the axis has room for the highest value.
    std::vector<double> after = bars.CloseValues.Values();
    after.erase(after.begin() + last);
    EXPECT_EQ(after, before);
    EXPECT_GE(chart->Chart1->RightAxis->Maximum(), 250.0);
    EXPECT_EQ(chart->BarCount, 3 * BarsADay(15) + MaxS);
}

// A live value goes into the bar whose period holds its own moment, whether or not the
// machine's zone keeps summer time when the value comes and whether or not the main window adds
// the daylight-saving hour to the bars: the machine clock, which follows only the zone, is an
// hour off the bars whenever the two disagree. The zone is made so that the machine's standard
// time is near noon now (the bars of one day around it), with its summer time either in the
// northern months or in the southern ones (from October to March).
TEST_F(LiveDataTest, ALiveValueLandsInTheBarOfItsOwnMoment)
{
    const char *const zone = std::getenv("TZ");
    const std::string oldZone = zone ? zone : "";
    const int64_t now = EsignalNow();
    const int offset = int(((now / 3600 - 12) % 24 + 24 + 11) % 24) - 11; // hours west of UTC
    struct Case {
        const char *rules;
        bool useDst;
    } const cases[] = {
        {"M3.2.0,M11.1.0", true},
        {"M3.2.0,M11.1.0", false},
        {"M10.1.0,M3.5.0", true},
        {"M10.1.0,M3.5.0", false},
    };
    ASSERT_TRUE(Connect());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rules) + (c.useDst ? " with" : " without") + " the hour");
        setenv("TZ", Format("AST%+dADT,%s", offset, c.rules).c_str(), 1);
        tzset();
        form->IsDST = c.useDst;
        // Minute bars of the history file around the machine's standard time, as the data
        // manager writes them.
        const int64_t standard = now - timezone;
        const int64_t day = standard / 86400 * 86400;
        std::string text;
        for (int64_t t = (standard - 5400) / 60 * 60; t <= standard + 5400; t += 60) {
            const ExchangeFields f = ExchangeTime(t + timezone - (c.useDst ? 3600 : 0));
            text += Format("%d,%d,100,101,99,100.5,10\r\n", f.year * 10000 + f.month * 100 + f.day,
                           f.hour * 100 + f.minute);
        }
        ASSERT_GE(standard - 5400, day);
        AtomicWriteFile(managerFolder + "AAPL.bars", text);
        SetLiveUpdateClock(nullptr);
        TMDIChild *chart = OpenItem(0);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->BarMinutes, 15);
        // The bar of the value's moment: its 15 minutes as the bars show time.
        const ExchangeFields at = ExchangeTime(now);
        const int hhmm = at.hour * 100 + at.minute / 15 * 15;
        TMyCandleSeries &bars = *chart->Bars;
        int expected = -1;
        for (int k = 0; k < chart->BarCount; ++k)
            if (bars.CloseValues[k] != 0 && (*chart->BarTimes)[size_t(k)] == hhmm)
                expected = k;
        ASSERT_GT(expected, 0);
        const std::vector<double> before = bars.CloseValues.Values();
        Manager().SetTicks("AAPL", {250.0});
        Tick();
        std::vector<double> after = bars.CloseValues.Values();
        EXPECT_DOUBLE_EQ(after[size_t(expected)], 250.0);
        after[size_t(expected)] = before[size_t(expected)];
        EXPECT_EQ(after, before);
        form->MdiArea->subWindowList().back()->close();
        QCoreApplication::processEvents();
    }
    if (zone)
        setenv("TZ", oldZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A long live session: the main window keeps only the latest of the messages it handled.
TEST_F(LiveDataTest, ALongRunOfValuesKeepsTheRecordOfHandledMessagesSmall)
{
    ASSERT_TRUE(Connect());
    TMDIChild *chart = OpenItem(0);
    ASSERT_NE(chart, nullptr);
    std::vector<double> prices;
    for (int i = 0; i < 600; ++i)
        prices.push_back(100 + (i % 50) * 0.25);
    Manager().SetTicks("AAPL", prices);
    for (size_t i = 0; i < prices.size(); ++i)
        Tick();
    EXPECT_DOUBLE_EQ(chart->Bars->CloseValues[3 * BarsADay(15) - 1], prices.back());
    EXPECT_LE(form->HandledMessages().size(), 256u);
    EXPECT_EQ(form->HandledMessages().back(), WM_APP + 7);
}

TEST_F(LiveDataTest, EveryChartOfTheSymbolFollowsAndOtherSymbolsAreLeftAlone)
{
    ASSERT_TRUE(Connect());
    TMDIChild *first = OpenItem(0);
    TMDIChild *second = OpenItem(0);
    ASSERT_TRUE(first && second);
    const int last = 3 * BarsADay(15) - 1;
    ASSERT_EQ(second->BarCount, last + 1 + MaxS);
    Manager().SetTicks("AAPL", {107.5});
    Tick();
    EXPECT_DOUBLE_EQ(first->Bars->CloseValues[last], 107.5);
    EXPECT_DOUBLE_EQ(second->Bars->CloseValues[last], 107.5);

    // A value for a symbol of no chart, or one not flagged as a trade, changes nothing.
    unsigned char data[104] = {};
    const int32_t v = 9000;
    std::memcpy(data + 8, &v, 4);
    data[84] = 'M';
    data[100] = 3; // a correction
    ApplyLiveValue(19, "AAPL", data, sizeof data);
    data[100] = 2;
    ApplyLiveValue(19, "MSFT", data, sizeof data);
    ApplyLiveValue(19, "AAPL", data, 50); // too short for its fields
    EXPECT_DOUBLE_EQ(first->Bars->CloseValues[last], 107.5);
    ApplyLiveValue(23, "AAPL", data, sizeof data);
    EXPECT_DOUBLE_EQ(first->Bars->CloseValues[last], 90.0);
    EXPECT_DOUBLE_EQ(first->Bars->LowValues[last], 90.0);
}

TEST_F(LiveDataTest, PeriodChangesWhileValuesFlow)
{
    ASSERT_TRUE(Connect());
    TMDIChild *chart = OpenItem(0);
    ASSERT_NE(chart, nullptr);
    Manager().SetTicks("AAPL", {104.0, 105.0, 106.0, 107.0});
    Tick();
    ASSERT_DOUBLE_EQ(chart->Bars->CloseValues[3 * BarsADay(15) - 1], 104.0);

    // Five-minute bars: the history again, then the values go on into the new last bar.
    chart->N5Minutes1Click(chart);
    chart = InPeriod(5);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->BarMinutes, 5);
    EXPECT_TRUE(chart->N5Minutes1->Checked());
    EXPECT_FALSE(chart->N15Minutes1->Checked());
    ASSERT_EQ(chart->BarCount, 3 * BarsADay(5) + MaxS);
    const int last5 = 3 * BarsADay(5) - 1;
    EXPECT_NEAR(chart->Bars->CloseValues[last5 - 1], BucketClose(2, BarsADay(5) - 2, 5), 1e-4);
    EXPECT_NEAR(chart->Bars->CloseValues[last5], MinuteClose(2, live_fixture::kMinutes - 1), 1e-4);
    EXPECT_NE(chart->Chart1->Title.Text[0].find("5 Minute Bars"), std::string::npos);
    Tick();
    EXPECT_DOUBLE_EQ(chart->Bars->CloseValues[last5], 105.0);
    EXPECT_NEAR(chart->Bars->CloseValues[last5 - 1], BucketClose(2, BarsADay(5) - 2, 5), 1e-4);

    // Daily bars come from the history connection; live values do not touch them.
    chart->Daily1Click(chart);
    chart = InPeriod(1440);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->BarCount, 3 + MaxS);
    EXPECT_NEAR(chart->Bars->CloseValues[2], MinuteClose(2, live_fixture::kMinutes - 1), 1e-4);
    EXPECT_NEAR(chart->Bars->HighValues[2], 101 + 2 + (live_fixture::kMinutes - 1) * 0.01, 1e-4);
    Tick();
    EXPECT_NEAR(chart->Bars->CloseValues[2], MinuteClose(2, live_fixture::kMinutes - 1), 1e-4);

    // Back to minutes: the values flow again.
    chart->N15Minutes1Click(chart);
    chart = InPeriod(15);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->BarCount, 3 * BarsADay(15) + MaxS);
    Tick();
    EXPECT_DOUBLE_EQ(chart->Bars->CloseValues[3 * BarsADay(15) - 1], 107.0);
    EXPECT_EQ(chart->ChildrenPeriodCode(), "~I15");
}

TEST_F(LiveDataTest, ALiveValueOnAnEmptyBarReloadsTheChart)
{
    // The history's last minute has no trade yet: its bar is empty.
    AtomicWriteFile(managerFolder + "AAPL.bars",
                    live_fixture::BarsFile() + "20261211,1601,0,0,0,0,0\r\n");
    ASSERT_TRUE(Connect());
    TMDIChild *chart = OpenItem(0);
    ASSERT_NE(chart, nullptr);
    const int last = 3 * BarsADay(15) - 1;
    ASSERT_EQ(chart->BarCount, last + 1 + MaxS);
    ASSERT_EQ(chart->Bars->CloseValues[last], 0.0);
    // The empty bar gets its history when the data manager has it: the reload asks again.
    AtomicWriteFile(managerFolder + "AAPL.bars",
                    live_fixture::BarsFile() + "20261211,1601,103,103.5,102.5,103.25,5\r\n");
    Manager().SetTicks("AAPL", {103.25});
    Manager().ReplayTicks();
    ASSERT_TRUE(PumpUntil([&] { return chart->Bars->CloseValues[last] != 0; }));
    PumpUntil([] { return !RefreshRunning && CurrentRequest < 0; });
    EXPECT_EQ(chart->BarCount, last + 1 + MaxS);
    EXPECT_NEAR(chart->Bars->CloseValues[last], 103.25, 1e-4);
    EXPECT_FALSE(EsignalSymbolTable[0].ReloadRequested);
    EXPECT_TRUE(EsignalSymbolTable[0].LiveRegistered);
}

TEST_F(LiveDataTest, TheDataManagerGoingAwayLeavesTheChartsTheirBars)
{
    ASSERT_TRUE(Connect());
    TMDIChild *chart = OpenItem(0);
    ASSERT_NE(chart, nullptr);
    Manager().SetTicks("AAPL", {104.0});
    Tick();
    const std::vector<double> closes = chart->Bars->CloseValues.Values();
    const std::string title = chart->Chart1->Title.Text[0];

    streaming::LocalDataManager::Stop();
    PumpUntil([] { return !RealtimeConnected && LocalLost; });
    EXPECT_FALSE(RealtimeConnected);
    EXPECT_EQ(chart->Bars->CloseValues.Values(), closes);
    EXPECT_EQ(chart->Chart1->Title.Text[0], title);
    EXPECT_TRUE(boxes.empty());

    // A chart opened now cannot get its bars: the loader says so, and no wait hangs.
    TMDIChild *other = OpenItem(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->BarCount, 0);
    EXPECT_EQ(Panel(1), "Error opening data");
    EXPECT_EQ(chart->Bars->CloseValues.Values(), closes);
}

TEST_F(LiveDataTest, ASymbolWithoutHistoryTimesOutAndItsNextValueAsksForAReload)
{
    ASSERT_TRUE(Connect());
    TMDIChild *chart = OpenItem(1);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->BarCount, 0);
    EXPECT_TRUE(EsignalSymbolTable[1].TimedOut);
    // The message stays after the load is closed.
    EXPECT_EQ(Panel(1), "Reading data timed out");
}

// A chart that closes while a value for it waits, or while the reload it asked for is posted:
// the value and the reload find no chart and touch nothing (AddressSanitizer watches).
TEST_F(LiveDataTest, ClosingAChartWhileAValueArrives)
{
    ASSERT_TRUE(Connect());
    TMDIChild *chart = OpenItem(0);
    ASSERT_NE(chart, nullptr);
    Manager().SetTicks("AAPL", {104.0, 105.0});
    Manager().ReplayTicks(); // posted, not yet handled
    QMdiSubWindow *sub = form->MdiArea->subWindowList().back();
    sub->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_FALSE(EsignalSymbolTable[0].LiveRegistered);

    // The reload of an empty bar is posted; the chart goes before it runs.
    AtomicWriteFile(managerFolder + "AAPL.bars",
                    live_fixture::BarsFile() + "20261211,1601,0,0,0,0,0\r\n");
    chart = OpenItem(0);
    ASSERT_NE(chart, nullptr);
    // The value is handled at once; the reload it asks for is posted.
    unsigned char data[104] = {};
    const int32_t v = 10600;
    std::memcpy(data + 8, &v, 4);
    data[84] = 'M';
    data[100] = 2;
    ApplyLiveValue(19, "AAPL", data, sizeof data);
    EXPECT_TRUE(EsignalSymbolTable[0].ReloadRequested);
    form->MdiArea->subWindowList().back()->close();
    PumpUntil([] { return !RefreshRunning; });
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MDIChildCount(), 0);
}

} // namespace

namespace
{
// The bundled sample: the program folder's symbol list, its vendor settings and the data
// manager's folder, copied into a fresh program folder.
TEST_F(LiveDataTest, TheSampleDataOpensAndFollowsLiveValues)
{
    if (!CopySample())
        GTEST_SKIP() << "no sample data in " << VARNAK_BIN_DIR;
    std::vector<double> ticks;
    {
        TStringList lines;
        lines.LoadFromFile(SampleFile("ES #F.ticks"));
        for (const std::string &line : lines.Lines())
            ticks.push_back(std::atof(line.c_str()));
    }
    ASSERT_TRUE(Connect());
    EXPECT_EQ(form->ItemList->Lines()[0].find("S&P 500 Index"), 0u);
    TMDIChild *chart = OpenItem(0);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->BarMinutes, 15);
    ASSERT_GT(chart->BarCount, MaxS + 1);
    auto latest = [chart] {
        int k = chart->BarCount - 1;
        while (k > 0 && chart->Bars->CloseValues[k] == 0)
            --k;
        return chart->Bars->CloseValues[k];
    };
    for (int n = 0; n < 3; ++n) {
        const size_t next = ticks.size() - Manager().TicksLeft("ES #F");
        ASSERT_LT(next, ticks.size());
        Manager().ReplayTicks();
        // Once a new bar's time comes, the chart is reloaded first; the value follows either way.
        EXPECT_TRUE(PumpUntil([&] { return std::abs(latest() - ticks[next]) < 1e-6; }))
            << latest() << " " << ticks[next];
    }
}
} // namespace
