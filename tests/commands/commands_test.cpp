// The menu state, the window commands and the display options, driven through the main
// window's own menu actions, buttons and keys, on charts the main window opened.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "commands/menu_state.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/program_test.h"
#include "tests/support/window_input.h"
#include "ui/menu.h"
#include "ui/messagebox.h"
#include "ui/mru.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace charting;

namespace
{
using fixture::Line;

struct Commands : fixture::MainWindowTest {
    Commands()
    {
        barCount = 300;
        chartSize = {900, 500};
        soleComboItem = true;
    }
};

// --- Menu state ---

TEST_F(Commands, NoChartDisablesTheChartItemsAndKeepsChecks)
{
    form->IsDST = true;
    M("ViewToolbar1").SetChecked(true);
    M("LogScale1").SetChecked(true);
    form->UpdateMenuItems();
    for (const char *n :
         {"Studies1",       "ZarvoSetup1",     "IntermediateTerm1", "MediumTerm1",
          "LongTerm1",      "ShowSTDDEVBars1", "FileCloseItem",     "PrintallPages1",
          "Clipboard1",     "CharttoFile1",    "LogScale1",         "Candlesticks1",
          "LineChart1",     "InvertedPrices1", "WindowCascadeItem", "WindowTileItem2",
          "WindowTileItem", "PreviousChart1",  "NextChart1",        "PageDown1",
          "PageUp1",        "LastDate1",       "FirstDate1",        "Daily1",
          "Weekly1",        "Monthly1",        "Quarterly1",        "Yearly1",
          "Colors1",        "ShortTerm1"})
        EXPECT_FALSE(M(n).Enabled()) << n;
    for (const char *b : {"ToolButton2", "ToolButton8", "ToolButton10", "ToolButton11",
                          "ToolButton12", "ToolButton13"})
        EXPECT_FALSE(B(b).Enabled()) << b;
    EXPECT_TRUE(form->OvcNotebook1->isHidden());
    EXPECT_TRUE(M("LogScale1").Checked()); // chart-dependent checks keep their last values
    EXPECT_FALSE(M("DMIADX1").Visible());
    EXPECT_TRUE(M("UseDST1").Checked());
    // Data-type dependent items.
    DataType = 6;
    form->UpdateMenuItems();
    EXPECT_TRUE(M("ManualUpdate1").Visible());
    EXPECT_FALSE(M("UADataFolder1").Visible());
    // Colour-line modes outside 1 and 2 leave their checks alone.
    M("Medium1").SetChecked(true);
    M("Long1").SetChecked(true);
    form->ColorLinesMode = 7;
    form->UpdateMenuItems();
    EXPECT_TRUE(M("Medium1").Checked());
    EXPECT_TRUE(M("Long1").Checked());
    form->ColorLinesMode = 2;
    form->UpdateMenuItems();
    EXPECT_FALSE(M("Medium1").Checked());
    EXPECT_TRUE(M("Long1").Checked());
}

TEST_F(Commands, MenuStateFollowsTheChartInFront)
{
    M("ViewToolbar1").SetChecked(true);
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    // Opening and activation have run the menu state.
    EXPECT_TRUE(M("Studies1").Enabled());
    EXPECT_TRUE(M("PageDown1").Enabled());
    EXPECT_TRUE(form->OvcNotebook1->isVisible());
    EXPECT_TRUE(M("Daily1").Checked());
    EXPECT_TRUE(B("OvcSpeedButton7").Bold());

    struct Case {
        const char *what;
        std::function<void(TMDIChild &)> set;
        std::vector<std::pair<const char *, bool>> checked, enabled;
        std::vector<std::pair<const char *, bool>> bold;
    };
    const std::vector<Case> cases = {
        {"plain daily chart",
         [](TMDIChild &) {},
         {{"TCI2", false}, {"ParabolicZarvo1", false}, {"MovingAverage11", false}},
         {{"Period1", true}, {"TCISystem1", true}, {"SelectPoint51", true}, {"MovePoint41", false}},
         {{"OvcSpeedButton22", false}}},
        {"weekly with studies",
         [](TMDIChild &c) {
             c.Daily = false;
             c.Weekly = true;
             c.MA1On = c.BOLLOn = c.RSIOn = c.CCIOn = c.SWINGOn = c.KeyReversalDayOn = true;
             c.TCIOn = c.JolvOn = c.JolvProjectionOn = true;
             c.ShowLNG = true;
         },
         {{"Weekly1", true},
          {"Daily1", false},
          {"MovingAverage11", true},
          {"MovingAverage12", true},
          {"BollingerBands2", true},
          {"RSI2", true},
          {"CCI1", true},
          {"CCI2", true},
          {"SwingSystem2", true},
          {"KeyReversalDay2", true},
          {"TCI2", true},
          {"JolvSystem1", true},
          {"JolvProjection2", true},
          {"LongTerm1", true}},
         {},
         {{"OvcSpeedButton8", true},
          {"OvcSpeedButton7", false},
          {"OvcSpeedButton22", true},
          {"OvcSpeedButton23", true},
          {"OvcSpeedButton25", true},
          {"OvcSpeedButton19", true}}},
        {"intraday of a file reader: the period commands lead back to daily, term buttons plain",
         [](TMDIChild &c) {
             c.Daily = false;
             c.IntraDay = true;
             c.ShowIMT = c.ShowMDM = c.ShowLNG = true;
         },
         {{"IntermediateTerm1", true}, {"MediumTerm1", true}, {"LongTerm1", true}},
         {{"Period1", true}, {"Daily1", true}},
         {{"OvcSpeedButton17", false}, {"OvcSpeedButton18", false}, {"OvcSpeedButton19", false}}},
        {"DDS system on",
         [](TMDIChild &c) {
             c.DDSOn = true;
             c.VOLITOn = true;
             c.DDSthirdOn = true;
         },
         // The volatility stop is the DDS system's own: greyed, and no study of the user's.
         {{"TCISystem1", false},
          {"ZarvoPlus2", false},
          {"Volitility1", false},
          {"Volitility2", false},
          {"DDSSystem1", true},
          {"TopBottom3rdofLast52Weeks1", true}},
         {{"TCISystem1", false},
          {"ZarvoPlus2", false},
          {"Volitility1", false},
          {"Volitility2", false},
          {"SelectPoint51", false},
          {"Selectpoint52", false},
          {"MovePoint41", true},
          {"ClearDDSPoints2", true},
          {"Parabolic1", false}},
         {{"OvcSpeedButton35", true}}},
        // As the system runs: it sets Zarvo Plus and the volatility stop on as its own stop.
        // Zarvo Plus and its variant show as their greyed buttons, and no stop study of the
        // user's can be switched on beside the system's.
        {"DDS system on with its own Zarvo Plus",
         [](TMDIChild &c) { c.DDSOn = c.ZarvoPlusOn = c.VOLITOn = true; },
         {{"ZarvoPlus2", false},
          {"ParabolicZarvo1", false},
          {"Volitility1", false},
          {"Parabolic1", false},
          {"DDSSystem1", true}},
         {{"ZarvoPlus2", false},
          {"ParabolicZarvo1", false},
          {"Volitility1", false},
          {"Volitility2", false},
          {"Parabolic1", false},
          {"Parabolic2", false},
          {"ClearDDSPoints1", true}},
         {{"OvcSpeedButton24", false}, {"OvcSpeedButton38", false}, {"OvcSpeedButton35", true}}},
        {"parabolic on, volatility off: para Zarvo Plus ends enabled",
         [](TMDIChild &c) { c.PARAOn = true; },
         {{"Parabolic1", true}, {"Parabolic2", true}},
         {{"ParabolicZarvo1", true}, {"Volitility1", false}},
         {}},
        // A stop study that is on shows checked and can be switched off, also beside the other.
        {"both stop studies on, no system",
         [](TMDIChild &c) { c.PARAOn = c.VOLITOn = true; },
         {{"Parabolic1", true}, {"Parabolic2", true}, {"Volitility1", true}, {"Volitility2", true}},
         {{"Parabolic1", true},
          {"Parabolic2", true},
          {"Volitility1", true},
          {"Volitility2", true},
          {"ParabolicZarvo1", false}},
         {}},
        {"Zarvo Plus on without the parabolic variant",
         [](TMDIChild &c) {
             c.ZarvoPlusOn = true;
             c.PARAOn = c.VOLITOn = true;
         },
         {{"ZarvoPlus2", true},
          {"Parabolic1", true},
          {"Parabolic2", true},
          {"Volitility1", true},
          {"Volitility2", true},
          {"ParabolicZarvo1", false}},
         {{"ParabolicZarvo1", false}, {"Parabolic1", true}, {"Volitility1", true}},
         {{"OvcSpeedButton24", true}}},
        {"parabolic Zarvo Plus",
         [](TMDIChild &c) { c.UseParaZarvoP = c.PARAOn = c.ZarvoPlusOn = true; },
         // The variant's parabolic is the system's own: greyed, and no study of the user's.
         {{"ParabolicZarvo1", true},
          {"ZarvoPlus2", false},
          {"Parabolic1", false},
          {"Parabolic2", false},
          {"Volitility1", false}},
         {{"ParabolicZarvo1", true}, {"ZarvoPlus2", false}, {"Parabolic2", false}},
         {{"OvcSpeedButton38", true}, {"OvcSpeedButton24", false}}},
        {"trend-line and note modes",
         [](TMDIChild &c) { c.TrendLinesOn = c.NotesOn = c.FIBOn = true; },
         {{"TrendLines1", true},
          {"TrendLines2", true},
          {"Notes1", true},
          {"FibonacciRetracement1", true}},
         {},
         {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Every case starts from a plain daily chart.
        c->Daily = true;
        c->Weekly = c->IntraDay = false;
        c->MA1On = c->BOLLOn = c->RSIOn = c->CCIOn = c->SWINGOn = c->KeyReversalDayOn = false;
        c->TCIOn = c->JolvOn = c->JolvProjectionOn = c->DDSOn = c->DDSthirdOn = false;
        c->ShowIMT = c->ShowMDM = c->ShowLNG = false;
        c->PARAOn = c->VOLITOn = c->ZarvoPlusOn = c->UseParaZarvoP = false;
        c->TrendLinesOn = c->NotesOn = c->FIBOn = false;
        k.set(*c);
        form->UpdateMenuItems();
        for (const auto &[n, on] : k.checked)
            EXPECT_EQ(M(n).Checked(), on) << n;
        for (const auto &[n, on] : k.enabled)
            EXPECT_EQ(M(n).Enabled(), on) << n;
        for (const auto &[n, on] : k.bold)
            EXPECT_EQ(B(n).Bold(), on) << n;
    }
    // Open-close candles show like candle bars; the eSignal type hides the Period menu.
    c->Bars->CandleStyle = csOpenClose;
    DataType = 12;
    form->UpdateMenuItems();
    EXPECT_FALSE(M("Candlesticks1").Checked());
    EXPECT_FALSE(M("LineChart1").Checked());
    EXPECT_EQ(c->Bars->UpCloseColor, form->UpBarColor);
    EXPECT_FALSE(M("Period1").Visible());
    DataType = 1;
    // Inverted prices title the price axis in red.
    c->Chart1->RightAxis->SetInverted(true);
    form->UpdateMenuItems();
    EXPECT_EQ(c->Chart1->RightAxis->Title.Caption, "Inverted Prices");
    EXPECT_EQ(c->Chart1->RightAxis->Title.Font.Color, 0x0000FF);
    EXPECT_TRUE(B("OvcSpeedButton5").Bold());
}

TEST_F(Commands, EveryItemTheChartAndTheMenuStateNameIsInTheMenu)
{
    // Names the chart window's activation and the menu state switch, with the pop-up twins.
    for (const char *n : {"FibonacciSR1",
                          "FibonacciRetracement1",
                          "TrendLines1",
                          "TrendLines2",
                          "Notes1",
                          "ViewScrollbar1",
                          "HollowUpCandlestick1",
                          "Weekends1",
                          "Candlesticks1",
                          "PriceBox1",
                          "ClickablePricebox1",
                          "MovingAverage12",
                          "MovingAverage22",
                          "MovingAverage32",
                          "BollingerBands2",
                          "KeltnerChannel2",
                          "Stocastic2",
                          "MACD2",
                          "CCI1",
                          "DMI2",
                          "Parabolic2",
                          "RSI2",
                          "Volitility2",
                          "ADX2",
                          "SwingSystem2",
                          "VolumeandOI2",
                          "KeyReversalDay2",
                          "MomentumIndex2",
                          "MoneyFlowIndicator2",
                          "AndrewsLines2",
                          "ActionReactionLines2",
                          "Selectpoint52",
                          "MovePoint42",
                          "MovePoint32",
                          "MovePoint22",
                          "MovePoint12",
                          "SetStop2",
                          "DisplayStops2",
                          "TopBottom3rdofLast52Weeks1",
                          "ClearDDSPoints2"})
        EXPECT_TRUE(form->Menus().Find(n)) << n;
    EXPECT_NO_THROW(form->PopupMenu("Gruop6PopupMenu1"));
    // The whole pass finds every item it names, with a chart in front and without.
    EXPECT_NO_THROW(commands::UpdateMenuItems(*form));
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    EXPECT_NO_THROW(commands::UpdateMenuItems(*form));
}

// --- Keys and hidden items ---

TEST_F(Commands, HiddenItemsKeepTheirShortcuts)
{
    Activate();
    const std::pair<const char *, const char *> hidden[] = {{"ChartFont1", "Ctrl+Alt+F"},
                                                            {"GIFfile1", "Ctrl+Alt+G"},
                                                            {"Orlek1", "Alt+F6"},
                                                            {"AstronomicalCalendar1", "Ctrl+Alt+A"},
                                                            {"ClearStudies1", "Ctrl+Alt+X"},
                                                            {"SendRotations1", "Ctrl+Alt+T"},
                                                            {"ErrorCheck1", "Ctrl+Alt+E"}};
    for (const auto &[name, keys] : hidden) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(M(name).Visible());
        int runs = 0;
        M(name).OnClick = [&] { ++runs; };
        QTest::keySequence(form.get(), QKeySequence(QString::fromLatin1(keys)));
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(Commands, ErrorCheckKeyReachesTheApplicationErrorBoxAndTheProgramGoesOn)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Activate();
    // The item sits hidden at the end of the Help menu, with its shortcut.
    TMenuItem &item = M("ErrorCheck1");
    EXPECT_EQ(item.Caption(), "ErrorCheck");
    EXPECT_FALSE(item.Visible());
    EXPECT_TRUE(item.Enabled());
    EXPECT_EQ(item.Action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    const QList<QAction *> help = M("Help2").Submenu()->actions();
    ASSERT_FALSE(help.isEmpty());
    EXPECT_EQ(help.back(), item.Action());

    // Twice, the second time on the chart itself (whose own key E clears the DDS points): the
    // handler leaves the program able to take the same key again.
    for (QWidget *target :
         {static_cast<QWidget *>(form.get()), static_cast<QWidget *>(c->Chart1)}) {
        SCOPED_TRACE(target->objectName().toStdString());
        boxes.clear();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Application Error");
        EXPECT_FALSE(boxes[0].text.empty());
        EXPECT_TRUE(boxes[0].flags & MB_ICONERROR);
    }
    // The chart stays open and in front, and the next command runs as usual.
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(form->MDIChildCount(), 1);
    EXPECT_EQ(form->MdiArea->activeSubWindow()->widget(), c);
    boxes.clear();
    const bool grid = M("GridLines1").Checked();
    Trigger("GridLines1");
    EXPECT_NE(M("GridLines1").Checked(), grid);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Commands, PageKeysPageTheChartInFront)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Activate();
    c->Chart1->setFocus();
    QCoreApplication::processEvents();
    const double max0 = c->Chart1->BottomAxis->Maximum();
    const int page = c->Chart1->MaxPointsPerPage();
    QTest::keyClick(c->Chart1, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(c->Chart1->BottomAxis->Maximum(), max0 - page);
    QTest::keyClick(c->Chart1, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(c->Chart1->BottomAxis->Minimum(), 0);
    QTest::keyClick(c->Chart1, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(c->Chart1->BottomAxis->Minimum(), page);
    QTest::keyClick(c->Chart1, Qt::Key_End);
    EXPECT_DOUBLE_EQ(c->Chart1->BottomAxis->Maximum(), c->Bars->Count());
    // The menu items do the same.
    Trigger("FirstDate1");
    EXPECT_DOUBLE_EQ(c->Chart1->BottomAxis->Minimum(), 0);
}

// The cursor's inverting pen, set by a mouse move, stays with the cursor: the page that PgUp
// shows draws its title in the title's own colour, as before the move.
TEST_F(Commands, TitleKeepsItsColourWhenAPageKeyFollowsAMouseMove)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Activate();
    c->Chart1->setFocus();
    QTest::keyClick(c->Chart1, Qt::Key_Home);
    QCoreApplication::processEvents();
    const QColor title = ToQColor(c->Chart1->Title.Font.Color);
    auto titlePixels = [&] {
        QCoreApplication::processEvents();
        const QImage shot = c->Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < c->Chart1->ChartRect().Top; ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixelColor(x, y) == title;
        return n;
    };
    const int before = titlePixels();
    ASSERT_GT(before, 20);
    for (bool cursor : {false, true}) {
        SCOPED_TRACE(cursor ? "with the cross cursor" : "without cursor");
        if (cursor)
            Trigger("BothCursors1");
        const TRect r = c->Chart1->ChartRect();
        QTest::mouseMove(c->Chart1, QPoint(r.Left + 40, r.Top + 30));
        QTest::mouseMove(c->Chart1, QPoint(r.Left + 60, r.Top + 50));
        QCoreApplication::processEvents();
        QTest::keyClick(c->Chart1, Qt::Key_PageUp);
        EXPECT_EQ(titlePixels(), before);
        QTest::keyClick(c->Chart1, Qt::Key_Home);
    }
}

// The price axis takes the bars of the window and what the bands draw over them, never a bar
// beyond either edge of a window that ends between two bars (the scroll bar gives such
// windows): a spike just right of the window leaves the axis to the window's prices.
TEST_F(Commands, PriceAxisLeavesOutABarJustOutsideAWindowThatEndsBetweenBars)
{
    constexpr int kSpike = 150;
    fixture::Bars() =
        fake_bars::WeekdayBars(barCount, EncodeDate(2004, 1, 5), [](int k, ReaderBar &b) {
            b.open = 100.0f + float(k % 3) * 0.25f;
            b.close = b.open + (k % 2 ? 0.5f : -0.5f);
            b.high = std::max(b.open, b.close) + 0.5f;
            b.low = std::min(b.open, b.close) - 0.5f;
            if (k == kSpike) {
                b.high = 140;
                b.low = 60;
            }
            b.volume = 1000;
        });
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Activate();
    c->Chart1->setFocus();
    QTest::keyClick(c->Chart1, Qt::Key_B, Qt::ControlModifier); // Bollinger bands
    ASSERT_TRUE(c->BOLLOn);
    QScrollBar *bar = c->ScrollBar1;
    const double count = c->Bars->Count();
    TChartAxis *price = c->Chart1->RightAxis;
    struct Case {
        double end; // where the window ends, between two bars
        bool spikeShown;
    } cases[] = {{kSpike - 0.5, false}, {kSpike - 0.1, false}, {kSpike + 0.5, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.end);
        bar->setValue(int(k.end * bar->maximum() / count));
        QCoreApplication::processEvents();
        const double max = c->Chart1->BottomAxis->Maximum();
        ASSERT_NE(max, std::floor(max));
        ASSERT_EQ(max < kSpike, !k.spikeShown);
        if (k.spikeShown) {
            EXPECT_GE(price->Maximum(), 140);
            EXPECT_LE(price->Minimum(), 60);
        } else {
            EXPECT_GT(price->Minimum(), 97);
            EXPECT_LT(price->Maximum(), 103);
        }
    }
}

// Charts in the sizes they keep for themselves.
struct OwnSizeCharts : fixture::MainWindowTest {
    OwnSizeCharts() { chartSize = QSize(); }
};

// A chart stored maximised comes back filling the chart area, also when the main window has
// grown since it was stored and another maximised chart is in front.
TEST_F(OwnSizeCharts, AChartStoredMaximisedFillsTheAreaItComesBackTo)
{
    const std::string corn = Line("Corn", "C"), wheat = Line("Wheat", "W");
    form->showNormal();
    form->resize(900, 600);
    QCoreApplication::processEvents();
    TMDIChild *w = Open(wheat);
    ASSERT_TRUE(w);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    sub->showMaximized();
    QCoreApplication::processEvents();
    const QSize small = form->MdiArea->viewport()->size();
    sub->close(); // stored maximised, in the smaller area
    QCoreApplication::processEvents();

    form->resize(1400, 950);
    QCoreApplication::processEvents();
    ASSERT_GT(form->MdiArea->viewport()->width(), small.width());
    for (bool otherInFront : {true, false}) {
        SCOPED_TRACE(otherInFront ? "another maximised chart in front" : "alone");
        if (otherInFront) {
            TMDIChild *c = Open(corn);
            ASSERT_TRUE(c);
            c->parentWidget()->showMaximized();
            QCoreApplication::processEvents();
        }
        w = Open(wheat);
        ASSERT_TRUE(w);
        sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QCoreApplication::processEvents();
        EXPECT_TRUE(sub->isMaximized());
        // The area as it is with charts open (the tool strip takes its row then).
        EXPECT_EQ(sub->geometry(), form->MdiArea->viewport()->rect());
        EXPECT_EQ(form->MdiArea->activeSubWindow(), sub);
        for (QMdiSubWindow *other : form->MdiArea->subWindowList())
            other->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(Commands, ExitByEscapeSavesEveryChartAndAHeldEscapeStillCancelsOneClose)
{
    TMDIChild *a = Open(Line("Alpha", "AAA"));
    ASSERT_TRUE(a);
    // Escape held while one chart closes on its own: it stays open and unsaved.
    SetKeyOverrideForTesting(HeldKey::Escape, true);
    QPointer<QWidget> subA = a->parentWidget();
    subA->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(subA);
    EXPECT_FALSE(subA->isHidden());
    EXPECT_FALSE(FileExists(a->ChartIniName));
    TMDIChild *b = Open(Line("Bravo", "BBB"));
    ASSERT_TRUE(b);
    const std::string iniA = a->ChartIniName, iniB = b->ChartIniName;
    // Exit by its key, Escape still held while the charts close: every chart is saved.
    Activate();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->Closing);
    EXPECT_FALSE(form->ExitRunning);
    EXPECT_EQ(form->MdiArea->subWindowList().size(), 0);
    EXPECT_TRUE(FileExists(iniA));
    EXPECT_TRUE(FileExists(iniB));
    EXPECT_TRUE(form->isHidden());
}

// --- Window commands ---

TEST_F(Commands, WindowListBringsItsChartToFrontAndShowsAmpersands)
{
    TMDIChild *a = Open(Line("S&P 500 Index", "SP"));
    ASSERT_TRUE(a);
    TMDIChild *b = Open(Line("Bravo", "BBB"));
    ASSERT_TRUE(b);
    QMenu *window = M("Window1").Submenu();
    QAction *entry = nullptr;
    for (QAction *x : window->actions())
        if (x->text().contains(QStringLiteral("S&&P 500")))
            entry = x;
    ASSERT_TRUE(entry);
    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MdiArea->activeSubWindow(), a->parentWidget());
    // Tiling, cascading and stepping through the menu.
    Trigger("WindowTileItem2");
    EXPECT_EQ(a->parentWidget()->height(), b->parentWidget()->height());
    EXPECT_NE(a->parentWidget()->x(), b->parentWidget()->x());
    Trigger("WindowTileItem");
    EXPECT_EQ(a->parentWidget()->width(), b->parentWidget()->width());
    EXPECT_NE(a->parentWidget()->y(), b->parentWidget()->y());
    M("SingleCharts1").SetChecked(false);
    QWidget *before = form->MdiArea->activeSubWindow();
    Trigger("NextChart1");
    EXPECT_NE(form->MdiArea->activeSubWindow(), before);
    Trigger("WindowCascadeItem");
    EXPECT_NE(a->parentWidget()->pos(), b->parentWidget()->pos());
}

// The Windows menu lists the open charts the most recent first; choosing one from the menu bar
// brings it to the front and to the top of the list, and a closed chart leaves the list.
TEST_F(Commands, WindowListShowsTheMostRecentChartFirst)
{
    M("SingleCharts1").SetChecked(false);
    const std::string gold = Line("Gold", "GC"), corn = Line("Corn", "C"),
                      wheat = Line("Wheat", "W");
    QMenu *window = M("Window1").Submenu();
    // The entries after the menu's last separator, without their "&n " access keys.
    auto listed = [&] {
        std::vector<std::string> out;
        for (QAction *a : window->actions()) {
            if (a->isSeparator()) {
                out.clear();
                continue;
            }
            const QString t = a->text();
            if (a->isVisible() && t.startsWith('&') && t.indexOf(' ') > 1)
                out.push_back(::FromQString(t.mid(t.indexOf(' ') + 1)));
        }
        return out;
    };
    ASSERT_TRUE(Open(gold));
    TMDIChild *c = Open(corn);
    ASSERT_TRUE(c);
    EXPECT_EQ(listed(), (std::vector<std::string>{corn, gold}));
    ASSERT_TRUE(Open(wheat));
    EXPECT_EQ(listed(), (std::vector<std::string>{wheat, corn, gold}));

    QAction *goldEntry = nullptr;
    for (QAction *a : window->actions())
        if (a->text().endsWith(ToQString(gold)))
            goldEntry = a;
    ASSERT_TRUE(goldEntry);
    EXPECT_EQ(goldEntry->text(), "&3 " + ToQString(gold));
    Activate();
    ASSERT_TRUE(window_input::ChooseFromMenuBar(form->menuBar(), goldEntry));
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->MdiArea->activeSubWindow());
    EXPECT_EQ(form->MdiArea->activeSubWindow()->windowTitle(), ToQString(gold));
    EXPECT_EQ(listed(), (std::vector<std::string>{gold, wheat, corn}));

    c->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(), (std::vector<std::string>{gold, wheat}));
}

// The DDS button's pop-up names its items in its own words, not those of the DDS System menu.
TEST_F(Commands, DdsPopUpCaptions)
{
    ASSERT_TRUE(Open(Line("Corn", "C")));
    Activate();
    for (int i = 0; i < form->OvcNotebook1->count(); ++i)
        if (form->OvcNotebook1->widget(i)->isAncestorOf(B("OvcSpeedButton35").Button()))
            form->OvcNotebook1->setCurrentIndex(i);
    QCoreApplication::processEvents();
    QMenu *popup = form->PopupMenu("PopupMenu1");
    window_input::Click(B("OvcSpeedButton35").Button());
    QCoreApplication::processEvents();
    ASSERT_TRUE(popup->isVisible());
    std::vector<std::string> items;
    for (QAction *a : popup->actions())
        if (!a->isSeparator())
            items.push_back(::FromQString(a->text()));
    popup->hide();
    EXPECT_EQ(items, (std::vector<std::string>{"Select point 5", "Move Point 4", "Move Point 3",
                                               "Move Point 2", "Move Point 1", "Stops Only",
                                               "Display Stops", "Top / Bottom 3rd of Last 52 Weeks",
                                               "Clear DDS Points"}));
    EXPECT_EQ(M("SelectPoint51").Action()->text(), "Select Point 5");
    EXPECT_EQ(M("DisplayStops1").Action()->text(), "Entry Point");
}

TEST_F(Commands, SingleChartsButtonRunsTheCommandAndTheMenuIsWhatIsSaved)
{
    M("SingleCharts1").SetChecked(false);
    form->SingleChartButton->SetDown(false);
    ASSERT_TRUE(Open(Line("Alpha", "AAA")));
    ASSERT_TRUE(Open(Line("Bravo", "BBB")));
    TMDIChild *front = Open(Line("Charlie", "CCC"));
    ASSERT_TRUE(front);
    form->SingleChartButton->Button()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(M("SingleCharts1").Checked());
    EXPECT_TRUE(form->SingleChartButton->Down());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form->MdiArea->subWindowList().size(), 1);
    EXPECT_EQ(form->MdiArea->subWindowList().front()->widget(), front);
    // Turned off, it closes nothing; the button follows the menu option.
    Trigger("SingleCharts1");
    EXPECT_FALSE(form->SingleChartButton->Down());
    EXPECT_EQ(form->MdiArea->subWindowList().size(), 1);
    const std::string settings = form->SettingsIniPath();
    form->close();
    TIniFile ini(settings);
    EXPECT_FALSE(ini.ReadBool("Params", "SingleChart", true));
}

// --- Display options ---

TEST_F(Commands, ChartOptionsChangeTheChartInFront)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    TChartAxis *price = c->Chart1->RightAxis;
    Trigger("LogScale1");
    EXPECT_TRUE(price->Logarithmic());
    EXPECT_TRUE(M("LogScale1").Checked());
    EXPECT_TRUE(B("OvcSpeedButton3").Bold());
    B("OvcSpeedButton3").Button()->click();
    EXPECT_FALSE(price->Logarithmic());
    // Candlesticks and line chart.
    c->Bars->CandleStyle = csLine;
    Trigger("Candlesticks1");
    EXPECT_EQ(c->Bars->CandleStyle, csCandleStick);
    EXPECT_TRUE(M("Candlesticks1").Checked());
    Trigger("LineChart1");
    EXPECT_EQ(c->Bars->CandleStyle, csLine);
    Trigger("LineChart1");
    EXPECT_EQ(c->Bars->CandleStyle, csCandleBar);
    Trigger("InvertedPrices1");
    EXPECT_TRUE(price->Inverted());
    // Grid lines follow the option, on every chart.
    M("GridLines1").SetChecked(false);
    Trigger("GridLines1");
    EXPECT_TRUE(c->Chart1->BottomAxis->Grid.Visible);
    EXPECT_TRUE(price->Grid.Visible);
    // Read-out settings and cursor lines.
    Trigger("PriceUnits1");
    EXPECT_EQ(form->DisplayFormat, 1);
    EXPECT_TRUE(M("PriceUnits1").Checked());
    Trigger("FollowTheCursor1");
    EXPECT_EQ(form->StudyValues, 1);
    Trigger("BothCursors1");
    EXPECT_TRUE(VerticalCursorOn && HorizontalCursorOn);
    Trigger("HorizontalCursor1");
    EXPECT_TRUE(!VerticalCursorOn && HorizontalCursorOn);
    // Bar width: the submenu checks the width when it opens.
    Trigger("N4pixels1");
    EXPECT_EQ(form->BarWidth, 4);
    EXPECT_EQ(c->Bars->Pen.Width, 4);
    emit M("BarWidth1").Submenu()->aboutToShow();
    EXPECT_TRUE(M("N4pixels1").Checked());
    EXPECT_FALSE(M("N1pixel1").Checked());
    // Weekends reload every chart.
    const int bars = c->Bars->Count();
    Trigger("Weekends1");
    EXPECT_TRUE(M("Weekends1").Checked());
    EXPECT_GT(c->Bars->Count(), 0);
    EXPECT_NE(c->Bars->Count(), bars);
    // The options reach the settings when the main window closes.
    Trigger("UseDST1");
    const bool dst = form->IsDST;
    const std::string settings = form->SettingsIniPath();
    form->close();
    TIniFile ini(settings);
    EXPECT_TRUE(ini.ReadBool("Params", "GridLines", false));
    EXPECT_TRUE(ini.ReadBool("Params", "Weekends", false));
    EXPECT_EQ(ini.ReadInteger("Params", "BarWidth", 0), 4);
    EXPECT_EQ(ini.ReadInteger("Params", "DisplayFormat", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Params", "StudyValues", 0), 1);
    EXPECT_EQ(ini.ReadBool("Params", "IsDST", !dst), dst);
}

TEST_F(Commands, NeedsAChartOptionsDoNothingWithoutOne)
{
    M("ViewToolbar1").SetChecked(true);
    Trigger("ViewToolbar1");
    EXPECT_TRUE(M("ViewToolbar1").Checked());
    M("GridLines1").SetChecked(false);
    Trigger("GridLines1");
    EXPECT_TRUE(M("GridLines1").Checked()); // Grid lines only toggle their check
}

TEST_F(Commands, ColourCommandsUseTheDialogAndTheSharedCustomColours)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    AtomicWriteFile(ProgramFile("CustomColor.txt"), "Keep=1\r\nColorA=00FF00\r\n");
    QColor pick(0x40, 0x00, 0x40); // the dialog's black: stored as black
    QColor seenSlotA;
    SetModalDialogHook([&](QDialog &d) {
        auto *cd = dynamic_cast<QColorDialog *>(&d);
        if (!cd)
            return int(QDialog::Rejected);
        seenSlotA = QColorDialog::customColor(0);
        cd->setCurrentColor(pick);
        QColorDialog::setCustomColor(1, QColor(0x12, 0x34, 0x56));
        return int(QDialog::Accepted);
    });
    form->BackgroundColor = 0x202020;
    Trigger("Background1");
    EXPECT_EQ(seenSlotA, QColor(0, 255, 0));
    EXPECT_EQ(form->BackgroundColor, 0);
    EXPECT_EQ(c->Chart1->BackWall.Color, 0);
    EXPECT_EQ(c->Bars->Pen.Color, 0xFFFFFF);
    std::string custom;
    ASSERT_TRUE(ReadWholeFile(ProgramFile("CustomColor.txt"), custom));
    EXPECT_NE(custom.find("Keep=1"), std::string::npos);
    EXPECT_NE(custom.find("ColorB=563412"), std::string::npos);
    EXPECT_NE(custom.find("ColorC=FFFFFFFF"), std::string::npos);
    // A chosen up colour, drawn on the chart.
    pick = QColor(0, 0, 255);
    Trigger("UpBars2");
    EXPECT_EQ(form->UpBarColor, 0xFF0000);
    // Cancelled: the stored colours are applied again all the same.
    SetModalDialogHook([](QDialog &) { return int(QDialog::Rejected); });
    c->Bars->DownCloseColor = 0x123456;
    Trigger("DownBars1");
    EXPECT_EQ(c->Bars->DownCloseColor, form->DownBarColor);
    // Background grabbed: the chart's plotting area shows black.
    c->Chart1->Repaint();
    const QImage img = c->Chart1->grab().toImage();
    const TRect r = c->Chart1->ChartRect();
    EXPECT_EQ(img.pixelColor(r.Left + 3, r.Top + 3), QColor(0, 0, 0));
    // A chart showing TCI colours leaves the bar colours alone.
    c->TCIOn = true;
    const int up = form->UpBarColor;
    Trigger("UpBars1");
    EXPECT_EQ(form->UpBarColor, up);
}

TEST_F(Commands, FontDialogCancelledSwitchesTheChartFontOff)
{
    form->OstrelFont = true;
    SetModalDialogHook([](QDialog &) { return int(QDialog::Rejected); });
    form->Menu("ChartFont1")->Click();
    EXPECT_FALSE(form->OstrelFont);
    SetModalDialogHook([](QDialog &) { return int(QDialog::Accepted); });
    form->Menu("ChartFont1")->Click();
    EXPECT_TRUE(form->OstrelFont);
}

TEST_F(Commands, DeactivatedChartKeepsZoomLockedThroughPaints)
{
    TMDIChild *a = Open(Line("Alpha", "AAA"));
    ASSERT_TRUE(a);
    TMDIChild *b = Open(Line("Bravo", "BBB"));
    ASSERT_TRUE(b);
    EXPECT_FALSE(a->Chart1->Zoom->Allow);
    a->Chart1->Repaint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(a->Chart1->Zoom->Allow);
    b->Chart1->Repaint();
    EXPECT_TRUE(b->Chart1->Zoom->Allow);
}

// The prompt of a drawing mode sits in the top right corner of the plotting area, clear of the
// title line however far that reaches, in a narrow window as in a wide one.
TEST_F(Commands, ToolPromptsLeaveTheTitleLineFree)
{
    TMDIChild *c = Open(Line("A Market With A Long Name", "LONG"));
    ASSERT_NE(c, nullptr);
    for (const char *mode : {"TrendLines1", "Notes1"}) {
        for (int width : {900, 420}) {
            SCOPED_TRACE(std::string(mode) + " at " + std::to_string(width));
            c->parentWidget()->resize(width, 400);
            if (!c->ChartTool2->Active())
                Trigger(mode);
            ASSERT_TRUE(c->ChartTool2->Active());
            c->Chart1->Repaint();
            c->Chart1->grab();
            const TRect box = c->ChartTool2->Bounds();
            const TRect plot = c->Chart1->ChartRect();
            EXPECT_GE(box.Top, plot.Top);
            EXPECT_LE(box.Right, plot.Right);
            EXPECT_GT(box.Width(), 0);
        }
        Trigger(mode);
        EXPECT_FALSE(c->ChartTool2->Active());
    }
}

// Chart Font offers a colour beside the font: chosen through the colour dialog and OK, the
// notes are written in it and the exit keeps it with the font; a cancelled dialog keeps the
// colour it had.
TEST_F(Commands, ChartFontOffersAColourThatTheNotesTake)
{
    TMDIChild *c = Open(Line("NOTES", "NT"));
    ASSERT_NE(c, nullptr);
    c->AddNote(c, 0, 20, 105, 1);
    c->Notes.back()->SetText({"a note"});
    // The font dialog: its colour button pressed, the colour dialog answered with `pick`.
    auto answer = [this](QColor pick, int result) {
        dialogs.push_back([this, pick, result](QDialog &d) {
            EXPECT_NE(qobject_cast<QFontDialog *>(&d), nullptr) << d.objectName().toStdString();
            auto *button = d.findChild<QPushButton *>("FontColorButton");
            EXPECT_NE(button, nullptr);
            if (!button)
                return int(QDialog::Rejected);
            dialogs.insert(dialogs.begin(), [pick](QDialog &colors) {
                auto *dialog = qobject_cast<QColorDialog *>(&colors);
                EXPECT_NE(dialog, nullptr);
                if (dialog)
                    dialog->setCurrentColor(pick);
                return int(QDialog::Accepted);
            });
            button->click();
            return result;
        });
    };
    auto noteColour = [c] {
        c->CurrentNote = int(c->Notes.size()) - 1;
        c->FitNoteToText(c);
        return c->Notes.back()->Font.Color;
    };
    answer(QColor(255, 0, 0), QDialog::Accepted);
    Trigger("ChartFont1");
    EXPECT_TRUE(form->OstrelFont);
    EXPECT_EQ(noteColour(), TColor(0x0000FF));

    // Green chosen, then the font dialog cancelled; OK the next time keeps the red.
    answer(QColor(0, 128, 0), QDialog::Rejected);
    Trigger("ChartFont1");
    EXPECT_FALSE(form->OstrelFont);
    dialogs.push_back([](QDialog &) { return int(QDialog::Accepted); });
    Trigger("ChartFont1");
    EXPECT_TRUE(form->OstrelFont);
    EXPECT_EQ(noteColour(), TColor(0x0000FF));

    Trigger("FileExitItem");
    ASSERT_TRUE(form->isHidden());
    EXPECT_EQ(TIniFile(ProgramFile("zv175.INI")).ReadInteger("Fonts", "Color", -1), 0x0000FF);
}

} // namespace
