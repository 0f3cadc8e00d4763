#include "TMyELLIOTTWAVE.h"

#include "chart/TMDIChild.h"
#include "chart/interaction.h"
#include "shell/tool_settings.h"
#include "tools/tool_view.h"

#include <string>

using namespace charting;

TMyELLIOTTWAVE::TMyELLIOTTWAVE(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().ElliottWaveColor)
{
}

bool TMyELLIOTTWAVE::Read(TCustomIniFile &ini, const std::string &section)
{
    const bool usable = tool_fields::Read(*this, ini, section);
    // The file keeps no point count: a wave stored before its sixth point was placed has date
    // 0 from its first unset point on. It comes back with the points it had, shown as far as
    // they go and not placed further; only a wave with all six points is complete.
    Placing = false;
    size_t set = 0;
    while (set < 6 && X[set] != 0)
        ++set;
    PointCount = set == 6 ? 6 : set > 0 ? static_cast<std::int32_t>(set) - 1 : 0;
    return usable;
}

int TMyELLIOTTWAVE::ShownLegs(const tools::ToolView &view) const
{
    // The wave ends before its first point that no bar answers (past the bars loaded): that
    // point would stand at the chart's first bar. The wave keeps its dates.
    const int legs = PointCount < 6 ? PointCount : 6;
    if (legs < 1 || !view.Dated(X[0]))
        return 0;
    for (int i = 1; i <= legs && i <= 5; ++i)
        if (!view.Dated(X[static_cast<size_t>(i)]))
            return i - 1;
    return legs;
}

void TMyELLIOTTWAVE::Draw()
{
    Draw(tools::ToolView(*Owner));
}

void TMyELLIOTTWAVE::Draw(const tools::ToolView &view)
{
    TChartCanvas &c = view.Canvas();
    view.Begin(Color);
    c.Pen.Width = 2;
    c.Font.Size = 12;
    const int h = c.TextHeight("5");
    const int points = ShownLegs(view);
    for (int i = 1; i <= 5 && points >= i; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int x0 = view.XExact(X[k - 1]), y0 = view.Y(Y[k - 1]);
        const int x1 = view.XExact(X[k]), y1 = view.Y(Y[k]);
        c.MoveTo(x0, y0);
        c.LineTo(x1, y1);
        // A rising wave carries its number above its end, a level or falling one below.
        if (PointCount >= 6)
            c.TextOut(x1, Y[k] > Y[k - 1] ? y1 - h : y1, std::to_string(i));
    }
    c.Font.Size = 8;
    view.End();
    Owner->Chart1->Zoom->Allow = true;
}

bool TMyELLIOTTWAVE::HitTest(TMDIChild &chart, int x, int y)
{
    return HitTest(tools::ToolView(chart), x, y);
}

bool TMyELLIOTTWAVE::HitTest(const tools::ToolView &view, int x, int y)
{
    const int legs = ShownLegs(view);
    for (int i = 1; i <= 5 && legs >= i; ++i)
        for (size_t k : {static_cast<size_t>(i - 1), static_cast<size_t>(i)})
            if (view.InBand(x, y, view.XExact(X[k]), view.Y(Y[k])))
                return true;
    return false;
}

bool TMyELLIOTTWAVE::Press(int x, int y)
{
    if (!Placing || PointCount >= 6)
        return false;
    // A press where no bar is dated (past the last blank bar) fixes nothing: a point of date 0
    // would end the wave there when it is read back.
    if (!(tools::ToolView(*Owner).DateAt(x) > 0)) {
        tools::HoldZoom(*Owner);
        return true;
    }
    // The point placed is the press's own: the last move may not have reached the tool (the
    // first move after the chart came to the front is skipped).
    if (PointCount >= 1)
        Follow(x, y);
    const tools::ToolView view(*Owner);
    tools::HoldZoom(*Owner);
    const TDateTime date = view.DateAt(x);
    const double price = view.PriceAt(y);
    if (PointCount == 0) {
        X[0] = date;
        Y[0] = price;
    }
    ++PointCount;
    X[static_cast<size_t>(PointCount)] = date;
    Y[static_cast<size_t>(PointCount)] = price;
    if (PointCount < 6)
        tools::ShowPrompt(*Owner, "Elliott Wave Setup - Click on Point " +
                                      std::to_string(PointCount) + " ");
    return true;
}

bool TMyELLIOTTWAVE::Follow(int x, int y)
{
    if (!Placing)
        return false;
    // Before the first press nothing follows, but the move still ends here.
    if (PointCount < 1 || PointCount >= 6)
        return true;
    const tools::ToolView view(*Owner);
    Owner->Chart1->Zoom->SetActive(false);
    TChartCanvas &c = view.Canvas();
    c.Pen.Mode = pmXor;
    Draw(view);
    // Past the last dated bar the point keeps its date and follows the price only.
    if (const TDateTime date = view.DateAt(x); date > 0)
        X[static_cast<size_t>(PointCount)] = date;
    Y[static_cast<size_t>(PointCount)] = view.PriceAt(y);
    c.Pen.Mode = pmXor;
    Draw(view);
    c.Pen.Mode = pmCopy;
    return true;
}

bool TMyELLIOTTWAVE::Release(int, int)
{
    if (!Placing)
        return false;
    if (PointCount < 6)
        return true;
    tools::HidePrompt(*Owner);
    Placing = false;
    tools::ReleaseZoom(*Owner);
    chart::RefreshMainMenus(*Owner);
    Owner->Chart1->Repaint();
    return true;
}
