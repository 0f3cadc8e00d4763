#include "period_commands.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/reopen.h"
#include "chart/view.h"
#include "chart_windows.h"
#include "core/error.h"
#include "core/text.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/mdi.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>

#include <cmath>
#include <optional>

namespace commands
{

namespace
{

void Add(const char *name, std::vector<std::string> menus, std::vector<std::string> buttons,
         std::function<void(TMainForm &)> run)
{
    InstallCommand({name, std::move(menus), std::move(buttons), std::move(run)});
}

enum class Period { Daily, Weekly, Monthly, Quarterly, Yearly };

struct PeriodFlags {
    bool daily, weekly, monthly, quarterly, yearly, intraday = false;
};

PeriodFlags FlagsOf(const TMDIChild &c)
{
    return {c.Daily, c.Weekly, c.Monthly, c.Quarterly, c.Yearly, c.IntraDay};
}

void SetFlags(TMDIChild &c, const PeriodFlags &f)
{
    c.IntraDay = f.intraday;
    c.Daily = f.daily;
    c.Weekly = f.weekly;
    c.Monthly = f.monthly;
    c.Quarterly = f.quarterly;
    c.Yearly = f.yearly;
}

const char *CodeOf(Period p)
{
    switch (p) {
    case Period::Weekly:
        return "~W";
    case Period::Monthly:
        return "~M";
    case Period::Quarterly:
        return "~Q";
    case Period::Yearly:
        return "~Y";
    default:
        return "~D";
    }
}

// The live source changes the period inside the open chart, and has no quarterly or yearly
// bars.
void LivePeriod(TMainForm &main, TMDIChild &c, Period p)
{
    switch (p) {
    case Period::Daily:
        c.Daily1Click(&main);
        return;
    case Period::Weekly:
        c.Weekly1Click(&main);
        return;
    case Period::Monthly:
        c.Monthly1Click(&main);
        return;
    case Period::Quarterly:
        MessageBox("Quarterly Data not available from eSignal", "WARNING", MB_ICONWARNING);
        return;
    case Period::Yearly:
        MessageBox("Yearly Data not available from eSignal", "WARNING", MB_ICONWARNING);
        return;
    }
}

// The chart in front closed (saving its new period) and its item opened again in that period.
void ChangePeriod(TMainForm &main, Period p)
{
    TMDIChild *c = ActiveChart(main);
    if (!c)
        return;
    if (DataType == 12) {
        LivePeriod(main, *c, p);
        return;
    }
    // The chart closes with its new period's flags, so that its period-free file names the
    // period it opens in again.
    const PeriodFlags before = FlagsOf(*c);
    SetFlags(*c, {p == Period::Daily, p == Period::Weekly, p == Period::Monthly,
                  p == Period::Quarterly, p == Period::Yearly});
    QPointer<TMDIChild> guard = c;
    if (!chart::ReopenChart(main, *c, {.period = CodeOf(p), .afterClose = {}}) && guard) {
        // The chart would not close: it keeps the period it shows, so that a later close
        // does not store a period its bars are not in.
        SetFlags(*guard, before);
    }
}

void Print(TMainForm &main, bool allPages)
{
    if (ChartCount(main) == 0)
        return;
    TMDIChild *c = ActiveChart(main);
    if (!c)
        return;
    if (allPages)
        c->PrintAllPages();
    else
        c->PrintActiveChart();
}

// The double click's re-zoom: the chart in front reloaded to end at the bar under the mouse.
void ReZoom(TMainForm &main)
{
    TMDIChild *c = ActiveChart(main);
    if (!c || !c->Bars || c->MouseBarValue == 0)
        return;
    c->Chart1->SetZoomed(false);
    c->Chart1->Zoom->SetActive(false);
    c->Chart1->Zoom->Allow = false;
    const double whole = std::trunc(c->MouseBarValue);
    if (whole >= 0 && whole < c->Bars->Count()) {
        const int bar = static_cast<int>(whole);
        long long day = 0;
        if (c->IntraDay)
            c->CutDate = bar;
        else if (chart::LabelToDay(c->Bars->XLabel(bar), day))
            c->CutDate = static_cast<double>(day);
    }
    c->CursorBar = -1;
    // Zooming is allowed again however the rebuild ends; its error goes on to the handler.
    struct ZoomBack {
        TMDIChild *c;
        ~ZoomBack()
        {
            c->Chart1->Zoom->SetActive(false);
            c->Chart1->Zoom->Allow = true;
        }
    } zoomBack{c};
    c->RecalcChart(QCoreApplication::instance());
}

} // namespace

void ErrorCheck1Click(TMainForm &)
{
    // Left to the application-wide handler on purpose: this is how its box is checked.
    throw Exception("ErrorCheck: an error raised on purpose");
}

void InstallPeriodCommands()
{
    Add("OvcSpeedButton7Click", {"Daily1"}, {"OvcSpeedButton7"},
        [](TMainForm &main) { ChangePeriod(main, Period::Daily); });
    Add("OvcSpeedButton8Click", {"Weekly1"}, {"OvcSpeedButton8"},
        [](TMainForm &main) { ChangePeriod(main, Period::Weekly); });
    Add("OvcSpeedButton9Click", {"Monthly1"}, {"OvcSpeedButton9"},
        [](TMainForm &main) { ChangePeriod(main, Period::Monthly); });
    Add("OvcSpeedButton10Click", {"Quarterly1"}, {"OvcSpeedButton10"},
        [](TMainForm &main) { ChangePeriod(main, Period::Quarterly); });
    Add("OvcSpeedButton11Click", {"Yearly1"}, {"OvcSpeedButton11"},
        [](TMainForm &main) { ChangePeriod(main, Period::Yearly); });
    Add("ToolButton2Click", {"FileCloseItem"},
        {"ToolButton2", "OvcSpeedButton1", "OvcSpeedButton6", "OvcSpeedButton21",
         "OvcSpeedButton32"},
        [](TMainForm &main) { Print(main, false); });
    Add("PrintallPages1Click", {"PrintallPages1"}, {}, [](TMainForm &main) { Print(main, true); });
    Add("RefreashallOpenwindows1Click", {"RefreshAllOpenWindows1"}, {},
        [](TMainForm &main) { main.RefreashallOpenwindows1Click(); });
    Add("OnChartReZoom", {}, {}, ReZoom);
    Add("ErrorCheck1Click", {"ErrorCheck1"}, {}, ErrorCheck1Click);
}

} // namespace commands
