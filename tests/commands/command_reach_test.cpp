// Every command reachable from the real main window: its keys, menu items, pop-ups and tool-strip
// buttons run their commands on charts the main window opened, and the menu state follows.
#include "chart/TMDIChild.h"
#include "shell/command_table.h"
#include "shell/data_source_dialogs.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/main_window_fixture.h"
#include "ui/menu.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

namespace
{
using fixture::Line;

struct CommandReach : fixture::MainWindowTest {
    CommandReach()
    {
        barCount = 200;
        chartSize = {900, 500};
        soleComboItem = true;
    }
    TSpeedButton &B(const char *name) { return *form->Button(name); }
    void Activate()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // A key as the user presses it on the chart in front.
    void Press(TMDIChild &c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        c.Chart1->setFocus();
        QTest::keyClick(c.Chart1, key, mods);
        QCoreApplication::processEvents();
    }
};

// Studies switched by their keys: both the menu item and its pop-up twin show the change at
// once, and the rules that tie items together hold (the parabolic study greys Volatility).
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
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_FALSE(c->*k.flag);
        Press(*c, k.key, k.mods);
        ASSERT_TRUE(c->*k.flag);
        for (const char *n : k.checked)
            EXPECT_TRUE(M(n).Checked()) << n;
        for (const char *n : k.disabled)
            EXPECT_FALSE(M(n).Enabled()) << n;
        Press(*c, k.key, k.mods);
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

// A new data type brings its own items at once, without a chart: the vendor's download items
// of the CSI type go, the ASCII type's contract items come.
TEST_F(CommandReach, DataTypeChangeUpdatesTheMenus)
{
    DataType = 0;
    form->UpdateMenuItems();
    ASSERT_TRUE(M("UADataUpdate1").Visible());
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
    EXPECT_FALSE(M("UADataUpdate1").Visible());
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

} // namespace
