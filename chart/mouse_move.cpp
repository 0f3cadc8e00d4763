// A mouse move over the chart: the bar position for the double click's re-zoom, a grabbed note
// dragged, the rubber bands of objects being placed, the cursor lines and the status-bar
// read-out of the bar under the mouse with the overlay studies' values, the pane studies'
// values and the split cursors over the axes.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "chart_titles.h"
#include "contract_price.h"
#include "interaction.h"
#include "kinds.h"
#include "rubber_band.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/statusbar.h"
#include "view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace charting;

namespace
{

const char kBlank[] = "   ";

void SetReadOut(const std::string &text)
{
    if (MainForm && MainForm->StatusBar)
        MainForm->StatusBar->SetText(1, text);
}

int Rconv(const TMDIChild &c, double price)
{
    if (!ReaderTable.Rconv)
        throw std::runtime_error("no price conversion");
    return ReaderTable.Rconv(c.DataIndex, price);
}

double Dconv(const TMDIChild &c, double raw)
{
    if (!ReaderTable.Dconv)
        throw std::runtime_error("no price conversion");
    return ReaderTable.Dconv(c.DataIndex, raw);
}

// The date, time and price line of the bar under the mouse.
std::string ReadOutLine(TMDIChild &c, int bar, int y)
{
    const TMyCandleSeries &b = *c.Bars;
    double change = 0;
    if (b.CloseValues[bar] > 0)
        for (int k = bar - 1; k >= 1; --k)
            if (b.CloseValues[k] > 0) {
                change = b.CloseValues[bar] - b.CloseValues[k];
                break;
            }
    const int barNum = bar - static_cast<int>(std::trunc(c.Chart1->BottomAxis->Minimum()));
    const double price = b.YScreenToValue(y);
    char line[320];
    if (MainForm && MainForm->DisplayFormat == 1)
        std::snprintf(line, sizeof line, "%g  Open %d  High %d  Low %d  Close %d (%+d)  Bar Num %d",
                      price, Rconv(c, b.OpenValues[bar]), Rconv(c, b.HighValues[bar]),
                      Rconv(c, b.LowValues[bar]), Rconv(c, b.CloseValues[bar]), Rconv(c, change),
                      barNum);
    else {
        // The prices with the item's decimals, as the title writes them.
        const int decimals = chart::PriceDecimals(c);
        auto text = [decimals](double v) { return chart::TitleNumber(v, decimals); };
        std::string moved = text(Dconv(c, Rconv(c, change)));
        if (moved[0] != '-')
            moved.insert(0, "+");
        std::snprintf(line, sizeof line, "%s  Open %s  High %s  Low %s  Close %s (%s)  Bar Num %d",
                      text(price).c_str(), text(b.OpenValues[bar]).c_str(),
                      text(b.HighValues[bar]).c_str(), text(b.LowValues[bar]).c_str(),
                      text(b.CloseValues[bar]).c_str(), moved.c_str(), barNum);
    }
    std::string text = chart::BarDateText(c, bar) + "  ";
    if (c.IntraDay) {
        if (!c.BarTimes || bar >= static_cast<int>(c.BarTimes->size()))
            throw std::runtime_error("bar without a time");
        text += chart::FormatBarTime((*c.BarTimes)[static_cast<size_t>(bar)]) + "  ";
    }
    return text + line + "   ";
}

// The Fibonacci retracement's band from the press point to the mouse.
void RetracementBand(TMDIChild &c, int x, int y)
{
    c.Chart1->Zoom->SetActive(false);
    TChartCanvas &canvas = *c.Chart1->Canvas;
    const int xR = c.Chart1->BottomAxis->CalcXPosValue(c.Chart1->BottomAxis->Maximum());
    canvas.Pen.Color = chart::RubberBandColor(c);
    canvas.Pen.Mode = pmNotXor;
    if (c.RubberX1 > 0)
        chart::DrawRetracementBand(canvas, c.RubberX0, c.RubberY0, c.RubberX1, c.RubberY1, xR);
    c.RubberX1 = x;
    c.RubberY1 = y;
    chart::DrawRetracementBand(canvas, c.RubberX0, c.RubberY0, c.RubberX1, c.RubberY1, xR);
}

// The drawing tools: one being placed follows the mouse (and may end the move); over a placed
// tool the cursor becomes a hand.
bool ToolsTakeMove(TMDIChild &c, TShiftState shift, int x, int y)
{
    ChartMouse m;
    m.phase = ChartMouse::Move;
    m.shift = shift;
    m.x = x;
    m.y = y;
    for (const ToolKind &kind : ToolKinds())
        if (kind.place && kind.place(c, m))
            return true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    for (const ToolKind &kind : ToolKinds())
        if (kind.hitTest && kind.hitTest(c, x, y) >= 0)
            cursor = Qt::PointingHandCursor;
    chart::SetChartCursor(c, cursor);
    return false;
}

// The overlay studies' values at the bar, appended in table order; a failure keeps what was
// appended before it.
std::string OverlayReadOuts(TMDIChild &c, int bar)
{
    std::string text;
    const bool priceUnits = MainForm && MainForm->DisplayFormat == 1;
    try {
        for (const StudyKind &kind : StudyKinds())
            if (kind.readOut && (!kind.flag || kind.flag(c)))
                text += kind.readOut(c, bar, priceUnits);
    } catch (const std::exception &) {
        // A study that cannot read out leaves the values found so far.
    }
    return text;
}

void DragNote(TMDIChild &c, int x, int y)
{
    if (c.CurrentNote < 0 || static_cast<size_t>(c.CurrentNote) >= c.Notes.size())
        return;
    TChartShape *note = c.Notes[static_cast<size_t>(c.CurrentNote)].get();
    if (!note)
        return;
    const double x0 = c.Bars->XScreenToValue(x), y0 = c.Bars->YScreenToValue(y);
    // The box keeps its size; its date is taken from the new place at the next paint.
    note->SetX1(note->X1() + (x0 - note->X0()));
    note->SetY1(note->Y1() + (y0 - note->Y0()));
    note->SetX0(x0);
    note->SetY0(y0);
    note->Tag = 0;
    if (static_cast<size_t>(c.CurrentNote) < c.NoteDates.size())
        c.NoteDates[static_cast<size_t>(c.CurrentNote)] = 0;
    c.Chart1->Invalidate();
}

} // namespace

int TMDIChild::NearestBarIndex(int X)
{
    const int first = Bars->FirstValueIndex(), last = Bars->LastValueIndex();
    if (first < 0 || last < first)
        return X;
    int best = -1, bestX = X;
    long long bestD = 0;
    for (int i = first; i <= last; ++i) {
        const int px = Bars->CalcXPos(i);
        const long long d = std::llabs(static_cast<long long>(X) - px);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
            bestX = px;
        } else if (px > X) {
            break; // the bars lie left to right: the rest are farther
        }
    }
    return bestX;
}

void TMDIChild::UpdateCursorTool(int X, int Y)
{
    try {
        TChartCanvas &canvas = *Chart1->Canvas;
        canvas.Pen.Mode = pmNot;
        canvas.Pen.Width = 1;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Color = Chart1->BackWall.Color ^ 0xFFFFFF;
        if (VerticalCursorOn && HorizontalCursorOn) {
            ChartTool3->SetStyle(cssBoth);
            ChartTool3->SetActive(true);
        } else if (VerticalCursorOn) {
            ChartTool3->SetStyle(cssVertical);
            ChartTool3->SetActive(true);
            CursorBar = NearestBarIndex(X);
        } else if (HorizontalCursorOn) {
            ChartTool3->SetStyle(cssHorizontal);
            ChartTool3->SetActive(true);
            CursorY = Y;
        } else {
            ChartTool3->SetActive(false);
        }
    } catch (const std::exception &) {
        // The cursor lines stay as they were.
    }
}

void TMDIChild::Chart1MouseMove(TShiftState Shift, int X, int Y)
{
    if (chart::ReportRunning() || !Bars)
        return;
    MouseBarValue = Bars->XScreenToValue(X) + 0.5;
    if (!std::isfinite(MouseBarValue))
        MouseBarValue = 0;
    if (!Shift.Contains(ssLeft))
        Chart1->Zoom->SetActive(false);
    if (TrendLinesOn)
        return;
    if (NotesOn && NoteMouseDown)
        DragNote(*this, X, Y);
    if (SkipNextMouseMove) {
        SkipNextMouseMove = false;
        return;
    }
    if (FibPickState && RubberX0 > 0) {
        RetracementBand(*this, X, Y);
        return;
    }
    if (ToolsTakeMove(*this, Shift, X, Y))
        return;

    if (CursorBar != -1) {
        UpdateCursorTool(CursorBar, CursorY);
        CursorBar = -1;
    }
    if (Chart1->ChartRect().Contains(X, Y)) {
        CursorBar = X;
        CursorY = Y;
        UpdateCursorTool(X, Y);
        const int bar = static_cast<int>(std::trunc(Bars->XScreenToValue(CursorBar) + 0.5));
        const TChartAxis &bottom = *Chart1->BottomAxis;
        if (bar < 0 || !(bar > bottom.Minimum()) || !(bar < bottom.Maximum()) ||
            bar >= Bars->Count()) {
            SetReadOut(kBlank);
            return;
        }
        std::string text;
        try {
            text = ReadOutLine(*this, bar, Y);
        } catch (const std::exception &) {
            SetReadOut(kBlank);
            return;
        }
        if (Shift.Contains(ssLeft) || Shift.Contains(ssRight) || AndrewsPick) {
            SetReadOut(text);
            return;
        }
        SetReadOut(text + OverlayReadOuts(*this, bar));
        if (!MainForm || MainForm->StudyValues == 0 || !chart::MainMenuChecked("PriceBox1"))
            DispAllValues(Shift, X, Y);
    } else {
        SetReadOut(kBlank);
        DDSAnnotationCallout->SetActive(false);
    }
    Qt::CursorShape split = Qt::ArrowCursor;
    if (Chart1->BottomAxis->Clicked(X, Y))
        split = Qt::SplitHCursor;
    if (Chart1->RightAxis->Clicked(X, Y))
        split = Qt::SplitVCursor;
    if (split != Qt::ArrowCursor)
        chart::SetChartCursor(*this, split);
}

void TMDIChild::DispAllValues(TShiftState, int X, int)
{
    for (const StudyKind &kind : StudyKinds()) {
        if (!kind.showValue || (kind.flag && !kind.flag(*this)))
            continue;
        try {
            kind.showValue(*this, X);
        } catch (const std::exception &) {
            // That study keeps its previous annotation; the next ones are still asked.
        }
    }
}
