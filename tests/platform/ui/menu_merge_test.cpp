// A form's menus in the frame's menu bar while the form is the active MDI child.
#include "ui/menu_merge.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

std::string Captions(const QMenuBar &bar)
{
    std::string out;
    for (QAction *a : bar.actions()) {
        if (!out.empty())
            out += ",";
        out += a->text().toStdString();
    }
    return out;
}

QMenu *AddMenu(QMenuBar *bar, const char *caption, int group)
{
    QMenu *menu = bar->addMenu(QString::fromLatin1(caption));
    if (group)
        SetMenuGroupIndex(menu->menuAction(), group);
    return menu;
}

// A form with its own (hidden) menu bar, as an MDI child brings it.
struct Form {
    QWidget *widget = nullptr;
    QMenuBar *menu = nullptr;
    QMdiSubWindow *sub = nullptr;
};

struct MenuMergeTest : ::testing::Test {
    std::unique_ptr<QMainWindow> frame;
    QMdiArea *area = nullptr;
    TMenuMerge *merge = nullptr;
    std::string frameOwn;

    void SetUp() override
    {
        frame = std::make_unique<QMainWindow>();
        area = new QMdiArea(frame.get());
        frame->setCentralWidget(area);
        AddMenu(frame->menuBar(), "File", 0);
        AddMenu(frame->menuBar(), "Edit", 0);
        AddMenu(frame->menuBar(), "View", 5);
        AddMenu(frame->menuBar(), "Window", 20);
        frame->menuBar()->addAction(QStringLiteral("Go"))->setProperty("dummy", 1);
        SetMenuGroupIndex(frame->menuBar()->actions().back(), 20);
        frameOwn = Captions(*frame->menuBar());
        merge = new TMenuMerge(frame->menuBar(), frame.get());
        merge->FollowActiveChild(area);
        frame->resize(800, 600);
        frame->show();
        QCoreApplication::processEvents();
    }

    Form AddForm(const std::vector<std::pair<const char *, int>> &menus)
    {
        Form f;
        f.widget = new QWidget;
        f.menu = new QMenuBar(f.widget);
        f.menu->setVisible(false);
        for (const auto &[caption, group] : menus)
            AddMenu(f.menu, caption, group)->addAction(QString::fromLatin1(caption) + " item");
        SetFormMenu(f.widget, f.menu);
        f.sub = area->addSubWindow(f.widget);
        f.sub->show();
        Activate(f);
        return f;
    }
    void Activate(const Form &f)
    {
        area->setActiveSubWindow(f.sub);
        QCoreApplication::processEvents();
    }
    std::string Bar() const { return Captions(*frame->menuBar()); }
};

TEST_F(MenuMergeTest, TheActiveFormsMenusJoinTheFrameByGroupAndLeaveWithIt)
{
    ASSERT_EQ(frameOwn, "File,Edit,View,Window,Go");
    // Group 12 goes between the frame's groups 5 and 20; groups 5 and 0 take the place of the
    // frame's menus of those groups.
    Form a = AddForm({{"Period", 12}, {"Tools", 5}, {"Extra", 0}});
    EXPECT_EQ(Bar(), "Extra,Tools,Period,Window,Go");
    // The entries are the form's own: a click in the frame's bar reaches the form's command.
    EXPECT_EQ(frame->menuBar()->actions()[2], a.menu->actions()[0]);

    Form b = AddForm({{"Chart", 30}});
    EXPECT_EQ(Bar(), "File,Edit,View,Window,Go,Chart");
    Activate(a);
    EXPECT_EQ(Bar(), "Extra,Tools,Period,Window,Go");

    // A form without menus, then none in front: the frame's own bar.
    Form plain;
    plain.widget = new QWidget;
    plain.sub = area->addSubWindow(plain.widget);
    plain.sub->show();
    Activate(plain);
    EXPECT_EQ(Bar(), frameOwn);
    Activate(b);
    EXPECT_EQ(Bar(), "File,Edit,View,Window,Go,Chart");
    b.sub->close();
    plain.sub->close();
    QCoreApplication::processEvents();
    Activate(a);
    EXPECT_EQ(Bar(), "Extra,Tools,Period,Window,Go");
    a.sub->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(area->subWindowList().size(), 0);
    EXPECT_EQ(Bar(), frameOwn);
}

TEST_F(MenuMergeTest, AHiddenMenuStaysOutOfTheBarUntilItIsShown)
{
    Form a = AddForm({{"Period", 12}, {"Tools", 1}});
    QAction *period = a.menu->actions()[0];
    period->setVisible(false);
    EXPECT_EQ(Bar(), "File,Edit,Tools,View,Window,Go");
    // Its item's shortcut does not run either: nothing in a window shows the menu.
    QAction *item = period->menu()->actions()[0];
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+W")));
    int runs = 0;
    QObject::connect(item, &QAction::triggered, [&runs] { ++runs; });
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(runs, 0);

    period->setVisible(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar(), "File,Edit,Tools,View,Period,Window,Go");
    QTest::keyClick(frame.get(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(runs, 1);

    // A menu the form adds while in front joins once the events run.
    AddMenu(a.menu, "Late", 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar(), "File,Edit,Tools,View,Period,Window,Go,Late");
}

TEST_F(MenuMergeTest, AFormDestroyedWhileInFrontGivesTheFrameItsBarBack)
{
    Form a = AddForm({{"Period", 12}});
    ASSERT_EQ(Bar(), "File,Edit,View,Period,Window,Go");
    delete a.menu; // the form's menus go first
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar(), frameOwn);
    EXPECT_EQ(merge->Merged(), nullptr);

    Form b = AddForm({{"Chart", 5}});
    ASSERT_EQ(Bar(), "File,Edit,Chart,Window,Go");
    delete b.sub; // no activation change is reported for the form going
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar(), frameOwn);

    // The merger going restores the frame's bar too.
    AddForm({{"Chart", 5}});
    ASSERT_EQ(Bar(), "File,Edit,Chart,Window,Go");
    delete merge;
    EXPECT_EQ(Bar(), frameOwn);
}

} // namespace
