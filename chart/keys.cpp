// The chart window's keys (cut and step forward, period change, price-box bar), paging, the
// axis clicks, the double click, and the standard-deviation note.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "bar_dates.h"
#include "core/keystate.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/messages.h"
#include "view.h"

#include <QFontMetrics>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>

using namespace charting;

namespace
{
// Without a main window or the named item the answer is false, so the keys that depend on the
// price box then change nothing.
bool MenuOn(const char *name)
{
    if (!MainForm)
        return false;
    TMenuItem *item = MainForm->Menus().Find(name);
    return item && item->Checked();
}

bool ReportRunning()
{
    return TciReportRunning || ZarvoPlusReportRunning || JolvReportRunning;
}

// The main window's Daily, Weekly and Monthly chart commands.
void PeriodCommand(const char *button)
{
    if (!MainForm)
        return;
    if (TSpeedButton *b = MainForm->Button(button))
        b->Click();
}

// The price-box bar moved within the bars, never past the last one.
void MovePriceBoxBar(TMDIChild &c, bool right, bool shift)
{
    const int count = c.Bars->Count();
    const double min = c.Chart1->BottomAxis->Minimum();
    const double max = c.Chart1->BottomAxis->Maximum();
    int bar = c.PriceBoxBar;
    if (right) {
        if (bar < count) {
            // The step is measured against the visible axis, so the bar stays in view. With a
            // maximum of 100, Shift takes bar 88 to 98, but 89 fails the first test and goes to
            // 90, and 99 stays put.
            if (shift && bar < max - 11)
                bar += 10;
            else if (bar < max - 1)
                bar += 1;
        }
        // The axis can reach beyond the data, so the step is cut back: with 95 bars, 88 + 10 ends
        // on 94. The outer max gives 0 when there are no bars.
        if (bar > count - 1)
            bar = std::max(count - 1, 0);
    } else if (bar > 0) {
        // The mirror of the right step: with a minimum of 20, Shift takes bar 32 to 22, bar 31
        // goes to 30, and bar 21 stays.
        if (shift && bar > min + 11)
            bar -= 10;
        else if (bar > min + 1)
            bar -= 1;
        bar = std::max(bar, 0);
    }
    if (bar != c.PriceBoxBar) {
        c.PriceBoxBar = bar;
        c.Chart1->Repaint();
    }
}

// Widest line of a text of carriage-return separated lines, in the window's font, and the
// number of non-empty lines.
int WidestLine(const QWidget &w, const std::string &text, int &lines)
{
    const QFontMetrics fm(w.font());
    lines = 0;
    int widest = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines add neither width nor count: "A\r\rBB" gives two lines. An empty text passes
        // through the loop once and returns 0 with lines at 0.
        if (end > start) {
            ++lines;
            widest =
                std::max(widest, fm.horizontalAdvance(ToQString(text.substr(start, end - start))));
        }
        start = end + 1;
    }
    return widest;
}

// The qobject_cast yields null for a subwindow whose widget is not a chart, so callers must test
// the result.
TMDIChild *ChartOf(QMdiSubWindow *w)
{
    return w ? qobject_cast<TMDIChild *>(w->widget()) : nullptr;
}
} // namespace

void TMDIChild::FormKeyDown(QObject *, int &Key, TShiftState Shift)
{
    // Leaving here does not touch Key, so the key stays unhandled; the cases below set it to 0
    // even when they go on to do nothing.
    if (ReportRunning() || !Bars)
        return;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        Key = 0;
        if (!MenuOn("PriceBox1"))
            return;
        // CutDate has two meanings: a bar index on an intraday chart, where many bars share a
        // date, and a day serial on the others. A label that is no day serial leaves the old cut
        // in place.
        if (IntraDay) {
            CutDate = PriceBoxBar;
        } else {
            long long day = 0;
            if (PriceBoxBar < 0 || PriceBoxBar >= Bars->Count() ||
                !chart::LabelToDay(Bars->XLabel(PriceBoxBar), day))
                return;
            CutDate = static_cast<double>(day);
        }
        RecalcChart(this);
        Chart1->Repaint();
        return;
    }
    case Qt::Key_Space:
        Key = 0;
        // A whole part of 0 means that no cut is set, so there is nothing to step forward from.
        if (std::trunc(CutDate) == 0)
            return;
        CursorBar = -1;
        RecalcChart(this);
        Chart1->SetZoomed(false);
        Chart1->Repaint();
        return;
    case Qt::Key_Plus:
        Key = 0;
        // Plus and Minus walk the same ring of three buttons in opposite directions. Plus goes
        // from Daily to button 8, from Weekly to 9, and from any other period round to 7.
        PeriodCommand(Weekly ? "OvcSpeedButton9" : Daily ? "OvcSpeedButton8" : "OvcSpeedButton7");
        return;
    case Qt::Key_Minus:
        Key = 0;
        // Minus goes from Monthly to button 8, from Weekly to 7, and from any other period round
        // to 9.
        PeriodCommand(Monthly ? "OvcSpeedButton8" : Weekly ? "OvcSpeedButton7" : "OvcSpeedButton9");
        return;
    case Qt::Key_Right:
    case Qt::Key_Left: {
        // Key is a reference and is cleared on the next line, so the direction has to be read
        // first.
        const bool right = Key == Qt::Key_Right;
        Key = 0;
        if (!MenuOn("PriceBox1"))
            return;
        const bool shift = Shift.Contains(ssShift) || IsKeyDown(HeldKey::Shift);
        MovePriceBoxBar(*this, right, shift);
        // Runs even when the bar could not move, so the other charts are still brought to this
        // bar's date.
        chart::VertCursorSync(*this, PriceBoxBar);
        return;
    }
    default:
        return;
    }
}

void chart::PageLeft(TMDIChild &c)
{
    TChartAxis *bottom = c.Chart1->BottomAxis;
    if (!(bottom->Minimum() > 0))
        return;
    const int P = c.Chart1->MaxPointsPerPage();
    c.CursorBar = -1;
    // Both ends move by the same P, which keeps the width of the window. The price axis and scroll
    // bar are updated afterwards because they follow the new window.
    bottom->SetMinMax(bottom->Minimum() - P, bottom->Maximum() - P);
    c.RescalePriceAxis();
    SyncScrollBar(c);
}

void chart::PageRight(TMDIChild &c)
{
    TChartAxis *bottom = c.Chart1->BottomAxis;
    // Once the axis maximum has reached the bar count there is no later page, and the window stays
    // as it is.
    if (!(c.Bars->Count() > bottom->Maximum()))
        return;
    const int P = c.Chart1->MaxPointsPerPage();
    c.CursorBar = -1;
    bottom->SetMinMax(bottom->Minimum() + P, bottom->Maximum() + P);
    c.RescalePriceAxis();
    SyncScrollBar(c);
}

void chart::FirstDate(TMDIChild &c)
{
    c.Bars->CandleWidth = 4;
    c.CursorBar = -1;
    c.Chart1->BottomAxis->SetMinMax(0, c.Chart1->MaxPointsPerPage());
    c.RescalePriceAxis();
    SyncScrollBar(c);
}

void chart::LastDate(TMDIChild &c)
{
    c.Bars->CandleWidth = 4;
    c.CursorBar = -1;
    // A cut or appended blank bars change what is loaded, so both are cleared and the chart
    // recalculated before the last data bar is looked up below.
    if (std::trunc(c.CutDate) > 0 || c.BlankBarsAppended) {
        c.CutDate = 0;
        c.BlankBarsAppended = false;
        c.RecalcChart(&c);
    }
    // The last page ends on the last bar of data, before the blank bars only stored objects
    // need.
    const int count = LastDataBar(c) + 1;
    const int P = c.Chart1->MaxPointsPerPage();
    // With the last data bar at 499 and 100 points per page the axis runs from 400 to 500. With
    // fewer bars than a page the minimum turns negative and the bars stand at the right edge.
    c.Chart1->BottomAxis->SetMinMax(count - P, count);
    c.RescalePriceAxis();
    SyncScrollBar(c);
}

void TMDIChild::Chart1ClickAxis(TChartAxis *Axis, TMouseButton, TShiftState Shift, int, int)
{
    // Zero means no page size has been chosen yet; starting from MaxP gives the tenth below
    // something to work on. From 100, a right click gives 110 and a left click 90.
    if (BarsPerPage == 0)
        BarsPerPage = MaxP;
    if (Axis == Chart1->BottomAxis) {
        if (Shift.Contains(ssRight))
            BarsPerPage += BarsPerPage / 10;
        if (Shift.Contains(ssLeft))
            BarsPerPage -= BarsPerPage / 10;
        Chart1->Zoom->SetActive(false);
        Chart1->setCursor(Qt::ArrowCursor);
        RecalcChart(this);
    } else if (Axis == Chart1->RightAxis) {
        TChartAxis *price = Chart1->RightAxis;
        using X = long double;
        if (Shift.Contains(ssRight)) {
            // Both limits are read before either is set. The margin is one percent of each price,
            // not of the range: 50 to 100 becomes 49.5 to 101.
            const X max = price->Maximum(), min = price->Minimum();
            price->SetMaximum(static_cast<double>(max + max * X(0.01)));
            price->SetMinimum(static_cast<double>(min - min * X(0.01)));
        }
        if (Shift.Contains(ssLeft)) {
            const X max = price->Maximum(), min = price->Minimum();
            // Narrowing stops before the limits would meet or cross: 50 to 100 becomes 50.5 to 99,
            // but 99 to 100 would give 99.99 and 99, so it is left alone.
            if (min + min * X(0.01) < max - max * X(0.01)) {
                price->SetMaximum(static_cast<double>(max - max * X(0.01)));
                price->SetMinimum(static_cast<double>(min + min * X(0.01)));
            }
        }
        Chart1->Zoom->SetActive(false);
        Chart1->setCursor(Qt::ArrowCursor);
        Chart1->Repaint();
    }
}

void TMDIChild::Chart1DblClick()
{
    // A double click while either flag is set is dropped and nothing is posted to the main window.
    if (TrendLinesOn || AndrewsPick)
        return;
    if (MainForm)
        PostMessage(MainForm, WM_APP + 5, 0, 0);
}

void TMDIChild::Chart1Click() {}

void TMDIChild::Chart1Resize()
{
    // Only marks the work: the DDS system is rerun later, in the price series' after-draw pass,
    // and only while DDSOn is set.
    DdsRerunPending = true;
}

void chart::ShowStdDevNote(TMDIChild &c, const std::string &text)
{
    TAnnotationTool *note = c.STDDEV;
    note->SetText(text + "\r\rClick to remove");
    const TRect r = c.Chart1->ChartRect();
    int lines = 0;
    // Measured from the text read back from the note, so the added "Click to remove" line counts
    // towards the width.
    const int width = WidestLine(c, note->Text(), lines) + 1;
    const int height = c.Chart1->Canvas->TextHeight("A") * lines + 4;
    note->Shape.CustomPosition = true;
    // Centres the note on the plot area: with edges at 100 and 500 and a width of 120, the left
    // side lands at 100 + 200 - 60 = 240.
    note->Shape.Left = r.Left + (r.Right - r.Left) / 2 - width / 2;
    note->Shape.Top = r.Top + (r.Bottom - r.Top) / 2 - height / 2;
    note->SetActive(true);
    note->Callout.Visible = false;
    note->Callout.ArrowVisible = false;
}

void TMDIChild::STDDEVClick(TAnnotationTool *, TMouseButton, TShiftState, int, int)
{
    STDDEV->SetActive(false);
    STDDEV->SetText("");
}

void chart::VertCursorSync(TMDIChild &from, int bar)
{
    if (!MainForm)
        return;
    // Repeats the study read-out at the chart's own price-box bar, as if the left button were held
    // there, so PriceBoxBar must be set before the call.
    const auto readOut = [](TMDIChild &c) {
        if (MainForm->StudyValues == 1)
            c.DispAllValues(TShiftState{ssLeft}, c.Chart1->BottomAxis->CalcXPosValue(c.PriceBoxBar),
                            0);
    };
    // An intraday chart leads no other chart: its bars' dates repeat within the day.
    if (from.IntraDay) {
        try {
            readOut(from);
        } catch (const std::exception &) {
            // A read-out that fails leaves the chart as it is; the cursor move stands.
        }
        return;
    }
    long long day = 0;
    if (!from.Bars || bar < 0 || bar >= from.Bars->Count() ||
        !LabelToDay(from.Bars->XLabel(bar), day))
        return;
    const auto windows = MainForm->MDIChildren();
    // The list normally includes the chart that leads, so it too is repainted and read out here.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        TMDIChild *c = ChartOf(*it);
        if (!c || !c->Bars || c->IntraDay)
            continue;
        const double minimum = c->Chart1->BottomAxis->Minimum();
        const double maximum = c->Chart1->BottomAxis->Maximum();
        // Only the bars in view: a chart whose window does not reach the date keeps its bar,
        // and the scan stops at the first later date (the chart has no bar on that day).
        for (int s = std::max(0, static_cast<int>(minimum)); s < maximum && s < c->Bars->Count();
             ++s) {
            const double x = c->Bars->XValue(s);
            if (x < minimum || x > maximum)
                continue;
            long long d = 0;
            if (!LabelToDay(c->Bars->XLabel(s), d) || d < day)
                continue;
            // Labels are taken to rise with the index. A bar on the same day does not end the
            // scan, so if several share the date the last one in view wins.
            if (d > day)
                break;
            c->PriceBoxBar = s;
            c->Chart1->Repaint();
            readOut(*c);
        }
    }
}
