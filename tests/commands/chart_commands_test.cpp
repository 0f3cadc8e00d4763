// Commands on charts as a whole, through the main window's real menu actions and keys: the
// cursor that follows one date across charts of different periods, the key reversal colour,
// Clear Studies, the ReadMe file, Select Charts and Open All Charts.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/shell_open.h"
#include "shell/main_form.h"
#include "tests/support/main_window_fixture.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using fixture::Line;

struct ChartCommands : fixture::MainWindowTest {
    ChartCommands()
    {
        barCount = 120;
        chartSize = {900, 500};
    }
    TMDIChild *OpenPeriod(const std::string &line, const std::string &period)
    {
        form->PendingPeriod = period;
        return Open(line);
    }
    static long long Day(TMDIChild &c, int bar) { return std::stoll(c.Bars->XLabel(bar)); }
    static int BarOnDay(TMDIChild &c, long long day)
    {
        for (int i = 0; i < c.Bars->Count(); ++i)
            if (!c.Bars->XLabel(i).empty() && Day(c, i) == day)
                return i;
        return -1;
    }
    void Front(TMDIChild *c)
    {
        form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
        QCoreApplication::processEvents();
        c->Chart1->setFocus();
    }
};

TEST_F(ChartCommands, PriceBoxBarFollowsTheDateIntoChartsThatHaveIt)
{
    TMDIChild *weekly = OpenPeriod(Line("Weekly Item", "WKY"), "~W");
    TMDIChild *other = OpenPeriod(Line("Other Daily", "OTH"), "");
    TMDIChild *daily = OpenPeriod(Line("Daily Item", "DLY"), "");
    ASSERT_TRUE(weekly && other && daily);
    ASSERT_TRUE(weekly->Weekly && daily->Daily);
    form->Menu("PriceBox1")->SetChecked(true);
    // A daily bar whose date a weekly bar carries too, the bar before it in the daily chart.
    int target = -1;
    for (int w = weekly->Bars->Count() / 2; w < weekly->Bars->Count() && target < 0; ++w)
        if (!weekly->Bars->XLabel(w).empty())
            target = BarOnDay(*daily, Day(*weekly, w));
    ASSERT_GT(target, int(daily->Chart1->BottomAxis->Minimum()) + 1);
    const int weeklyBar = BarOnDay(*weekly, Day(*daily, target));
    ASSERT_GE(weeklyBar, 0);
    ASSERT_GE(weeklyBar, weekly->Chart1->BottomAxis->Minimum());
    weekly->PriceBoxBar = 0;
    other->PriceBoxBar = 0;
    daily->PriceBoxBar = target - 1;
    Front(daily);
    QTest::keyClick(daily->Chart1, Qt::Key_Right);
    EXPECT_EQ(daily->PriceBoxBar, target);
    EXPECT_EQ(Day(*other, other->PriceBoxBar), Day(*daily, target));
    EXPECT_EQ(weekly->PriceBoxBar, weeklyBar);
    // One day on: no weekly bar carries that date, so the weekly chart stays where it was.
    QTest::keyClick(daily->Chart1, Qt::Key_Right);
    EXPECT_EQ(daily->PriceBoxBar, target + 1);
    EXPECT_EQ(Day(*other, other->PriceBoxBar), Day(*daily, target + 1));
    EXPECT_EQ(weekly->PriceBoxBar, weeklyBar);
}

TEST_F(ChartCommands, ChartsOutOfViewOfTheDateAndIntradayChartsKeepTheirBar)
{
    TMDIChild *paged = OpenPeriod(Line("Paged Item", "PGD"), "");
    TMDIChild *intraday = OpenPeriod(Line("Intra Item", "INT"), "");
    TMDIChild *daily = OpenPeriod(Line("Daily Item", "DLY"), "");
    ASSERT_TRUE(paged && intraday && daily);
    form->Menu("PriceBox1")->SetChecked(true);
    // The paged chart's window ends well before the front chart's last bars.
    paged->Chart1->BottomAxis->SetMinMax(0, 30);
    paged->PriceBoxBar = 5;
    // An intraday chart neither follows nor leads.
    intraday->IntraDay = true;
    intraday->Daily = false;
    intraday->PriceBoxBar = 7;
    const int last = daily->Bars->Count() - 1;
    daily->PriceBoxBar = last - 1;
    Front(daily);
    QTest::keyClick(daily->Chart1, Qt::Key_Right);
    ASSERT_EQ(daily->PriceBoxBar, last);
    EXPECT_EQ(paged->PriceBoxBar, 5);
    EXPECT_EQ(intraday->PriceBoxBar, 7);
    // Led by the intraday chart, nothing else moves.
    daily->PriceBoxBar = 3;
    Front(intraday);
    QTest::keyClick(intraday->Chart1, Qt::Key_Left);
    EXPECT_EQ(daily->PriceBoxBar, 3);
    EXPECT_EQ(paged->PriceBoxBar, 5);
}

TEST_F(ChartCommands, KeyReversalColourIsStoredAndCancelKeepsIt)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    AtomicWriteFile(ProgramFile(form->SettingsIniName), "[COLORS]\r\nKRDColor=65280\r\n");
    QColor preset;
    SetModalDialogHook([&](QDialog &d) {
        auto *cd = dynamic_cast<QColorDialog *>(&d);
        if (!cd)
            return int(QDialog::Rejected);
        preset = cd->currentColor();
        cd->setCurrentColor(QColor(0x11, 0x22, 0x33));
        return int(QDialog::Accepted);
    });
    SetKeyOverrideForTesting(HeldKey::Shift, true);
    Trigger("KeyReversalDay1");
    EXPECT_EQ(preset, QColor(0, 255, 0)); // the stored colour, not the one in memory
    EXPECT_EQ(form->KrdColor, 0x332211);
    EXPECT_FALSE(c->KeyReversalDayOn); // Shift chooses the colour, it does not toggle
    EXPECT_EQ(TIniFile(ProgramFile(form->SettingsIniName)).ReadInteger("COLORS", "KRDColor", 0),
              0x332211);
    SetModalDialogHook([](QDialog &) { return int(QDialog::Rejected); });
    Trigger("KeyReversalDay1");
    EXPECT_EQ(form->KrdColor, 0x332211);
    // Without Shift the marks go on and off in the chart in front.
    SetKeyOverrideForTesting(HeldKey::Shift, false);
    Trigger("KeyReversalDay1");
    EXPECT_TRUE(c->KeyReversalDayOn);
    EXPECT_TRUE(c->MyKeyReversalDay);
    Trigger("KeyReversalDay1");
    EXPECT_FALSE(c->KeyReversalDayOn);
    EXPECT_FALSE(c->MyKeyReversalDay);
}

TEST_F(ChartCommands, ClearStudiesRewritesOnlyThePeriodFileAndReopensThatPeriod)
{
    const std::string line = Line("Weekly Item", "WKY");
    TMDIChild *c = OpenPeriod(line, "~W");
    ASSERT_TRUE(c && c->Weekly);
    const std::string weeklyFile = c->ChartFilePath(c->SymbolFile, "~W");
    const std::string monthlyFile = c->ChartFilePath(c->SymbolFile, "~M");
    const std::string freeFile = c->ChartFilePath(c->SymbolFile, "");
    AtomicWriteFile(monthlyFile, "[x]\r\nMA1=1\r\n");
    Trigger("MovingAverage11");
    ASSERT_TRUE(c->MA1On);
    // Cancel changes nothing.
    std::vector<int> answers = {IDCANCEL};
    SetMessageBoxHook([&](const MessageBoxRequest &r) {
        boxes.push_back(r);
        const int a = answers.empty() ? IDOK : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return a;
    });
    Trigger("ClearStudies1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This will erase all of your studies");
    EXPECT_EQ(boxes[0].caption, "Clear Chart");
    EXPECT_EQ(form->MDIChildCount(), 1);
    EXPECT_TRUE(c->MA1On);
    // OK: the chart closes (writing its files), its weekly file keeps only its period, and it
    // opens again weekly without the study.
    Trigger("ClearStudies1");
    ASSERT_EQ(form->MDIChildCount(), 1);
    auto *again = qobject_cast<TMDIChild *>(form->MDIChildren().front()->widget());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Weekly);
    EXPECT_FALSE(again->MA1On);
    EXPECT_EQ(Read(std::filesystem::path(monthlyFile).filename().string()), "[x]\r\nMA1=1\r\n");
    EXPECT_TRUE(std::filesystem::exists(freeFile));
    // What the reopened chart wrote back is its period and nothing of the old study.
    again->parentWidget()->close();
    QCoreApplication::processEvents();
    TIniFile weekly(weeklyFile);
    EXPECT_TRUE(weekly.ReadBool(again->IniSection, "Weekly", false));
    EXPECT_FALSE(weekly.ReadBool(again->IniSection, "MA1", false));
}

// A chart that will not close (Escape held down) is left as it is by Clear Studies: its file
// keeps the study and no second copy opens.
TEST_F(ChartCommands, ClearStudiesOnAChartThatWillNotCloseChangesNothing)
{
    TMDIChild *c = OpenPeriod(Line("Weekly Item", "WKY"), "~W");
    ASSERT_TRUE(c && c->Weekly);
    const std::string weeklyFile = c->ChartFilePath(c->SymbolFile, "~W");
    AtomicWriteFile(weeklyFile, "[" + c->IniSection + "]\r\nWeekly=1\r\nMA1=1\r\n");
    const std::string before = Read(std::filesystem::path(weeklyFile).filename().string());
    SetKeyOverrideForTesting(HeldKey::Escape, true);
    Trigger("ClearStudies1");
    SetKeyOverrideForTesting(HeldKey::Escape, false);
    EXPECT_EQ(form->MDIChildCount(), 1);
    EXPECT_EQ(form->MDIChildren().front()->widget(), c);
    EXPECT_EQ(Read(std::filesystem::path(weeklyFile).filename().string()), before);
}

TEST_F(ChartCommands, ReadMeOpensTheProgramFolderFileOrSaysItCannot)
{
    std::vector<std::string> opened;
    SetShellOpenHookForTesting([&](const std::string &target) {
        opened.push_back(target);
        return true;
    });
    Trigger("ReadMeFile1");
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error loading ReadMe file");
    AtomicWriteFile(ProgramFile("ReadMe.txt"), "read me\r\n");
    Trigger("ReadMeFile1");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ProgramFile("ReadMe.txt"));
    EXPECT_EQ(boxes.size(), 1u);
    // No viewer for it on this machine: the program shows the file itself.
    SetShellOpenHookForTesting([](const std::string &) { return false; });
    Trigger("ReadMeFile1");
    EXPECT_EQ(boxes.size(), 1u);
    auto *window = form->findChild<QDialog *>("ReadMeWindow");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    SetShellOpenHookForTesting(nullptr);
}

TEST_F(ChartCommands, SelectChartsHoldsLiveUpdatesWhileTheListIsDown)
{
    form->ComboBox1->addItem(QString::fromStdString(Line("One", "ONE")));
    form->LiveUpdates = true;
    Trigger("SelectCharts1");
    EXPECT_FALSE(form->LiveUpdates);
    EXPECT_TRUE(form->ComboBox1->view()->isVisible());
    form->ComboBox1->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->LiveUpdates);
}

TEST_F(ChartCommands, OpenAllChartsOpensOneChartPerLineInOrderWithSingleModeOff)
{
    const std::vector<std::string> lines = {Line("First", "AAA"), Line("Second", "BBB"),
                                            Line("Third", "CCC")};
    TMDIChild *old = Open(lines[1]);
    ASSERT_TRUE(old);
    for (const std::string &l : lines)
        if (form->ComboBox1->findText(QString::fromStdString(l)) < 0)
            form->ComboBox1->addItem(QString::fromStdString(l));
    form->Menu("SingleCharts1")->SetChecked(true);
    Trigger("OpenAllCharts1");
    EXPECT_FALSE(form->Menu("SingleCharts1")->Checked());
    const auto windows = form->MdiArea->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), form->ComboBox1->count());
    for (int i = 0; i < windows.size(); ++i)
        EXPECT_EQ(windows[i]->windowTitle(), form->ComboBox1->itemText(i)) << i;
}

} // namespace
