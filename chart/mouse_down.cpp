// A press on the chart serves one feature, by a fixed order of tests: grabbing a note, the
// clickable price box, the lines of a pane or of the price pane while a prompt is shown, the
// DDS start point, the retracement's first corner, the next point of a drawing tool being
// placed (through the tool table), notes and the Zarvo Plus system box. A pick or mode takes
// its presses before the study and system lines under them (SeriesMayTakePress) and after it
// nothing else does.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "bar_dates.h"
#include "chart_titles.h"
#include "contract_price.h"
#include "interaction.h"
#include "kinds.h"
#include "shell/data_types.h"
#include "shell/main_form.h"
#include "view.h"

#include <QCursor>
#include <QMenu>

#include <cstdio>
#include <string>

using namespace charting;

namespace
{

QPoint ScreenPoint(TMDIChild &c, int x, int y)
{
    return c.Chart1->mapToGlobal(QPoint(x, y));
}

// The first note (by slot) whose box holds the point, or -1.
int NoteAt(TMDIChild &c, int x, int y)
{
    for (size_t i = 0; i < c.Notes.size(); ++i)
        if (c.Notes[i] && c.Notes[i]->Clicked(x, y) >= 0)
            return static_cast<int>(i);
    return -1;
}

std::string ItemName(const TMDIChild &c)
{
    const char *name = ReaderTable.GetName ? ReaderTable.GetName(c.DataIndex) : nullptr;
    return name ? name : "";
}

// The right press of the clickable price box: it opens at the press with the bar's values, or
// closes when it is open. A press on any other series leaves it alone.
void ClickablePriceBox(TMDIChild &c, int x, int y)
{
    c.Chart1->setFocus();
    for (int i = 0; i < c.Chart1->SeriesCount(); ++i) {
        TChartSeries *s = c.Chart1->Series(i);
        if (s->Name() != "BarSeries" && s->Active() && s->Clicked(x, y) >= 0)
            return;
    }
    if (c.MouseMovement->Active()) {
        c.MouseMovement->SetActive(false);
        return;
    }
    const int b = chart::NearestBar(c, x);
    // A press left of the first bar or right of the last one names no bar: no box.
    if (!chart::HasBar(c, b))
        return;
    std::string text;
    try {
        text = ItemName(c) + "\r" + "Date " + chart::BarDateText(c, b);
        if (c.IntraDay && c.BarTimes && b < static_cast<int>(c.BarTimes->size()))
            text += "\rTime " + chart::FormatBarTime((*c.BarTimes)[static_cast<size_t>(b)]);
    } catch (const std::exception &) {
        return;
    }
    const TMyCandleSeries &bars = *c.Bars;
    char values[256];
    if (MainForm && MainForm->DisplayFormat != 0 && ReaderTable.Rconv)
        std::snprintf(values, sizeof values, "\rOpen %d\rHigh %d\rLow %d\rClose %d",
                      ReaderTable.Rconv(c.DataIndex, bars.OpenValues[b]),
                      ReaderTable.Rconv(c.DataIndex, bars.HighValues[b]),
                      ReaderTable.Rconv(c.DataIndex, bars.LowValues[b]),
                      ReaderTable.Rconv(c.DataIndex, bars.CloseValues[b]));
    else {
        // The prices with the item's decimals, as the title writes them.
        const int decimals = chart::PriceDecimals(c);
        auto text = [decimals](double v) { return chart::TitleNumber(v, decimals); };
        std::snprintf(values, sizeof values, "\rOpen %s\rHigh %s\rLow %s\rClose %s",
                      text(bars.OpenValues[b]).c_str(), text(bars.HighValues[b]).c_str(),
                      text(bars.LowValues[b]).c_str(), text(bars.CloseValues[b]).c_str());
    }
    c.MouseMovement->Shape.CustomPosition = true;
    c.MouseMovement->Shape.Left = x;
    c.MouseMovement->Shape.Top = y;
    c.MouseMarkerX = c.Bars->XScreenToValue(x);
    c.MouseMarkerY = c.Bars->YScreenToValue(y);
    c.MouseMovement->SetText(text + values);
    c.MouseMovement->SetActive(true);
}

// Line hit tests while a prompt is shown: a right press deletes a pane's user line, or opens
// the trend-line menu over a price-pane line. True when the press ends here.
bool LineHits(TMDIChild &c, TMouseButton button, int x, int y)
{
    for (const StudyKind &kind : StudyKinds()) {
        if (!kind.paneLines || (kind.flag && !kind.flag(c)))
            continue;
        TDrawLineTool *lines = kind.paneLines(c);
        if (!lines)
            continue;
        c.SelectedLine = lines->Clicked(x, y);
        if (c.SelectedLine && button == mbRight) {
            lines->DeleteLine(c.SelectedLine);
            c.SelectedLine = nullptr;
            c.Chart1->Repaint();
            return true;
        }
    }
    c.SelectedLine = c.ChartTool1->Clicked(x, y);
    if (c.SelectedLine && button == mbRight) {
        c.TrendLinesPopupMenu1->popup(ScreenPoint(c, x, y));
        return true;
    }
    return false;
}

// Whether a right press at (x, y) deletes a pane's user line or opens the trend-line menu
// (LineHits' tests, without their effect).
bool LineUnder(TMDIChild &c, int x, int y)
{
    for (const StudyKind &kind : StudyKinds()) {
        if (!kind.paneLines || (kind.flag && !kind.flag(c)))
            continue;
        if (TDrawLineTool *lines = kind.paneLines(c); lines && lines->Clicked(x, y))
            return true;
    }
    return c.ChartTool1->Clicked(x, y) != nullptr;
}

// Whether price p lies in the upper half of bar b's range (the middle counts as upper).
bool UpperHalf(const TMDIChild &c, int b, double p)
{
    const double high = c.Bars->HighValues[b], low = c.Bars->LowValues[b];
    return p >= (high - low) * 0.5 + low;
}

void DdsStartPoint(TMDIChild &c, int x, int y)
{
    c.Chart1->Zoom->Allow = false;
    const int b = chart::NearestBar(c, x);
    if (chart::HasBar(c, b)) {
        long long day = 0;
        if (chart::LabelToDay(c.Bars->XLabel(b), day)) {
            c.DDSX1 = static_cast<int>(day);
            c.DDSY1 = UpperHalf(c, b, c.Bars->YScreenToValue(y)) ? "H" : "L";
        }
    }
    c.Chart1->Zoom->SetActive(false);
}

void RetracementCorner(TMDIChild &c, int x, int y)
{
    c.Chart1->Zoom->Allow = false;
    c.RubberX0 = x;
    c.RubberY0 = y;
    const int b = chart::NearestBar(c, x);
    if (MainForm && MainForm->FibSnap && chart::HasBar(c, b)) {
        const bool upper = UpperHalf(c, b, c.Bars->YScreenToValue(y));
        c.RubberY0 = c.Chart1->RightAxis->CalcYPosValue(upper ? c.Bars->HighValues[b]
                                                              : c.Bars->LowValues[b]);
    }
}

void NotesPress(TMDIChild &c, QObject *sender, int x, int y)
{
    const int hit = NoteAt(c, x, y);
    if (hit >= 0) {
        c.CurrentNote = hit;
        c.NotePopupMenu1->popup(ScreenPoint(c, x, y));
        return;
    }
    c.AddNote(sender, 0, c.Bars->XScreenToValue(x), c.Bars->YScreenToValue(y), 0);
    c.CurrentNote = static_cast<int>(c.Notes.size()) - 1;
    c.NewNote = true;
    c.EditNote1Click(sender);
}

// The Zarvo Plus line within 10 pixels above to 9 below the press opens the system box once
// for each unbroken run of hits.
void ZarvoPlusLine(TMDIChild &c, TMouseButton button, TShiftState shift, int x, int y)
{
    for (int k = -10; k <= 9; ++k) {
        const bool hit = c.ZPSeries->Clicked(x, y + k) != -1;
        if (hit && !c.ZPSeriesClickDone) {
            c.ZPSeriesClick(c.ZPSeries, 0, button, shift, x, y + k);
            c.ZPSeriesClickDone = true;
        } else if (!hit && c.ZPSeriesClickDone) {
            c.ZPSeriesClickDone = false;
        }
    }
}

} // namespace

void TMDIChild::Chart1MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (chart::ReportRunning() || !Bars)
        return;
    if (NotesOn && Button == mbRight) {
        const int hit = NoteAt(*this, X, Y);
        if (hit >= 0) {
            NoteMouseDown = true;
            CurrentNote = hit;
            // The press drags the note, not the chart.
            Chart1->AllowPanning = pmNone;
        }
        Chart1->Zoom->SetActive(false);
        return;
    }
    const bool prompt = ChartTool2->Active();
    if (Button == mbRight && !prompt && chart::MainMenuChecked("ClickablePricebox1")) {
        ClickablePriceBox(*this, X, Y);
        return;
    }
    if (prompt && LineHits(*this, Button, X, Y))
        return;
    if (Button != mbLeft)
        return;
    if (DDSPick) {
        DdsStartPoint(*this, X, Y);
        return;
    }
    if (FibPickState)
        RetracementCorner(*this, X, Y);

    ChartMouse m;
    m.phase = ChartMouse::Down;
    m.button = Button;
    m.shift = Shift;
    m.x = X;
    m.y = Y;
    for (const ToolKind &kind : ToolKinds())
        if (kind.place && kind.place(*this, m))
            return;
    if (AndrewsPick) {
        Chart1->Zoom->Allow = false;
        return;
    }
    if (NotesOn)
        NotesPress(*this, this, X, Y);
    // The Zarvo Plus line takes a press that no pick or mode took: not a retracement corner,
    // nor a press in notes mode.
    if ((UseParaZarvoP || ZarvoPlusOn) && !FibPickState && !NotesOn)
        ZarvoPlusLine(*this, Button, Shift, X, Y);
}

bool chart::SeriesMayTakePress(TMDIChild &c, TMouseButton button, int x, int y)
{
    if (button == mbLeft)
        return !PickRunning(c);
    if (button == mbRight && c.NotesOn)
        return NoteAt(c, x, y) < 0;
    // A right press on a drawing tool opens the tool's setup at the release: a study or system
    // line under it does not open its own as well.
    if (button == mbRight && ToolUnder(c, x, y))
        return false;
    if (button == mbRight && c.ChartTool2->Active() && LineUnder(c, x, y))
        return false;
    return true;
}

// Clicks on series, notes and lines are decided by the press handler alone.
void TMDIChild::Chart1ClickSeries(TChartSeries *, int, TMouseButton, TShiftState, int, int) {}
