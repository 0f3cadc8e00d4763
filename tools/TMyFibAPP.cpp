#include "TMyFibAPP.h"

#include "chart/TMDIChild.h"
#include "chart/interaction.h"
#include "shell/tool_settings.h"
#include "tools/tool_view.h"

#include <cmath>

using namespace charting;

TMyFibAPP::TMyFibAPP(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibAppColor), Use(FIBAPP.use),
      Levels(FIBAPP.level)
{
}

bool TMyFibAPP::Read(TCustomIniFile &ini, const std::string &section)
{
    return tool_fields::Read(*this, ini, section);
}

namespace
{
void Dotted(const tools::ToolView &view, int x0, int y0, int x1, int y1)
{
    TChartCanvas &c = view.Canvas();
    c.Pen.Width = 1;
    if (tools::SegmentShows(view, x0, y0, x1, y1)) {
        c.Pen.Style = psDot;
        c.MoveTo(x0, y0);
        c.LineTo(x1, y1);
    }
    c.Pen.Style = psSolid;
}

// The guide line of a point on to the right edge of the page.
void DottedToRight(const tools::ToolView &view, int x, int y)
{
    if (view.RunsRight(x))
        Dotted(view, x, y, view.Right(), y);
}

// Draws in exclusive-or, so that drawing again erases.
void DrawXor(TMyFibAPP &t, const tools::ToolView &view)
{
    view.Canvas().Pen.Mode = pmXor;
    t.Draw(view);
    view.Canvas().Pen.Mode = pmCopy;
}
} // namespace

void TMyFibAPP::Draw()
{
    Draw(tools::ToolView(*Owner));
}

void TMyFibAPP::Draw(const tools::ToolView &view)
{
    TChartCanvas &c = view.Canvas();
    const double b1 = std::trunc(view.Bar(X1));
    const double b2 = std::trunc(view.Bar(X2));
    const double b3 = std::trunc(view.Bar(X3));
    const int right = view.Right();
    view.Begin(Color);
    // A tool still being placed ends with its last guide line.
    if (b1 > 0)
        DottedToRight(view, view.XOfBar(b1), view.Y(Y1));
    if (Point == 0) {
        c.UnClipRectangle();
        return;
    }
    if (b2 > 0) {
        DottedToRight(view, view.XOfBar(b2), view.Y(Y2));
        Dotted(view, view.XOfBar(b1), view.Y(Y1), view.XOfBar(b2), view.Y(Y2));
    }
    if (Point == 1) {
        c.UnClipRectangle();
        return;
    }
    if (b3 > 0)
        DottedToRight(view, view.XOfBar(b3), view.Y(Y3));
    // The levels stand on the begin point's bar: without one (its date past the bars loaded)
    // they would start at the chart's first bar.
    if (Point == 2 || !view.Dated(X3)) {
        c.UnClipRectangle();
        return;
    }
    c.Pen.Width = 2;
    c.Pen.Style = psDot;
    DrawLevelUp(view, 0);
    if (view.RunsRight(view.XOfBar(b3)) &&
        tools::SegmentShows(view, view.XOfBar(b3), view.Y(Y3), right, view.Y(Y3))) {
        c.MoveTo(view.XOfBar(b3), view.Y(Y3));
        c.LineTo(right, view.Y(Y3));
    }
    c.Pen.Style = psSolid;
    if (Y1 != Y2) {
        c.Pen.Width = 1;
        if (!Placing)
            for (size_t k = 0; k < 15; ++k)
                if (Use[k]) {
                    if (Y1 > Y2)
                        DrawLevelDown(view, Levels[k]);
                    else
                        DrawLevelUp(view, Levels[k]);
                }
    }
    c.Pen.Width = 1;
    view.End();
    Owner->Chart1->Zoom->Allow = true;
}

namespace
{
void DrawProjected(TMyFibAPP &t, const tools::ToolView &view, double level, double sign)
{
    const double price = t.Y3 + sign * std::fabs(t.Y2 - t.Y1) * (level * 0.01);
    tools::DrawRow(view, view.XOfBar(std::trunc(view.Bar(t.X3))), view.Y(price), level * 0.01,
                   price, !t.Placing);
}
} // namespace

void TMyFibAPP::DrawLevelDown(const tools::ToolView &view, double level)
{
    DrawProjected(*this, view, level, -1);
}

void TMyFibAPP::DrawLevelUp(const tools::ToolView &view, double level)
{
    DrawProjected(*this, view, level, +1);
}

bool TMyFibAPP::HitTest(int x, int y)
{
    return HitTest(tools::ToolView(*Owner), x, y);
}

bool TMyFibAPP::HitTest(const tools::ToolView &view, int x, int y)
{
    if (Point >= 3)
        return view.Dated(X3) && view.InBand(x, y, view.XExact(X3), view.Y(Y3));
    // A tool stored before its last point is hit on the guide lines it shows, so that its
    // dialog can remove it.
    const TDateTime dates[] = {X1, X2, X3};
    const double prices[] = {Y1, Y2, Y3};
    for (int n = 0; n <= Point && n < 3; ++n)
        if (dates[n] > 0 && view.Dated(dates[n]) &&
            view.InBand(x, y, view.X(dates[n]), view.Y(prices[n])))
            return true;
    return false;
}

bool TMyFibAPP::Press(int x, int y)
{
    if (!Placing || Point < 0 || Point > 2)
        return false;
    const tools::ToolView view(*Owner);
    tools::HoldZoom(*Owner);
    // A press where no bar is dated (past the last blank bar) fixes nothing: the prompt stays.
    const TDateTime at = view.DateAt(x);
    if (!(at > 0))
        return true;
    if (Point > 0)
        DrawXor(*this, view);
    TDateTime &date = Point == 0 ? X1 : Point == 1 ? X2 : X3;
    double &price = Point == 0 ? Y1 : Point == 1 ? Y2 : Y3;
    date = at;
    price = view.PriceAt(y);
    DrawXor(*this, view);
    return true;
}

bool TMyFibAPP::Follow(int x, int y)
{
    if (!Placing)
        return false;
    if (Point < 0 || Point > 2)
        return true;
    TDateTime &date = Point == 0 ? X1 : Point == 1 ? X2 : X3;
    double &price = Point == 0 ? Y1 : Point == 1 ? Y2 : Y3;
    if (date > 0) {
        const tools::ToolView view(*Owner);
        DrawXor(*this, view);
        Owner->Chart1->Zoom->SetActive(false);
        // Past the last dated bar the point keeps its date and follows the price only.
        if (const TDateTime at = view.DateAt(x); at > 0)
            date = at;
        price = view.PriceAt(y);
        DrawXor(*this, view);
    }
    // Reaching the tool being placed ends the move, whether or not its point is pressed yet.
    return true;
}

bool TMyFibAPP::Release(int, int y)
{
    if (!Placing || Point < 0 || Point > 2)
        return false;
    // A release whose press fixed no point (past the dated bars) waits for the next press.
    if (!((Point == 0 ? X1 : Point == 1 ? X2 : X3) > 0))
        return false;
    if (Point == 0) {
        tools::ShowPrompt(*Owner, "Fibonacci Alternate Price Projection Setup  PT 2 ");
        Owner->Chart1->Zoom->Allow = true;
        Point = 1;
        return true;
    }
    const tools::ToolView view(*Owner);
    if (Point == 1) {
        // The second point takes the release's price; its image is drawn again at that price
        // and stays, so that the third press erases what is on screen.
        DrawXor(*this, view);
        Y2 = view.PriceAt(y);
        DrawXor(*this, view);
        Owner->Chart1->Zoom->Allow = true;
        Point = 2;
        tools::ShowPrompt(*Owner, "Fibonacci Alternate Price Projection Setup - Bgn Pt.  ");
        return true;
    }
    tools::HidePrompt(*Owner);
    tools::ReleaseZoom(*Owner);
    chart::RefreshMainMenus(*Owner);
    DrawXor(*this, view);
    Point = 3;
    DrawXor(*this, view);
    Placing = false;
    Owner->Chart1->Repaint();
    return true;
}
