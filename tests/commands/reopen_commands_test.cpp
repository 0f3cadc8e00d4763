// Every command that closes a chart and opens its item again in its place, run on a chart that
// is not the one opened last, among two and among twelve charts: the chart that comes back is
// the same item, in the period the command means, at the window's place and in its place in
// the stack; every other chart is the same window where it was, no chart file but the chart's
// own changes, and no box warns of a second copy.
#include "chart/TMDIChild.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"
#include "shell/main_form.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/window_input.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using fixture::Line;

struct ReopenCommands : fixture::MainWindowTest {
    ReopenCommands()
    {
        barCount = 300;
        // Each window keeps the place the area gives it.
        chartSize = QSize();
    }

    struct Window {
        std::string title;
        QRect place;
        QMdiSubWindow *sub;
        std::string period;
    };
    std::vector<Window> Windows() const
    {
        std::vector<Window> all;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::StackingOrder)) {
            auto *c = qobject_cast<TMDIChild *>(w->widget());
            all.push_back({FromQString(w->windowTitle()), w->geometry(), w,
                           c ? c->ChildrenPeriodCode() : std::string()});
        }
        return all;
    }
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto &e : fs::directory_iterator(dir.path().toStdString()))
            if (e.is_regular_file())
                ReadWholeFile(e.path().string(), files[e.path().filename().string()]);
        return files;
    }
    void ToFront(QMdiSubWindow *sub)
    {
        form->MdiArea->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        sub->widget()->setFocus();
    }
    bool WarnedOfCopies() const
    {
        for (const MessageBoxRequest &b : boxes)
            if (b.text.find("multiple copies") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ReopenCommands, EachBringsBackTheSameChartInItsPlaceAmongTheOthers)
{
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    const struct {
        const char *name;
        std::function<void(ReopenCommands &)> run;
    } commands[] = {
        {"Clear Studies", [](ReopenCommands &t) { t.Trigger("ClearStudies1"); }},
        // A period key and back: Shift+W, Shift+D on a daily chart, the other way round on
        // the weekly one.
        {"a period key and back",
         [](ReopenCommands &t) {
             auto *front = qobject_cast<TMDIChild *>(t.form->MdiArea->activeSubWindow()->widget());
             const bool weekly = front && front->Weekly;
             window_input::Key(t.form.get(), weekly ? Qt::Key_D : Qt::Key_W, Qt::ShiftModifier);
             window_input::Key(t.form.get(), weekly ? Qt::Key_W : Qt::Key_D, Qt::ShiftModifier);
         }},
        {"Save Template", [](ReopenCommands &t) { t.Trigger("SaveTemplate1"); }},
        {"Get Template", [](ReopenCommands &t) { t.Trigger("GetTemplate1"); }},
        {"Refresh All", [](ReopenCommands &t) { t.Trigger("RefreshAllOpenWindows1"); }},
    };
    for (const int count : {2, 12}) {
        SCOPED_TRACE(std::to_string(count) + " charts");
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        for (int i = 0; i < count; ++i) {
            const std::string name = "Item " + std::to_string(100 + i);
            // Each daily chart placed by a session before, as its close stores it.
            AtomicWriteFile(ProgramFile("I" + std::to_string(100 + i) + ".INI"),
                            "[" + name + " FormState]\r\nLeft=" + std::to_string(10 * i) +
                                "\r\nTop=" + std::to_string(5 * i) +
                                "\r\nWidth=500\r\nHeight=300\r\nShowCmd=1\r\n");
            ASSERT_TRUE(Open(Line(name, "I" + std::to_string(100 + i))));
        }
        // Cascaded, each window a step further and as wide as the cascade makes it.
        Trigger("WindowCascadeItem");
        // One chart weekly, so that a period of its own comes back as well as the daily one.
        const std::vector<Window> opened = Windows();
        ToFront(opened[1].sub);
        window_input::Key(form.get(), Qt::Key_W, Qt::ShiftModifier);
        ASSERT_EQ(form->MDIChildCount(), count);
        for (const auto &command : commands) {
            for (const size_t which : {size_t(0), size_t(count / 2 - 1)}) {
                SCOPED_TRACE(std::string(command.name) + " on window " + std::to_string(which));
                // The window of the stack at `which` from the back, or the next one up when
                // that one was opened last (by the command before).
                std::vector<Window> before = Windows();
                QMdiSubWindow *last = form->MdiArea->subWindowList(QMdiArea::CreationOrder).back();
                const size_t at = before[which].sub == last ? which + 1 : which;
                ASSERT_LT(at, before.size());
                const Window target = before[at];
                ToFront(target.sub);
                before = Windows();
                const std::map<std::string, std::string> files = Files();
                const std::string symbol = TrimRight(target.title.substr(21));
                boxes.clear();
                command.run(*this);
                QCoreApplication::processEvents();
                EXPECT_FALSE(WarnedOfCopies());
                EXPECT_FALSE(form->PeriodChange);
                EXPECT_TRUE(form->PendingPeriod.empty()) << form->PendingPeriod;
                const std::vector<Window> after = Windows();
                ASSERT_EQ(after.size(), before.size());
                for (size_t i = 0; i < after.size(); ++i) {
                    SCOPED_TRACE(before[i].title);
                    EXPECT_EQ(after[i].title, before[i].title);
                    EXPECT_EQ(after[i].place, before[i].place);
                    EXPECT_EQ(after[i].period, before[i].period);
                    if (before[i].title != target.title) {
                        EXPECT_EQ(after[i].sub, before[i].sub);
                    }
                }
                ASSERT_TRUE(form->MdiArea->activeSubWindow());
                EXPECT_EQ(FromQString(form->MdiArea->activeSubWindow()->windowTitle()),
                          target.title);
                // No file of another chart was written; the command's own are the chart's own
                // and the template's.
                const std::map<std::string, std::string> now = Files();
                for (const auto &[name, text] : files) {
                    if (name.rfind(symbol, 0) == 0 || name.rfind("template", 0) == 0)
                        continue;
                    ASSERT_TRUE(now.count(name)) << name;
                    EXPECT_EQ(now.at(name), text) << name;
                }
            }
        }
    }
}

} // namespace
