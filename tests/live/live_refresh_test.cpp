// Refresh All Open Windows and Background on the live data type: every chart's symbol stopped
// and requested again, the charts reloaded from the data manager's history and their live
// values flowing again afterwards.
#include "live_data_fixture.h"

#include "shell/main_form.h"

#include <QMdiSubWindow>
#include <QScrollBar>

using live_fixture::LiveDataTest;
using live_fixture::MinuteClose;
using live_fixture::PumpUntil;

namespace
{

constexpr int kBarsADay15 = (live_fixture::kMinutes - 1) / 15 + 1;
constexpr int kLast15 = 3 * kBarsADay15 - 1; // the 16:00 bar of the last session

// The history with one more minute in the last session's 16:00 bar.
std::string BarsWithLateTrade(double close)
{
    return live_fixture::BarsFile() +
           Format("20261211,1601,103,%g,102,%g,5\r\n", std::max(close, 103.5), close);
}

struct LiveRefreshTest : LiveDataTest {
    TMDIChild *first = nullptr;
    TMDIChild *second = nullptr;

    void OpenTwo()
    {
        ASSERT_TRUE(Connect());
        first = OpenItem(0);
        second = OpenItem(0);
        ASSERT_TRUE(first && second);
        ASSERT_EQ(second->BarCount, kLast15 + 1 + MaxS);
    }
    QMdiSubWindow *Front() const { return form->MdiArea->activeSubWindow(); }
};

TEST_F(LiveRefreshTest, RefreshRequestsEverySymbolAgainAndTheValuesFlowOn)
{
    OpenTwo();
    Manager().SetTicks("AAPL", {104.0, 105.5});
    Tick();
    ASSERT_DOUBLE_EQ(first->Bars->CloseValues[kLast15], 104.0);
    // The data manager has a trade more; a chart cut at a bar comes back whole.
    AtomicWriteFile(managerFolder + "AAPL.bars", BarsWithLateTrade(103.25));
    first->CutDate = 10;
    QMdiSubWindow *front = Front();

    form->RefreashallOpenwindows1Click();

    EXPECT_FALSE(form->Busy);
    EXPECT_EQ(CurrentRequest, -1);
    for (TMDIChild *chart : {first, second}) {
        SCOPED_TRACE(chart == first ? "first" : "second");
        EXPECT_EQ(chart->BarCount, kLast15 + 1 + MaxS);
        EXPECT_EQ(chart->CutDate, 0);
        // The bars are the manager's history read anew, not the ones held before the stop.
        EXPECT_NEAR(chart->Bars->CloseValues[kLast15], 103.25, 1e-4);
        EXPECT_NEAR(chart->Bars->CloseValues[kLast15 - 1], MinuteClose(2, 389), 1e-4); // 15:59
    }
    // The chart behind keeps its scroll bar off; the one in front is activated again.
    EXPECT_FALSE(first->ScrollBar1->isEnabled());
    EXPECT_EQ(std::string(form->RequestSymbol), "AAPL");
    EXPECT_EQ(Front(), front);
    EXPECT_EQ(std::vector<std::string>{"AAPL"}, Manager().RegisteredSymbols());
    EXPECT_TRUE(EsignalSymbolTable[0].LiveRegistered);
    EXPECT_FALSE(EsignalSymbolTable[0].Loading);

    // The live values go on into both charts.
    Tick();
    EXPECT_DOUBLE_EQ(first->Bars->CloseValues[kLast15], 105.5);
    EXPECT_DOUBLE_EQ(second->Bars->CloseValues[kLast15], 105.5);
}

// With the data manager gone no request is accepted: the slot stays marked as loading, and the
// refresh must not wait for a load that never comes.
TEST_F(LiveRefreshTest, RefreshWithTheDataManagerGoneEnds)
{
    OpenTwo();
    streaming::LocalDataManager::Stop();
    PumpUntil([] { return !RealtimeConnected && LocalLost; });

    form->RefreashallOpenwindows1Click();

    EXPECT_FALSE(form->Busy);
    EXPECT_EQ(CurrentRequest, -1);
    EXPECT_EQ(form->MDIChildCount(), 2);
    EXPECT_EQ(Panel(1), "Error opening data");
}

TEST_F(LiveRefreshTest, BackgroundStopsTheSymbolsAndRequestsThemAgain)
{
    OpenTwo();
    Manager().SetTicks("AAPL", {104.0, 106.0});
    Tick();
    AtomicWriteFile(managerFolder + "AAPL.bars", BarsWithLateTrade(102.5));
    dialogs.push_back([](QDialog &) { return int(QDialog::Rejected); });

    Trigger("Background1");
    PumpUntil([] { return CurrentRequest < 0; });

    for (TMDIChild *chart : {first, second}) {
        EXPECT_EQ(chart->Chart1->BackWall.Color, form->BackgroundColor);
        EXPECT_TRUE(chart->DdsRerunPending);
        EXPECT_NEAR(chart->Bars->CloseValues[kLast15], 102.5, 1e-4);
    }
    EXPECT_EQ(std::vector<std::string>{"AAPL"}, Manager().RegisteredSymbols());
    Tick();
    EXPECT_DOUBLE_EQ(first->Bars->CloseValues[kLast15], 106.0);
    EXPECT_DOUBLE_EQ(second->Bars->CloseValues[kLast15], 106.0);
}

} // namespace
