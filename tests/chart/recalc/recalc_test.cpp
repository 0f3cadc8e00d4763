// The chart window's recalculation and bar loading, driven end to end: a main window, a chart
// window opened on an item line, bars read through a fake reader table or through rdqmast.so on
// generated vendor files, and the trading systems of tradesys.so.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"

#include "core/files.h"
#include "core/library.h"
#include "core/stringlist.h"
#include "readers/live/esignal_client.h"
#include "readers/live/esignal_reader.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/messagebox.h"
#include "ui/statusbar.h"
#include "vendor_files.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{

TDateTime D(int ymd)
{
    return EncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}
// The charts' axis labels are compared as text: the whole day number in decimal, not a formatted
// date.
std::string L(int ymd)
{
    return std::to_string(static_cast<int>(D(ymd)));
}

ReaderBar Bar(int ymd, float c, int32_t time = 0)
{
    ReaderBar b;
    std::memset(&b, 0, sizeof b);
    b.year = ymd / 10000;
    b.month = ymd / 100 % 100;
    b.day = ymd % 100;
    b.date = ymd;
    b.time = time;
    b.open = c;
    b.high = c + 1;
    b.low = c * 0.5f;
    b.close = c;
    // The same volume in each bar makes merges easy to count: a week of two bars shows 200.
    b.volume = 100;
    b.openInterest = 7;
    return b;
}

// The fake reader behind the entry table.
struct FakeReader {
    // The entries of the reader table are plain functions without a context argument, so their
    // data has to be this one global object. SetUp replaces it for each test.
    std::vector<ReaderBar> bars;
    size_t next = 0;
    int opens = 0, closes = 0, lastItem = -1;
    std::vector<int> openedItems;
    bool openFails = false;
    // Runs at the start of each read, including the one that reports the end of the data. Tests
    // use it to act in the middle of a load.
    std::function<void()> onRead;
} fake;

// The open is counted and its item noted even when it is set to fail. Rewinding next makes each
// load replay the whole list, so a reload sees bars added or removed since.
int FakeOpen(const char *, int item)
{
    ++fake.opens;
    fake.lastItem = item;
    fake.openedItems.push_back(item);
    fake.next = 0;
    return fake.openFails ? 0 : 1;
}
int FakeRead(ReaderBar *bar)
{
    if (fake.onRead)
        fake.onRead();
    if (fake.next >= fake.bars.size())
        return 0;
    *bar = fake.bars[fake.next++];
    return 1;
}
void FakeClose()
{
    ++fake.closes;
}
const char *FakeName(int)
{
    // The name is padded with blanks as in a fixed-width field; the expected titles show it
    // without the full padding.
    return "Test Item   ";
}

struct RecalcTest : ::testing::Test {
    QTemporaryDir dir;
    std::vector<MessageBoxRequest> boxes;
    std::unique_ptr<TMainForm> form;

    // Everything set here is global state of the program, so each test starts from the same values
    // whatever ran before it.
    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString() + "/");
        // Answers each message box with OK and keeps the request. Without it a box would wait for
        // a user; it is installed before the main window is built.
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return IDOK;
        });
        DataType = 1;
        DataFolder = dir.path().toStdString();
        MaxP = 135;
        MaxS = 2;
        fake = FakeReader{};
        ReaderTable = TReaderTable{};
        ReaderTable.OpenComm = FakeOpen;
        ReaderTable.ReadComm = FakeRead;
        ReaderTable.CloseComm = FakeClose;
        ReaderTable.GetName = FakeName;
        form = std::make_unique<TMainForm>();
        form->ItemList = std::make_unique<TStringList>();
        // The order matters: a chart finds its item by its line in this list, so "Test Item" is
        // item 1 and "Other Item" item 0.
        form->ItemList->Add("Other Item           OT");
        form->ItemList->Add("Test Item            TI");
    }
    // The chart windows go before the main window they were opened on. The hook captures this and
    // has to be removed before the fixture is gone.
    void TearDown() override
    {
        for (QMdiSubWindow *w : form->MDIChildren())
            delete w;
        form.reset();
        ReaderTable = TReaderTable{};
        SetMessageBoxHook(nullptr);
        TradesysEntries = {};
    }
    TMDIChild *Open(const std::string &line = "Test Item            TI",
                    const std::string &period = "")
    {
        // The period is handed over through the main window, so it must be set before the chart is
        // opened. An empty string gives a daily chart in these tests, "~W" a weekly one.
        form->PendingPeriod = period;
        TMDIChild *c = TMDIChild::Open(*form, line);
        EXPECT_NE(c, nullptr);
        // The main window is never shown here, so neither is the chart: run its opening.
        if (c != nullptr && !c->Bars)
            c->FormShow(c);
        return c;
    }
    // Takes the labels of all bars, the blank future bars included.
    static std::vector<std::string> Labels(TMDIChild *c)
    {
        std::vector<std::string> out;
        for (int i = 0; i < c->Bars->Count(); ++i)
            out.push_back(c->Bars->XLabel(i));
        return out;
    }
    // What each finished or failed recalculation has to leave behind: no busy flags, repainting
    // on, the progress meter hidden.
    void ExpectIdle(TMDIChild *c)
    {
        EXPECT_FALSE(form->Busy);
        EXPECT_FALSE(form->Recalculating);
        EXPECT_FALSE(form->OpenPending);
        EXPECT_TRUE(c->Chart1->AutoRepaint());
        // Qt stacks override cursors, so null here means that each cursor set was also taken back.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form->ProgressMeter->Widget()->isHidden());
    }
};

TEST_F(RecalcTest, DailyChartWithGapBarsBlankBarsTitleAndLists)
{
    // Friday and Tuesday, which leaves Monday to be filled, and the weekend too when weekend bars
    // are on.
    fake.bars = {Bar(20040109, 50), Bar(20040113, 52.5f)};
    struct Case {
        bool weekends;
        int maxS;
        std::vector<std::string> labels;
    } cases[] = {
        {false, 2, {L(20040109), L(20040112), L(20040113), L(20040114), L(20040115)}},
        {true, 0, {L(20040109), L(20040110), L(20040111), L(20040112), L(20040113), L(20040114)}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.weekends);
        form->Menu("Weekends1")->SetChecked(k.weekends);
        MaxS = k.maxS;
        TMDIChild *c = Open();
        EXPECT_EQ(fake.lastItem, 1);
        EXPECT_EQ(form->CurrentItem, 1);
        EXPECT_EQ(c->DataIndex, 1);
        EXPECT_THAT(Labels(c), ElementsAreArray(k.labels));
        EXPECT_EQ(c->BarCount, static_cast<int>(k.labels.size()));
        // Undoes the blank bars: 5 labels - 2 = 3 real and gap bars in the first case, 6 - 1 = 5
        // in the second, where MaxS 0 still gives one blank bar.
        const size_t real = k.labels.size() - std::max(k.maxS, 1);
        EXPECT_EQ(c->Volumes->size(), real);
        EXPECT_EQ(c->OpenInterests->size(), real);
        EXPECT_EQ(c->Volumes->at(1), 0);
        EXPECT_EQ(c->Bars->CloseValues[1], 0);
        EXPECT_EQ(c->Bars->CloseValues[real - 1], 52.5);
        // The price box stands on the last real bar, not on a blank one.
        EXPECT_EQ(c->PriceBoxBar, static_cast<int>(real - 1));
        EXPECT_TRUE(c->BarTimes->empty());
        EXPECT_EQ(c->Chart1->MaxPointsPerPage(), c->BarCount);
        // The change is 52.5 - 50 = 2.5: the gap bar's close of 0 does not count as the previous
        // close.
        EXPECT_EQ(c->Chart1->Title.Text.at(0),
                  "Test Item  - DAILY Bars  1/13/2004 Close = 52.500 (2.500)");
        // No parabolic study: no parabolic records are kept.
        EXPECT_TRUE(c->ParaSarRecords.empty());
        EXPECT_TRUE(c->DdsRerunPending);
        // Each successful open has been matched by a close.
        EXPECT_EQ(fake.closes, fake.opens);
        ExpectIdle(c);
        EXPECT_TRUE(boxes.empty());
        // Removes the chart, so that the next case opens a new one under its own weekend setting
        // and MaxS.
        delete form->MDIChildren().front();
    }
}

TEST_F(RecalcTest, RefreshAllOpenWindowsReloadsEveryChartLastToFirst)
{
    fake.bars = {Bar(20040105, 1), Bar(20040106, 2)};
    TMDIChild *other = Open("Other Item           OT");
    TMDIChild *test = Open();
    ASSERT_EQ(other->Volumes->size(), 2u);
    ASSERT_EQ(test->Volumes->size(), 2u);
    // The data update brought a bar more.
    fake.bars.push_back(Bar(20040107, 3));
    // Drops the two openings above, so that the list holds just the order of the refresh.
    fake.openedItems.clear();
    std::vector<int> lastToFirst;
    // Inserting at the front reverses the order of the windows; the expectation thus follows the
    // main window's own list and not the order of opening.
    for (QMdiSubWindow *w : form->MDIChildren())
        lastToFirst.insert(lastToFirst.begin(), static_cast<TMDIChild *>(w->widget())->DataIndex);
    form->RefreashallOpenwindows1Click();
    EXPECT_EQ(fake.openedItems, lastToFirst);
    EXPECT_EQ(other->Volumes->size(), 3u);
    EXPECT_EQ(test->Volumes->size(), 3u);
    EXPECT_EQ(test->LastClose, 3);
    ExpectIdle(test);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RecalcTest, ItemMissingFromTheListAndReaderOpenFailure)
{
    TMDIChild *c = Open("Unknown Item         UK");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unknown Item         UK\rNot found in data base");
    EXPECT_EQ(boxes[0].caption, "Data Error");
    // Tests the icon bits alone, so the buttons of the box are left open here.
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
    EXPECT_EQ(fake.opens, 0); // the reader is not touched
    EXPECT_EQ(c->BarCount, 0);
    ExpectIdle(c);

    boxes.clear();
    fake.openFails = true;
    fake.bars = {Bar(20040109, 50)};
    c = Open();
    EXPECT_TRUE(boxes.empty());
    // A reader that does not open is reported in the status bar and not in a box.
    EXPECT_EQ(form->StatusBar->Text(1), "Error opening data");
    EXPECT_EQ(c->BarCount, 0);
    // A failed open must not be followed by a close. No chart in this test has opened the reader
    // successfully, so the count is still 0.
    EXPECT_EQ(fake.closes, 0);
    ExpectIdle(c);
}

TEST_F(RecalcTest, InvalidDatesGetOneDataErrorBoxALoad)
{
    ReaderBar bad = Bar(20040231, 5);
    // The damaged bar comes twice in one load, yet one box is expected; the two good bars are both
    // kept.
    fake.bars = {Bar(20040105, 5), bad, Bar(20040106, 6), bad};
    TMDIChild *c = Open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Invalid Date in data");
    EXPECT_EQ(boxes[0].caption, "Data Error");
    // The whole value is compared here: an OK button and no icon.
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK));
    EXPECT_EQ(c->Volumes->size(), 2u);
}

TEST_F(RecalcTest, LiveChartOpeningMarksItsSlotAndWaitsOutALoadStillRunning)
{
    DataType = 12;
    // The live symbol table and its count are global, so they are put back at the end for the
    // tests that follow.
    const int32_t items = EsignalItemCount;
    EsignalItemCount = 2;
    fake.bars = {Bar(20040105, 5), Bar(20040106, 6)};
    // The chart's item is line 1 of the item list: its slot is 1.
    bool markedDuringLoad = false;
    // Overwritten at each read, so what is tested afterwards is the mark as it stood at the last
    // read of the load.
    fake.onRead = [&] { markedDuringLoad = EsignalSymbolTable[1].ReloadRequested; };
    EsignalSymbolTable[1].Loading = true; // an earlier load of the symbol is still running
    bool loadEnded = false;
    // The timer fires just when events are processed. An opening that waited for Loading without
    // doing so would never see it cleared.
    QTimer::singleShot(20, [&] {
        EsignalSymbolTable[1].Loading = false;
        loadEnded = true;
    });
    TMDIChild *c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(markedDuringLoad);
    EXPECT_TRUE(loadEnded); // the opening waited for it, processing events
    // The mark is on while the bars are read and taken back once the chart is loaded; the
    // neighbouring slot is never marked.
    EXPECT_FALSE(EsignalSymbolTable[1].ReloadRequested);
    EXPECT_FALSE(EsignalSymbolTable[0].ReloadRequested);
    EXPECT_EQ(c->BarCount, 2 + MaxS);
    ResetEsignalTable();
    EsignalItemCount = items;
}

TEST_F(RecalcTest, CutDateStepsWithEachRecalculation)
{
    fake.bars = {Bar(20040105, 1), Bar(20040106, 2), Bar(20040107, 3), Bar(20040108, 4),
                 Bar(20040109, 5)};
    TMDIChild *c = Open();
    // The bar dated on the cut is shown. The one of the 7th ends the load and becomes the next
    // cut, so each recalculation adds one bar.
    c->CutDate = D(20040106);
    c->RecalcChart(nullptr);
    EXPECT_EQ(c->Volumes->size(), 2u);
    EXPECT_EQ(c->CutDate, D(20040107));
    // The last bar shown, one bar behind the cut.
    EXPECT_EQ(c->LastRecordDate, D(20040106));
    c->RecalcChart(nullptr);
    EXPECT_EQ(c->Volumes->size(), 3u);
    EXPECT_EQ(c->CutDate, D(20040108));
    // A menu command's reload keeps the extent of the load before.
    c->MenuRebuild = true;
    // Far past the data, so it would bring all five bars. The three bars expected below come from
    // the extent the load before left.
    c->CutDate = D(20040301);
    c->RecalcChart(nullptr);
    c->MenuRebuild = false;
    EXPECT_EQ(c->Volumes->size(), 3u);
    ExpectIdle(c);
}

TEST_F(RecalcTest, ALoadWithoutBarsResetsTheClosesAndTheTitleShowsNoDate)
{
    fake.bars = {Bar(20040105, 1), Bar(20040106, 2)};
    TMDIChild *c = Open();
    EXPECT_EQ(c->LastClose, 2);
    fake.bars.clear();
    // The reader opens and reports its end at once, so the closes 2 and 1 of the first load must
    // be cleared and not carried over.
    c->RecalcChart(nullptr);
    EXPECT_EQ(c->BarCount, 0);
    EXPECT_EQ(c->LastClose, 0);
    EXPECT_EQ(c->PrevClose, 0);
    c->UpdateChartTitles();
    // With no bars the date, the close and the change are all left out of the title.
    EXPECT_EQ(c->Chart1->Title.Text.at(0), "Test Item  - DAILY Bars");
    ExpectIdle(c);
}

TEST_F(RecalcTest, WeeklyChartMergesAndConvertsDates)
{
    // Two bars in ISO week 53 of 2004 and two in week 1 of 2005, so each week's volume is 100 +
    // 100 = 200. The labels are the Fridays, 31 December and 7 January, followed by two blank
    // weeks.
    fake.bars = {Bar(20041229, 10), Bar(20041231, 11), Bar(20050103, 12), Bar(20050105, 13)};
    TMDIChild *c = Open("Test Item            TI", "~W");
    ASSERT_TRUE(c->Weekly);
    EXPECT_THAT(Labels(c), ElementsAre(L(20041231), L(20050107), L(20050114), L(20050121)));
    EXPECT_EQ(c->Bars->CloseValues[1], 13);
    EXPECT_THAT(*c->Volumes, ElementsAre(200, 200));
    // The title goes by the reader's bars and not the merged ones: the date is 5 January, not the
    // label of the 7th, and the change is 13 - 12 = 1, not 13 - 11 from the week before.
    EXPECT_EQ(c->Chart1->Title.Text.at(0),
              "Test Item  - WEEKLY Bars  1/5/2005 Close = 13.000 (1.000)");
    // Positions and dates round-trip; dates past the last bar are told apart from bar 0.
    for (double x : {0.25, 1.5, 2.75, -0.5}) {
        // On a weekly chart the positions between bars are converted as fractions, also half a bar
        // before bar 0, and come back unchanged.
        const TDateTime t = c->BarToDateTime(x);
        EXPECT_NEAR(c->DateTimeToBar(t), x, 1e-9) << x;
    }
    // The chart has bars 0 to 3, so 4.2 lies past the end and gives no date.
    EXPECT_EQ(c->BarToDateTime(4.2), 0);
    EXPECT_EQ(c->DateTimeToBar(D(20050201)), 0);
    EXPECT_FALSE(c->FindDateTimeBar(D(20050201)).has_value());
    // Noon on 30 December is before the label of bar 0 but still counts as found.
    EXPECT_TRUE(c->FindDateTimeBar(D(20041230) + 0.5).has_value());
    EXPECT_EQ(c->QuarterOfDate(D(20050105)), 1);
}

TEST_F(RecalcTest, IntradayChartTimesAndConversions)
{
    fake.bars = {Bar(20040105, 1, 930), Bar(20040105, 2, 945), Bar(20040105, 3, 1000)};
    TMDIChild *c = Open();
    // The chart opens as a daily one. Both flags have to change together before the reload that
    // reads the bar times.
    c->IntraDay = true;
    c->Daily = false;
    c->BarMinutes = 15;
    c->RecalcChart(nullptr);
    // The step of 15 minutes carries on into the two blank bars.
    EXPECT_THAT(*c->BarTimes, ElementsAre(930, 945, 1000, 1015, 1030));
    EXPECT_EQ(c->BarSpacing, 15);
    EXPECT_EQ(c->ReaderBarBuffer.time, 1030);
    const TDateTime at945 = D(20040105) + EncodeTime(9, 45, 0, 0);
    // A position between two bars gives a bar's own time here: 1.4 is 09:45 of bar 1, with no
    // share of the following quarter hour.
    EXPECT_DOUBLE_EQ(c->BarToDateTime(1.4), at945);
    EXPECT_DOUBLE_EQ(c->DateTimeToBar(at945), 1.0);
    // 0.001 of a day is about 86 seconds. The moment lies between bars 0 and 1, and the result is
    // still a whole bar number.
    EXPECT_DOUBLE_EQ(c->DateTimeToBar(at945 - 0.001), 1.0);
    EXPECT_DOUBLE_EQ(c->DateTimeToBar(D(20040104)), 0.0);
    EXPECT_TRUE(c->FindDateTimeBar(D(20040104)).has_value());  // bar 0
    EXPECT_FALSE(c->FindDateTimeBar(D(20040106)).has_value()); // past the last bar
    // Runs over the blank bars too, so their dates and times must convert back to their own
    // positions.
    for (int i = 0; i < c->BarCount; ++i)
        EXPECT_DOUBLE_EQ(c->DateTimeToBar(c->BarToDateTime(i)), i);
}

TEST_F(RecalcTest, ARecalculationAskedForDuringALoadRunsAfterIt)
{
    fake.bars = {Bar(20040105, 1), Bar(20040106, 2)};
    TMDIChild *c = Open();
    const int opensBefore = fake.opens;
    bool asked = false;
    fake.onRead = [&] {
        // Asks once. Without the flag each read, including those of the second load, would ask for
        // another recalculation.
        if (!asked) {
            asked = true;
            c->RecalcChart(nullptr); // as a command handled while the reader waits
            // The inner call returned without opening the reader again: the one open counted is
            // that of the load still running.
            EXPECT_EQ(fake.opens, opensBefore + 1);
        }
    };
    c->RecalcChart(nullptr);
    // The request is still waiting at this point. It runs from the event loop, which the test has
    // not entered yet.
    EXPECT_EQ(fake.opens, opensBefore + 1);
    ExpectIdle(c);
    QApplication::processEvents();
    // Processing events starts the one postponed recalculation, with an opening of its own.
    EXPECT_EQ(fake.opens, opensBefore + 2);
    EXPECT_EQ(c->Volumes->size(), 2u);
    ExpectIdle(c);
}

TEST_F(RecalcTest, ShutDownDuringALoadLeavesAtOnce)
{
    fake.bars = {Bar(20040105, 1), Bar(20040106, 2), Bar(20040107, 3)};
    TMDIChild *c = Open();
    // next is 1 when the second read begins. The flag thus goes up with one bar stored, and the
    // second bar, though still handed over, is not kept.
    fake.onRead = [this] {
        if (fake.next == 1)
            form->Closing = true;
    };
    c->RecalcChart(nullptr);
    // The bars read so far stay; the reader is not closed and nothing else runs.
    EXPECT_EQ(c->Volumes->size(), 1u);
    EXPECT_EQ(fake.closes, fake.opens - 1);
    EXPECT_FALSE(form->Busy);
    // A load broken off by the shutdown leaves the flag, the cursor and the progress meter as they
    // were while it ran; Busy alone is cleared.
    EXPECT_TRUE(form->Recalculating);
    EXPECT_FALSE(form->ProgressMeter->Widget()->isHidden()); // the main window itself is not shown
    EXPECT_FALSE(c->Chart1->AutoRepaint());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    // Override cursors belong to the application and not to this window; one left over would make
    // ExpectIdle fail in a later test.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    form->Closing = false;
    form->Recalculating = false;
}

TEST_F(RecalcTest, AFailingStepLeavesTheChartUsable)
{
    fake.bars = {Bar(20040105, 1)};
    TMDIChild *c = Open();
    // The exception starts inside the reader call and must reach the caller of RecalcChart, with
    // the flags, the cursor and the repainting restored on the way out.
    fake.onRead = [] { throw std::runtime_error("reader failed"); };
    EXPECT_THROW(c->RecalcChart(nullptr), std::runtime_error);
    ExpectIdle(c);
    fake.onRead = nullptr;
    // The same chart loads again, so the failed load has left nothing that blocks the next one.
    c->RecalcChart(nullptr);
    EXPECT_EQ(c->Volumes->size(), 1u);
}

// --- tradesys.so ------------------------------------------------------------------------------

struct TradesysTest : RecalcTest {
    HMODULE lib = nullptr;
    void SetUp() override
    {
        RecalcTest::SetUp();
        // Loads the real trading systems instead of fakes, so these tests run the code behind the
        // entry points.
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
        // Added after the two lines of the base fixture, so the item numbers 0 and 1 stay as they
        // are.
        form->ItemList->Add("Light Crude Oil      CL");
        form->ItemList->Add("Nothing Known        ZZ");
    }
    void TearDown() override
    {
        // The base part runs first because it destroys the charts and empties TradesysEntries.
        // Unloading the library before that would leave entries pointing into code that is gone.
        RecalcTest::TearDown();
        FreeLibrary(lib);
    }
};

TEST_F(TradesysTest, JolvRefusesAnUnknownItemWithOneBoxUnlessAReportRuns)
{
    fake.bars = {Bar(20040105, 1), Bar(20040106, 2)};
    for (bool report : {false, true}) {
        SCOPED_TRACE(report);
        boxes.clear();
        TMDIChild *c = Open("Nothing Known        ZZ");
        // Switched on after the opening, so the box counted below comes from the one recalculation
        // that follows.
        c->JolvOn = true;
        // A global flag, set just around the recalculation. The system is switched off for the
        // unknown item either way; during a report that happens without a box.
        JolvReportRunning = report;
        c->RecalcChart(nullptr);
        JolvReportRunning = false;
        EXPECT_FALSE(c->JolvOn);
        if (report) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Nothing Known - Not an JOLV System commodity");
            EXPECT_EQ(boxes[0].flags & MB_ICONINFORMATION, unsigned(MB_ICONINFORMATION));
        }
        ExpectIdle(c);
    }
}

TEST_F(TradesysTest, ZarvoPlusGetsItsParametersAndEveryDailyBar)
{
    fake.bars = {Bar(20040108, 49), Bar(20040109, 50), Bar(20040113, 52), Bar(20040114, 53)};
    TMDIChild *c = Open("Light Crude Oil      CL");
    c->JolvOn = true;
    c->ZarvoPlusOn = true;
    c->UseParaZarvoP = true;
    // Values the recalculation has to overwrite. The expected 0 and blank below thus show that the
    // parameters were set anew and not simply left alone.
    c->ZarvoPlusBlock.StartBar = 99;
    c->ZarvoPlusBlock.DdsSide = 'H';
    c->RecalcChart(nullptr);
    EXPECT_TRUE(c->JolvOn);
    EXPECT_TRUE(boxes.empty());
    // (Fields of the packed block are copied before they are compared.)
    EXPECT_EQ(+c->ZarvoPlusBlock.Mode, 2);
    EXPECT_EQ(+c->ZarvoPlusBlock.StartBar, 0);
    EXPECT_EQ(+c->ZarvoPlusBlock.DdsSide, ' ');
    // The bars reached the engine.
    EXPECT_EQ(+c->ZarvoPlusBlock.FirstDate, 20040108);
    EXPECT_GT(+c->ZarvoPlusBlock.PointValue, 0);

    // With the DDS system on, the recalculation leaves the engine alone.
    c->DDSOn = true;
    // Marks again: if the engine ran, Mode would go back to 2 and FirstDate to the first bar's
    // date. Both stay because DDSOn keeps the recalculation away from it.
    c->ZarvoPlusBlock.Mode = 7;
    c->ZarvoPlusBlock.FirstDate = 0;
    c->RecalcChart(nullptr);
    EXPECT_EQ(+c->ZarvoPlusBlock.Mode, 7);
    EXPECT_EQ(+c->ZarvoPlusBlock.FirstDate, 0);
}

TEST_F(TradesysTest, ZarvoPlusPastItsCapacityIsToldOnce)
{
    TDateTime d = D(19900101);
    // Consecutive calendar days, 50 more than a block holds. The closes run from 10 to 16, so no
    // bar is dropped for a price of 0.
    for (int k = 0; k < TRADESYS_BLOCK_BARS + 50; ++k) {
        int y, m, dd;
        DecodeDate(d, y, m, dd);
        fake.bars.push_back(Bar(y * 10000 + m * 100 + dd, 10 + k % 7));
        d += 1;
    }
    TMDIChild *c = Open("Light Crude Oil      CL");
    c->ZarvoPlusOn = true;
    // The days include Saturdays and Sundays, so weekend bars are switched on before the
    // recalculation.
    form->Menu("Weekends1")->SetChecked(true);
    c->RecalcChart(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("20000"), std::string::npos);
    // The limit concerns the trading system alone; the chart still shows all the bars.
    EXPECT_EQ(c->Volumes->size(), fake.bars.size());
    EXPECT_TRUE(c->ParaSarRecords.empty());
}

// --- The bundled sample data ------------------------------------------------------------------

// The program folder as a build leaves it: the CSI sample, the other formats' name tables and
// the live sample's symbol list and chart files. The daily Crude Oil and S&P 500 charts open
// daily: no file of the live sample gives them its 15-minute period.
TEST_F(RecalcTest, TheSampleDataOpensCrudeOilAndTheSP500Daily)
{
    namespace fs = std::filesystem;
    const fs::path bin = VARNAK_BIN_DIR;
    const fs::path program = ProgramFolder();
    // The reader is bound from the program folder, which is a temporary folder in the tests, so
    // the library and the data are copied there first.
    fs::copy_file(bin / "rdqmast.so", program / "rdqmast.so");
    fs::create_directories(program / "Data");
    for (const auto &entry : fs::directory_iterator(bin / "Data"))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), program / "Data" / entry.path().filename());
    for (const auto &entry : fs::directory_iterator(bin))
        if (entry.is_regular_file() &&
            (entry.path().extension() == ".INI" || entry.path().filename() == "ESIGsymbols.txt"))
            fs::copy_file(entry.path(), program / entry.path().filename());
    DataType = 0;
    DataFolder = (program / "Data").string() + "/";
    // The data type and folder select what is bound and read, so they are set first, and the
    // reader is bound before the item list is loaded through it.
    form->BindReader();
    form->LoadItemList();
    EXPECT_TRUE(boxes.empty());
    for (const char *name : {"Crude Oil", "S&P 500 Index"}) {
        SCOPED_TRACE(name);
        const auto &lines = form->ItemList->Lines();
        // rfind with position 0 can match just at the start of the line, which makes it a prefix
        // test on the item name.
        const auto line = std::find_if(lines.begin(), lines.end(), [name](const std::string &l) {
            return l.rfind(name, 0) == 0;
        });
        ASSERT_NE(line, lines.end());
        TMDIChild *c = Open(*line);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->Daily);
        EXPECT_FALSE(c->IntraDay);
        EXPECT_EQ(c->PeriodSuffix, "");
        EXPECT_GT(c->BarCount, 7000);
    }
    EXPECT_TRUE(boxes.empty());
    // The table is emptied first, since its entries point into the library freed on the next line.
    ReaderTable = TReaderTable{};
    FreeLibrary(ReaderLibrary);
    ReaderLibrary = nullptr;
}

// Per-symbol files: the item line carries the whole symbol, and the chart's files are named
// by it, without blanks; a lower-case period letter is as daily as an upper-case one.
TEST_F(RecalcTest, PerSymbolFilesNameTheChartFilesByTheWholeSymbol)
{
    namespace fs = std::filesystem;
    using namespace varnak::vendorfiles;
    fs::copy_file(std::string(VARNAK_BIN_DIR) + "/rdsymf.so", ProgramFolder() + "rdsymf.so");
    const fs::path data = fs::path(ProgramFolder()) / "ensign";
    fs::create_directories(data);
    // The dates count years from 1900: 1260105 is year 126, so 1900 + 126 = 2026 and the first bar
    // is 5 January 2026, as the label below expects.
    WriteFile((data / "CL.d").string(), SymfRecord(1260105, 51.27f, 52, 50.91f, 51.5f, 10) +
                                            SymfRecord(1260106, 51.5f, 51.5f, 51.2f, 51.3f, 10));
    DataType = 11;
    DataFolder = data.string();
    form->BindReader();
    form->LoadItemList();
    ASSERT_EQ(form->ItemList->Count(), 1);
    const std::string line = form->ItemList->Lines()[0];
    // The fields stand in fixed columns padded with blanks, and the file's lower-case "d" shows as
    // "D".
    EXPECT_EQ(line, "CL                   CL     D");
    TMDIChild *c = Open(line);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SymbolFile, "CL");
    // The name is built from the symbol alone, without the blanks of its column.
    EXPECT_EQ(c->ChartIniName, ProgramFolder() + "CL.INI");
    EXPECT_EQ(c->Bars->XLabel(0), L(20260105));
    // The host's rounding keeps the file's prices.
    form->CurrentItem = c->DataIndex;
    EXPECT_FLOAT_EQ(float(RoundToItemUnits(51.27)), 51.27f);
    EXPECT_TRUE(boxes.empty());
    ReaderTable = TReaderTable{};
    FreeLibrary(ReaderLibrary);
    ReaderLibrary = nullptr;
}

// --- rdqmast.so on generated files ----------------------------------------------------------

TEST_F(RecalcTest, CsiDataThroughRdqmast)
{
    using namespace varnak::vendorfiles;
    // The main window binds the CSI reader from its program folder, as for the user.
    std::filesystem::copy_file(std::string(VARNAK_BIN_DIR) + "/rdqmast.so",
                               ProgramFolder() + "rdqmast.so");
    DataType = 0;
    form->BindReader();
    ASSERT_NE(ReaderTable.ReadMaster, nullptr);
    ASSERT_NE(ReaderTable.GetFileName, nullptr);

    const std::string folder = dir.path().toStdString() + "/csi";
    std::filesystem::create_directories(folder);
    Qmaster2Entry e;
    e.vendor = 1;
    e.contract = 200403;
    e.code = 2;
    e.name = "Crude Oil";
    e.symbol = "CL";
    // The second entry starts as a copy and changes the vendor number and the names. The number
    // selects the data file: 1 is F001.DT2 and 2 is F002.DT2.
    Qmaster2Entry weekly = e;
    weekly.vendor = 2;
    weekly.name = "Soybeans";
    weekly.symbol = "S";
    WriteFile(folder + "/QMASTER2", Qmaster2Record(e) + Qmaster2Record(weekly));
    // Prices are whole hundredths, so 3050 stands for 30.50. Contract and total figures differ on
    // purpose, 10 and 20 against 100 and 200, to show which pair the chart takes.
    auto d2 = [](int date, int c) {
        Dt2Bar b;
        b.date = date;
        b.open = c - 5;
        b.high = c + 10;
        b.low = c - 10;
        b.close = c;
        b.contractVolume = 10;
        b.contractOpenInterest = 20;
        b.totalVolume = 100;
        b.totalOpenInterest = 200;
        return b;
    };
    WriteFile(folder + "/F001.DT2",
              Dt2Header() + Dt2Record(d2(20040109, 3050)) + Dt2Record(d2(20040113, 3075)) +
                  Dt2Record(d2(20040231, 3000)) + Dt2Record(d2(20040114, 3080)));
    // Across two year ends: ISO week 53 of 2004, then week 1 of 2005; 31 December 2007 and
    // 1 January 2008 in one week 1.
    WriteFile(folder + "/F002.DT2",
              Dt2Header() + Dt2Record(d2(20041230, 500)) + Dt2Record(d2(20041231, 510)) +
                  Dt2Record(d2(20050103, 520)) + Dt2Record(d2(20071231, 530)) +
                  Dt2Record(d2(20080101, 540)));
    // The result is the number of entries read from the master file.
    ASSERT_EQ(ReaderTable.ReadMaster(folder.c_str(), ReaderErrorBox), 2);
    DataFolder = folder;
    VoloiType = 2; // GetMenuLine(1): total volume and open interest
    form->ItemList->Clear();
    form->ItemList->Add("Crude Oil            CL    D03/04");
    form->ItemList->Add("Soybeans             S     D03/04");
    TMDIChild *c = Open("Crude Oil            CL    D03/04");
    EXPECT_THAT(Labels(c), ElementsAre(L(20040109), L(20040112), L(20040113), L(20040114),
                                       L(20040115), L(20040116)));
    // The reader leaves the 31 February bar out and says so once, naming the file, through
    // the main window's reader error box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Damaged data: 1 record left out (no calendar date, a price that "
                             "is no finite number, or a high below the low)\n" +
                                 folder + "/F001.DT2");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    // Monday's gap bar stands at 0 between the real bars. The values of 100 are the total volumes,
    // as VoloiType 2 asks.
    EXPECT_THAT(*c->Volumes, ElementsAre(100, 0, 100, 100));
    EXPECT_THAT(*c->OpenInterests, ElementsAre(200, 0, 200, 200));
    EXPECT_NEAR(c->Bars->CloseValues[3], 30.8, 1e-5);
    EXPECT_EQ(c->ChartTitle, "2 (F001)");
    // The change is 30.80 - 30.75 = 0.05, taken from the last two good records.
    EXPECT_EQ(c->Chart1->Title.Text.at(0), "Crude Oil - D03/04  - DAILY Bars  1/14/2004 "
                                           "Close = 30.800 (0.050)    File: 2 (F001)");

    boxes.clear();
    TMDIChild *w = Open("Soybeans             S     D03/04", "~W");
    ASSERT_TRUE(w->Weekly);
    EXPECT_EQ(w->DataIndex, 1);
    // 31 December 2007 and 1 January 2008 share the label 4 January 2008. The weeks without data
    // between 2005 and 2007 make no bars.
    EXPECT_THAT(Labels(w),
                ElementsAre(L(20041231), L(20050107), L(20080104), L(20080111), L(20080118)));
    EXPECT_THAT(*w->Volumes, ElementsAre(200, 100, 200));
    // The highs of the first week are 510 and 520 hundredths, so the merged bar has 5.20.
    EXPECT_NEAR(w->Bars->HighValues[0], 5.2, 1e-5);
    EXPECT_NEAR(w->Bars->CloseValues[2], 5.4, 1e-5);
    EXPECT_TRUE(boxes.empty());
    // The change is again between the last two daily records, 5.40 - 5.30, and not between two
    // weeks.
    EXPECT_EQ(w->Chart1->Title.Text.at(0), "Soybeans - D03/04  - WEEKLY Bars  1/1/2008 "
                                           "Close = 5.400 (0.100)    File: 2 (F002)");
    ReaderTable = TReaderTable{};
    FreeLibrary(ReaderLibrary);
    ReaderLibrary = nullptr;
}

} // namespace
