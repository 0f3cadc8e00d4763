#include "TMyAL.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/interaction.h"
#include "chart/kinds.h"
#include "chart/pick.h"
#include "chart/rubber_band.h"
#include "shell/main_window_state.h"
#include "tools/dialogs/TfrmALsetup.h"
#include "tools/dialogs/color_panel.h"
#include "tools/tool_view.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QTimer>

#include <cmath>

using namespace charting;

namespace
{
// A point of a pitchfork: a bar position and a price.
struct Pivot {
    double x = 0, p = 0;
};

Pivot Beyond(const Pivot &from, const Pivot &e, const Pivot &l, double halfSpacings)
{
    return {from.x + halfSpacings * (l.x - e.x) / 2, from.p + halfSpacings * (l.p - e.p) / 2};
}

// Bar positions per price unit from `o` to the midpoint; 0 for a level midpoint (and for a
// slope that is no number).
double Slope(const Pivot &o, const Pivot &mid)
{
    const double dp = mid.p - o.p;
    if (dp == 0)
        return 0;
    const double s = (mid.x - o.x) / dp;
    return std::isfinite(s) ? s : 0;
}

// The setup command of the main window, run as for a right click on a line.
void RunSetupCommand()
{
    main_window::RunCommand("AndrewsLines1Click", true);
}

TMyAL *Current(TMDIChild &c)
{
    const auto &list = c.AndrewsLines;
    return list.Index >= 0 ? list[static_cast<size_t>(list.Index)] : nullptr;
}
} // namespace

TMyAL::TMyAL(TMDIChild *owner) : Owner(owner)
{
    if (!owner || !owner->Chart1)
        return;
    TChart *chart = owner->Chart1;
    auto make = [&](TPenStyle style, bool clickable) {
        auto s = std::make_unique<TLineSeries>();
        s->SetParentChart(chart);
        s->SetHorizAxis(chart->BottomAxis);
        s->SetVertAxis(chart->RightAxis);
        s->Marks.Visible = false;
        s->ShowInLegend = false;
        s->XValues.DateTime = true;
        s->Pointer.Visible = false;
        s->Pointer.Draw3D = false;
        s->Pen.Style = style;
        s->OnBeforeDrawValues = [owner](TChartSeries *x) { owner->AllBeforeDrawValues(x); };
        s->OnAfterDrawValues = [owner](TChartSeries *x) { owner->AllAfterDrawValues(x); };
        if (clickable) {
            s->Cursor = Qt::PointingHandCursor;
            s->OnClick = [this](TChartSeries *sender, int index, TMouseButton button,
                                TShiftState shift, int x,
                                int y) { SeriesClick(sender, index, button, shift, x, y); };
        }
        return s;
    };
    LateParallel = make(psDash, true);
    Median = make(psSolid, true);
    EarlyParallel = make(psDash, true);
    HighWarnings = make(psDash, false);
    LowWarnings = make(psDash, false);
    DragTool = std::make_unique<TDragPointTool>();
    DragTool->SetParentChart(chart);
    DragTool->Series = Median.get();
    DragTool->SetActive(false);
    DragTool->Style = dsBoth;
    DragTool->OnDrag = [this](TDragPointTool *t, int index) { DragPoint(t, index); };
}

// The drag tool goes before the series it is bound to.
TMyAL::~TMyAL() = default;

bool TMyAL::Read(TCustomIniFile &ini, const std::string &section)
{
    bool usable = tool_fields::Read(*this, ini, section);
    // A pivot dated 0 (or a word, which reads as 0) lies on no bar of any chart: the
    // pitchfork would never be drawn nor clicked, and be written back so at every close.
    for (TDateTime date : {DateA, DateB, DateC})
        if (!(date > 0))
            usable = false;
    // A stored count or width the setup dialog cannot give is its default: two billion
    // warning lines, or a pen two billion pixels wide, would never be drawn.
    auto option = [](std::int32_t &v, std::int32_t fallback) {
        if (v < 0 || v > kLargestOption)
            v = fallback;
    };
    option(WarnNum, 0);
    option(WidthC, 1);
    option(WidthHL, 1);
    option(WidthWarn, 1);
    return usable;
}

void TMyAL::Clear()
{
    for (auto *s : {LateParallel.get(), Median.get(), EarlyParallel.get(), HighWarnings.get(),
                    LowWarnings.get()})
        if (s)
            s->Clear();
}

void TMyAL::Hide()
{
    for (auto *s : {LateParallel.get(), Median.get(), EarlyParallel.get(), HighWarnings.get(),
                    LowWarnings.get()})
        if (s)
            s->SetActive(false);
    if (DragTool)
        DragTool->SetActive(false);
}

void TMyAL::Calculate()
{
    if (!Owner || !Median)
        return;
    tools::WithToolSettings([&](TIniFile &ini) {
        MedianColor = ini.ReadInteger("AndrewsLines", "Color", 255);
        ParallelColor = ini.ReadInteger("AndrewsLines", "ColorHL", 255);
        WarningColor = ini.ReadInteger("AndrewsLines", "ColorW", 255);
    });
    Owner->AndrewsDragged = false;
    Lay();
}

void TMyAL::Lay()
{
    if (!Owner || !Median)
        return;
    LinesEnd = Owner->Chart1->BottomAxis->Maximum();
    EarlyParallel->SetSeriesColor(ParallelColor);
    LateParallel->SetSeriesColor(ParallelColor);
    Median->SetSeriesColor(MedianColor);
    HighWarnings->SetSeriesColor(WarningColor);
    LowWarnings->SetSeriesColor(WarningColor);
    EarlyParallel->Pen.Width = LateParallel->Pen.Width = WidthHL;
    Median->Pen.Width = WidthC;
    HighWarnings->Pen.Width = LowWarnings->Pen.Width = WidthWarn;

    // A pivot whose date no bar of the chart answers (a pitchfork still being picked, or one
    // whose bars are not loaded) would stand at bar 0: the pitchfork is not drawn, and keeps
    // its dates for the bars that answer them.
    Owner->ToolBarDates.Prepare(*Owner);
    for (TDateTime date : {DateA, DateB, DateC})
        if (!Owner->ToolBarDates.Has(*Owner, date))
            return;
    BarA = static_cast<std::int32_t>(std::trunc(Owner->DateTimeToBar(DateA)));
    BarB = static_cast<std::int32_t>(std::trunc(Owner->DateTimeToBar(DateB)));
    BarC = static_cast<std::int32_t>(std::trunc(Owner->DateTimeToBar(DateC)));

    Pivot o{static_cast<double>(BarC), PriceC};
    const Pivot a{static_cast<double>(BarA), PriceA}, b{static_cast<double>(BarB), PriceB};
    // Pivots on the same bar: B is taken as the earlier.
    const Pivot e = BarA < BarB ? a : b;
    const Pivot l = BarA < BarB ? b : a;
    const Pivot mid{(e.x + l.x) / 2, (e.p + l.p) / 2};
    double s = Slope(o, mid);
    if (SchiffML || ModSchiff) {
        // Half-way towards the higher reaction pivot when the median rises, towards the lower
        // when it falls; ties go to the earlier pivot.
        const Pivot &h = s >= 0 ? (e.p >= l.p ? e : l) : (e.p <= l.p ? e : l);
        o.p += (h.p - o.p) / 2;
        if (ModSchiff)
            o.x += (h.x - o.x) / 2;
        s = Slope(o, mid);
    }

    const double mx = LinesEnd;
    // A line runs on from its pivot, never back: of a pivot right of the page (placed on
    // blank bars further on) it goes a bar on, out of sight, until a page shows it.
    auto line = [&](TLineSeries &series, const Pivot &start) {
        const double end = std::max(mx, start.x + 1);
        series.AddXY(start.x, start.p);
        series.AddXY(end, s == 0 ? start.p : start.p + (end - start.x) / s);
    };
    // Warning lines, the outermost first. Between two lines a null point keeps the series
    // from joining one line's end to the next line's start.
    auto warnings = [&](TLineSeries &series, const Pivot &from, double sign) {
        for (int i = WarnNum; i >= 1; --i) {
            if (series.Count() > 0)
                series.AddNullXY(series.XValue(series.Count() - 1),
                                 series.YValue(series.Count() - 1));
            line(series, Beyond(from, e, l, sign * i));
        }
    };
    const bool rising = l.p > e.p;
    line(*LateParallel, l);
    if (WarnBoth || WarnHigh)
        warnings(*HighWarnings, rising ? l : e, rising ? 1 : -1);
    line(*Median, o);
    line(*EarlyParallel, e);
    if (WarnBoth || WarnLow)
        warnings(*LowWarnings, rising ? e : l, rising ? -1 : 1);
}

bool TMyAL::Hit(int x, int y) const
{
    for (const TLineSeries *s : {Median.get(), LateParallel.get(), EarlyParallel.get()})
        if (s && s->Active() && s->Clicked(x, y) >= 0)
            return true;
    return false;
}

void TMyAL::SeriesClick(TChartSeries *Sender, int, TMouseButton Button, TShiftState, int, int)
{
    TMDIChild &c = *Owner;
    c.setFocus();
    if (c.AndrewsPick)
        return;
    if (!c.Chart1->hasFocus()) {
        MessageBox("This chart must have focus\rto do this.", "Focus Error", MB_OK | MB_ICONERROR);
        return;
    }
    auto &list = c.AndrewsLines;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->Owns(Sender)) {
            list.Index = static_cast<int>(i);
            break;
        }
    for (auto &al : list)
        if (al && al->Armed() && !c.AndrewsDragged && c.AndrewsClickReleased)
            al->Disarm();
    if (Button == mbRight) {
        // The dialog may remove this pitchfork; it is freed only after this event.
        RunSetupCommand();
        return;
    }
    if (Button != mbLeft)
        return;
    if (SchiffML || ModSchiff) {
        // A Schiff pitchfork is never dragged: its lines do not start at its pivots.
        RunSetupCommand();
        return;
    }
    for (auto &al : list)
        if (al && al->Armed())
            return;
    DragTool->SetActive(true);
    DragTool->Style = dsBoth;
    DragTool->OnDrag = [this](TDragPointTool *t, int index) { DragPoint(t, index); };
    DragTool->Series = Sender;
    static_cast<TLineSeries *>(Sender)->Pointer.Visible = true;
    c.AndrewsClickReleased = false;
    c.Chart1->Invalidate();
}

void TMyAL::DragPoint(TDragPointTool *, int)
{
    Owner->AndrewsDragged = true;
}

void TMyAL::Disarm()
{
    if (!DragTool)
        return;
    DragTool->SetActive(false);
    for (auto *s : {LateParallel.get(), Median.get(), EarlyParallel.get()})
        if (s == DragTool->Series)
            s->Pointer.Visible = false;
}

TDateTime TMyAL::PivotDate(int px) const
{
    const TMyCandleSeries &bars = *Owner->Bars;
    const double half = Owner->IntraDay ? 0 : 0.5;
    const double bar = bars.XScreenToValue(px);
    if (const TDateTime date = Owner->BarToDateTime(bar + half); date > 0)
        return date;
    // Half a bar on, the room right of the last bar's middle rounds to the bar after it,
    // which the chart does not have.
    const int count = bars.Count();
    if (count == 0 || bars.CalcXPosValue(count) < px)
        return 0;
    return Owner->BarToDateTime(count - 1 + half);
}

void TMyAL::PivotsFromPicks()
{
    const TMyCandleSeries &bars = *Owner->Bars;
    auto pivot = [&](int px, int py, TDateTime &date, double &price) {
        if (const TDateTime at = PivotDate(px); at > 0)
            date = at;
        price = bars.YScreenToValue(py);
    };
    pivot(Pick1X, Pick1Y, DateC, PriceC);
    pivot(Pick2X, Pick2Y, DateB, PriceB);
    pivot(Pick3X, Pick3Y, DateA, PriceA);
}

namespace tools
{
namespace
{
// The three lines of a pitchfork being picked, in pixels, from pivot 1 (the handle).
void DrawFork(TMDIChild &c, const TMyAL &t)
{
    const int right = c.Chart1->BottomAxis->CalcXPosValue(c.Chart1->BottomAxis->Maximum());
    chart::DrawPitchforkLines(*c.Chart1->Canvas, t.Pick1X, t.Pick1Y, t.Pick2X, t.Pick2Y, t.Pick3X,
                              t.Pick3Y, right);
}

bool PickPress(TMDIChild &c, TMyAL &t, int x, int y)
{
    c.Chart1->Zoom->Allow = false;
    // A press on no bar (right of the price axis's edge at the chart's end) fixes no pivot:
    // the prompt stays.
    if (t.PickStep < 3 && !(t.PivotDate(x) > 0))
        return true;
    switch (t.PickStep) {
    case 0:
        t.Pick1X = x;
        t.Pick1Y = y;
        ShowPrompt(c, "Andrews Lines Setup - Select second pivot ");
        t.PickStep = 1;
        break;
    case 1:
        if (x == t.Pick1X && y == t.Pick1Y)
            break;
        t.Pick2X = x;
        t.Pick2Y = y;
        ShowPrompt(c, "Andrews Lines Setup - Select third pivot ");
        t.PickStep = 2;
        break;
    case 2:
        if (x == t.Pick2X && y == t.Pick2Y)
            break;
        t.Pick3X = x;
        t.Pick3Y = y;
        ShowPrompt(c, " ");
        t.PickStep = 3;
        break;
    default:
        break;
    }
    return true;
}

// The rubber band of the pick; true where the move ends (the mouse not right of the first
// pivot).
bool PickMove(TMDIChild &c, TMyAL &t, int x, int y)
{
    if (t.PickStep < 1 || t.PickStep > 2 || !c.Chart1->ChartRect().Contains(x, y))
        return false;
    c.Chart1->Zoom->SetActive(false);
    if (x <= t.Pick1X)
        return true;
    TChartCanvas &canvas = *c.Chart1->Canvas;
    canvas.Pen.Color = chart::RubberBandColor(c);
    canvas.Pen.Mode = pmNotXor;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    if (t.PickStep == 1) {
        if (t.Pick2X > 0) {
            canvas.MoveTo(t.Pick1X, t.Pick1Y);
            canvas.LineTo(t.Pick2X, t.Pick2Y);
        }
        canvas.MoveTo(t.Pick1X, t.Pick1Y);
        canvas.LineTo(x, y);
        t.Pick2X = x;
        t.Pick2Y = y;
    } else {
        if (t.Pick3X > 0)
            DrawFork(c, t);
        t.Pick3X = x;
        t.Pick3Y = y;
        DrawFork(c, t);
    }
    canvas.Pen.Mode = pmCopy;
    return false;
}

// A release that dragged nothing disarms the current pitchfork's tool, except the release of
// the click that armed it.
void DisarmAndrewsDrag(TMDIChild &c)
{
    TMyAL *t = c.AndrewsLines.empty() ? nullptr : Current(c);
    if (!t || !t->Armed())
        return;
    if (!c.AndrewsDragged && c.AndrewsClickReleased)
        t->Disarm();
    c.AndrewsClickReleased = true;
}

// The release after a drag: the pivots are read back from the first point of each line.
void EndAndrewsDrag(TMDIChild &c)
{
    TMyAL *t = c.AndrewsLines.empty() || !c.AndrewsDragged ? nullptr : Current(c);
    if (!t || !t->Median)
        return;
    t->Disarm();
    c.AndrewsDragged = false;
    if (t->Median->Count() == 0 || t->LateParallel->Count() == 0 || t->EarlyParallel->Count() == 0)
        return;
    t->Pick1X = t->Median->CalcXPos(0);
    t->Pick1Y = t->Median->CalcYPos(0);
    t->Pick2X = t->LateParallel->CalcXPos(0);
    t->Pick2Y = t->LateParallel->CalcYPos(0);
    t->Pick3X = t->EarlyParallel->CalcXPos(0);
    t->Pick3Y = t->EarlyParallel->CalcYPos(0);
    // B and A are read back from the later and the earlier line: a pivot dragged onto no bar
    // keeps the date of the line's own pivot.
    const bool aEarlier = t->BarA < t->BarB;
    const TDateTime late = aEarlier ? t->DateB : t->DateA;
    const TDateTime early = aEarlier ? t->DateA : t->DateB;
    t->DateB = late;
    t->DateA = early;
    t->PivotsFromPicks();
    t->Clear();
    t->Calculate();
    c.Chart1->Repaint();
}

void CompleteAndrewsPick(TMDIChild &c)
{
    TMyAL *t = Current(c);
    if (!c.AndrewsPick || !t || t->PickStep != 3)
        return;
    c.AndrewsPick = false;
    // Zooming comes back with the next paint.
    c.Chart1->Zoom->Allow = false;
    chart::EndPick(c, chart::PickKind::Pitchfork);
    EnableAndrewsPickItems(true, true);
    c.Chart1->Canvas->Pen.Mode = pmCopy;
    chart::RefreshMainMenus(c);
    t->PivotsFromPicks();
    // A new pitchfork starts with the plain options, whatever the last one used.
    t->WarnNum = 0;
    t->WarnBoth = true;
    t->WarnHigh = t->WarnLow = false;
    t->WidthC = t->WidthHL = t->WidthWarn = 1;
    t->RegML = true;
    t->SchiffML = t->ModSchiff = false;
    t->Calculate();
    const int slot = c.AndrewsLines.Index;
    OpenAndrewsSetupDialog(c);
    // The dialog's "Remove" leaves the slot empty.
    if (TMyAL *kept = c.AndrewsLines[static_cast<size_t>(slot)]; kept && kept == t) {
        t->Clear();
        t->Calculate();
    }
    c.Chart1->Repaint();
}
} // namespace

bool AndrewsMouse(TMDIChild &c, const ChartMouse &m)
{
    switch (m.phase) {
    case ChartMouse::Down: {
        TMyAL *t = c.AndrewsPick && m.button == mbLeft ? Current(c) : nullptr;
        return t && PickPress(c, *t, m.x, m.y);
    }
    case ChartMouse::Move: {
        TMyAL *t = c.AndrewsPick ? Current(c) : nullptr;
        return t && PickMove(c, *t, m.x, m.y);
    }
    case ChartMouse::Up:
        if (m.button != mbLeft)
            return false;
        DisarmAndrewsDrag(c);
        EndAndrewsDrag(c);
        CompleteAndrewsPick(c);
        return false;
    }
    return false;
}

void RecalculateAndrewsLines(TMDIChild &c)
{
    for (auto &t : c.AndrewsLines)
        if (t) {
            t->Clear();
            t->Calculate();
        }
}

// The lines run from their pivots to the right edge of the page shown. A page that ends
// elsewhere than the one they were computed for (panned, paged, scrolled) has them computed
// again: computed for the page a start shows first, the lines of a pitchfork placed on later
// blank bars would run from its pivots back to that page's edge. Not while a pitchfork is
// picked or dragged: its lines are then the user's.
void FitAndrewsLinesToPage(TMDIChild &c)
{
    if (c.AndrewsPick || c.AndrewsDragged)
        return;
    for (const auto &t : c.AndrewsLines)
        if (t && t->Armed())
            return;
    const double edge = c.Chart1->BottomAxis->Maximum();
    for (auto &t : c.AndrewsLines)
        if (t && t->LinesEnd != edge) {
            t->Clear();
            // Laid to the new page in the colours it has; one never computed reads them.
            if (t->LinesEnd < 0)
                t->Calculate();
            else
                t->Lay();
        }
}

void AndrewsRightClick(TMDIChild &c)
{
    if (c.AndrewsPick)
        return;
    c.setFocus();
    for (auto &al : c.AndrewsLines)
        if (al && al->Armed() && !c.AndrewsDragged && c.AndrewsClickReleased)
            al->Disarm();
    // The dialog may remove this pitchfork; it is freed only after this event.
    RunSetupCommand();
}

void RemoveCurrentAndrewsLines(TMDIChild &c)
{
    auto &list = c.AndrewsLines;
    if (list.Index < 0 || static_cast<size_t>(list.Index) >= list.Items.size())
        return;
    KindPtr<TMyAL> gone = std::move(list.Items[static_cast<size_t>(list.Index)]);
    if (!gone)
        return;
    gone->Hide();
    c.AndrewsRemoved.push_back(std::move(gone));
    TMDIChild *chart = &c;
    QTimer::singleShot(0, c.Chart1, [chart] { chart->AndrewsRemoved.clear(); });
}

void EnableAndrewsPickItems(bool enabled, bool withRetracement)
{
    for (const char *name :
         {"TrendLines1", "TrendLines2", "Notes1", "FibonacciSR1", "FibonacciRetracement1"}) {
        const std::string n = name;
        if (!withRetracement && (n == "FibonacciSR1" || n == "FibonacciRetracement1"))
            continue;
        main_window::EnableMenuItem(n, enabled);
    }
}
} // namespace tools
