#include "TMyFIBTIME.h"

#include "chart/TMDIChild.h"
#include "chart/interaction.h"
#include "core/numfmt.h"
#include "tools/bar_values.h"
#include "tools/tool_view.h"

#include <algorithm>
#include <cmath>

using namespace charting;

TMyFIBTIME::TMyFIBTIME(TMDIChild *owner, std::int32_t color, const std::array<bool, 15> &use,
                       const std::array<std::int32_t, 15> &levels)
    : Owner(owner), Color(color), Use(use), Levels(levels)
{
}

bool TMyFIBTIME::Read(TCustomIniFile &ini, const std::string &section, std::int32_t defaultColor)
{
    Color = defaultColor;
    return tool_fields::Read(*this, ini, section);
}

namespace
{
// Draws in exclusive-or, so that drawing again erases.
void DrawXor(TMyFIBTIME &t, const tools::ToolView &view)
{
    view.Canvas().Pen.Mode = pmXor;
    t.Draw(view);
    view.Canvas().Pen.Mode = pmCopy;
}

// One level: the label (and the level bar's date beyond 13 bars), then the line toward the
// bar. `fromBelow`: the labels under the base line and the line up to the bar's low.
void DrawLevel(TMyFIBTIME &t, const tools::ToolView &view, std::int32_t level, bool fromBelow)
{
    TChartCanvas &c = view.Canvas();
    const double bar1 = std::trunc(view.Bar(t.X1));
    const double lb = bar1 + level;
    if (lb > tools::LastBarInView(view)) {
        t.BaseLineEnd = view.Right() - 1;
        return;
    }
    const int x = view.XOfBar(lb);
    const int yb = view.Y(t.Y2);
    const std::string label =
        level == 0 ? DateToStr(t.AnchorDate) : IntToStr(level) + (level > 10 ? " Bars" : "");
    const int h = c.TextHeight(label);
    const int top = fromBelow ? (level == 0 ? yb + h : yb) : (level == 0 ? yb - 2 * h : yb - h);
    if (tools::LabelMayShow(view, x, top, label))
        c.TextOut(x - c.TextWidth(label) / 2, top, label);
    TDateTime day = 0;
    // A level bar beyond the series has no date to show.
    const int dateTop = fromBelow ? yb + h : yb - 2 * h;
    if (level > 13 && tools::BarDay(view, lb, day)) {
        const std::string date = DateToStr(day);
        if (tools::LabelMayShow(view, x, dateTop, date))
            c.TextOut(x - c.TextWidth(date) / 2, dateTop, date);
    }
    if (level <= 0)
        return;
    c.Pen.Width = 1;
    c.MoveTo(x, yb);
    if (fromBelow) {
        const double v = tools::BarLow(view, lb);
        const int end = v > 0 ? view.Y(v) + 4 : tools::PriceAxisTop(view);
        if (yb > end)
            c.LineTo(x, end);
    } else {
        const double v = tools::BarHigh(view, lb);
        const int end = v > 0 ? view.Y(v) - 4 : tools::PriceAxisBottom(view);
        if (yb < end)
            c.LineTo(x, end);
    }
    t.BaseLineEnd = x;
}
} // namespace

void TMyFIBTIME::Draw()
{
    Draw(tools::ToolView(*Owner));
}

void TMyFIBTIME::Draw(const tools::ToolView &view)
{
    // An anchor whose date no bar answers (the bars no longer reach it) is not drawn; the
    // tool keeps its dates for the bars that reach it again.
    if (!view.Dated(X1) || !view.Dated(X2))
        return;
    TChartCanvas &c = view.Canvas();
    const double bar1 = std::trunc(view.Bar(X1));
    const double bar2 = std::trunc(view.Bar(X2));
    view.Begin(Color);
    c.Pen.Width = 2;
    c.MoveTo(view.XOfBar(bar1), view.Y(Y1));
    c.LineTo(view.XOfBar(bar2), view.Y(Y2));
    const bool fromBelow = Y1 > Y2;
    BaseLineEnd = view.Right() - 1;
    TDateTime anchor = 0;
    if (!Placing && bar1 < tools::LastBarInView(view) && tools::BarDay(view, bar1, anchor)) {
        AnchorDate = anchor;
        auto level = [&](std::int32_t l) {
            if (fromBelow)
                DrawLevelFromBelow(view, l);
            else
                DrawLevelFromAbove(view, l);
        };
        level(0);
        for (size_t k = 0; k < 15; ++k)
            if (Use[k])
                level(Levels[k]);
    }
    c.Pen.Color = Color;
    c.Font.Color = Color;
    c.Pen.Style = psSolid;
    c.Pen.Width = 2;
    // The base line runs on from the anchor to the page's right edge; of an anchor right of
    // the page (on blank bars further on) none is drawn back to that edge.
    if (view.XOfBar(bar2) < BaseLineEnd) {
        c.MoveTo(view.XOfBar(bar2), view.Y(Y2));
        c.LineTo(BaseLineEnd, view.Y(Y2));
    }
    view.End();
    // The zoom stays held while the anchor is dragged.
    if (!Placing)
        Owner->Chart1->Zoom->Allow = true;
}

void TMyFIBTIME::DrawLevelFromBelow(const tools::ToolView &view, std::int32_t level)
{
    DrawLevel(*this, view, level, true);
}

void TMyFIBTIME::DrawLevelFromAbove(const tools::ToolView &view, std::int32_t level)
{
    DrawLevel(*this, view, level, false);
}

bool TMyFIBTIME::HitTest(int x, int y)
{
    return HitTest(tools::ToolView(*Owner), x, y);
}

bool TMyFIBTIME::HitTest(const tools::ToolView &view, int x, int y)
{
    if (!view.Dated(X1) || !view.Dated(X2))
        return false;
    const int left = view.X(X1) - 4;
    const int right = view.X(X2) + 4;
    const int ya = view.Y(Y1), yb = view.Y(Y2);
    const bool box1 = x >= left && x < right && y >= std::min(ya, yb) && y < std::max(ya, yb);
    return box1 || view.InBand(x, y, left, yb);
}

bool TMyFIBTIME::Press(int x, int y)
{
    if (!Placing)
        return false;
    const tools::ToolView view(*Owner);
    const TDateTime date = view.DateAt(x);
    tools::HoldZoom(*Owner);
    // A press where no bar is dated (past the last blank bar) fixes nothing.
    if (!(date > 0))
        return true;
    // A second press without a release starts the drag again.
    if (!FirstPointPending)
        DrawXor(*this, view);
    FirstPointPending = false;
    X1 = X2 = date;
    Y1 = Y2 = view.PriceAt(y);
    DrawXor(*this, view);
    return true;
}

bool TMyFIBTIME::Follow(int x, int y)
{
    if (!Placing || !(X1 > 0))
        return false;
    const tools::ToolView view(*Owner);
    Owner->Chart1->Zoom->SetActive(false);
    DrawXor(*this, view);
    // Past the last dated bar the anchor stays where it was.
    if (const TDateTime date = view.DateAt(x); date > 0)
        X1 = X2 = date;
    Y2 = view.PriceAt(y);
    DrawXor(*this, view);
    return true;
}

bool TMyFIBTIME::Release(int, int y)
{
    // A release before the anchor is fixed (no press, or one past the dated bars) waits for
    // the next press.
    if (!Placing || FirstPointPending || !(X1 > 0))
        return false;
    const tools::ToolView view(*Owner);
    Y2 = view.PriceAt(y);
    Placing = FirstPointPending = false;
    tools::HidePrompt(*Owner);
    chart::FinishPick(*Owner);
    return true;
}
