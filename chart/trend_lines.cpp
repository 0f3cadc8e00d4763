// Trend lines of the line tool ChartTool1: each end keeps the date of its bar, so a line stays
// on its dates when the bars are rebuilt (another period, a reload, a cut) and across a close
// and reopen; the trend-line menu extends, doubles, removes and recolours lines.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "annotations.h"
#include "core/files.h"
#include "core/ini.h"
#include "shell/main_form.h"
#include "ui/custom_colors.h"

#include <QMdiSubWindow>

#include <cmath>

using namespace charting;

namespace
{
// A whole day on daily and longer bars moved from the end of the bar before it to its own bar.
std::optional<double> OnTheDaysBar(TMDIChild &c, TDateTime date, std::optional<double> p);
} // namespace

std::optional<double> chart::AnchorPosition(TMDIChild &c, TDateTime date)
{
    return OnTheDaysBar(c, date, c.FindDateTimeBar(date));
}

std::optional<double> chart::AnchorPosition(TMDIChild &c, TDateTime date, const BarMoments &moments)
{
    return OnTheDaysBar(c, date, moments.Position(date));
}

namespace
{
std::optional<double> OnTheDaysBar(TMDIChild &c, TDateTime date, std::optional<double> p)
{
    // On daily and longer bars a whole day is the start of its own bar, not the end of the bar
    // before it: an object dated on a bar stays on that bar.
    if (p && !c.IntraDay && date == std::trunc(date) && c.Bars) {
        const long long next = static_cast<long long>(std::floor(*p)) + 1;
        if (next >= 0 && next < c.Bars->Count() &&
            c.Bars->XLabel(static_cast<int>(next)) == std::to_string(static_cast<long long>(date)))
            p = static_cast<double>(next);
    }
    return p;
}

void KeepDatesInStep(TMDIChild &c)
{
    const size_t n = static_cast<size_t>(c.ChartTool1->LineCount());
    c.LineStartDates.resize(n, 0);
    c.LineEndDates.resize(n, 0);
}

// Line i dated from its place; a line with an end no bar answers floats on its positions.
void DateFromPlace(TMDIChild &c, int i)
{
    const TDrawLine *line = c.ChartTool1->Line(i);
    const size_t k = static_cast<size_t>(i);
    c.LineStartDates[k] = c.BarToDateTime(line->X0);
    c.LineEndDates[k] = c.BarToDateTime(line->X1);
    if (c.LineStartDates[k] == 0 || c.LineEndDates[k] == 0)
        c.LineStartDates[k] = c.LineEndDates[k] = 0;
}

// The ends of a line in screen pixels of the bar series' axes, the left end first.
struct PixelLine {
    double x0, y0, x1, y1;
};
PixelLine ToPixels(TMDIChild &c, const TDrawLine &line)
{
    PixelLine p{static_cast<double>(c.Chart1->BottomAxis->CalcXPosValue(line.X0)),
                static_cast<double>(c.Chart1->RightAxis->CalcYPosValue(line.Y0)),
                static_cast<double>(c.Chart1->BottomAxis->CalcXPosValue(line.X1)),
                static_cast<double>(c.Chart1->RightAxis->CalcYPosValue(line.Y1))};
    if (p.x0 > p.x1) {
        std::swap(p.x0, p.x1);
        std::swap(p.y0, p.y1);
    }
    return p;
}
void FromPixels(TMDIChild &c, TDrawLine &line, const PixelLine &p)
{
    line.X0 = c.Bars->XScreenToValue(static_cast<int>(std::trunc(p.x0)));
    line.Y0 = c.Bars->YScreenToValue(static_cast<int>(std::trunc(p.y0)));
    line.X1 = c.Bars->XScreenToValue(static_cast<int>(std::trunc(p.x1)));
    line.Y1 = c.Bars->YScreenToValue(static_cast<int>(std::trunc(p.y1)));
}

// The line the trend-line menu was opened on, if it is still one of the tool's lines.
TDrawLine *ClickedLine(TMDIChild &c)
{
    if (!c.SelectedLine || c.ChartTool1->IndexOf(c.SelectedLine) < 0)
        return nullptr;
    return c.SelectedLine;
}

} // namespace

void TMDIChild::ReanchorTrendLines()
{
    if (!Bars)
        return;
    KeepDatesInStep(*this);
    // Without lines the bars' dates are not read: this runs at each paint.
    if (ChartTool1->LineCount() == 0)
        return;
    // Read once for every end of every line.
    const chart::BarMoments moments = chart::ChartBarMoments(*this);
    for (int i = 0; i < ChartTool1->LineCount(); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (LineStartDates[k] > 0 && LineEndDates[k] > 0) {
            const std::optional<double> x0 =
                chart::AnchorPosition(*this, LineStartDates[k], moments);
            const std::optional<double> x1 = chart::AnchorPosition(*this, LineEndDates[k], moments);
            // A date the bars do not reach leaves the line where it is, its dates kept for
            // when the bars hold them again.
            if (!x0 || !x1)
                continue;
            ChartTool1->Line(i)->X0 = *x0;
            ChartTool1->Line(i)->X1 = *x1;
        } else {
            DateFromPlace(*this, i);
        }
    }
}

void TMDIChild::ChartTool1NewLine(TDrawLineTool *)
{
    LineStartDates.push_back(0);
    LineEndDates.push_back(0);
    ReanchorTrendLines();
}

void TMDIChild::ChartTool1DraggedLine(TDrawLineTool *)
{
    if (!Bars)
        return;
    KeepDatesInStep(*this);
    // Only the line dragged takes the dates of its new place: another line keeps the dates it
    // has, which it may not be standing on now (a date past the bars loaded, or before them).
    const int dragged = ChartTool1->Selected() ? ChartTool1->IndexOf(ChartTool1->Selected()) : -1;
    if (dragged >= 0)
        DateFromPlace(*this, dragged);
}

void TMDIChild::RemoveLine1Click(QObject *)
{
    TDrawLine *line = ClickedLine(*this);
    if (!line || !Bars)
        return;
    // The dates of the line go with it; the other lines keep theirs as they are.
    KeepDatesInStep(*this);
    const size_t k = static_cast<size_t>(ChartTool1->IndexOf(line));
    LineStartDates.erase(LineStartDates.begin() + static_cast<std::ptrdiff_t>(k));
    LineEndDates.erase(LineEndDates.begin() + static_cast<std::ptrdiff_t>(k));
    ChartTool1->DeleteLine(line);
    SelectedLine = nullptr;
    Chart1->Repaint();
}

void TMDIChild::DrawParallel1Click(QObject *)
{
    TDrawLine *line = ClickedLine(*this);
    if (!line || !Bars)
        return;
    PixelLine p = ToPixels(*this, *line);
    // A line standing in one pixel column has no direction to run a copy along.
    if (p.x1 == p.x0)
        return;
    // Ten pixels away at right angles, below the line on the screen.
    const double a = std::atan((p.y0 - p.y1) / (p.x1 - p.x0));
    const double d = 10 / std::cos(a);
    p.y0 += d;
    p.y1 += d;
    TDrawLine *copy = ChartTool1->AddLine(0, 0, 0, 0);
    FromPixels(*this, *copy, p);
    KeepDatesInStep(*this);
    DateFromPlace(*this, ChartTool1->LineCount() - 1);
    Chart1->Repaint();
}

void TMDIChild::Extendline1Click(QObject *)
{
    TDrawLine *line = ClickedLine(*this);
    if (!line || !Bars)
        return;
    PixelLine p = ToPixels(*this, *line);
    // A line standing in one pixel column has no slope to extend it by.
    if (p.x1 == p.x0)
        return;
    const double m = (p.y1 - p.y0) / (p.x1 - p.x0);
    const double limit = Chart1->BottomAxis->CalcXPosValue(Bars->Count() - 2);
    p.x1 = std::min(p.x1 + (p.x1 - p.x0), limit);
    p.y1 = p.y0 + (p.x1 - p.x0) * m;
    FromPixels(*this, *line, p);
    KeepDatesInStep(*this);
    DateFromPlace(*this, ChartTool1->IndexOf(line));
    Chart1->Repaint();
}

void TMDIChild::LinesColor1Click(QObject *)
{
    TMainForm *main = MainForm;
    if (!main)
        return;
    int color = 255;
    try {
        TIniFile ini(main->SettingsIniPath());
        color = ini.ReadInteger("COLORS", "TrendLineColor", 255);
    } catch (const std::exception &) {
        color = 255;
    }
    main->TrendLineColor = color;
    if (ChooseColor(color)) {
        main->TrendLineColor = color;
        try {
            TIniFile ini(main->SettingsIniPath());
            ini.WriteInteger("COLORS", "TrendLineColor", color);
        } catch (const std::exception &) {
            // The colour still applies to the charts.
        }
    }
    const std::vector<QMdiSubWindow *> windows = main->MDIChildren();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto *chart = qobject_cast<TMDIChild *>((*it)->widget())) {
            chart->ChartTool1->Pen.Color = main->TrendLineColor;
            chart->Chart1->Repaint();
        }
}
