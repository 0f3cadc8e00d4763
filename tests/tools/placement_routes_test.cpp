// A tool is being placed exactly while its prompt shows. Every tool kind is begun through the
// main window's command and left, after its first point, by each route that hides a prompt or
// moves the focus: another chart window, a tab of the tool strip, Ctrl+N twice, Line Mode on and
// off in the four line-mode setups, Ctrl+F with the retracement on, a dialog and the menus.
// After each the placement either goes on with its prompt (the next clicks finish the tool) or
// has ended with its prompt (the next clicks place nothing), and no second tool is taken beside
// it.
#include "chart/kinds.h"
#include "chart/pick.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "studies/dialogs/TfrmMAsetup.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "tests/tools/tool_kind_cases.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace tool_cases;

// The kinds of the tool table and the pitchfork, placed as the user places them.
const std::vector<KindCase> &AllKinds()
{
    static const std::vector<KindCase> kinds = [] {
        std::vector<KindCase> k = Kinds();
        k.push_back({"AndrewsLines1",
                     "ANDREWSLINESCOUNT",
                     "frmALsetup",
                     {{10, 0.7}, {30, 0.3}, {45, 0.6}},
                     {45, 0.6}});
        return k;
    }();
    return kinds;
}

enum class After { GoesOn, Ended };

struct Route {
    const char *name;
    After after;
};

struct PlacementRoutes : tool_window::ToolWindow {
    TMDIChild *other = nullptr;

    void SetUp() override
    {
        ToolWindow::SetUp();
        form->FibTimeColor = form->FibTime2Color = form->FibTime3Color = kToolRef;
        form->FibPriceColor = form->FibPriceExtColor = form->ElliottWaveColor = kToolRef;
        form->FibAppColor = form->FibAtpColor = form->FibExtColor = kToolRef;
        {
            TIniFile settings(ProgramFile("ZV175.INI"));
            for (const char *key : {"Color", "ColorHL", "ColorW"})
                settings.WriteInteger("AndrewsLines", key, kToolRef);
        }
        OpenChart();
    }

    QPoint P(At a) const { return {Px(a.bar), Py(a.height)}; }
    const ToolKind &Kind(const KindCase &k) const { return *FindToolKind(k.countKey); }
    size_t Present(const KindCase &k) const
    {
        size_t n = 0;
        for (size_t i = 0; i < Kind(k).slotCount(*chart); ++i)
            n += Kind(k).present(*chart, i);
        return n;
    }
    size_t AllPresent() const
    {
        size_t n = 0;
        for (const KindCase &k : AllKinds())
            n += Present(k);
        return n;
    }
    size_t Placing() const
    {
        size_t n = 0;
        for (const ToolKind &kind : ::ToolKinds())
            n += kind.placing && kind.placing(*chart);
        return n;
    }
    void PlacePress(const KindCase &k, At a)
    {
        const QPoint p = P(a);
        Move(p.x(), p.y());
        Press(p.x(), p.y());
        QPoint end = p;
        if (k.dragTo) {
            end = P(*k.dragTo);
            Move((p.x() + end.x()) / 2, (p.y() + end.y()) / 2, Qt::LeftButton);
            Move(end.x(), end.y(), Qt::LeftButton);
        }
        Release(end.x(), end.y());
    }
    // A shortcut typed on the chart, as the user types it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        chart->Chart1->setFocus();
        QTest::keyClick(chart->Chart1, key, modifiers);
        QCoreApplication::processEvents();
    }
    void SwitchTo(TMDIChild &c)
    {
        const QString title = c.parentWidget()->windowTitle();
        QAction *item = nullptr;
        for (QAction *a : M("Window1").Submenu()->actions())
            if (a->text().endsWith(QLatin1Char(' ') + title))
                item = a;
        ASSERT_NE(item, nullptr) << title.toStdString();
        item->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(form->MdiArea->activeSubWindow()->widget(), &c);
        chart = &c;
        Settle();
    }
    void ClickTab(const char *title)
    {
        QTabBar *tabs = form->OvcNotebook1->tabBar();
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QLatin1String(title))
                index = i;
        ASSERT_GE(index, 0) << title;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QCoreApplication::processEvents();
    }
    // The menu item chosen with Shift held: a study's setup dialog.
    void SetupThrough(const char *menu)
    {
        SetKeyOverrideForTesting(HeldKey::Shift, true);
        Trigger(menu);
        SetKeyOverrideForTesting(HeldKey::Shift, false);
    }
    // The retracement drawn by its drag, so that Ctrl+F then removes it.
    void DrawRetracement()
    {
        Key(Qt::Key_F);
        ASSERT_TRUE(chart->FibPickState);
        const QPoint a = P({50, 0.3}), b = P({60, 0.7});
        Move(a.x(), a.y());
        Press(a.x(), a.y());
        Move(b.x(), b.y(), Qt::LeftButton);
        Release(b.x(), b.y());
        ASSERT_TRUE(chart->FIBOn);
        ASSERT_FALSE(chart->ChartTool2->Active());
    }

    // The prompt shows exactly while a tool is placed, and at most one is.
    void ExpectPromptMatchesPlacement(const char *when)
    {
        const size_t placing = Placing();
        EXPECT_LE(placing, 1u) << when;
        EXPECT_EQ(chart->ChartTool2->Active(), placing == 1) << when;
        EXPECT_EQ(chart::PlacementRunning(*chart), placing == 1) << when;
    }

    void Leave(const Route &route, const KindCase &k)
    {
        const std::string name = route.name;
        if (name == "another chart window") {
            SwitchTo(*other);
            EXPECT_FALSE(other->ChartTool2->Active());
            SwitchTo(*placed);
        } else if (name == "the Period tab") {
            ClickTab("Period");
            ClickTab("Chart");
        } else if (name == "the Studies tab") {
            ClickTab("Studies");
        } else if (name == "Ctrl+N twice") {
            Key(Qt::Key_N);
            ExpectPromptMatchesPlacement("after the first Ctrl+N");
            EXPECT_FALSE(chart->NotesOn);
            Key(Qt::Key_N);
            EXPECT_FALSE(chart->NotesOn);
        } else if (name == "Line Mode on and off") {
            for (const char *menu :
                 {"Stocastic1", "VolumeandOI1", "momentumindex1", "MoneyFlowIndicator1"}) {
                bool ticked = true;
                Answer<studies::LinePaneSetupDialog>([&](studies::LinePaneSetupDialog &d) {
                    QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
                    ticked = d.CheckBox1->isChecked();
                    ExpectPromptMatchesPlacement(menu);
                    if (d.CheckBox1->isChecked())
                        QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
                    ExpectPromptMatchesPlacement(menu);
                    return int(QDialog::Rejected);
                });
                SetupThrough(menu);
                EXPECT_TRUE(dialogs.empty()) << menu;
                // The mode cannot start while the tool has the chart's presses.
                EXPECT_FALSE(ticked) << menu;
            }
        } else if (name == "Ctrl+F with the retracement on") {
            Key(Qt::Key_F);
            EXPECT_FALSE(chart->FIBOn);
            EXPECT_FALSE(chart->FibPickState);
        } else if (name == "a dialog") {
            Answer<TfrmMAsetup>([this](TfrmMAsetup &) {
                ExpectPromptMatchesPlacement("while the dialog shows");
                return int(QDialog::Rejected);
            });
            SetupThrough("MovingAverage11");
            EXPECT_TRUE(dialogs.empty());
        } else if (name == "the menus") {
            // Every other command that places or picks, from the menus and the tool strip's
            // pop-up, is refused while the tool is placed.
            QMenu *studies = M("Studies1").Submenu();
            studies->popup(form->mapToGlobal(QPoint(10, 10)));
            QCoreApplication::processEvents();
            studies->hide();
            for (const KindCase &o : AllKinds())
                if (&o != &k)
                    Trigger(o.menu);
            for (const char *menu : {"SelectPoint51", "SetStop1", "FibonacciSR1", "TrendLines1",
                                     "Notes1", "FibonacciTime11"})
                Trigger(menu);
            EXPECT_FALSE(chart->DDSPick || chart->FibPickState || chart->TrendLinesOn ||
                         chart->NotesOn || (chart->AndrewsPick && k.menu[0] != 'A'));
        } else {
            ADD_FAILURE() << "no such route " << name;
        }
        Settle();
    }

    TMDIChild *placed = nullptr;

    // Every kind begun, left by `route` after its first point (a kind placed by one drag: right
    // after its command) and then clicked on.
    void Run(const Route &route)
    {
        // The second chart only where it is switched to: a refresh of every chart (the volume
        // setup's) is not a route of its own here.
        if (!other && std::string(route.name) == "another chart window") {
            placed = chart;
            other = Open(fixture::Line("Gold Item", "GLD"));
            ASSERT_TRUE(other);
            SwitchTo(*placed);
        }
        const bool retracement = std::string(route.name) == "Ctrl+F with the retracement on";
        for (const KindCase &k : AllKinds()) {
            SCOPED_TRACE(std::string(k.menu) + " left by " + route.name);
            if (retracement)
                DrawRetracement();
            const size_t before = AllPresent();
            Trigger(k.menu);
            ASSERT_TRUE(chart->ChartTool2->Active());
            const size_t first = k.presses.size() > 1 ? 1 : 0;
            for (size_t i = 0; i < first; ++i)
                PlacePress(k, k.presses[i]);
            ASSERT_EQ(Placing(), 1u);
            const std::string prompt = chart->ChartTool2->Text();

            shown.clear();
            Leave(route, k);
            ExpectPromptMatchesPlacement("after the route");
            if (route.after == After::GoesOn) {
                EXPECT_EQ(Placing(), 1u);
                EXPECT_EQ(chart->ChartTool2->Text(), prompt);
                // The next clicks finish the tool, and only this one.
                for (size_t i = first; i < k.presses.size(); ++i)
                    PlacePress(k, k.presses[i]);
                ExpectPromptMatchesPlacement("after the presses");
                EXPECT_FALSE(chart->ChartTool2->Active());
                EXPECT_EQ(AllPresent(), before + 1);
                EXPECT_EQ(Present(k), 1u);
                EXPECT_GT(Count(Grab(), kTool), 0);
            } else {
                EXPECT_EQ(Placing(), 0u);
                // Clicks on the chart place nothing; the command places anew.
                for (At a : k.presses) {
                    const QPoint p = P(a);
                    Click(p.x(), p.y());
                }
                ExpectPromptMatchesPlacement("after the clicks");
                EXPECT_EQ(AllPresent(), before);
                EXPECT_EQ(Count(Grab(), kTool), 0);
                Trigger(k.menu);
                ExpectPromptMatchesPlacement("after the command");
                for (At a : k.presses)
                    PlacePress(k, a);
                EXPECT_FALSE(chart->ChartTool2->Active());
                EXPECT_EQ(Present(k), 1u);
            }
            for (const KindCase &o : AllKinds())
                Kind(o).clear(*chart);
            chart->Chart1->Repaint();
        }
    }
};

TEST_F(PlacementRoutes, AnotherChartWindowEndsThePlacement)
{
    Run({"another chart window", After::Ended});
}

TEST_F(PlacementRoutes, ATabOfTheToolStripKeepsThePlacement)
{
    Run({"the Period tab", After::GoesOn});
    Run({"the Studies tab", After::GoesOn});
}

TEST_F(PlacementRoutes, NotesModeIsRefusedDuringAPlacement)
{
    Run({"Ctrl+N twice", After::GoesOn});
}

TEST_F(PlacementRoutes, LineModeIsRefusedDuringAPlacement)
{
    Run({"Line Mode on and off", After::GoesOn});
}

TEST_F(PlacementRoutes, RemovingTheRetracementKeepsThePlacement)
{
    Run({"Ctrl+F with the retracement on", After::GoesOn});
}

TEST_F(PlacementRoutes, ADialogKeepsThePlacement)
{
    Run({"a dialog", After::GoesOn});
}

TEST_F(PlacementRoutes, TheMenusTakeNoSecondPlacement)
{
    Run({"the menus", After::GoesOn});
}

} // namespace
