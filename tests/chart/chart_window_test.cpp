// The chart window object: a new window's state, the form-state store name, the commodity
// tables, the close handler, and many charts opened and closed in a row.
#include "chart/TMyCandleSeries.h"
#include "chart_test_support.h"
#include "core/ini.h"
#include "tests/support/window_input.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include <map>

using namespace charting;

namespace
{
const std::string kLine = ItemLine("EMINI SP", "ES");
}

TEST_F(ChartWindowTest, NewWindowStartsEmpty)
{
    form->ComboBox1->addItem(QString::fromStdString(kLine));
    form->ComboBox1->setCurrentIndex(0);
    TMDIChild chart(form.get());
    EXPECT_FALSE(chart.Saved || chart.IntraDay || chart.Daily || chart.Weekly || chart.MA1On ||
                 chart.STOCHASTICOn || chart.DDSOn || chart.TCIsystemOn || chart.KELTNEROn);
    EXPECT_EQ(chart.FibTimes.Count + chart.FibPrices.Count + chart.AndrewsLines.Count, 0);
    EXPECT_TRUE(chart.FibTimes.empty() && chart.FibEXTs.empty() && chart.AndrewsLines.empty());
    EXPECT_TRUE(chart.Notes.empty() && chart.NoteDates.empty() && chart.LineStartDates.empty());
    EXPECT_EQ(chart.Bars, nullptr);
    EXPECT_EQ(chart.Volumes, nullptr);
    EXPECT_EQ(chart.MyMA1, nullptr);
    EXPECT_EQ(chart.MyDDSsystem, nullptr);
    // The creation handler: daily, every period of the menu enabled (a live chart's way back to
    // minute bars), the period menu for eSignal only.
    EXPECT_EQ(chart.BarMinutes, 1440);
    EXPECT_FALSE(chart.Forex);
    EXPECT_TRUE(chart.Daily1->Checked());
    EXPECT_FALSE(chart.Weekly1->Checked());
    EXPECT_TRUE(chart.N5Minutes1->Enabled());
    EXPECT_FALSE(chart.Period1->Visible());
    EXPECT_EQ(chart.ChildrenPeriodCode(), "");
    EXPECT_EQ(chart.FormStateFile, ProgramFile("ES.INI"));
    EXPECT_EQ(chart.FormStateSection, "EMINI SP FormState");
    // Components as the form has them.
    EXPECT_FALSE(chart.ChartTool2->Active());
    EXPECT_FALSE(chart.ChartTool1->EnableDraw);
    EXPECT_EQ(chart.PZPtool->Text(), "PARA Zarvo Plus");
    EXPECT_FALSE(chart.Chart1->LeftAxis->Visible());
    EXPECT_EQ(chart.Chart1->LeftAxis->Maximum(), 1000);
    EXPECT_EQ(chart.ScrollBar1->pageStep(), 3000);
    EXPECT_EQ(chart.Cancel2->Caption(), "Cancel");
    EXPECT_EQ(chart.ReverseTriangle1->Caption(), "InvertTriangle");
}

TEST_F(ChartWindowTest, FormStateStoreName)
{
    struct {
        const char *label;
        std::string line;
        const char *portfolio, *pending, *oldPeriod;
        bool periodChange;
        const char *file;
    } cases[] = {
        {"daily", kLine, "P1", "", "", false, "P1ES.INI"},
        {"pending weekly", kLine, "P1", "~W", "", false, "P1ES~W.INI"},
        {"pending daily", kLine, "", "~D", "", false, "ES.INI"},
        {"after a period command the old period names it", kLine, "P1", "~M", "~W", true,
         "P1ES~W.INI"},
        {"a symbol with a point keeps its name", ItemLine("BERKSHIRE", "BRK.A"), "", "", "", false,
         "BRK.A"},
        // The close writes the window state without these leading signs; the opening reads it
        // under the same name.
        {"leading @", ItemLine("X", "@ES"), "", "", "", false, "ES.INI"},
        {"leading :", ItemLine("X", ":ES"), "", "", "", false, "ES.INI"},
        {"leading *", ItemLine("X", "*@ES"), "P1", "~W", "", false, "P1ES~W.INI"},
        {"leading blank", ItemLine("X", " ES"), "", "", "", false, "ES.INI"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        form->ComboBox1->clear();
        form->ComboBox1->addItem(QString::fromStdString(c.line));
        form->ComboBox1->setCurrentIndex(0);
        form->PortfolioName = c.portfolio;
        form->PendingPeriod = c.pending;
        form->OldPeriod = c.oldPeriod;
        form->PeriodChange = c.periodChange;
        TMDIChild chart(form.get());
        EXPECT_EQ(chart.FormStateFile, ProgramFile(c.file));
        EXPECT_FALSE(form->PeriodChange);
    }
}

TEST_F(ChartWindowTest, WindowStateComesBackForASymbolWithLeadingSigns)
{
    const std::string line = ItemLine("CORN", "@C");
    TMDIChild *chart = Open(line);
    ASSERT_NE(chart, nullptr);
    QWidget *window = chart->parentWidget();
    window->showNormal();
    window->setGeometry(37, 41, 520, 330);
    const QRect placed = window->geometry();
    Close(chart);
    EXPECT_TRUE(FileExists(P("C.INI")));
    chart = Open(line);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->parentWidget()->geometry(), placed);
}

// A chart closed while maximised stores its own place and size with its maximised state, so
// that it comes back maximised and, restored, at its own size. A second chart, opened
// maximised because the first is, keeps the size it opened with: neither stores the area's.
TEST_F(ChartWindowTest, AMaximisedChartKeepsItsOwnSizeThroughACloseAndReopen)
{
    const std::string corn = ItemLine("CORN", "C"), wheat = ItemLine("WHEAT", "W");
    form->resize(1100, 800);
    QCoreApplication::processEvents();
    // The command of the window's own menu, as the user picks it.
    auto pick = [](QMdiSubWindow &w, const char *command) {
        if (!window_input::PickFromWindowMenu(w, command))
            ADD_FAILURE() << "no " << command << " in the window's menu";
    };
    auto sub = [](TMDIChild *c) { return static_cast<QMdiSubWindow *>(c->parentWidget()); };
    auto stored = [&](const char *file, const char *name) {
        TIniFile ini(P(file));
        const std::string section = std::string(name) + " FormState";
        return std::pair(
            QRect(ini.ReadInteger(section, "Left", -1), ini.ReadInteger(section, "Top", -1),
                  ini.ReadInteger(section, "Width", -1), ini.ReadInteger(section, "Height", -1)),
            ini.ReadInteger(section, "ShowCmd", -1));
    };

    TMDIChild *chart = Open(corn);
    ASSERT_NE(chart, nullptr);
    sub(chart)->showNormal();
    sub(chart)->setGeometry(37, 41, 520, 330);
    const QRect own = sub(chart)->geometry();
    pick(*sub(chart), "Maximize");
    ASSERT_TRUE(sub(chart)->isMaximized());
    const QSize area = sub(chart)->size();
    ASSERT_GT(area.width(), own.width() + 100);
    TMDIChild *second = Open(wheat);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(sub(second)->isMaximized());
    Close(second);
    Close(chart);
    EXPECT_EQ(stored("C.INI", "CORN"), std::pair(own, 3));
    const auto [secondOwn, secondShow] = stored("W.INI", "WHEAT");
    EXPECT_EQ(secondShow, 3);
    EXPECT_GT(secondOwn.width(), 50);
    EXPECT_LT(secondOwn.width(), area.width());
    EXPECT_LT(secondOwn.height(), area.height());

    // Opened again: maximised; restored: its own size. Closed so, it stores that.
    chart = Open(corn);
    ASSERT_NE(chart, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(sub(chart)->isMaximized());
    EXPECT_EQ(sub(chart)->size(), area);
    Close(chart);
    EXPECT_EQ(stored("C.INI", "CORN"), std::pair(own, 3));
    chart = Open(corn);
    ASSERT_NE(chart, nullptr);
    QCoreApplication::processEvents();
    pick(*sub(chart), "Restore");
    EXPECT_FALSE(sub(chart)->isMaximized());
    EXPECT_EQ(sub(chart)->geometry(), own);
    Close(chart);
    EXPECT_EQ(stored("C.INI", "CORN"), std::pair(own, 1));
}

TEST_F(ChartWindowTest, ClickingTheScrollBarLeavesTheKeysWithTheChart)
{
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    QApplication::setActiveWindow(form.get());
    chart->ScrollBar1->setVisible(true);
    form->MdiArea->setActiveSubWindow(static_cast<QMdiSubWindow *>(chart->parentWidget()));
    QCoreApplication::processEvents();
    QTest::mouseClick(chart->ScrollBar1, Qt::LeftButton, {}, QPoint(4, 4));
    chart->ScrollBar1->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), chart->Chart1);
}

TEST_F(ChartWindowTest, AChartOpenedWhileChartsAreMaximisedRestoresToAUsableSize)
{
    form->resize(1200, 800);
    TMDIChild *first = Open(kLine);
    ASSERT_NE(first, nullptr);
    first->parentWidget()->showMaximized();
    QCoreApplication::processEvents();
    TMDIChild *second = Open(ItemLine("CORN", "C"));
    ASSERT_NE(second, nullptr);
    auto *sub = static_cast<QMdiSubWindow *>(second->parentWidget());
    sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_GE(sub->width(), 400);
    EXPECT_GE(sub->height(), 250);
    EXPECT_GT(second->Chart1->height(), 100);
}

TEST_F(ChartWindowTest, CommodityAndIndustryRows)
{
    struct {
        bool comm, stock, forex;
        int reference;
        int number;
        const char *code, *caption, *menuCaption;
    } cases[] = {
        {true, false, false, 21, 15, "15", "S & P  6 pt. LTD", "S && P  6 pt. LTD"},
        {true, true, false, 21, 15, "15", "S & P  6 pt. LTD", "S && P  6 pt. LTD"},
        {true, false, false, 13, 9, "9a", "HEATING OIL", "HEATING OIL"},
        {true, false, false, 47, 39, "39", "FOREX US-SF", "FOREX US-SF"},
        {false, true, false, 54, 154, "514", "SAVINGS AND LOAN", "SAVINGS AND LOAN"},
        {false, true, true, 54, 54, "514", "SAVINGS AND LOAN", "SAVINGS AND LOAN"},
        {false, true, false, 90, 190, "190", "S&P and DJIA 18 pt. LTD", "S&&P and DJIA 18 pt. LTD"},
        {false, true, false, 1, 101, "101", "AEROSPACE", "AEROSPACE"},
        {false, true, false, 98, 198, "198", "FT-SE", "FT-SE"},
        {false, true, false, 61, -1, " ", " ", " "},
        {false, false, false, 21, -1, " ", " ", " "},
        {true, false, false, 26, -1, " ", " ", " "},
        {true, false, false, -1, -1, " ", " ", " "},
    };
    TMDIChild chart(form.get());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference);
        chart.Comm = c.comm;
        chart.Stock = c.stock;
        chart.Forex = c.forex;
        chart.Reference = c.reference;
        EXPECT_EQ(chart.CommodityNumber(), c.number);
        EXPECT_EQ(chart.CommodityCode(), c.code);
        EXPECT_EQ(chart.CommodityCaption(false), c.caption);
        EXPECT_EQ(chart.CommodityCaption(true), c.menuCaption);
    }
}

TEST_F(ChartWindowTest, CloseReleasesEveryOwnedObjectOnce)
{
    CopyFixture("ES.INI", "ES.INI");
    CopyFixture("ESNote1.TXT", "ESNote1.TXT");
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->FibTimes2.size(), 2u);
    ASSERT_EQ(chart->Notes.size(), 2u);
    TChart *c = chart->Chart1;
    const int seriesWhileOpen = c->SeriesCount();
    // The price studies the chart shows: three lines each, seven for the retracement.
    int studySeries = 0;
    for (bool on : {chart->MA1On, chart->MA2On, chart->MA3On, chart->BOLLOn, chart->KELTNEROn})
        studySeries += on ? 3 : 0;
    studySeries += chart->MyFIB ? 7 : 0;
    // The pane studies: RSI and ADX one line, CCI two, MACD three, DMI four.
    studySeries += (chart->MyRSI ? 1 : 0) + (chart->MyADX ? 1 : 0) + (chart->MyCCI ? 2 : 0) +
                   (chart->MyMACD ? 3 : 0) + (chart->MyDMI ? 4 : 0);
    // The line panes and the price-pane marks: stochastic and volume with open interest two
    // series, momentum, money flow, parabolic, volatility stop and key reversal day one each.
    studySeries += (chart->MySTO ? 2 : 0) + (chart->MyVOLOI ? 2 : 0) + (chart->MyMOM ? 1 : 0) +
                   (chart->MyMFI ? 1 : 0) + (chart->MyPARA ? 1 : 0) + (chart->MyVOLIT ? 1 : 0) +
                   (chart->MyKeyReversalDay ? 1 : 0);
    // The DDS system's arrows and baseline points.
    studySeries += chart->MyDDSsystem ? 2 : 0;
    // Every pitchfork draws with five lines of its own.
    for (const auto &al : chart->AndrewsLines)
        studySeries += al ? 5 : 0;

    TCloseAction action = caNone;
    chart->FormClose(chart, action);
    EXPECT_EQ(action, caFree);
    EXPECT_TRUE(chart->FibTimes.empty() && chart->FibTimes2.empty() && chart->FibTimes3.empty() &&
                chart->FibPrices.empty() && chart->FibPriceExts.empty() &&
                chart->ElliottWaves.empty() && chart->FibAPPs.empty() && chart->FibATPs.empty() &&
                chart->FibEXTs.empty() && chart->AndrewsLines.empty());
    EXPECT_TRUE(chart->Notes.empty() && chart->NoteDates.empty() && chart->LineStartDates.empty() &&
                chart->LineEndDates.empty());
    EXPECT_EQ(chart->Bars, nullptr);
    EXPECT_EQ(chart->Volumes, nullptr);
    EXPECT_EQ(chart->YearThirdsBand, nullptr);
    // The bar series, the two notes, the studies' lines and the swing system's points and
    // entry line have left the chart.
    EXPECT_EQ(c->SeriesCount(), seriesWhileOpen - 5 - studySeries);
    EXPECT_EQ(chart->CurrentNote, 1);
    // A paint after the release must not reach anything released (the trend lines stay).
    ASSERT_EQ(chart->ChartTool1->LineCount(), 2);
    QImage picture(400, 300, QImage::Format_RGB32);
    chart->Chart1->PaintTo(&picture, QRect(0, 0, 400, 300));

    // The window's own close afterwards releases nothing twice.
    QPointer<TMDIChild> guard(chart);
    Close(chart);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(form->MDIChildCount(), 0);
}

TEST_F(ChartWindowTest, WindowThatNeverOpenedIsReleasedCleanly)
{
    auto chart = std::make_unique<TMDIChild>(form.get());
    chart.reset();
    SUCCEED();
}

TEST_F(ChartWindowTest, FiftyChartsOpenedAndClosedInARow)
{
    CopyFixture("ES.INI", "ES.INI");
    CopyFixture("ESNote1.TXT", "ESNote1.TXT");
    for (int i = 0; i < 50; ++i) {
        TMDIChild *chart = Open(kLine);
        ASSERT_NE(chart, nullptr) << i;
        ASSERT_EQ(chart->FibPrices.size(), 2u) << i;
        QPointer<TMDIChild> guard(chart);
        Close(chart);
        ASSERT_TRUE(guard.isNull()) << i;
    }
    // Charts still open when the main window goes are released with it.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Open(kLine), nullptr);
    EXPECT_EQ(form->MDIChildCount(), 3);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChartWindowTest, OpenChartsAreSavedInChildrenWithTheirPeriods)
{
    Put("ES~W.INI", "[EMINI SP]\r\nThisMaxP=1\r\n");
    const std::string other = ItemLine("CRUDE OIL", "CL");
    ASSERT_NE(Open(kLine), nullptr);
    form->PendingPeriod = "~W";
    ASSERT_NE(Open(other), nullptr);
    form->close();
    QCoreApplication::processEvents();

    TIniFile settings(form->SettingsIniPath());
    EXPECT_EQ(settings.ReadInteger("Children", "Count", 0), 2);
    std::map<std::string, std::string> periods;
    for (int i = 0; i < 2; ++i)
        periods[settings.ReadString("Children", "Item" + std::to_string(i), "")] =
            settings.ReadString("Children", "Per" + std::to_string(i), "");
    EXPECT_EQ(periods, (std::map<std::string, std::string>{{kLine, "~D"}, {other, "~W"}}));
}
