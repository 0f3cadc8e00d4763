// Every command reachable from the real main window: its keys, menu items, pop-ups and tool-strip
// buttons run their commands on charts the main window opened, and the menu state follows.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/shell_open.h"
#include "mailing/mail.h"
#include "shell/command_table.h"
#include "shell/data_source_dialogs.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "studies/TMyKeyReversalDay.h"
#include "tests/support/main_window_fixture.h"
#include "ui/menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include <string>
#include <vector>

namespace
{
using fixture::Bars;
using fixture::Line;

struct CommandReach : fixture::MainWindowTest {
    CommandReach()
    {
        barCount = 200;
        chartSize = {900, 500};
        soleComboItem = true;
    }
    // A key as the user presses it on the chart in front.
    void Press(TMDIChild &c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        c.Chart1->setFocus();
        QTest::keyClick(c.Chart1, key, mods);
        QCoreApplication::processEvents();
    }
};

// Every study switched by its key (or its menu item where it has none): both the menu item and
// its pop-up twin show the change at once, and the rules that tie items together hold (the
// parabolic study greys Volatility, and the volatility stop the parabolic).
TEST_F(CommandReach, ShortcutTogglesKeepTheMenuChecksCurrent)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Activate();
    struct Case {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool TMDIChild::*flag;
        std::vector<const char *> checked;
        std::vector<const char *> disabled;
    };
    const std::vector<Case> cases = {
        {"RSI", Qt::Key_R, Qt::ControlModifier, &TMDIChild::RSIOn, {"RSI1", "RSI2"}, {}},
        {"MACD", Qt::Key_W, Qt::ControlModifier, &TMDIChild::MACDOn, {"MACD1", "MACD2"}, {}},
        {"CCI", Qt::Key_K, Qt::ControlModifier, &TMDIChild::CCIOn, {"CCI2", "CCI1"}, {}},
        {"Bollinger",
         Qt::Key_B,
         Qt::ControlModifier,
         &TMDIChild::BOLLOn,
         {"BollingerBands1", "BollingerBands2"},
         {}},
        {"moving average 1",
         Qt::Key_M,
         Qt::NoModifier,
         &TMDIChild::MA1On,
         {"MovingAverage11", "MovingAverage12"},
         {}},
        {"parabolic",
         Qt::Key_P,
         Qt::ControlModifier,
         &TMDIChild::PARAOn,
         {"Parabolic1", "Parabolic2"},
         {"Volitility1", "Volitility2"}},
        {"volatility",
         Qt::Key_Q,
         Qt::ControlModifier,
         &TMDIChild::VOLITOn,
         {"Volitility1", "Volitility2"},
         {"Parabolic1", "Parabolic2"}},
        {"DMI", Qt::Key_D, Qt::ControlModifier, &TMDIChild::DMIOn, {"DMI1", "DMI2"}, {}},
        {"ADX", Qt::Key_A, Qt::ControlModifier, &TMDIChild::ADXOn, {"ADX1", "ADX2"}, {}},
        {"stochastic",
         Qt::Key_S,
         Qt::ControlModifier,
         &TMDIChild::STOCHASTICOn,
         {"Stocastic1", "Stocastic2"},
         {}},
        {"momentum",
         Qt::Key_U,
         Qt::ControlModifier,
         &TMDIChild::MomentumOn,
         {"momentumindex1", "MomentumIndex2"},
         {}},
        {"volume and open interest",
         Qt::Key_V,
         Qt::ControlModifier,
         &TMDIChild::VOLOIOn,
         {"VolumeandOI1", "VolumeandOI2"},
         {}},
        {"moving average 2",
         Qt::Key_N,
         Qt::NoModifier,
         &TMDIChild::MA2On,
         {"MovingAverage21", "MovingAverage22"},
         {}},
        {"moving average 3",
         Qt::Key_O,
         Qt::NoModifier,
         &TMDIChild::MA3On,
         {"MovingAverage31", "MovingAverage32"},
         {}},
        // Without a key: the menu item's own action.
        {"Keltner",
         Qt::Key_unknown,
         Qt::NoModifier,
         &TMDIChild::KELTNEROn,
         {"KeltnerChannel1", "KeltnerChannel2"},
         {}},
        {"money flow",
         Qt::Key_unknown,
         Qt::NoModifier,
         &TMDIChild::MFIOn,
         {"MoneyFlowIndicator1", "MoneyFlowIndicator2"},
         {}},
    };
    const auto toggle = [&](const Case &k) {
        if (k.key == Qt::Key_unknown) {
            M(k.checked.front()).Action()->trigger();
            QCoreApplication::processEvents();
        } else {
            Press(*c, k.key, k.mods);
        }
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_FALSE(c->*k.flag);
        toggle(k);
        ASSERT_TRUE(c->*k.flag);
        for (const char *n : k.checked)
            EXPECT_TRUE(M(n).Checked()) << n;
        for (const char *n : k.disabled)
            EXPECT_FALSE(M(n).Enabled()) << n;
        toggle(k);
        ASSERT_FALSE(c->*k.flag);
        for (const char *n : k.checked)
            EXPECT_FALSE(M(n).Checked()) << n;
        for (const char *n : k.disabled)
            EXPECT_TRUE(M(n).Enabled()) << n;
    }
}

// The command the code below the commands runs to bring the menus up to date.
TEST_F(CommandReach, TheMenuStateIsAnInstalledCommand)
{
    const CommandBinding *update = FindCommand("UpdateMenuItems");
    ASSERT_NE(update, nullptr);
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    c->KeyReversalDayOn = true;
    update->run(*form);
    EXPECT_TRUE(M("KeyReversalDay1").Checked());
    EXPECT_TRUE(M("KeyReversalDay2").Checked());
}

// A new data type brings its own items at once, without a chart: leaving the live type brings
// the Period menu back, and the ASCII type's contract items come.
TEST_F(CommandReach, DataTypeChangeUpdatesTheMenus)
{
    DataType = 12;
    form->UpdateMenuItems();
    ASSERT_FALSE(M("Period1").Visible());
    ASSERT_FALSE(M("ManualUpdate1").Visible());
    dialogs.push_back([](QDialog &d) {
        auto *list = d.findChild<QListWidget *>();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(QStringLiteral("ASCII")))
                list->setCurrentRow(i);
        static_cast<TfrmDataType &>(d).BitBtn1Click();
        return int(QDialog::Accepted);
    });
    Trigger("Browse1");
    ASSERT_EQ(DataType, 6);
    EXPECT_TRUE(M("Period1").Visible());
    EXPECT_TRUE(M("ManualUpdate1").Visible());
    EXPECT_TRUE(M("CreateaContract1").Enabled());
}

// Whether the action's key works now, for the chart window in front: the action enabled and
// shown, in a menu or a window that is itself shown, and not inside a chart window behind.
bool Live(QAction *a, QMdiSubWindow *front, int depth = 0)
{
    if (!a || !a->isEnabled() || !a->isVisible() || depth > 8)
        return false;
    for (QObject *o : a->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(o)) {
            // A menu of the bar or a submenu: live when the entry that opens it is; a pop-up
            // menu that nothing opens by a key holds no live keys.
            if (Live(menu->menuAction(), front, depth + 1))
                return true;
            continue;
        }
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || !w->isVisible())
            continue;
        QWidget *p = w;
        while (p && !qobject_cast<QMdiSubWindow *>(p))
            p = p->parentWidget();
        if (p && p != front)
            continue;
        return true;
    }
    return false;
}

// No key is taken by two live actions in the program's windows, with several charts open: Qt
// would run neither and report the key as ambiguous.
TEST_F(CommandReach, NoTwoLiveActionsShareAKey)
{
    ASSERT_TRUE(Open(Line("Alpha", "AAA")));
    ASSERT_TRUE(Open(Line("Bravo", "BBB")));
    TMDIChild *front = Open(Line("Charlie", "CCC"));
    ASSERT_TRUE(front);
    Activate();
    QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
    ASSERT_EQ(sub->widget(), front);
    std::map<QString, std::vector<std::string>> byKey;
    for (QAction *a : form->findChildren<QAction *>())
        if (Live(a, sub))
            for (const QKeySequence &k : a->shortcuts())
                byKey[k.toString()].push_back(a->objectName().toStdString() + " (" +
                                              a->text().toStdString() + ")");
    ASSERT_FALSE(byKey.empty());
    for (const auto &[key, actions] : byKey) {
        std::string all;
        for (const std::string &a : actions)
            all += a + "; ";
        EXPECT_EQ(actions.size(), 1u) << key.toStdString() << ": " << all;
    }
    // The key reaches its command with the charts open.
    Press(*front, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(front->MACDOn);
    EXPECT_TRUE(M("MACD1").Checked());
}

// --- Items that were laid out but bound to nothing ---

// Each group button of the "Studies" page opens its group's pop-up just below itself, and an
// item chosen there runs the study's command on the chart in front.
TEST_F(CommandReach, StudyGroupButtonsOpenTheirPopUps)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Activate();
    form->OvcNotebook1->setCurrentIndex(2);
    QCoreApplication::processEvents();
    struct Case {
        const char *button, *popup, *item;
        bool TMDIChild::*flag;
    };
    const Case cases[] = {
        {"OvcSpeedButton27", "Group1PopupMenu1", "MovingAverage22", &TMDIChild::MA2On},
        {"OvcSpeedButton26", "Group2PopupMenu1", "KeltnerChannel2", &TMDIChild::KELTNEROn},
        {"OvcSpeedButton28", "Group3PopupMenu1", "MACD2", &TMDIChild::MACDOn},
        {"OvcSpeedButton30", "Group4PopupMenu1", "ADX2", &TMDIChild::ADXOn},
        {"OvcSpeedButton29", "Group5PopupMenu1", "MoneyFlowIndicator2", &TMDIChild::MFIOn},
        {"OvcSpeedButton33", "Gruop6PopupMenu1", "TrendLines2", &TMDIChild::TrendLinesOn},
        {"OvcSpeedButton35", "PopupMenu1", "TopBottom3rdofLast52Weeks1", &TMDIChild::DDSthirdOn},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.button);
        QToolButton *b = B(k.button).Button();
        QMenu *popup = form->PopupMenu(k.popup);
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(popup->isVisible());
        // Just below the button (at its left edge, unless the screen's edge moves it left).
        const QPoint below = b->mapToGlobal(QPoint(0, b->height() + 2));
        EXPECT_EQ(popup->geometry().top(), below.y());
        EXPECT_LE(popup->geometry().left(), below.x());
        QAction *item = M(k.item).Action();
        ASSERT_TRUE(popup->actions().contains(item));
        // Chosen with the keys, as in any menu.
        popup->setActiveAction(item);
        QTest::keyClick(popup, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_TRUE(c->*k.flag);
        EXPECT_TRUE(M(k.item).Checked());
    }
}

// The pop-up twins of the drawing tools start the same placement as their main-menu items.
TEST_F(CommandReach, LineStudyTwinsStartTheirTools)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    struct Case {
        const char *item, *prompt;
        std::function<size_t(TMDIChild &)> tools;
    };
    const std::vector<Case> cases = {
        {"FibonacciTimeindevelopment1", "Fibonacci Time Setup  ",
         [](TMDIChild &t) { return t.FibTimes.Items.size(); }},
        {"FibonacciTimeExtension2", "Fibonacci Time Extension Setup  PT 1 ",
         [](TMDIChild &t) { return t.FibEXTs.Items.size(); }},
        {"FibonacciAlternateTimeProjection1", "Fibonacci Alternate Time Projection Setup  PT 1 ",
         [](TMDIChild &t) { return t.FibATPs.Items.size(); }},
        {"FibonacciPriceindevelopment2", "Fibonacci Price Setup  Pt 1 ",
         [](TMDIChild &t) { return t.FibPrices.Items.size(); }},
        {"FibonacciPriceExtension2", "Fibonacci Price Extension Setup Pt 1 ",
         [](TMDIChild &t) { return t.FibPriceExts.Items.size(); }},
        {"FibonacciAlternatePriceProjection2",
         "Fibonacci Alternate Price Projection Setup - Pt 1  ",
         [](TMDIChild &t) { return t.FibAPPs.Items.size(); }},
        {"ElliottWave1", "Elliott Wave Setup - Click on Beginning Point ",
         [](TMDIChild &t) { return t.ElliottWaves.Items.size(); }},
        {"AndrewsLines2", "Andrews Lines Setup - Select first pivot ",
         [](TMDIChild &t) { return t.AndrewsLines.Items.size(); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.item);
        // The prompt of the last placement goes with a click on the strip's tabs.
        c->FormDeactivate(c);
        c->FormActivate(c);
        const size_t before = k.tools(*c);
        Trigger(k.item);
        EXPECT_TRUE(c->ChartTool2->Active());
        EXPECT_EQ(c->ChartTool2->Text(), k.prompt);
        EXPECT_EQ(k.tools(*c), before + 1);
    }
}

// Ins shows the price box on every chart and hides it again; without a chart it does nothing.
TEST_F(CommandReach, InsShowsAndHidesThePriceBox)
{
    Activate();
    const bool shown = M("PriceBox1").Checked();
    QTest::keyClick(form.get(), Qt::Key_Insert);
    EXPECT_EQ(M("PriceBox1").Checked(), shown);
    TMDIChild *a = Open(Line("Alpha", "AAA"));
    TMDIChild *b = Open(Line("Bravo", "BBB"));
    ASSERT_TRUE(a && b);
    Activate();
    for (bool on : {!shown, shown}) {
        Press(*b, Qt::Key_Insert);
        EXPECT_EQ(M("PriceBox1").Checked(), on);
        EXPECT_EQ(a->ChartTool5->Active(), on);
        EXPECT_EQ(b->ChartTool5->Active(), on);
    }
}

// Ctrl+Alt+R reloads every open chart: each reads the bars the reader has now.
TEST_F(CommandReach, CtrlAltRRefreshesEveryChart)
{
    TMDIChild *a = Open(Line("Alpha", "AAA"));
    TMDIChild *b = Open(Line("Bravo", "BBB"));
    ASSERT_TRUE(a && b);
    Activate();
    const int before = b->BarCount;
    Bars() = fixture::DailyBars(barCount + 40);
    Press(*b, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(a->BarCount, before + 40);
    EXPECT_EQ(b->BarCount, before + 40);
    EXPECT_EQ(form->MdiArea->activeSubWindow()->widget(), b);
}

// On a chart in TCI colours the bar-colour commands open the TCI colours instead and leave the
// bar colours alone; the bar width reaches the key-reversal marks.
TEST_F(CommandReach, BarColoursOnATciChartAndTheKeyReversalPen)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    c->TCIOn = true;
    const int up = form->UpBarColor, down = form->DownBarColor;
    for (const char *item : {"UpBars1", "UpBars2", "DownBars1"}) {
        SCOPED_TRACE(item);
        shown.clear();
        Trigger(item);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], "frmTCIsetup");
    }
    EXPECT_EQ(form->UpBarColor, up);
    EXPECT_EQ(form->DownBarColor, down);

    Trigger("KeyReversalDay1");
    ASSERT_TRUE(c->MyKeyReversalDay);
    for (const auto &[item, width] :
         {std::pair{"N4pixels1", 4}, {"N2pixel1", 2}, {"N1pixel1", 1}}) {
        Trigger(item);
        EXPECT_EQ(c->MyKeyReversalDay->Series->Pen.Width, width) << item;
        EXPECT_EQ(c->Bars->Pen.Width, width) << item;
    }
}

// The tool strip's tab stays the one of the page it shows when a period key reopens the chart,
// so that the next click lands on the button the user sees; a click on a tab ends the chart's
// drawing mode.
TEST_F(CommandReach, ToolStripTabStaysInStepWithItsPage)
{
    M("ViewToolbar1").SetChecked(true);
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Activate();
    QTabWidget *strip = form->OvcNotebook1;
    QTabBar *tabs = strip->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(strip->currentIndex(), 1);
    Press(*c, Qt::Key_W, Qt::ShiftModifier);
    TMDIChild *weekly = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
    ASSERT_TRUE(weekly);
    ASSERT_TRUE(weekly->Weekly);
    EXPECT_EQ(tabs->currentIndex(), strip->currentIndex());
    EXPECT_TRUE(strip->currentWidget()->isVisible());
    // The Daily button the Period page shows is the one the click reaches.
    QTest::mouseClick(B("OvcSpeedButton7").Button(), Qt::LeftButton);
    QCoreApplication::processEvents();
    TMDIChild *daily = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
    ASSERT_TRUE(daily);
    EXPECT_TRUE(daily->Daily);

    Trigger("TrendLines1");
    ASSERT_TRUE(daily->TrendLinesOn);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_FALSE(daily->TrendLinesOn);
    EXPECT_FALSE(M("TrendLines1").Checked());
}

// The item combo box holds the live data back from the moment the user enters it until its list
// closes; the focus it gets back with the window's activation holds nothing.
TEST_F(CommandReach, TheItemComboBoxHoldsLiveUpdatesFromItsFocus)
{
    // Wide enough for the tool bar to show the combo box rather than keep it in its overflow.
    form->resize(1600, form->height());
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Activate();
    c->Chart1->setFocus();
    form->LiveUpdates = true;
    form->ComboBox1->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->ComboBox1->hasFocus());
    EXPECT_FALSE(form->LiveUpdates);
    form->ComboBox1->showPopup();
    form->ComboBox1->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->LiveUpdates);
}

// --- Chart windows in the MDI area ---

// Cascade leaves every chart usable: each at least two thirds of the area, stepped down and
// right, the one in front on top.
TEST_F(CommandReach, CascadeKeepsEveryChartUsable)
{
    std::vector<TMDIChild *> charts;
    for (const char *name : {"Alpha", "Bravo", "Charlie"})
        charts.push_back(Open(Line(name, name)));
    for (TMDIChild *c : charts)
        ASSERT_TRUE(c);
    Trigger("WindowCascadeItem");
    const QRect area = form->MdiArea->viewport()->rect();
    std::vector<QRect> frames;
    for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::StackingOrder))
        frames.push_back(w->geometry());
    ASSERT_EQ(frames.size(), 3u);
    for (const QRect &r : frames) {
        EXPECT_TRUE(area.contains(r))
            << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
        EXPECT_GE(r.width(), area.width() * 2 / 3);
        EXPECT_GE(r.height(), area.height() * 2 / 3);
    }
    EXPECT_GT(frames[1].topLeft().x(), frames[0].topLeft().x());
    EXPECT_GT(frames[2].topLeft().y(), frames[1].topLeft().y());
    EXPECT_EQ(form->MdiArea->activeSubWindow()->widget(), charts.back());
    EXPECT_EQ(form->MdiArea->subWindowList(QMdiArea::StackingOrder).back()->widget(),
              charts.back());
}

// A chart window placed from its stored placement lies inside the MDI area, whatever area the
// placement was stored in.
TEST_F(CommandReach, RestoredChartWindowLiesInsideTheArea)
{
    TMDIChild *c = Open(Line("Alpha", "AAA"));
    ASSERT_TRUE(c);
    const std::string store = c->FormStateFile, section = c->FormStateSection;
    c->parentWidget()->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->MDIChildCount(), 0);
    const QRect area = form->MdiArea->viewport()->rect();
    {
        TIniFile ini(store);
        ini.WriteInteger(section, "Left", area.width() * 2 / 3);
        ini.WriteInteger(section, "Top", 40);
        ini.WriteInteger(section, "Width", area.width() * 2 / 3);
        ini.WriteInteger(section, "Height", area.height() + 200);
        ini.WriteInteger(section, "ShowCmd", 1);
    }
    chartSize = {};
    TMDIChild *again = Open(Line("Alpha", "AAA"));
    ASSERT_TRUE(again);
    const QRect r = again->parentWidget()->geometry();
    EXPECT_TRUE(area.contains(r)) << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
    EXPECT_EQ(r.width(), area.width() * 2 / 3);
    EXPECT_EQ(r.height(), area.height());
}

// --- The walk over every item and button ---

// What a command can change, written out as text so that two states compare and a failure shows
// what stayed the same: the dialogs, boxes, opened files and mails so far, every menu item and
// button, the main window's settings, the clipboard, the chart windows and their charts.
struct Walker {
    CommandReach &t;
    std::vector<std::string> opened;
    int mails = 0;
    std::vector<std::string> popups; // menus seen while a button held its click

    std::string State() const
    {
        std::ostringstream o;
        o << "boxes " << t.boxes.size() << " dialogs " << t.shown.size() << " opened "
          << opened.size() << " mails " << mails << " menus " << popups.size() << "\n";
        for (const auto &[name, item] : t.form->Menus().Items())
            o << name << ' ' << item->Checked() << item->Enabled() << item->Visible() << "\n";
        for (QToolButton *b : Buttons(*t.form)) {
            TSpeedButton *s = t.form->Button(b->objectName().toStdString());
            o << b->objectName().toStdString() << ' ' << s->Bold() << s->Enabled() << s->Down()
              << "\n";
        }
        if (QWidget *popup = QApplication::activePopupWidget())
            o << "popup " << popup->objectName().toStdString() << "\n";
        const TMainForm &f = *t.form;
        o << "cursors " << VerticalCursorOn << HorizontalCursorOn << " format " << f.DisplayFormat
          << " values " << f.StudyValues << " lines " << f.ColorLinesMode << f.SltdLinesMode
          << f.OrlekLines << " width " << f.BarWidth << " dst " << f.IsDST << " font "
          << f.OstrelFont << " colours " << f.BackgroundColor << ' ' << f.UpBarColor << ' '
          << f.DownBarColor << " live " << f.LiveUpdates << " update " << f.AutoUpdateCheck
          << " strip " << f.OvcNotebook1->isVisible() << f.OvcNotebook1->currentIndex() << " shown "
          << f.isVisible() << "\n";
        if (const QMimeData *clip = QGuiApplication::clipboard()->mimeData())
            o << "clipboard " << clip->formats().join(',').toStdString() << ' '
              << QGuiApplication::clipboard()->image().cacheKey() << "\n";
        const QMdiSubWindow *active = t.form->MdiArea->activeSubWindow();
        for (QMdiSubWindow *w : t.form->MdiArea->subWindowList(QMdiArea::CreationOrder)) {
            const QRect r = w->geometry();
            o << "window " << static_cast<const void *>(w->widget()) << ' '
              << w->windowTitle().toStdString() << ' ' << r.x() << ',' << r.y() << ' ' << r.width()
              << 'x' << r.height() << ' ' << w->isMaximized() << (w == active) << "\n";
            if (auto *c = qobject_cast<TMDIChild *>(w->widget()))
                Chart(o, *c);
        }
        return o.str();
    }

    static void Chart(std::ostringstream &o, TMDIChild &c)
    {
        o << " bars " << c.BarCount << " suffix " << c.PeriodSuffix << " cut " << c.CutDate
          << " prompt " << c.ChartTool2->Active() << c.ChartTool2->Text() << " pricebox "
          << c.ChartTool5->Active() << " modes " << c.TrendLinesOn << c.NotesOn << c.FibPickState
          << c.AndrewsPick << c.DDSPick << " systems " << c.TCIOn << c.JolvOn << c.ZarvoPlusOn
          << c.DDSOn << c.DDSthirdOn << c.SWINGOn << c.TCIsystemOn << c.JolvProjectionOn
          << c.UseParaZarvoP << " terms " << c.ShowIMT << c.ShowMDM << c.ShowLNG << " studies "
          << c.MA1On << c.MA2On << c.MA3On << c.BOLLOn << c.KELTNEROn << c.FIBOn << c.VOLOIOn
          << c.STOCHASTICOn << c.VOLITOn << c.RSIOn << c.MFIOn << c.DMIOn << c.ADXOn << c.MACDOn
          << c.PARAOn << c.CCIOn << c.MomentumOn << c.KeyReversalDayOn << " pen "
          << c.ChartTool1->Pen.Width << ' ' << c.ChartTool1->Pen.Color << " tools "
          << c.FibTimes.Items.size() << ' ' << c.FibTimes2.Items.size() << ' '
          << c.FibTimes3.Items.size() << ' ' << c.FibEXTs.Items.size() << ' '
          << c.FibATPs.Items.size() << ' ' << c.FibPrices.Items.size() << ' '
          << c.FibPriceExts.Items.size() << ' ' << c.FibAPPs.Items.size() << ' '
          << c.ElliottWaves.Items.size() << ' ' << c.AndrewsLines.Items.size() << "\n";
        charting::TChart &chart = *c.Chart1;
        o << " axis " << chart.BottomAxis->Minimum() << ' ' << chart.BottomAxis->Maximum() << ' '
          << chart.RightAxis->Logarithmic() << chart.RightAxis->Inverted()
          << chart.RightAxis->Grid.Visible << " wall " << chart.BackWall.Color << " scroll "
          << c.ScrollBar1->isVisible() << c.ScrollBar1->isEnabled() << "\n";
        if (c.Bars)
            o << " style " << int(c.Bars->CandleStyle) << " width " << c.Bars->Pen.Width
              << " colours " << c.Bars->UpCloseColor << ' ' << c.Bars->DownCloseColor << "\n";
    }

    // The tool bar's buttons and the tool strip's, each a button of the main window.
    static std::vector<QToolButton *> Buttons(TMainForm &form)
    {
        std::vector<QToolButton *> all;
        for (QWidget *holder :
             {static_cast<QWidget *>(form.ToolBar2), static_cast<QWidget *>(form.OvcNotebook1)})
            for (QToolButton *b : holder->findChildren<QToolButton *>()) {
                try {
                    if (form.Button(b->objectName().toStdString())->Button() == b)
                        all.push_back(b);
                } catch (const std::exception &) {
                    // The strip's own scroll arrows and the tool bar's extension button.
                }
            }
        return all;
    }
};

// The lines of `after` that `before` does not have.
std::string Changed(const std::string &before, const std::string &after)
{
    std::istringstream b(before), a(after);
    std::string was, is, out;
    while (std::getline(a, is)) {
        if (!std::getline(b, was))
            was.clear();
        if (was != is)
            out += is + "\n";
    }
    return out;
}

// Whether the chart in front has to start afresh before the next command: a drawing mode, a
// system or a study that greys other items is on, or a chart has gone.
bool Dirty(TMainForm &form)
{
    if (form.MDIChildCount() != 2)
        return true;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList()) {
        auto *c = qobject_cast<TMDIChild *>(w->widget());
        if (!c || c->ChartTool2->Active() || c->NotesOn || c->TrendLinesOn || c->FibPickState ||
            c->AndrewsPick || c->DDSPick || c->DDSOn || c->PARAOn || c->VOLITOn ||
            c->UseParaZarvoP || c->ZarvoPlusOn || c->TCIsystemOn || c->JolvOn || c->TCIOn ||
            c->SWINGOn || c->JolvProjectionOn || c->FIBOn || w->isMaximized())
            return true;
    }
    return false;
}

// Every item of the menu layout and every button of the tool bar and the tool strip, chosen as
// the user chooses it on two charts the main window opened, changes something the user can see
// or get (a check, a chart, a dialog, a message, a file, the clipboard); the few that rightly do
// nothing in that state say why. An item or button bound to nothing fails here.
TEST_F(CommandReach, EveryItemAndButtonRunsItsCommand)
{
    // The network commands meet a closed port at once.
    AtomicWriteFile(ProgramFile("ZV175.INI"), "[Params]\r\nDataType=0\r\n[CkUpdate]\r\n"
                                              "AutoUpdateCheck=0\r\n[WebServices]\r\n"
                                              "Host=http://127.0.0.1:9\r\nConnectTimeout=1\r\n"
                                              "StallTimeout=1\r\n");
    Walker walk{*this, {}, 0, {}};
    SetShellOpenHookForTesting([&](const std::string &target) {
        walk.opened.push_back(target);
        return true;
    });
    mailing::SetMailRunnerForTesting([&](const std::string &, const std::vector<std::string> &) {
        ++walk.mails;
        return 0;
    });
    // Items and buttons that rightly change nothing here, and why.
    const char *const ddsOff = "offered only while the DDS system is on";
    const char *const hidden = "hidden, with no key: not offered";
    const std::map<std::string, const char *> still = {
        {"N3DChart1", hidden},
        {"OvcSpeedButton2", "the 3D chart is not offered (hidden and disabled)"},
        {"WhatIf1", hidden},
        {"SearchforHelpOn1", hidden},
        {"HowtoUseHelp1", hidden},
        {"DMIADX1", hidden},
        {"ZarvoPlusReport1", hidden},
        {"ActionReactionLines2", hidden},
        {"UADataFolder1", hidden},
        {"UADataUpdate1", hidden},
        {"ManualUpdate1", hidden},
        {"CreateaContract1", hidden},
        {"ToolButton18", "hidden: Page Down of the Windows menu stands for it"},
        {"ToolButton19", "hidden: Page Up of the Windows menu stands for it"},
        {"ShortTerm1", "the short term is never offered (always disabled)"},
        {"ActionReactionLines1", "the action reaction lines have no effect"},
        {"GetTemplate1", "disabled: no template is in use"},
        {"RemovePortfolio1", "disabled: there is no portfolio to remove"},
        {"MovePoint41", ddsOff},
        {"MovePoint31", ddsOff},
        {"MovePoint21", ddsOff},
        {"MovePoint11", ddsOff},
        {"MovePoint42", ddsOff},
        {"MovePoint32", ddsOff},
        {"MovePoint22", ddsOff},
        {"MovePoint12", ddsOff},
        {"DisplayStops1", ddsOff},
        {"DisplayStops2", ddsOff},
        {"ClearDDSPoints1", ddsOff},
        {"ClearDDSPoints2", ddsOff},
    };
    // What puts a command where its effect shows (a setting it would set is set otherwise).
    auto front = [this] {
        return qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
    };
    auto cursors = [](bool on) { return [on] { VerticalCursorOn = HorizontalCursorOn = on; }; };
    const std::map<std::string, std::function<void()>> prepare = {
        {"Nocursor1", cursors(true)},
        {"OvcSpeedButton12", cursors(true)},
        {"PriceUnits1", [this] { form->DisplayFormat = 0; }},
        {"AutoRound1", [this] { form->DisplayFormat = 1; }},
        {"FollowTheMouse1", [this] { form->StudyValues = 1; }},
        {"FollowTheCursor1", [this] { form->StudyValues = 0; }},
        {"Medium1", [this] { form->ColorLinesMode = 2; }},
        {"Long1", [this] { form->ColorLinesMode = 1; }},
        {"Long2", [this] { form->SltdLinesMode = 2; }},
        {"SLTD1", [this] { form->SltdLinesMode = 1; }},
        {"N1pixel1", [this] { form->BarWidth = 2; }},
        {"N2pixel1", [this] { form->BarWidth = 1; }},
        {"N4pixels1", [this] { form->BarWidth = 1; }},
        {"BarWidth1",
         [this] {
             for (const char *n : {"N1pixel1", "N2pixel1", "N4pixels1"})
                 M(n).SetChecked(false);
         }},
        {"LastDate1", [this] { Trigger("FirstDate1"); }},
        {"PageUp1", [this] { Trigger("FirstDate1"); }},
        {"FirstDate1", [this] { Trigger("LastDate1"); }},
        {"PageDown1", [this] { Trigger("LastDate1"); }},
        {"RefreshAllOpenWindows1", [] { Bars() = fixture::DailyBars(int(Bars().size()) + 5); }},
        {"ClearStudies1",
         [&] {
             if (!front()->RSIOn)
                 Trigger("RSI1");
         }},
    };
    int fresh = 0;
    // Two charts of items never opened before: no study, tool or mode from an earlier command.
    auto startAfresh = [&] {
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            w->close();
        QCoreApplication::processEvents();
        if (form->ItemList)
            form->ItemList->Clear();
        M("SingleCharts1").SetChecked(false);
        for (int i = 0; i < 2; ++i) {
            const std::string n = "Item " + std::to_string(++fresh);
            ASSERT_TRUE(Open(Line(n, "I" + std::to_string(fresh))));
        }
    };
    std::vector<std::string> walked;
    auto run = [&](const std::string &name, const std::function<void()> &before,
                   const std::function<void()> &choose) {
        SCOPED_TRACE(name);
        walked.push_back(name);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (Dirty(*form))
            startAfresh();
        // The tool strip shown (View Toolbar may have hidden it).
        M("ViewToolbar1").SetChecked(true);
        form->OvcNotebook1->show();
        Activate();
        front()->Chart1->setFocus();
        // No modifier is left down from the keys of the command before.
        QTest::keyRelease(front()->Chart1, Qt::Key_Control, Qt::NoModifier);
        ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
        if (before)
            before();
        if (auto p = prepare.find(name); p != prepare.end())
            p->second();
        QCoreApplication::processEvents();
        const std::string was = walk.State();
        choose();
        QCoreApplication::processEvents();
        const std::string is = walk.State();
        if (auto why = still.find(name); why != still.end())
            EXPECT_TRUE(was == is) << why->second << ", yet it changed:\n" << Changed(was, is);
        else
            EXPECT_TRUE(was != is) << "bound to nothing: choosing it changed nothing";
    };
    startAfresh();
    for (const auto &[name, item] : form->Menus().Items()) {
        if (name == "FileExitItem")
            continue; // last, below
        TMenuItem *i = item;
        // An entry that opens a submenu runs a command only when it has one (Bar Width).
        if (i->Submenu() && !i->OnClick)
            continue;
        run(name, {}, [this, i] {
            QAction *a = i->Action();
            if (i->Submenu())
                i->Submenu()->popup(form->mapToGlobal(QPoint(10, 10)));
            else if (a->isVisible())
                a->trigger();
            else if (!a->shortcut().isEmpty())
                QTest::keySequence(QApplication::focusWidget(), a->shortcut());
        });
    }
    for (QToolButton *b : Walker::Buttons(*form)) {
        const std::string name = b->objectName().toStdString();
        if (name == "ToolButton5")
            continue; // Exit, last
        // A button of the tool strip is clicked on its own page.
        auto page = [this, b] {
            for (int i = 0; i < form->OvcNotebook1->count(); ++i)
                if (form->OvcNotebook1->widget(i)->isAncestorOf(b))
                    form->OvcNotebook1->setCurrentIndex(i);
        };
        run(name, page, [b, &walk] {
            if (!b->isVisible())
                return;
            // A button that drops its menu down holds the click until the menu closes: the menu
            // is seen and closed from the event loop it runs.
            QTimer::singleShot(50, [&walk] {
                if (QWidget *popup = QApplication::activePopupWidget()) {
                    walk.popups.push_back(popup->objectName().toStdString());
                    popup->close();
                }
            });
            QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    for (const auto &[name, why] : still)
        EXPECT_NE(std::find(walked.begin(), walked.end(), name), walked.end()) << name;
    // Exit, by the menu and by the button: the program closes, every chart saved.
    for (const char *exit : {"FileExitItem", "ToolButton5"}) {
        SCOPED_TRACE(exit);
        form->show();
        startAfresh();
        Activate();
        const std::string ini = front()->ChartIniName;
        if (std::string(exit) == "FileExitItem")
            Trigger(exit);
        else
            QTest::mouseClick(B(exit).Button(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isHidden());
        EXPECT_EQ(form->MDIChildCount(), 0);
        EXPECT_TRUE(FileExists(ini));
    }
    SetShellOpenHookForTesting(nullptr);
    mailing::SetMailRunnerForTesting(nullptr);
}

} // namespace
