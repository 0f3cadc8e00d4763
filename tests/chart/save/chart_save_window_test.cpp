// The save through a real close of an MDI chart window: a stored chart with every object
// kind is opened from its file, closed, reopened and closed again.
#include "../chart_test_support.h"

#include "chart/TMyCandleSeries.h"

namespace
{

const std::string kLine = ItemLine("EMINI SP", "ES");

TEST_F(ChartWindowTest, StoredChartSurvivesRepeatedClosesUnchanged)
{
    CopyFixture("ES.INI", "ES.INI");
    CopyFixture("ESNote1.TXT", "ESNote1.TXT");
    form->ColorLinesMode = 3; // the stored moon-line mode, so that every key can come back

    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    const size_t waves = chart->ElliottWaves.size();
    const int lines = chart->ChartTool1->LineCount();
    Close(chart);
    EXPECT_EQ(form->MDIChildCount(), 0);
    const std::string once = Slurp("ES.INI");
    // The window state lands in the chart's own file, in its extra section.
    EXPECT_NE(once.find("[EMINI SP FormState]"), std::string::npos);

    chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->ElliottWaves.size(), waves);
    EXPECT_EQ(chart->ChartTool1->LineCount(), lines);
    Close(chart);
    const std::string twice = Slurp("ES.INI");

    chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    Close(chart);
    EXPECT_EQ(Slurp("ES.INI"), twice);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChartWindowTest, EscapeHeldKeepsTheWindowOpenUntilReleased)
{
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    chart->MA3On = true;
    SetKeyOverrideForTesting(HeldKey::Escape, true);
    chart->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MDIChildCount(), 1);
    EXPECT_FALSE(FileExists(P("ES.INI")));

    SetKeyOverrideForTesting(HeldKey::Escape, false);
    Close(chart);
    EXPECT_EQ(form->MDIChildCount(), 0);
    TMemIniFile ini(P("ES.INI"));
    EXPECT_EQ(ini.ReadString("EMINI SP", "MA3", ""), "1");
}

TEST_F(ChartWindowTest, FailedSaveKeepsTheWindowUsable)
{
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    SetAtomicWriteFailureForTesting(0);
    chart->parentWidget()->close();
    QCoreApplication::processEvents();
    SetAtomicWriteFailureForTesting(-1);
    EXPECT_EQ(form->MDIChildCount(), 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(FileExists(P("ES.INI")));
    // Still a working chart: shown, repainting on changes, and it closes normally afterwards.
    EXPECT_TRUE(chart->isVisible());
    EXPECT_TRUE(chart->Chart1->AutoRepaint());
    EXPECT_FALSE(chart->Saved);
    Close(chart);
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_TRUE(FileExists(P("ES.INI")));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ChartWindowTest, ExitWithASaveThatFailsStopsAndFreesNothingUnderTheChart)
{
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    QPointer<TMDIChild> alive = chart;
    SetAtomicWriteFailureForTesting(0);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    SetAtomicWriteFailureForTesting(-1);
    ASSERT_FALSE(boxes.empty());
    // The chart told why it stayed open; the program did not go on to free what it uses.
    ASSERT_TRUE(alive);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MDIChildCount(), 1);
    ASSERT_NE(form->ItemList, nullptr);
    EXPECT_NE(form->ProgressMeter, nullptr);
    EXPECT_FALSE(form->Closing);
    // Still a working chart after the stopped exit: it reloads through the list and the reader.
    chart->RecalcChart(nullptr);
    EXPECT_FALSE(chart->Saved);

    // Once the save works, the exit goes through.
    boxes.clear();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(alive);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(FileExists(P("ES.INI")));
}

} // namespace
