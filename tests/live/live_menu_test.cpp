// A live chart's Time Period menu in the main window's menu bar: shown while the chart is in
// front, for that chart only, and working from the bar's own entries and shortcuts.
#include "live_data_fixture.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

using live_fixture::Entry;
using live_fixture::LiveDataTest;
using live_fixture::PumpUntil;
using live_fixture::WindowOf;

namespace
{

struct LiveMenuTest : LiveDataTest {
    QList<QAction *> own;

    void SetUp() override
    {
        LiveDataTest::SetUp();
        own = form->menuBar()->actions();
    }
    void Activate(TMDIChild *chart)
    {
        form->MdiArea->setActiveSubWindow(WindowOf(chart));
        QCoreApplication::processEvents();
    }
    // The entries the main window's menu bar shows after its own.
    QList<QAction *> Merged() const
    {
        QList<QAction *> bar = form->menuBar()->actions();
        EXPECT_TRUE(std::equal(own.begin(), own.end(), bar.begin(), bar.begin() + own.size()));
        return bar.mid(own.size());
    }
    void Choose(TMDIChild *chart, const char *caption)
    {
        QAction *entry = Entry(chart->Period1->Submenu(), caption);
        ASSERT_NE(entry, nullptr) << caption;
        entry->trigger();
        PumpUntil([] { return CurrentRequest < 0; });
    }
};

TEST_F(LiveMenuTest, TheChartInFrontBringsItsTimePeriodMenuToTheMenuBar)
{
    // Two charts side by side.
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    ASSERT_TRUE(Connect());
    TMDIChild *first = OpenItem(0);
    TMDIChild *second = OpenItem(0);
    ASSERT_TRUE(first && second);

    Activate(first);
    QList<QAction *> merged = Merged();
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0], first->Period1->Action());
    EXPECT_EQ(merged[0]->text().toStdString(), "Time Period");
    QMenu *menu = merged[0]->menu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> captions;
    for (QAction *a : menu->actions())
        captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "1 Minute", "3 Minutes", "5 Minutes", "10 Minutes", "15 Minutes",
                            "30 Minutes", "60 Minutes", "-", "Daily", "Weekly", "Monthly"}));
    // Every entry can be chosen, the minute ones too; the chart's own period is checked.
    for (const char *minutes : {"1 Minute", "15 Minutes", "60 Minutes"})
        EXPECT_TRUE(Entry(menu, minutes)->isEnabled()) << minutes;
    EXPECT_TRUE(Entry(menu, "15 Minutes")->isChecked());
    EXPECT_TRUE(Entry(menu, "Daily")->isEnabled());

    // Weekly from the menu bar's entry: the chart in front reloads in weekly bars.
    Entry(menu, "Weekly")->trigger();
    first = InPeriod(10080);
    ASSERT_TRUE(first);
    ASSERT_NE(first, second);
    QAction *weekly = Entry(first->Period1->Submenu(), "Weekly");
    EXPECT_EQ(first->BarMinutes, 10080);
    EXPECT_TRUE(first->Weekly);
    EXPECT_FALSE(first->IntraDay);
    EXPECT_EQ(first->BarCount, 1 + MaxS); // the three sessions lie in one week
    EXPECT_TRUE(weekly->isChecked());
    EXPECT_FALSE(Entry(first->Period1->Submenu(), "15 Minutes")->isChecked());
    // The period went with the chart that came back: none is left for the next chart.
    EXPECT_TRUE(form->PendingPeriod.empty());
    EXPECT_EQ(second->BarMinutes, 15);
    EXPECT_EQ(second->BarCount, 3 * 27 + MaxS);

    // The other chart in front: its own menu in the same place, the first one's gone.
    Activate(second);
    merged = Merged();
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0], second->Period1->Action());
    EXPECT_TRUE(Entry(merged[0]->menu(), "15 Minutes")->isChecked());
    Entry(merged[0]->menu(), "Daily")->trigger();
    second = InPeriod(1440);
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->BarMinutes, 1440);
    EXPECT_EQ(second->BarCount, 3 + MaxS);
    EXPECT_EQ(first->BarMinutes, 10080);

    // The shortcuts reach the chart in front only.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    second = InPeriod(43200);
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->BarMinutes, 43200);
    EXPECT_TRUE(second->Monthly);
    EXPECT_EQ(first->BarMinutes, 10080);

    // Back to the first: its menu shows its own period.
    Activate(first);
    merged = Merged();
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0], first->Period1->Action());
    EXPECT_TRUE(Entry(merged[0]->menu(), "Weekly")->isChecked());

    // With no chart left the menu bar is the main window's own again.
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->MDIChildCount(), 0);
    EXPECT_EQ(form->menuBar()->actions(), own);
}

// A chart of any other data type never shows the menu, and its shortcuts do nothing.
struct FileChartMenuTest : fixture::MainWindowTest {
};

TEST_F(LiveMenuTest, ANewChartTicksItsOwnPeriodWithoutBeingActivatedAgain)
{
    // The chart is activated as it opens, before its show step has set its period: the tick
    // must follow the period the opening set (15 minutes here), not the creation's Daily.
    ASSERT_TRUE(Connect());
    TMDIChild *chart = OpenItem(0);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->BarMinutes, 15);
    EXPECT_TRUE(chart->N15Minutes1->Checked());
    EXPECT_FALSE(chart->Daily1->Checked());
}

TEST_F(FileChartMenuTest, AChartOfAnotherDataTypeShowsNoTimePeriodMenu)
{
    const QList<QAction *> own = form->menuBar()->actions();
    TMDIChild *chart = Open(fixture::Line("Corn", "C"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(form->menuBar()->actions(), own);
    const int bars = chart->BarCount;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->BarMinutes, 1440);
    EXPECT_FALSE(chart->Weekly);
    EXPECT_EQ(chart->BarCount, bars);
}

} // namespace
