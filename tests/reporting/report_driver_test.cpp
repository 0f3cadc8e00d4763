// The system report dialogs run over the bundled sample items through the real CSI reader and
// tradesys.so: the collected lines against direct library runs on the same bars, the pages in
// a PDF, the Add/Delete keys, and a run that a failing reader stops on its third item.
#include "chart/TMDIChild.h"
#include "chart/contract_price.h"
#include "commands/chart_windows.h"
#include "commands/report_commands.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/library.h"
#include "core/text.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "sysview/report_items.h"
#include "sysview/report_pages.h"
#include "tests/reporting/pdf_text.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/report_run.h"
#include "ui/spin_edit.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace
{
namespace fs = std::filesystem;
using commands::SystemReportDriver;

OpenCommProc gRealOpen = nullptr;
int gFailingItem = -1;
// The CSI reader, except that the item `gFailingItem` cannot be opened.
int FailingOpen(const char *folder, int item)
{
    if (item == gFailingItem)
        return 0;
    return gRealOpen(folder, item);
}

struct ReportDriverTest : fixture::MainWindowTest {
    HMODULE lib = nullptr;
    std::vector<std::string> lines;

    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        fs::copy_file(std::string(VARNAK_BIN_DIR) + "/rdqmast.so", ProgramFile("rdqmast.so"));
        DataType = 0;
        form->BindReader();
        ASSERT_NE(ReaderTable.ReadMaster, nullptr);
        DataFolder = VARNAK_BIN_DIR "/Data/";
        form->LoadItemList();
        lib = LoadLibrary(std::string(VARNAK_BIN_DIR) + "/tradesys.so");
        ASSERT_NE(lib, nullptr) << LastLibraryError();
        auto &t = TradesysEntries;
        t.InitTheSystem = reinterpret_cast<InitTheSystemFn>(GetProcAddress(lib, "InitTheSystem"));
        t.RunTheSystem = reinterpret_cast<RunTheSystemFn>(GetProcAddress(lib, "RunTheSystem"));
        t.CloseTheSystem =
            reinterpret_cast<CloseTheSystemFn>(GetProcAddress(lib, "CloseTheSystem"));
        t.InitZarvoPlus = reinterpret_cast<InitZarvoPlusFn>(GetProcAddress(lib, "InitZarvoPlus"));
        t.RunZarvoPlus = reinterpret_cast<RunZarvoPlusFn>(GetProcAddress(lib, "RunZarvoPlus"));
        t.CloseZarvoPlus =
            reinterpret_cast<CloseZarvoPlusFn>(GetProcAddress(lib, "CloseZarvoPlus"));
        lines = form->ItemList->Lines();
        ASSERT_GE(lines.size(), 4u);
        form->ComboBox1->clear();
        for (const std::string &l : lines)
            form->ComboBox1->addItem(QString::fromStdString(l));
        boxes.clear();
    }
    void TearDown() override
    {
        fixture::MainWindowTest::TearDown();
        TradesysEntries = {};
        gFailingItem = -1;
        if (lib)
            FreeLibrary(lib);
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }

    // Runs a report command with one chart open (the reports need one); the dialog's Print is
    // pressed, its pages written to `pdf`. Returns the collected page data.
    sysview::ReportPageData Run(const char *command, const std::string &pdf,
                                const std::function<void(SystemReportDriver &)> &before = {})
    {
        sysview::ReportPageData page;
        dialogs.push_back([&](QDialog &d) {
            auto *driver = dynamic_cast<SystemReportDriver *>(&d);
            if (!driver)
                return 0;
            driver->FormShow();
            if (before)
                before(*driver);
            driver->ShowReport = [&](const reporting::Report &r) {
                std::string error;
                EXPECT_TRUE(reporting::WritePdf(r, pdf, error)) << error;
            };
            QTest::mouseClick(driver->Button1, Qt::LeftButton);
            page = driver->Page;
            EXPECT_EQ(driver->Panel1->text().toStdString(), "Report Finished");
            return 0;
        });
        Trigger(command);
        return page;
    }

    struct Direct {
        ::ZarvoPlusSummary summary{};
        double lastClose = 0;
        TDateTime lastDate = 0;
    };
    // Zarvo Plus run directly over the reader's bars of an item as a daily chart hands them
    // over: from 1989 on, a weekday without a bar as an empty bar of its date, prices rounded
    // to the item's units.
    Direct RunDirect(int item, const std::string &section, const std::string &symbol)
    {
        Direct out;
        form->CurrentItem = item;
        auto block = std::make_unique<::ZarvoPlusBlock>();
        ::SystemResult result{};
        auto &t = TradesysEntries;
        t.InitZarvoPlus(500, section.c_str(), symbol.c_str(), &result, block.get(),
                        RoundToItemUnits);
        EXPECT_EQ(ReaderTable.OpenComm(DataFolder.c_str(), item), 1);
        ReaderBar bar{};
        int n = 0;
        TDateTime expected = 0;
        auto feed = [&](const ReaderBar &b, TDateTime day) {
            ++n;
            if (day > EncodeDate(1989, 1, 1))
                t.RunZarvoPlus(&b, &result, n);
        };
        while (ReaderTable.ReadComm(&bar) == 1) {
            const TDateTime day = EncodeDate(bar.year, bar.month, bar.day);
            for (TDateTime d = expected; expected > 0 && d < day; d += 1) {
                if (DayOfWeek(d) == 1 || DayOfWeek(d) == 7)
                    continue;
                ReaderBar gap{};
                int y, m, dd;
                DecodeDate(d, y, m, dd);
                gap.year = y;
                gap.month = m;
                gap.day = dd;
                gap.date = y * 10000 + m * 100 + dd;
                feed(gap, d);
            }
            feed(bar, day);
            expected = day + 1;
            out.lastClose = bar.close;
            out.lastDate = day;
        }
        ReaderTable.CloseComm();
        t.CloseZarvoPlus(&out.summary);
        return out;
    }
};

TEST_F(ReportDriverTest, ZarvoPlusReportLinesMatchDirectLibraryRunsAndPrint)
{
    // Each item's names and market as a chart takes them.
    struct Expected {
        std::string section, symbol, file;
        int item;
    };
    std::map<std::string, Expected> names;
    for (const std::string &l : lines) {
        TMDIChild *c = Open(l);
        ASSERT_NE(c, nullptr) << l;
        names[l] = {c->IniSection, c->SymbolFile, c->ChartFilePath(c->SymbolFile, ""),
                    c->DataIndex};
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
    ASSERT_NE(Open(lines[0]), nullptr);
    // Every item is listed, whatever its rank.
    for (const std::string &l : lines) {
        TIniFile ini(names[l].file);
        ini.WriteBool(names[l].section, "ZarvoPReportAddToTop16", true);
    }
    const std::string pdf = dir.path().toStdString() + "/zarvo.pdf";
    const sysview::ReportPageData page = Run("ZarvoPlusReport1", pdf);
    ASSERT_EQ(page.items.size(), lines.size());
    EXPECT_TRUE(page.incomplete.empty()) << page.incomplete;
    EXPECT_FALSE(ZarvoPlusReportRunning);
    // The item box names the chart in front again, not the last item of the run.
    EXPECT_EQ(form->ComboBox1->currentText().toStdString(), lines[0]);

    double total = 0;
    TDateTime latest = 0;
    int positions = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const Expected &e = names[lines[i]];
        const Direct d = RunDirect(e.item, e.section, e.symbol);
        sysview::ReportChartValues v;
        v.comboLine = lines[i];
        v.lastClose = d.lastClose;
        v.contracts = 1;
        v.units = [&e](double p) { return ReaderTable.Rconv(e.item, p); };
        const std::string symbol = TrimRight(ReaderTable.GetSymbolA(e.item));
        v.contractPrice = [symbol](int value) { return chart::ContractPriceText(symbol, value); };
        const sysview::ReportItem want =
            sysview::FormatZarvoPlusItem(v, d.summary, ParaZarvoPlusState{}, false, total);
        const sysview::ReportItem &got = page.items[i];
        EXPECT_EQ(got.LineText, want.LineText);
        EXPECT_EQ(got.EntryDateText, want.EntryDateText);
        EXPECT_EQ(got.CloseText, want.CloseText);
        EXPECT_EQ(got.TradeEqText, want.TradeEqText);
        EXPECT_EQ(got.PositionText, want.PositionText);
        EXPECT_EQ(got.EntryText, want.EntryText);
        EXPECT_EQ(got.StopText, want.StopText);
        EXPECT_DOUBLE_EQ(got.Total, want.Total);
        positions += d.summary.Position != 0;
        latest = std::max(latest, d.lastDate);
    }
    EXPECT_GT(positions, 0);
    EXPECT_EQ(page.reportDate, latest);

    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("THE ZARVO PLUS TRADING SYSTEM"), std::string::npos);
    EXPECT_NE(text.find("Page No: 1\n"), std::string::npos);
    for (const std::string &l : lines)
        EXPECT_NE(text.find(TrimRight(l.substr(0, 12))), std::string::npos) << l;
    EXPECT_NE(text.find("Current Open EQ : " + chart::MoneyText(total)), std::string::npos);
}

TEST_F(ReportDriverTest, SampleCornTitleEndsWithItsPriceCodeAndDataFile)
{
    // Corn is the second record of the sample master file and keeps its prices in cents and
    // eighths (code -1): the title's data-file part is the code, then the file of record 2.
    std::string corn;
    for (const std::string &l : lines)
        if (l.rfind("Corn ", 0) == 0)
            corn = l;
    ASSERT_FALSE(corn.empty());
    TMDIChild *c = Open(corn);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ChartTitle, "-1 (F002)");
    const std::string title = c->Chart1->Title.Text.at(0);
    const std::string tail = "    File: -1 (F002)";
    ASSERT_GE(title.size(), tail.size());
    EXPECT_EQ(title.substr(title.size() - tail.size()), tail) << title;
}

TEST_F(ReportDriverTest, AnItemItsReaderCannotOpenIsSkippedAndNamed)
{
    ASSERT_NE(Open(lines[0]), nullptr);
    const std::string pdf = dir.path().toStdString() + "/tci.pdf";
    std::vector<std::string> whole;
    for (const sysview::ReportItem &item : Run("TCISystemReport1", pdf).items)
        whole.push_back(item.LineText);

    gRealOpen = ReaderTable.OpenComm;
    ReaderTable.OpenComm = FailingOpen;
    gFailingItem = form->ItemList->IndexOf(lines[2]);
    boxes.clear();
    const sysview::ReportPageData page = Run("TCISystemReport1", pdf);
    EXPECT_FALSE(TciReportRunning);
    // The run went on past the item: every other item's line, in order.
    std::vector<std::string> others;
    for (const sysview::ReportItem &item : page.items)
        others.push_back(item.LineText);
    std::vector<std::string> expected;
    for (const std::string &l : whole)
        if (l.find(TrimRight(lines[2])) == std::string::npos)
            expected.push_back(l);
    EXPECT_EQ(others, expected);
    EXPECT_EQ(page.incomplete, "ITEMS SKIPPED - Error opening data: " + TrimRight(lines[2]));
    bool told = false;
    for (const MessageBoxRequest &b : boxes)
        told = told || b.text == page.incomplete;
    EXPECT_TRUE(told);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("ITEMS SKIPPED"), std::string::npos);
    EXPECT_NE(text.find("THE TCI TRADING SYSTEM"), std::string::npos);
    // Only the charts the run opened are gone; the front chart stays.
    EXPECT_EQ(form->MDIChildCount(), 1);
}

// Escape held through a whole run: the report's charts still close, write nothing but the
// run's throw-away file, and leave the user's session as it was.
TEST_F(ReportDriverTest, EscapeHeldThroughARunTouchesNoChartOfTheUser)
{
    TMDIChild *own = Open(lines[1]);
    ASSERT_NE(own, nullptr);
    own->MACDOn = true;
    const std::string ownIni = own->ChartFilePath(own->SymbolFile, "");
    const std::string ownSection = own->IniSection;
    // Every file of the program folder but the libraries, the run's throw-away file and the
    // pages.
    auto files = [] {
        std::map<std::string, std::string> all;
        for (const auto &e : fs::directory_iterator(ProgramFolder())) {
            const std::string name = e.path().filename().string();
            if (name.ends_with(".so") || name.ends_with(".pdf") || name == "dummy.ini")
                continue;
            ReadWholeFile(e.path().string(), all[name]);
        }
        return all;
    };
    const std::map<std::string, std::string> before = files();
    const std::string pdf = dir.path().toStdString() + "/tci.pdf";
    SetKeyOverrideForTesting(HeldKey::Escape, true);
    const sysview::ReportPageData page = Run("TCISystemReport1", pdf);
    EXPECT_TRUE(page.incomplete.empty()) << page.incomplete;
    EXPECT_EQ(form->MDIChildCount(), 1);
    EXPECT_EQ(files(), before);
    SetKeyOverrideForTesting(HeldKey::Escape, false);
    // The session the exit stores is the user's one chart, whose own settings it saves.
    Trigger("FileExitItem");
    TIniFile settings(form->SettingsIniPath());
    EXPECT_EQ(settings.ReadInteger("Children", "Count", 0), 1);
    EXPECT_EQ(settings.ReadString("Children", "Item0", ""), lines[1]);
    EXPECT_TRUE(TIniFile(ownIni).ReadBool(ownSection, "MACD", false));
}

TEST_F(ReportDriverTest, AddDeleteAndContractsAreKeptInTheChartIni)
{
    TMDIChild *c = Open(lines[1]);
    ASSERT_NE(c, nullptr);
    const std::string file = c->ChartFilePath(c->SymbolFile, "");
    const std::string section = c->IniSection;
    dialogs.push_back([&](QDialog &d) {
        auto *driver = dynamic_cast<SystemReportDriver *>(&d);
        if (!driver)
            return 0;
        d.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(driver->EsNumberEdit1->value(), 1);
        QTest::mouseClick(driver->Button4, Qt::LeftButton);
        QTest::mouseClick(driver->Button5, Qt::LeftButton);
        // Typed, and taken as the field is left.
        driver->EsNumberEdit1->setFocus();
        driver->EsNumberEdit1->selectAll();
        QTest::keyClicks(driver->EsNumberEdit1, "4");
        QTest::keyClick(driver->EsNumberEdit1, Qt::Key_Tab);
        return 0;
    });
    Trigger("TCISystemReport1");
    TIniFile ini(file);
    EXPECT_FALSE(ini.ReadBool(section, "TCIReportAddToTop17", true));
    EXPECT_TRUE(ini.ReadBool(section, "TCIReportDeleteFromTop17", false));
    EXPECT_EQ(ini.ReadInteger(section, "TCIReportMF", 0), 4);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Add to Top 17");
    EXPECT_EQ(boxes[1].caption, "Delete From Top 17");
}

} // namespace

// The TCI report over charts of a fake reader: which charts the top list takes.
struct TciTopListTest : fixture::MainWindowTest {
};

TEST_F(TciTopListTest, RankSeventeenQualifiesEighteenNeedsAddDeleteExcludes)
{
    const std::string dollar = fixture::Line("US Dollar Indx", "DX"); // rank 17
    const std::string eurodollar = fixture::Line("EURODOLLAR", "ED"); // rank 18
    const std::string crude = fixture::Line("Light Crude Oil", "CL"); // rank 22
    const std::string soybeans = fixture::Line("SOYBEANS", "S");      // rank 15
    for (const std::string &l : {dollar, eurodollar, crude, soybeans}) {
        TMDIChild *c = Open(l);
        ASSERT_NE(c, nullptr) << l;
        TIniFile ini(c->ChartFilePath(c->SymbolFile, ""));
        if (l == eurodollar)
            ini.WriteBool(c->IniSection, "TCIReportAddToTop17", true);
        if (l == soybeans)
            ini.WriteBool(c->IniSection, "TCIReportDeleteFromTop17", true);
    }
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    ASSERT_NE(Open(crude), nullptr);
    sysview::ReportPageData page;
    dialogs.push_back(fixture::CollectReport(page));
    Trigger("TCISystemReport1");
    EXPECT_TRUE(page.incomplete.empty()) << page.incomplete;
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].LineText, " " + dollar);
    EXPECT_EQ(page.items[1].LineText, " " + eurodollar);
    EXPECT_EQ(form->MDIChildCount(), 1);
}

// The count of contracts is each chart's own. A count the report cannot use is refused by name
// at Print, taken by no chart and stored nowhere; a stored count out of range is the default.
TEST_F(TciTopListTest, AContractCountTheReportCannotUseIsRefusedByName)
{
    const std::string dollar = fixture::Line("US Dollar Indx", "DX"); // rank 17
    const std::string soybeans = fixture::Line("SOYBEANS", "S");      // rank 15
    for (const std::string &l : {dollar, soybeans})
        ASSERT_NE(Open(l), nullptr) << l;
    TMDIChild *active = commands::ActiveChart(*form);
    ASSERT_NE(active, nullptr);
    const std::string file = active->ChartFilePath(active->SymbolFile, "");
    const std::string section = active->IniSection;
    // A count of 0 left in the file by an earlier version reads as 1.
    TIniFile(file).WriteInteger(section, "TCIReportMF", 0);
    sysview::ReportPageData page;
    dialogs.push_back([&](QDialog &d) {
        auto *driver = dynamic_cast<SystemReportDriver *>(&d);
        if (!driver)
            return 0;
        driver->FormShow();
        driver->ShowReport = [](const reporting::Report &) {};
        TSpinEdit *field = driver->EsNumberEdit1;
        EXPECT_EQ(field->Text().toStdString(), "1");
        for (const char *text : {"0", "-2", "2x", "", "1000001", "99999999999"}) {
            SCOPED_TRACE(text);
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromLatin1(text));
            boxes.clear();
            QTest::mouseClick(driver->Button1, Qt::LeftButton);
            EXPECT_EQ(boxes.size(), 1u);
            if (boxes.empty())
                continue;
            EXPECT_EQ(
                boxes[0].text.rfind("No Contracts to Trade: \"" + std::string(text) + "\"", 0), 0u)
                << boxes[0].text;
            EXPECT_TRUE(driver->Page.items.empty());
            EXPECT_NE(driver->Panel1->text().toStdString(), "Report Finished");
            QWidget *focus = d.focusWidget();
            EXPECT_TRUE(focus == field || field->isAncestorOf(focus));
            // Typed key by key, no count is taken on the way ("2" of "2x", 100000 of
            // "1000001"), nor the text refused: the file keeps what it held.
            EXPECT_EQ(TIniFile(file).ReadInteger(section, "TCIReportMF", -1), 0);
        }
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, "3");
        boxes.clear();
        QTest::mouseClick(driver->Button1, Qt::LeftButton);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(driver->Panel1->text().toStdString(), "Report Finished");
        page = driver->Page;
        return 0;
    });
    Trigger("TCISystemReport1");
    ASSERT_EQ(page.items.size(), 2u);
    // The active chart takes the count typed; the other keeps its own.
    EXPECT_EQ(page.items[0].LineText, " " + dollar);
    EXPECT_EQ(page.items[0].PositionText, " Position   : Long  1");
    EXPECT_EQ(page.items[1].PositionText, " Position   : Long  3");
    EXPECT_EQ(TIniFile(file).ReadInteger(section, "TCIReportMF", -1), 3);
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    TMDIChild *other = Open(dollar);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(TIniFile(other->ChartFilePath(other->SymbolFile, ""))
                  .ReadInteger(other->IniSection, "TCIReportMF", -1),
              -1);
}

// A count is taken when it is a whole entry the report can use: as the field is left or at
// Print. Typed key by key, the texts the report refuses leave the last count taken, which the
// dialog shows again when it is opened again and the next report uses.
TEST_F(TciTopListTest, OnlyAWholeAcceptedCountIsStored)
{
    const std::string soybeans = fixture::Line("SOYBEANS", "S"); // rank 15
    TMDIChild *c = Open(soybeans);
    ASSERT_NE(c, nullptr);
    const std::string file = c->ChartFilePath(c->SymbolFile, "");
    const std::string section = c->IniSection;
    auto stored = [&] { return TIniFile(file).ReadInteger(section, "TCIReportMF", -1); };
    auto type = [](TSpinEdit *field, const char *text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromLatin1(text));
    };
    dialogs.push_back([&](QDialog &d) {
        auto *driver = dynamic_cast<SystemReportDriver *>(&d);
        if (!driver)
            return 0;
        d.show();
        QCoreApplication::processEvents();
        TSpinEdit *field = driver->EsNumberEdit1;
        // 7, and the field left.
        type(field, "7");
        EXPECT_EQ(stored(), -1); // not while it is typed
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(stored(), 7);
        for (const char *text : {"1000001", "3.0", "2x"}) {
            SCOPED_TRACE(text);
            type(field, text);
            boxes.clear();
            QTest::mouseClick(driver->Button1, Qt::LeftButton);
            EXPECT_EQ(boxes.size(), 1u);
            if (boxes.empty())
                continue;
            EXPECT_EQ(
                boxes[0].text.rfind("No Contracts to Trade: \"" + std::string(text) + "\"", 0), 0u)
                << boxes[0].text;
            EXPECT_EQ(stored(), 7);
            EXPECT_EQ(c->TciReportMF, 7);
        }
        QTest::mouseClick(driver->Button2, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    Trigger("TCISystemReport1");
    EXPECT_EQ(stored(), 7);
    // Opened again: the count taken, and the report of the chart uses it.
    sysview::ReportPageData page;
    std::string shownAgain;
    dialogs.push_back([&](QDialog &d) {
        auto *driver = dynamic_cast<SystemReportDriver *>(&d);
        if (!driver)
            return 0;
        d.show();
        QCoreApplication::processEvents();
        shownAgain = driver->EsNumberEdit1->Text().toStdString();
        driver->ShowReport = [](const reporting::Report &) {};
        boxes.clear();
        QTest::mouseClick(driver->Button1, Qt::LeftButton);
        EXPECT_TRUE(boxes.empty());
        page = driver->Page;
        QTest::mouseClick(driver->Button2, Qt::LeftButton);
        return d.result();
    });
    Trigger("TCISystemReport1");
    EXPECT_EQ(shownAgain, "7");
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].PositionText, " Position   : Long  7");
    EXPECT_EQ(stored(), 7);
}

namespace
{
// Counts the paint events of the charts in the main window's chart area.
struct ChartPaints : QObject {
    QWidget *area = nullptr;
    int paints = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (e->type() == QEvent::Paint && w && area && area->isAncestorOf(w) &&
            qobject_cast<charting::TChart *>(w))
            ++paints;
        return false;
    }
};
// The sample yen is quoted in dollars per 100 yen, four decimals: its chart labels the price
// axis with several steps of those decimals and writes its close so in the title, and the TCI
// report values a move at the contract's 125,000 a point, 12.50 a price unit.
TEST_F(ReportDriverTest, TheSampleYenShowsItsDecimalsAndTheTciReportValuesItsContract)
{
    std::string yen;
    for (const std::string &l : lines)
        if (l.rfind("Japanese Yen", 0) == 0)
            yen = l;
    ASSERT_FALSE(yen.empty());
    TMDIChild *c = Open(yen);
    ASSERT_NE(c, nullptr);
    // The price axis' labels as the paint asks for their texts.
    std::vector<std::string> labels;
    const auto own = c->Chart1->OnGetAxisLabel;
    c->Chart1->OnGetAxisLabel = [&](charting::TChartAxis *axis, charting::TChartSeries *series,
                                    int index, std::string &text) {
        if (own)
            own(axis, series, index, text);
        if (axis == c->Chart1->RightAxis && !series)
            labels.push_back(text);
    };
    c->Chart1->Repaint();
    QCoreApplication::processEvents();
    c->Chart1->grab();
    c->Chart1->OnGetAxisLabel = own;
    const std::regex fourDecimals(R"(-?\d\.\d{4})");
    EXPECT_GE(labels.size(), 4u);
    for (const std::string &label : labels)
        EXPECT_TRUE(std::regex_match(label, fourDecimals)) << label;
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    const std::string title = c->Chart1->Title.Text[0];
    std::smatch m;
    ASSERT_TRUE(std::regex_search(title, m, std::regex(R"(Close = (\S+) \((\S+)\))"))) << title;
    EXPECT_TRUE(std::regex_match(m[1].str(), fourDecimals)) << title;
    EXPECT_TRUE(std::regex_match(m[2].str(), fourDecimals)) << title;
    EXPECT_NEAR(std::stod(m[1].str()), c->LastClose, 0.00005);
    EXPECT_GT(c->LastClose, 0.5);
    EXPECT_LT(c->LastClose, 1.5);
    // The chart's own TCI system on the same bars: the yen's row of the TCI table.
    Trigger("TCISystem1");
    ASSERT_TRUE(c->TCIsystemOn);
    EXPECT_EQ(c->TciSystemResult.ValuePerPoint, 125000);
    const double openEquity = c->TciSystemResult.OpenEquity;

    const sysview::ReportPageData page = Run("TCISystemReport1", ProgramFile("tci.pdf"));
    const sysview::ReportItem *item = nullptr;
    for (const sysview::ReportItem &i : page.items)
        if (i.LineText == " " + yen)
            item = &i;
    ASSERT_NE(item, nullptr) << "the yen ranks 10th in the TCI table";
    int close = 0, entry = 0;
    ASSERT_EQ(std::sscanf(item->CloseText.c_str(), " Close : %d", &close), 1) << item->CloseText;
    ASSERT_EQ(std::sscanf(item->EntryText.c_str(), " Entry : %d", &entry), 1) << item->EntryText;
    EXPECT_NEAR(close / 10000.0, c->LastClose, 0.00005);
    const bool longPosition = item->PositionText.find("Long") != std::string::npos;
    ASSERT_TRUE(longPosition || item->PositionText.find("Short") != std::string::npos)
        << item->PositionText;
    EXPECT_EQ(item->TradeEqText, " Trade EQ : " + chart::MoneyText(openEquity));
    // 12.50 a unit: the move between the entry and the close, each rounded to the unit.
    const double units = longPosition ? close - entry : entry - close;
    EXPECT_NEAR(openEquity, units * 12.5, 12.5);
    EXPECT_GT(std::fabs(units), 10);
}

} // namespace

// The charts a report opens are computed but not drawn; the chart area draws again once the
// run is over, also when collecting stopped on an error.
TEST_F(TciTopListTest, ChartsOfTheRunAreNotDrawnAndTheAreaDrawsAgainAfterIt)
{
    const std::string soybeans = fixture::Line("SOYBEANS", "S");
    const std::string dollar = fixture::Line("US Dollar Indx", "DX");
    TMDIChild *front = Open(soybeans);
    ASSERT_NE(front, nullptr);
    form->ItemList->Add(dollar);
    form->ComboBox1->addItem(QString::fromStdString(dollar));
    QWidget *viewport = form->MdiArea->viewport();
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        ChartPaints counter;
        counter.area = viewport;
        int paintsDuringRun = -1;
        bool drawsDuringRun = true;
        size_t items = 0;
        dialogs.push_back([&](QDialog &d) {
            auto *driver = dynamic_cast<SystemReportDriver *>(&d);
            if (!driver)
                return 0;
            driver->FormShow();
            driver->ShowReport = [&](const reporting::Report &) {
                paintsDuringRun = counter.paints;
                drawsDuringRun = viewport->updatesEnabled();
            };
            if (failing)
                ReaderTable.OpenComm = [](const char *, int) { return 0; };
            qApp->installEventFilter(&counter);
            QTest::mouseClick(driver->Button1, Qt::LeftButton);
            qApp->removeEventFilter(&counter);
            ReaderTable.OpenComm = fixture::FakeOpen;
            items = driver->Page.items.size();
            return 0;
        });
        Trigger("TCISystemReport1");
        EXPECT_EQ(items, failing ? 0u : 2u);
        EXPECT_EQ(paintsDuringRun, 0);
        // The page shows after the area is back.
        EXPECT_TRUE(drawsDuringRun);
        EXPECT_TRUE(viewport->updatesEnabled());
        EXPECT_EQ(form->MDIChildCount(), 1);
        counter.paints = 0;
        qApp->installEventFilter(&counter);
        front->Chart1->Repaint();
        qApp->removeEventFilter(&counter);
        EXPECT_GT(counter.paints, 0);
    }
}
