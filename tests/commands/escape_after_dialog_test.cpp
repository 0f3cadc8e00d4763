// Escape closing a modal dialog leaves the program as it was: the key's release goes to the
// dialog's window after it has gone and is never seen, yet the charts close, change period and
// give way in single-chart mode as before. Escape counts as held only while it is held.
#include "chart/TMDIChild.h"
#include "core/files.h"
#include "core/keystate.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "shell/main_form.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/window_input.h"
#include "ui/application.h"
#include "ui/menu.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using fixture::Line;

struct EscapeAfterDialog : fixture::MainWindowTest {
    EscapeAfterDialog()
    {
        barCount = 300;
        chartSize = {900, 500};
    }
    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        InstallKeyStateTracking();
        form->showNormal();
        form->resize(1200, 800);
        QCoreApplication::processEvents();
        Activate();
    }
    TMDIChild *Front()
    {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
    // The next modal dialog runs its own loop and an Escape pressed on its window closes it.
    // The key's release is left to the caller: it reaches no window of the program.
    void EscapeTheNextDialog()
    {
        dialogs.push_back([this](QDialog &d) {
            QPointer<QDialog> dialog = &d;
            QTimer press;
            press.setInterval(5);
            QObject::connect(&press, &QTimer::timeout, &d, [&] {
                if (!dialog || !dialog->isVisible() || !dialog->windowHandle())
                    return;
                // A key reaches a dialog once it has the keyboard; before that, a key sent to
                // its window would be taken by the main window's shortcuts (Escape is Exit
                // there), which no user can do. The offscreen platform activates a shown
                // dialog a little later, so the press waits for it.
                if (QGuiApplication::focusWindow() != dialog->windowHandle()) {
                    dialog->activateWindow();
                    return;
                }
                QTest::keyPress(dialog->windowHandle(), Qt::Key_Escape);
                escapeClosed = !dialog->isVisible();
                if (escapeClosed)
                    press.stop();
            });
            press.start();
            // A dialog that does not take Escape is not waited on.
            QTimer::singleShot(3000, &d, [dialog] {
                if (dialog)
                    dialog->reject();
            });
            const int result = d.exec();
            // The window manager gives the keyboard back to the main window.
            form->activateWindow();
            return result;
        });
    }
    bool escapeClosed = false;
};

struct DialogRoute {
    const char *name;
    void (*open)(EscapeAfterDialog &);
};

const DialogRoute kRoutes[] = {
    {"Calendar", [](EscapeAfterDialog &t) { window_input::Key(t.form.get(), Qt::Key_C); }},
    {"TciReport", [](EscapeAfterDialog &t) { t.Trigger("TCISystemReport1"); }},
    {"ZarvoSetup", [](EscapeAfterDialog &t) { t.Trigger("ZarvoSetup1"); }},
    {"RsiSetup",
     [](EscapeAfterDialog &t) {
         SetKeyOverrideForTesting(HeldKey::Shift, true);
         t.Trigger("RSI1");
         SetKeyOverrideForTesting(HeldKey::Shift, false);
     }},
};

void PrintTo(const DialogRoute &route, std::ostream *out)
{
    *out << route.name;
}

struct EscapeAfterEachDialog : EscapeAfterDialog, ::testing::WithParamInterface<DialogRoute> {
    // The dialog opened, closed by Escape; what it says itself is not the charts' business.
    void EscapeOutOfTheDialog()
    {
        escapeClosed = false;
        EscapeTheNextDialog();
        GetParam().open(*this);
        ASSERT_TRUE(escapeClosed) << "the dialog did not take Escape";
        ASSERT_TRUE(dialogs.empty());
        EXPECT_FALSE(IsKeyDown(HeldKey::Escape));
        boxes.clear();
    }
};

// After the dialog: the period keys work, the close box closes, and single-chart mode
// replaces the chart; every time, and without a box.
TEST_P(EscapeAfterEachDialog, ChartsCloseAndChangeAfterTheDialog)
{
    const std::string gold = Line("Gold", "GC"), corn = Line("Corn", "C");
    form->ItemList = std::make_unique<TStringList>();
    form->ItemList->Add(gold);
    form->ItemList->Add(corn);
    form->ComboBox1->addItem(ToQString(gold));
    form->ComboBox1->addItem(ToQString(corn));
    // Single-chart mode on only where it is tried: its charts open maximised, without a close
    // box of their own.
    if (M("SingleCharts1").Checked())
        window_input::Key(form.get(), Qt::Key_F12);
    ASSERT_FALSE(M("SingleCharts1").Checked());
    ASSERT_TRUE(Open(gold));
    Activate();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(EscapeOutOfTheDialog());
        window_input::Key(form.get(), Qt::Key_W, Qt::ShiftModifier);
        ASSERT_TRUE(Front());
        EXPECT_EQ(Front()->PeriodSuffix, "~W");
        window_input::Key(form.get(), Qt::Key_D, Qt::ShiftModifier);
        ASSERT_TRUE(Front());
        EXPECT_EQ(Front()->PeriodSuffix, "");
        EXPECT_EQ(form->MDIChildCount(), 1);
        EXPECT_TRUE(boxes.empty());
    }

    ASSERT_NO_FATAL_FAILURE(EscapeOutOfTheDialog());
    QMdiSubWindow *sub = form->MDIChildren().front();
    // The pointer comes to the close box from the dialog's place, as the user's does.
    const QPoint box = sub->mapTo(form.get(), window_input::CloseBoxOf(sub));
    QTest::mouseMove(form->windowHandle(), box + QPoint(-200, 200));
    QTest::mouseMove(form->windowHandle(), box);
    window_input::Click(sub, window_input::CloseBoxOf(sub));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->MDIChildCount() == 0; }, 60000));
    EXPECT_TRUE(boxes.empty());

    ASSERT_TRUE(Open(gold));
    window_input::Key(form.get(), Qt::Key_F12);
    ASSERT_TRUE(M("SingleCharts1").Checked());
    ASSERT_NO_FATAL_FAILURE(EscapeOutOfTheDialog());
    form->ComboBox1->setCurrentIndex(1);
    form->ComboBox1Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->MDIChildCount(), 1);
    EXPECT_EQ(form->MDIChildren().front()->windowTitle().toStdString(), corn);
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EscapeAfterEachDialog, ::testing::ValuesIn(kRoutes),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a key map to ask, Escape pressed on a window of the program counts as held for as
// long as that window keeps the keyboard: a chart's close is refused then, without a word. Once
// another window has taken the keyboard (the release went there), the key is up again and the
// chart closes with its save.
TEST_F(EscapeAfterDialog, EscapeCountsAsHeldOnlyWhileItsWindowKeepsTheKeyboard)
{
    TMDIChild *chart = Open(Line("Gold", "GC"));
    ASSERT_TRUE(chart);
    QWidget tool;
    tool.resize(200, 100);
    tool.show();
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    QTest::keyPress(tool.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(IsKeyDown(HeldKey::Escape));
    chart->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MDIChildCount(), 1) << "a close with Escape held is refused";
    EXPECT_FALSE(FileExists(ProgramFile("GC.INI")));
    EXPECT_TRUE(boxes.empty());

    Activate();
    EXPECT_FALSE(IsKeyDown(HeldKey::Escape));
    chart->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_TRUE(FileExists(ProgramFile("GC.INI")));
    EXPECT_TRUE(boxes.empty());
}

} // namespace
