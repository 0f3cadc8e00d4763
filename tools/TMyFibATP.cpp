#include "TMyFibATP.h"

#include "chart/TMDIChild.h"
#include "chart/interaction.h"
#include "shell/tool_settings.h"
#include "tools/bar_values.h"
#include "tools/tool_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace charting;

TMyFibATP::TMyFibATP(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibAtpColor), Use(FIBATP.use),
      Levels(FIBATP.level)
{
}

bool TMyFibATP::Read(TCustomIniFile &ini, const std::string &section)
{
    return tool_fields::Read(*this, ini, section);
}

TMyFibEXT::TMyFibEXT(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibExtColor), Use(FIBEXT.use),
      Levels(FIBEXT.level)
{
}

bool TMyFibEXT::Read(TCustomIniFile &ini, const std::string &section)
{
    return tool_fields::Read(*this, ini, section);
}

namespace tools
{

std::string PercentLabel(double level)
{
    // Rounded half away from zero, at least two digits, then the percent sign.
    const long long whole = std::llround(level);
    std::string digits = std::to_string(std::llabs(whole));
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return (whole < 0 ? "-" : "") + digits + "%";
}

std::string DateTimeLabel(TDateTime moment)
{
    std::string text = DateToStr(moment);
    if (moment - std::trunc(moment) != 0)
        text += " " + FormatDateTime("h:nn:ss ampm", moment);
    return text;
}

} // namespace tools

namespace
{
// Draws in exclusive-or, so that drawing again erases.
template <class Tool> void DrawXor(Tool &t, const tools::ToolView &view)
{
    view.Canvas().Pen.Mode = pmXor;
    t.Draw(view);
    view.Canvas().Pen.Mode = pmCopy;
}

// The connector of a point at bar b and pixel Y p: from the point to 4 pixels short of the
// data bar at or before b (up to its low when the bar lies above the point, down to its high
// when below), or down to the axis bottom when no bar has data. A point within 4 pixels of its
// bar's range has none. With `base`, each connector drawn is followed by the base line from
// the point to the right edge, so a begin point on its bar has no base line either. True, with
// the connector's end in `end`, when the connector reached a bar.
bool Connector(const tools::ToolView &view, double b, int p, bool base, int &end)
{
    TChartCanvas &c = view.Canvas();
    const int x = view.XOfBar(b);
    const int i = tools::DataBarAtOrBefore(view, b);
    bool reached = false;
    auto line = [&](int to) {
        c.MoveTo(x, p);
        c.LineTo(x, to);
        if (base && view.RunsRight(x)) {
            c.MoveTo(x, p);
            c.LineTo(view.Right(), p);
        }
    };
    if (tools::BarClose(view, i) == 0) {
        line(tools::PriceAxisBottom(view));
    } else {
        const double low = tools::BarLow(view, i), high = tools::BarHigh(view, i);
        if (low > 0 && view.Y(low) + 4 < p) {
            end = view.Y(low) + 4;
            line(end);
            reached = true;
        }
        if (high > 0 && view.Y(high) - 4 > p) {
            end = view.Y(high) - 4;
            line(end);
            reached = true;
        }
    }
    return reached;
}

// Whether the levels of a begin point at bar b and pixel Y p stand over the base line: the
// point lies above the end of its connector; without one (no bar with data, or the point
// within 4 pixels of its bar) above the middle of its data bar, or above when none has data.
bool LevelsAbove(const tools::ToolView &view, double b, int p, bool reached, int end)
{
    if (reached)
        return p < end;
    const int i = tools::DataBarAtOrBefore(view, b);
    if (tools::BarClose(view, i) == 0)
        return true;
    return p < view.Y((tools::BarLow(view, i) + tools::BarHigh(view, i)) / 2);
}

// The levels of a complete tool, from its begin point (X3, Y3).
template <class Tool> void DrawLevels(Tool &t, const tools::ToolView &view, bool reached, int end)
{
    const double b3 = std::trunc(view.Bar(t.X3));
    const bool above = LevelsAbove(view, b3, view.Y(t.Y3), reached, end);
    TChartCanvas &c = view.Canvas();
    c.Pen.Width = 1;
    c.Pen.Style = psSolid;
    auto level = [&](double l) {
        if (above)
            t.DrawLevelFromAbove(view, l);
        else
            t.DrawLevelFromBelow(view, l);
    };
    level(0);
    for (size_t k = 0; k < 15; ++k)
        if (t.Use[k])
            level(static_cast<double>(t.Levels[k]));
}

// One level of a projection or extension.
template <class Tool>
void DrawProjectedLevel(const Tool &t, const tools::ToolView &view, double level, bool above)
{
    const double b3 = std::trunc(view.Bar(t.X3));
    const double span = std::fabs(view.Bar(t.X2) - view.Bar(t.X1));
    const double g = b3 + span * level * 0.01;
    if (!std::isfinite(g) || g > tools::LastBarInView(view))
        return;
    TChartCanvas &c = view.Canvas();
    std::string label;
    if (level != 0) {
        label = tools::PercentLabel(level);
    } else if (const TDateTime at = view.Chart().BarToDateTime(g); at > 0) {
        label = tools::DateTimeLabel(at);
    }
    const int x = view.XOfBar(g);
    const int yb = view.Y(t.Y3);
    if (!label.empty()) {
        const int h = c.TextHeight(label);
        const int top = above ? (level == 0 ? yb - 2 * h : yb - h) : (level == 0 ? yb + h : yb);
        if (tools::LabelMayShow(view, x, top, label))
            c.TextOut(x - c.TextWidth(label) / 2, top, label);
    }
    if (level <= 0)
        return;
    c.Pen.Width = 1;
    const int i = tools::DataBarAtOrBefore(view, std::trunc(g));
    const double low = tools::BarLow(view, i), high = tools::BarHigh(view, i);
    if (low > 0 && view.Y(low) + 4 < yb) {
        c.MoveTo(x, yb);
        c.LineTo(x, view.Y(low) + 4);
    }
    if (high > 0 && view.Y(high) - 4 > yb) {
        c.MoveTo(x, yb);
        c.LineTo(x, view.Y(high) - 4);
    }
}

// The band of the base line, from the begin point's exact bar position to the right edge.
template <class Tool> bool HitBaseLine(const Tool &t, const tools::ToolView &view, int x, int y)
{
    return t.X3 > 0 && view.Dated(t.X3) && view.InBand(x, y, view.XExact(t.X3), view.Y(t.Y3));
}

// Where the connector of a point at bar b and pixel Y p ends: p itself when it has none.
int ConnectorEnd(const tools::ToolView &view, double b, int p)
{
    const int i = tools::DataBarAtOrBefore(view, b);
    if (tools::BarClose(view, i) == 0)
        return tools::PriceAxisBottom(view);
    const double low = tools::BarLow(view, i), high = tools::BarHigh(view, i);
    if (low > 0 && view.Y(low) + 4 < p)
        return view.Y(low) + 4;
    if (high > 0 && view.Y(high) - 4 > p)
        return view.Y(high) - 4;
    return p;
}

// A point of a tool short of its begin point, with its connector: 4 pixels either side of the
// connector's line, from 4 pixels beyond the point to 4 pixels beyond the connector's end (the
// right and lower edges outside).
bool HitPoint(const tools::ToolView &view, TDateTime date, double price, int x, int y)
{
    if (!(date > 0) || !view.Dated(date))
        return false;
    const double b = std::trunc(view.Bar(date));
    const int px = view.XOfBar(b), p = view.Y(price);
    const int end = ConnectorEnd(view, b, p);
    return x >= px - 4 && x < px + 4 && y >= std::min(p, end) - 4 && y < std::max(p, end) + 4;
}

// The date and price fields of point n (0-based) of a four-point tool.
template <class Tool> auto &DateOf(Tool &t, int n)
{
    return n == 0 ? t.X1 : n == 1 ? t.X2 : t.X3;
}
template <class Tool> auto &PriceOf(Tool &t, int n)
{
    return n == 0 ? t.Y1 : n == 1 ? t.Y2 : t.Y3;
}

// Press: the point being placed goes under the pointer; the begin point carries the end of
// its segment along.
template <class Tool> bool PressPoint(Tool &t, int x, int y)
{
    if (!CountingPoints(t))
        return false;
    const tools::ToolView view(*t.Owner);
    const TDateTime date = view.DateAt(x);
    tools::HoldZoom(*t.Owner);
    // A press where no bar is dated (past the last blank bar) fixes nothing.
    if (!(date > 0))
        return true;
    DrawXor(t, view);
    DateOf(t, t.Point) = date;
    PriceOf(t, t.Point) = view.PriceAt(y);
    if (t.Point == 2) {
        t.X4 = t.X3;
        t.Y4 = t.Y3;
    }
    DrawXor(t, view);
    return true;
}

template <class Tool> bool FollowPoint(Tool &t, int x, int y)
{
    if (!CountingPoints(t) || !(DateOf(t, t.Point) > 0))
        return false;
    const tools::ToolView view(*t.Owner);
    t.Owner->Chart1->Zoom->SetActive(false);
    DrawXor(t, view);
    // Past the last dated bar the point keeps its date and follows the price only.
    if (const TDateTime date = view.DateAt(x); date > 0)
        DateOf(t, t.Point) = date;
    PriceOf(t, t.Point) = view.PriceAt(y);
    if (t.Point == 2) {
        t.X4 = t.X3;
        t.Y4 = t.Y3;
    }
    DrawXor(t, view);
    return true;
}

// Release of a point that is not the last: the image is drawn again for the next point and
// the prompt names it.
template <class Tool> void NextPoint(Tool &t, const tools::ToolView &view, const char *prompt)
{
    DrawXor(t, view);
    ++t.Point;
    DrawXor(t, view);
    tools::ShowPrompt(*t.Owner, prompt);
    tools::ReleaseZoom(*t.Owner);
}

// Release of the last point: the placement ends and the chart draws the complete tool.
template <class Tool> void LastPoint(Tool &t, const tools::ToolView &view, int y)
{
    t.Point = 3;
    t.Placing = false;
    t.Y4 = view.PriceAt(y);
    tools::HidePrompt(*t.Owner);
    chart::FinishPick(*t.Owner);
}

// A release counts once the point being placed has been pressed.
template <class Tool> bool Released(const Tool &t)
{
    return CountingPoints(t) && DateOf(t, t.Point) > 0;
}
} // namespace

void TMyFibATP::Draw()
{
    Draw(tools::ToolView(*Owner));
}

void TMyFibATP::Draw(const tools::ToolView &view)
{
    // A point whose date no bar answers ends the drawing there; the tool keeps its dates.
    if (!(X1 > 0) || !view.Dated(X1))
        return;
    TChartCanvas &c = view.Canvas();
    view.Begin(Color);
    c.Pen.Width = 1;
    c.Pen.Style = psDot;
    int end = 0;
    const double b1 = std::trunc(view.Bar(X1));
    const int y1 = view.Y(Y1);
    Connector(view, b1, y1, false, end);
    if (Point > 0 && X2 > 0 && view.Dated(X2)) {
        const double b2 = std::trunc(view.Bar(X2));
        const int y2 = view.Y(Y2);
        // Point 2 on the first bar (or before it) has no segment from point 1.
        if (b2 > 0) {
            c.MoveTo(view.XOfBar(b1), y1);
            c.LineTo(view.XOfBar(b2), y2);
        }
        Connector(view, b2, y2, false, end);
    }
    if (Point < 2 || !(X3 > 0) || !view.Dated(X3)) {
        view.End();
        return;
    }
    const double b3 = std::trunc(view.Bar(X3));
    const double b4 = view.Dated(X4) ? std::trunc(view.Bar(X4)) : b3;
    const int y3 = view.Y(Y3);
    c.Pen.Width = 2;
    c.Pen.Style = psSolid;
    c.MoveTo(view.XOfBar(b3), y3);
    c.LineTo(view.XOfBar(b4), view.Y(Y4));
    const bool reached = Connector(view, b3, y3, true, end);
    // The levels are spaced by the bars from point 1 to point 2: both need their bars.
    if (Point >= 3 && view.Dated(X2))
        DrawLevels(*this, view, reached, end);
    view.End();
    if (Point >= 3)
        Owner->Chart1->Zoom->Allow = true;
}

void TMyFibATP::DrawLevelFromAbove(const tools::ToolView &view, double level)
{
    DrawProjectedLevel(*this, view, level, true);
}

void TMyFibATP::DrawLevelFromBelow(const tools::ToolView &view, double level)
{
    DrawProjectedLevel(*this, view, level, false);
}

bool TMyFibATP::HitTest(int x, int y)
{
    return HitTest(tools::ToolView(*Owner), x, y);
}

bool TMyFibATP::HitTest(const tools::ToolView &view, int x, int y)
{
    if (X3 > 0)
        return HitBaseLine(*this, view, x, y);
    // A tool stored before its begin point was placed is hit on the points it shows, so that
    // its dialog can remove it.
    return HitPoint(view, X1, Y1, x, y) || (Point > 0 && HitPoint(view, X2, Y2, x, y));
}

bool TMyFibATP::Press(int x, int y)
{
    return PressPoint(*this, x, y);
}

bool TMyFibATP::Follow(int x, int y)
{
    return FollowPoint(*this, x, y);
}

bool TMyFibATP::Release(int, int y)
{
    if (!Released(*this))
        return false;
    const tools::ToolView view(*Owner);
    if (Point == 0) {
        NextPoint(*this, view, "Fibonacci Alternate Time Projection Setup  PT 2 ");
    } else if (Point == 1) {
        DrawXor(*this, view);
        Y2 = view.PriceAt(y);
        DrawXor(*this, view);
        NextPoint(*this, view, "Fibonacci Alternate Time Projection Setup  BGN PT ");
    } else {
        LastPoint(*this, view, y);
    }
    return true;
}

void TMyFibEXT::Draw()
{
    Draw(tools::ToolView(*Owner));
}

void TMyFibEXT::Draw(const tools::ToolView &view)
{
    if (!(X1 > 0) || !view.Dated(X1))
        return;
    TChartCanvas &c = view.Canvas();
    view.Begin(Color);
    c.Pen.Width = 1;
    c.Pen.Style = psDot;
    int end = 0;
    const double b1 = std::trunc(view.Bar(X1));
    const int y1 = view.Y(Y1);
    Connector(view, b1, y1, false, end);
    if (Point == 0 || !(X2 > 0) || !view.Dated(X2)) {
        view.End();
        return;
    }
    const double b2 = std::trunc(view.Bar(X2));
    const int y2 = view.Y(Y2);
    c.MoveTo(view.XOfBar(b1), y1);
    c.LineTo(view.XOfBar(b2), y2);
    // Point 2's connector as the end of the swing, dotted, then again as the begin point:
    // solid, with the base line.
    Connector(view, b2, y2, false, end);
    c.Pen.Width = 2;
    c.Pen.Style = psSolid;
    const bool reached = Connector(view, b2, y2, true, end);
    if (Point < 3) {
        view.End();
        return;
    }
    X3 = X2;
    Y3 = Y2;
    DrawLevels(*this, view, reached, end);
    view.End();
    Owner->Chart1->Zoom->Allow = true;
}

void TMyFibEXT::DrawLevelFromAbove(const tools::ToolView &view, double level)
{
    DrawProjectedLevel(*this, view, level, true);
}

void TMyFibEXT::DrawLevelFromBelow(const tools::ToolView &view, double level)
{
    DrawProjectedLevel(*this, view, level, false);
}

bool TMyFibEXT::HitTest(int x, int y)
{
    return HitTest(tools::ToolView(*Owner), x, y);
}

bool TMyFibEXT::HitTest(const tools::ToolView &view, int x, int y)
{
    if (X3 > 0)
        return HitBaseLine(*this, view, x, y);
    // Short of its drawing as a complete tool: its first point and, once set, its second with
    // the base line that already shows from it.
    if (HitPoint(view, X1, Y1, x, y))
        return true;
    return Point > 0 && X2 > 0 && view.Dated(X2) &&
           (HitPoint(view, X2, Y2, x, y) || view.InBand(x, y, view.X(X2), view.Y(Y2)));
}

bool TMyFibEXT::Press(int x, int y)
{
    return PressPoint(*this, x, y);
}

bool TMyFibEXT::Follow(int x, int y)
{
    return FollowPoint(*this, x, y);
}

bool TMyFibEXT::Release(int, int y)
{
    if (!Released(*this))
        return false;
    const tools::ToolView view(*Owner);
    if (Point == 0)
        NextPoint(*this, view, "Fibonacci Time Extension Setup  PT 2 ");
    else
        LastPoint(*this, view, y);
    return true;
}
