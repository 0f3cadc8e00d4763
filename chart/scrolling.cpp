// Scrolling the window of bars: panning (with blank future bars appended past the last bar),
// the scroll bar, zoom and undo zoom.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "annotations.h"
#include "bar_dates.h"
#include "kinds.h"
#include "shell/globals.h"
#include "view.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace charting;

namespace
{
constexpr int kScrollRange = 30000;

// The period flag set on the chart; none when no flag is set.
std::optional<chart::ChartPeriod> PeriodOf(const TMDIChild &c)
{
    using BarPeriod = chart::ChartPeriod;
    if (c.IntraDay)
        return BarPeriod::IntraDay;
    if (c.Daily)
        return BarPeriod::Daily;
    if (c.Weekly)
        return BarPeriod::Weekly;
    if (c.Monthly)
        return BarPeriod::Monthly;
    if (c.Quarterly)
        return BarPeriod::Quarterly;
    if (c.Yearly)
        return BarPeriod::Yearly;
    return std::nullopt;
}

// The scroll bar runs from 0 to 30000 whatever it was built with.
void EnsureScrollRange(TMDIChild &c)
{
    QScrollBar *bar = c.ScrollBar1;
    if (bar->minimum() == 0 && bar->maximum() == kScrollRange)
        return;
    // The position keeps its place along the bar.
    const int span = bar->maximum() - bar->minimum();
    const double fraction = span > 0 ? double(bar->value() - bar->minimum()) / span : 1.0;
    const bool busy = c.ScrollChangeGuard;
    c.ScrollChangeGuard = true;
    bar->setRange(0, kScrollRange);
    bar->setValue(static_cast<int>(std::lround(fraction * kScrollRange)));
    c.ScrollChangeGuard = busy;
}

// The pane axes the scroll and zoom handlers set back (the studies' own panes join with them).
void ResetPaneAxes(TMDIChild &c)
{
    c.Chart1->LeftAxis->SetMinMax(0, 1000);
}

// The window width as the chart pages it: the extent of one page of the bar series.
double WindowWidth(const TMDIChild &c)
{
    double min = 0, max = 0;
    c.Chart1->AutoRange(c.Chart1->BottomAxis, min, max);
    return max - min;
}

TDateTime WholeDay(TDateTime d)
{
    return std::trunc(d);
}

// Where the next blank bar of the chart is dated from.
chart::BlankBarClock ClockOf(const TMDIChild &c)
{
    return {c.LastBarDate, c.ReaderBarBuffer.time, c.FirstRecordTime, c.LastRecordTime,
            c.BarSpacing};
}
void KeepClock(TMDIChild &c, const chart::BlankBarClock &clock)
{
    c.LastBarDate = clock.lastBarDate;
    c.ReaderBarBuffer.time = clock.clock;
}

// One blank future bar appended to the chart, dated by the clock; false when no period dates
// it.
bool AppendBlankBar(TMDIChild &c, std::optional<chart::ChartPeriod> period,
                    chart::BlankBarClock &clock)
{
    long long serial = 0;
    int time = 0;
    if (!chart::NextBlankBar(period, clock, serial, time))
        return false;
    c.Bars->AddCandle(c.BarCount, 0, 0, 0, 0, std::to_string(serial));
    if (period == chart::ChartPeriod::IntraDay && c.BarTimes)
        c.BarTimes->push_back(time);
    ++c.BarCount;
    return true;
}

// The moment a date is looked up at, as the chart's date look-ups compare it with the bars: on
// daily and longer bars a date within a bar's day lies on that bar, so its whole day is what a
// bar must reach; intraday the date and time to the whole millisecond.
TDateTime MomentToReach(TDateTime t, bool intraday)
{
    if (!intraday)
        return std::trunc(t);
    const double day = std::trunc(t);
    return day + std::round((t - day) * 86400000.0) / 86400000.0;
}

// The moment of a blank bar as the look-ups read it: its day, and intraday its time.
TDateTime BlankBarMoment(long long serial, int time, bool intraday)
{
    TDateTime moment = static_cast<double>(serial);
    TDateTime ofDay = 0;
    if (intraday && chart::BarTimeOfDay(time, ofDay))
        moment += ofDay;
    return moment;
}
} // namespace

int chart::LastDataBar(const TMDIChild &c)
{
    const int all = c.Bars ? c.Bars->Count() : 0;
    return (c.LastPageEnd > 0 && c.LastPageEnd <= all ? c.LastPageEnd : all) - 1;
}

void chart::AppendBlankBarsForStoredDates(TMDIChild &c)
{
    c.LastPageEnd = c.Bars ? c.Bars->Count() : 0;
    if (!c.Bars || c.Bars->Count() == 0)
        return;
    const std::optional<ChartPeriod> period = PeriodOf(c);
    if (!period)
        return;
    std::vector<double> dates;
    dates.insert(dates.end(), c.LineStartDates.begin(), c.LineStartDates.end());
    dates.insert(dates.end(), c.LineEndDates.begin(), c.LineEndDates.end());
    dates.insert(dates.end(), c.NoteDates.begin(), c.NoteDates.end());
    for (const StudyKind &kind : StudyKinds())
        if (kind.storedDates && (!kind.flag || kind.flag(c)))
            kind.storedDates(c, dates);
    for (const ToolKind &kind : ToolKinds())
        if (kind.storedDates)
            kind.storedDates(c, dates);
    // Only the dates no bar answers yet, that is those past the last bar. A chart without a
    // stored date (most charts) does not read its bars' dates at all: on a long chart that
    // reading would cost more than the rest of this step.
    std::erase_if(dates, [](double d) { return !(d > 0 && std::isfinite(d)); });
    if (dates.empty())
        return;
    const bool intraday = period == ChartPeriod::IntraDay;
    const BarMoments moments = ChartBarMoments(c);
    std::vector<TDateTime> targets;
    for (double d : dates)
        if (!moments.Position(d))
            targets.push_back(MomentToReach(d, intraday));
    if (targets.empty())
        return;
    std::sort(targets.begin(), targets.end());
    // The bars the dates need, counted on a copy of the clock first: a date out of reach makes
    // no bars at all.
    BlankBarClock trial = ClockOf(c);
    size_t next = 0;
    int needed = 0;
    for (int k = 1; k <= kStoredDateBlankBarsMax && next < targets.size(); ++k) {
        long long serial = 0;
        int time = 0;
        if (!NextBlankBar(period, trial, serial, time))
            break;
        const TDateTime moment = BlankBarMoment(serial, time, intraday);
        for (; next < targets.size() && targets[next] <= moment; ++next)
            needed = k;
    }
    if (needed == 0)
        return;
    // The farthest date gets the spare blank bars the load gives its last bar: an object
    // there can be extended and dragged on as one on the last bar of data can.
    needed += std::max(MaxS, 1);
    BlankBarClock clock = ClockOf(c);
    for (int k = 0; k < needed; ++k)
        if (!AppendBlankBar(c, period, clock))
            break;
    KeepClock(c, clock);
}

bool chart::NextBlankBar(std::optional<ChartPeriod> period, BlankBarClock &c, long long &serial,
                         int &time)
{
    if (!period)
        return false;
    using BarPeriod = ChartPeriod;
    TDateTime label = 0;
    int y = 0, m = 0, d = 0;
    switch (*period) {
    case BarPeriod::Daily:
        // The loader may leave the date on a weekend; a daily bar never falls on one.
        while (DayOfWeek(c.lastBarDate) == 1 || DayOfWeek(c.lastBarDate) == 7)
            c.lastBarDate += 1;
        label = c.lastBarDate;
        c.lastBarDate += 1;
        if (DayOfWeek(c.lastBarDate) == 1)
            c.lastBarDate += 1;
        if (DayOfWeek(c.lastBarDate) == 7)
            c.lastBarDate += 2;
        break;
    case BarPeriod::Weekly:
        c.lastBarDate += 6 - DayOfWeek(c.lastBarDate);
        label = c.lastBarDate;
        c.lastBarDate += 7;
        break;
    case BarPeriod::Monthly:
        label = c.lastBarDate - 1;
        DecodeDate(c.lastBarDate, y, m, d);
        c.lastBarDate = m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
        break;
    case BarPeriod::Quarterly: {
        label = c.lastBarDate;
        DecodeDate(c.lastBarDate + 1, y, m, d);
        static const int ends[4][2] = {{3, 31}, {6, 30}, {9, 30}, {12, 31}};
        const int q = (m - 1) / 3;
        c.lastBarDate = EncodeDate(y, ends[q][0], ends[q][1]);
        break;
    }
    case BarPeriod::Yearly:
        label = c.lastBarDate;
        DecodeDate(c.lastBarDate, y, m, d);
        c.lastBarDate = EncodeDate(y + 1, 12, 31);
        break;
    case BarPeriod::IntraDay: {
        if (c.sessionClose > c.clock) {
            TDateTime clock = 0, step = 0;
            if (TryEncodeTime(c.clock / 100, c.clock % 100, 0, 0, clock) &&
                TryEncodeTime(c.step / 100, c.step % 100, 0, 0, step)) {
                const TDateTime moment = WholeDay(c.lastBarDate) + clock + step;
                // Whole minutes, so that a sum like 15:55 + 0:05 does not land a hair short.
                const long long minutes = std::llround(moment * 1440.0);
                c.lastBarDate = static_cast<double>(minutes / 1440);
                const int ofDay = static_cast<int>(minutes % 1440);
                c.clock = ofDay / 60 * 100 + ofDay % 60;
            }
        } else {
            c.clock = c.sessionOpen;
            c.lastBarDate = WholeDay(c.lastBarDate) + 1;
        }
        label = c.lastBarDate;
        time = c.clock;
        break;
    }
    }
    serial = static_cast<long long>(std::trunc(label));
    return true;
}

void TMDIChild::Chart1Scroll()
{
    CursorBar = -1;
    SkipNextMouseMove = true;
    ResetPaneAxes(*this);
    StudyViewChanged(*this, ViewChange::Scroll);
    AllBeforeDrawValues(Bars.get());

    const std::optional<chart::ChartPeriod> period = PeriodOf(*this);
    chart::BlankBarClock clock = ClockOf(*this);
    while (std::ceil(Chart1->BottomAxis->Maximum()) > Bars->Count()) {
        if (!AppendBlankBar(*this, period, clock))
            break; // no period: nothing to date the bar by
        BlankBarsAppended = true;
    }
    KeepClock(*this, clock);
    chart::SyncScrollBar(*this);
}

void TMDIChild::Chart1Zoom()
{
    Bars->CandleWidth = 8;
    CursorBar = -1;
    ResetPaneAxes(*this);
    StudyViewChanged(*this, ViewChange::Zoom);
    AllBeforeDrawValues(Bars.get());
    Chart1->Repaint();
    SkipNextMouseMove = true;
    chart::SyncScrollBar(*this);
}

void TMDIChild::Chart1UndoZoom()
{
    Chart1->Canvas->UnClipRectangle();
    Chart1->SetAutoRepaint(false);
    Bars->CandleWidth = 4;
    CursorBar = -1;
    StudyViewChanged(*this, ViewChange::UndoZoom);
    SkipNextMouseMove = true;
    chart::SyncScrollBar(*this);
    Chart1->SetAutoRepaint(true);
    Chart1->Repaint();
}

void TMDIChild::ScrollBar1Change()
{
    if (ScrollChangeGuard || !Bars)
        return;
    EnsureScrollRange(*this);
    const double newMax = static_cast<double>(ScrollBar1->value()) * Bars->Count() /
                          static_cast<double>(ScrollBar1->maximum());
    const double newMin = newMax - WindowWidth(*this) - 1;
    TChartAxis *bottom = Chart1->BottomAxis;
    if (newMax >= bottom->Minimum()) {
        bottom->SetMaximum(newMax);
        bottom->SetMinimum(newMin);
    } else {
        bottom->SetMinimum(newMin);
        bottom->SetMaximum(newMax);
    }
    RescalePriceAxis();
}

void TMDIChild::ScrollBar1Enter()
{
    Chart1->setFocus();
}

void TMDIChild::ScrollBar1Scroll(int, int &) {}

void chart::SyncScrollBar(TMDIChild &c)
{
    EnsureScrollRange(c);
    c.ScrollChangeGuard = true;
    if (c.BarCount > 0) {
        const double pos =
            std::ceil(c.ScrollBar1->maximum() * c.Chart1->BottomAxis->Maximum() / c.BarCount);
        c.ScrollBar1->setValue(static_cast<int>(std::trunc(pos)));
    }
    c.ScrollChangeGuard = false;
}
