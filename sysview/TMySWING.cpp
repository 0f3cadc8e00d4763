/*
 * Runs the swing system over a chart's bars and shows its stops as points and its entries as a
 * line. Calculate reads the colours and the limit, asks for a limit when there is none, and turns
 * the per-bar results into series points whose x is the bar index. It then keeps the per-bar
 * arrays, and SeriesClick looks up the clicked bar in them to report entry and stop. A click
 * therefore shows figures from the last completed calculation.
 */
#include "TMySWING.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/chart_ini_writer.h"
#include "chart/contract_price.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "shell/main_form.h"
#include "shell/main_window_state.h"
#include "sysview/swing_compute.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace charting;

namespace sysview
{
namespace
{
// A static inside a function is built on first use, so the prompt can be set at any point of
// start-up without depending on initialisation order.
std::function<void(TMDIChild &)> &LimitPrompt()
{
    static std::function<void(TMDIChild &)> prompt;
    return prompt;
}
} // namespace

void SetSwingLimitPrompt(std::function<void(TMDIChild &)> prompt)
{
    LimitPrompt() = std::move(prompt);
}

double ReadSwingLimit(const TMDIChild &chart)
{
    // The limit is a size held as a float: a number below 0 or beyond a float's range (which
    // the setup dialog refuses) is no limit yet.
    const double limit = chart_ini::ReadSwingLimit(chart, 0);
    // NaN fails the first comparison, so it ends as 0 just like -5 or 1e39, which is beyond a
    // float's range of about 3.4e38. Calculate takes 0 as the sign to ask the user.
    return limit >= 0 && limit <= std::numeric_limits<float>::max() ? limit : 0;
}
} // namespace sysview

namespace
{
template <class S> void SetUpSwingSeries(S &s, TMDIChild *owner)
{
    s.SetParentChart(owner->Chart1);
    s.SetHorizAxis(owner->Chart1->BottomAxis);
    s.SetVertAxis(owner->Chart1->RightAxis);
    s.Marks.Visible = false;
    s.ShowInLegend = false;
    s.XValues.DateTime = true;
    s.Pointer.Draw3D = false;
    s.Pointer.HorizSize = s.Pointer.VertSize = 2;
    s.Pen.Width = 2;
    s.Cursor = Qt::PointingHandCursor;
    s.OnBeforeDrawValues = [owner](TChartSeries *x) { owner->AllBeforeDrawValues(x); };
    s.OnAfterDrawValues = [owner](TChartSeries *x) { owner->AllAfterDrawValues(x); };
}
} // namespace

TMySWING::TMySWING(TMDIChild *owner) : Owner(owner)
{
    entryLine_ = std::make_unique<TLineSeries>();
    EntryLine = entryLine_.get();
    EntryLine->SetName("SwingEntry");
    SetUpSwingSeries(*EntryLine, owner);
    sarPoints_ = std::make_unique<TPointSeries>();
    SarPoints = sarPoints_.get();
    SarPoints->SetName("SwingSAR");
    SetUpSwingSeries(*SarPoints, owner);
    SarPoints->Pointer.Visible = true;
    auto click = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y) {
        SeriesClick(s, i, b, sh, x, y);
    };
    EntryLine->OnClick = click;
    SarPoints->OnClick = click;
}

TMySWING::~TMySWING()
{
    for (TChartSeries *s :
         {static_cast<TChartSeries *>(EntryLine), static_cast<TChartSeries *>(SarPoints)}) {
        s->OnBeforeDrawValues = nullptr;
        s->OnAfterDrawValues = nullptr;
    }
}

void TMySWING::Clear()
{
    EntryLine->Clear();
    SarPoints->Clear();
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back, which matters on
    // long charts.
    SarByBar.clear();
    SarByBar.shrink_to_fit();
    EntryByBar.clear();
    EntryByBar.shrink_to_fit();
}

void TMySWING::Calculate()
{
    // Settings: a file that cannot be read leaves what was read before it.
    try {
        TIniFile ini(ProgramFolder() + (MainForm ? MainForm->SettingsIniName : "ZV175.ini"));
        Color1 = ini.ReadInteger("SWING", "Color1", 65280);
        Color2 = ini.ReadInteger("SWING", "Color2", 255);
        Color3 = ini.ReadInteger("SWING", "Color3", 0xFFFFFF);
        DispEntryLine = ini.ReadBool("SWING", "DispEntryLine", true);
    } catch (const std::exception &) {
    }
    SwingLimit = sysview::ReadSwingLimit(*Owner);
    // The user is asked once at most. Calling an empty std::function would throw, hence the test.
    // If the limit is still 0 afterwards, the run goes ahead with 0.
    if (SwingLimit == 0) {
        // The dialog edits this chart's limit, whichever chart is in front.
        if (auto &prompt = sysview::LimitPrompt())
            prompt(*Owner);
        SwingLimit = sysview::ReadSwingLimit(*Owner);
    }

    // Emptied before the check for bars, so that a chart without bars does not keep showing old
    // points.
    EntryLine->Clear();
    SarPoints->Clear();
    TMyCandleSeries *bars = Owner->Bars.get();
    if (!bars)
        return;
    sysview::SwingRun run =
        sysview::RunSwingSystem({bars->OpenValues.Values(), bars->HighValues.Values(),
                                 bars->LowValues.Values(), bars->CloseValues.Values()},
                                SwingLimit);
    ValidBars = run.validBars;
    Position = run.finalPosition;
    // The points go to the series in one step each: a stop on nearly every bar makes a
    // million points on a long chart.
    std::vector<double> x, y;
    std::vector<TColor> colours;
    x.reserve(run.sarByBar.size());
    y.reserve(run.sarByBar.size());
    colours.reserve(run.sarByBar.size());
    for (size_t i = 0; i < run.sarByBar.size(); ++i) {
        const int position = run.position[i];
        // Bars without a stop or without a position get no point. A stop of 101.5 at bar 7 with
        // position -1 becomes the point (7, 101.5) in Color2.
        if (run.sarByBar[i] > 0 && position != 0) {
            x.push_back(static_cast<double>(i));
            y.push_back(run.sarByBar[i]);
            colours.push_back(position > 0 ? Color1 : Color2);
        }
    }
    SarPoints->AddXYs(x, y, colours);
    if (DispEntryLine) {
        x.clear();
        y.clear();
        // Bars without an entry are left out, not plotted as zero, so the line joins the
        // neighbouring entries directly and does not drop to the bottom of the chart.
        for (size_t i = 0; i < run.entryByBar.size(); ++i)
            if (run.entryByBar[i] > 0) {
                x.push_back(static_cast<double>(i));
                y.push_back(run.entryByBar[i]);
            }
        // Resizes the colour list from the number of stops to the number of entries, as each point
        // needs its own colour.
        colours.assign(x.size(), Color3);
        EntryLine->AddXYs(x, y, colours);
    }
    // Moved only now because the loops above still read both arrays.
    SarByBar = std::move(run.sarByBar);
    EntryByBar = std::move(run.entryByBar);
}

void TMySWING::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int X, int)
{
    Owner->setFocus();
    if (Button == mbRight) {
        main_window::RunCommand("SwingSystem1Click", true);
        return;
    }
    if (Button != mbLeft || !Owner->Bars)
        return;
    // Adding a half before truncating picks the nearest bar: 41.6 becomes 42.1 and gives 42, while
    // 41.4 becomes 41.9 and gives 41. The finite test must precede the cast, since converting NaN
    // or infinity to long is undefined.
    const double x = Owner->Bars->XScreenToValue(X) + 0.5;
    if (!std::isfinite(x))
        return;
    const long b = static_cast<long>(std::trunc(x));
    // A click beside the bars of the run names no bar: nothing to show.
    if (b < 0 || b >= static_cast<long>(SarByBar.size()))
        return;
    const std::string when = FormatDateTime("c", Owner->BarToDateTime(static_cast<double>(b)));
    // The range check was made against SarByBar, and the same b indexes EntryByBar, so the two
    // arrays must keep equal lengths.
    MessageBox(Format("SWING SYSTEM \rLimit Pts. %.2f\r\r%s\r\r Entry =  %s\r SAR   =  %s",
                      SwingLimit, when, chart::PriceText(*Owner, EntryByBar[b]),
                      chart::PriceText(*Owner, SarByBar[b])),
               ApplicationTitle(), MB_OK);
}
