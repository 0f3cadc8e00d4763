#include "window_commands.h"

#include "chart/TMDIChild.h"
#include "chart/view.h"
#include "chart_windows.h"
#include "core/files.h"
#include "core/shell_open.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/mdi.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>

namespace commands
{

namespace
{
void Add(const char *name, std::vector<std::string> menus, std::vector<std::string> buttons,
         std::function<void(TMainForm &)> run)
{
    InstallCommand({name, std::move(menus), std::move(buttons), std::move(run)});
}

// In single-chart mode the item list steps: the next or previous line opens in place of the
// chart shown (at either end the same line opens again).
void StepChart(TMainForm &main, bool next)
{
    if (main.Menu("SingleCharts1")->Checked()) {
        QComboBox *combo = main.ComboBox1;
        const int index = combo->currentIndex();
        if (next && index < combo->count() - 1)
            combo->setCurrentIndex(index + 1);
        else if (!next && index > 0)
            combo->setCurrentIndex(index - 1);
        main.ComboBox1Click();
        return;
    }
    if (next)
        main.MdiArea->activateNextSubWindow();
    else
        main.MdiArea->activatePreviousSubWindow();
}

// A paging command on the chart in front.
void Page(TMainForm &main, void (*page)(TMDIChild &))
{
    if (ChartCount(main) == 0)
        return;
    TMDIChild *c = ActiveChart(main);
    if (!c || !c->Bars)
        return;
    page(*c);
    c->Chart1->Repaint();
}

} // namespace

void InstallWindowCommands()
{
    Add("ToolButton8Click", {"WindowCascadeItem"}, {"ToolButton8"},
        [](TMainForm &main) { CascadeMdiChildren(*main.MdiArea); });
    Add("ToolButton10Click", {"WindowTileItem"}, {"ToolButton10"}, [](TMainForm &main) {
        // Horizontal tiling: the charts one above the other, each the full width.
        const auto windows = main.MDIChildren();
        const QRect area = main.MdiArea->viewport()->rect();
        const int n = static_cast<int>(windows.size());
        for (int i = 0; i < n; ++i) {
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            windows[size_t(i)]->showNormal();
            windows[size_t(i)]->setGeometry(0, top, area.width(), bottom - top);
        }
    });
    Add("ToolButton11Click", {"WindowTileItem2"}, {"ToolButton11"}, [](TMainForm &main) {
        // Vertical tiling: the charts side by side, each the full height.
        const auto windows = main.MDIChildren();
        const QRect area = main.MdiArea->viewport()->rect();
        const int n = static_cast<int>(windows.size());
        for (int i = 0; i < n; ++i) {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            windows[size_t(i)]->showNormal();
            windows[size_t(i)]->setGeometry(left, 0, right - left, area.height());
        }
    });
    Add("ToolButton12Click", {"NextChart1"}, {"ToolButton12"},
        [](TMainForm &main) { StepChart(main, true); });
    Add("ToolButton13Click", {"PreviousChart1"}, {"ToolButton13"},
        [](TMainForm &main) { StepChart(main, false); });
    Add("PageDown1Click", {"PageDown1"}, {"ToolButton18"},
        [](TMainForm &main) { Page(main, chart::PageLeft); });
    Add("PageUp1Click", {"PageUp1"}, {"ToolButton19"},
        [](TMainForm &main) { Page(main, chart::PageRight); });
    Add("LastDate1Click", {"LastDate1"}, {}, [](TMainForm &main) { Page(main, chart::LastDate); });
    Add("FirstDate1Click", {"FirstDate1"}, {},
        [](TMainForm &main) { Page(main, chart::FirstDate); });
    Add("FileExit1Execute", {"FileExitItem"}, {"ToolButton5"},
        [](TMainForm &main) { main.FileExit1Execute(); });
    Add("Contents1Click", {"Contents1"}, {}, [](TMainForm &) {
        // Without the help file, or a viewer for it, F1 says so once and points to the
        // ReadMe file, which every build ships.
        const std::string path = ProgramFile("Help/zv.chm");
        std::error_code error;
        const bool there = std::filesystem::is_regular_file(path, error);
        auto tell = [path, there] {
            MessageBox((there ? "The help file " + path + " could not be opened."
                              : "There is no help file " + path + ".") +
                           "\r\rHelp > ReadMe File shows how the program is used.",
                       ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
        };
        // The desktop's handler may start and then find no viewer for the file; it says so
        // only as it ends.
        if (!there || !ShellOpen(path, tell))
            tell();
    });
    Add("OvcNotebook1Click", {}, {}, [](TMainForm &main) {
        if (ChartCount(main) == 0)
            return;
        // The chart stays in front: its modes end, a tool being placed goes on with its prompt.
        if (TMDIChild *c = FirstChart(main)) {
            c->FormDeactivate(c, false);
            c->CursorBar = -1;
            c->FormActivate(c);
        }
    });
}

} // namespace commands
