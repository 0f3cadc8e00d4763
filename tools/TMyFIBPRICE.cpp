#include "TMyFIBPRICE.h"

#include "chart/TMDIChild.h"
#include "chart/interaction.h"
#include "shell/tool_settings.h"
#include "tools/tool_view.h"

using namespace charting;

namespace
{
// Whether the tool's points stand on bars: every point placed (both of a complete tool) has a
// bar that answers its date. A point no bar answers (past the bars loaded) would stand at the
// first bar; the tool is then neither drawn nor hit, and keeps its dates.
template <class Tool> bool PointsStand(const Tool &t, const tools::ToolView &view)
{
    const bool complete = t.Point >= 2;
    for (TDateTime date : {t.X1, t.X2})
        if ((complete || date != 0) && !view.Dated(date))
            return false;
    return true;
}

// What the retracement and the extension share: the drawing steps around their level drawer,
// the hit test of their two thick lines and the two-click placement. `Levels(view)` draws the
// thick lines and the rows of a complete tool.
template <class Tool, class Thick, class Row>
void DrawTwoPoint(Tool &t, const tools::ToolView &view, Thick thickLines, Row row)
{
    if (t.Point < 0 || !PointsStand(t, view))
        return;
    TChartCanvas &c = view.Canvas();
    view.Begin(t.Color);
    auto pointLine = [&](TDateTime x, double y) {
        if (x > 0) {
            c.Pen.Width = 2;
            const int py = view.Y(y);
            if (view.RowShows(py, 0) && view.RunsRight(view.X(x))) {
                c.MoveTo(view.X(x), py);
                c.LineTo(view.Right(), py);
            }
        }
    };
    auto swing = [&] {
        c.Pen.Width = 1;
        const int x0 = view.X(t.X1), y0 = view.Y(t.Y1), x1 = view.X(t.X2), y1 = view.Y(t.Y2);
        if (tools::SegmentShows(view, x0, y0, x1, y1)) {
            c.Pen.Style = psDot;
            c.MoveTo(x0, y0);
            c.LineTo(x1, y1);
        }
        c.Pen.Style = psSolid;
    };
    if (t.Point == 0) {
        pointLine(t.X1, t.Y1);
    } else if (t.Point == 1) {
        pointLine(t.X1, t.Y1);
        if (t.X2 > 0) {
            pointLine(t.X2, t.Y2);
            swing();
        }
    } else {
        c.Pen.Width = 2;
        thickLines();
        swing();
        for (size_t k = 0; k < 15; ++k)
            if (t.Use[k])
                row(static_cast<double>(t.Levels[k]));
        c.Pen.Width = 1;
        view.End();
        t.Owner->Chart1->Zoom->Allow = true;
        return;
    }
    view.End();
}

// The start of a level's line: the second point for 0 to 100 % (the first for the 100 % line
// itself), the later of the two points beyond.
TDateTime LevelStart(TDateTime x1, TDateTime x2, double level, bool firstPointLine)
{
    if (level == 0)
        return x2;
    if (level == 100 && firstPointLine)
        return x1;
    if (level > 0 && level < 100)
        return x2;
    return x1 > x2 ? x1 : x2;
}

template <class Tool> bool HitTwoPoint(Tool &t, const tools::ToolView &view, int x, int y)
{
    if (!PointsStand(t, view))
        return false;
    return (t.X1 != 0 && view.InBand(x, y, view.XExact(t.X1), view.Y(t.Y1))) ||
           (t.X2 != 0 && view.InBand(x, y, view.XExact(t.X2), view.Y(t.Y2)));
}

// Draws in exclusive-or, so that drawing again erases.
template <class Tool> void DrawXor(Tool &t, const tools::ToolView &view)
{
    TChartCanvas &c = view.Canvas();
    c.Pen.Mode = pmXor;
    t.Draw(view);
    c.Pen.Mode = pmCopy;
}

template <class Tool> bool PressTwoPoint(Tool &t, int x, int y)
{
    if (!t.Placing || t.Point < 0 || t.Point > 1)
        return false;
    const tools::ToolView view(*t.Owner);
    const TDateTime date = view.DateAt(x);
    tools::HoldZoom(*t.Owner);
    // A press where no bar is dated (past the last blank bar) fixes nothing: the prompt stays
    // for the anchor, which would otherwise be stored as date 0, the chart's left edge.
    if (!(date > 0))
        return true;
    if (t.Point == 0) {
        t.X1 = date;
        t.Y1 = view.PriceAt(y);
    } else {
        DrawXor(t, view);
        t.X2 = date;
        t.Y2 = view.PriceAt(y);
    }
    DrawXor(t, view);
    return true;
}

template <class Tool> bool FollowTwoPoint(Tool &t, int x, int y)
{
    if (!t.Placing || !((t.Point == 0 && t.X1 > 0) || (t.Point == 1 && t.X2 > 0)))
        return false;
    const tools::ToolView view(*t.Owner);
    t.Owner->Chart1->Zoom->SetActive(false);
    DrawXor(t, view);
    // Past the last dated bar the anchor keeps its date and follows the price only.
    const TDateTime date = view.DateAt(x);
    if (t.Point == 0) {
        if (date > 0)
            t.X1 = date;
        t.Y1 = view.PriceAt(y);
    } else {
        if (date > 0)
            t.X2 = date;
        t.Y2 = view.PriceAt(y);
    }
    DrawXor(t, view);
    return true;
}

template <class Tool> bool ReleaseTwoPoint(Tool &t, const char *secondPrompt)
{
    if (!t.Placing || t.Point < 0 || t.Point > 1)
        return false;
    // A release whose press fixed no anchor (past the dated bars) waits for the next press.
    if (!((t.Point == 0 ? t.X1 : t.X2) > 0))
        return false;
    if (t.Point == 0) {
        tools::ShowPrompt(*t.Owner, secondPrompt);
        t.Point = 1;
        return true;
    }
    tools::HidePrompt(*t.Owner);
    t.Point = 2;
    t.Placing = t.FirstPointPending = false;
    chart::FinishPick(*t.Owner);
    return true;
}
} // namespace

TMyFIBPRICE::TMyFIBPRICE(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibPriceColor), Use(FIBprice.use),
      Levels(FIBprice.level)
{
}

bool TMyFIBPRICE::Read(TCustomIniFile &ini, const std::string &section)
{
    return tool_fields::Read(*this, ini, section);
}

void TMyFIBPRICE::Draw()
{
    Draw(tools::ToolView(*Owner));
}

void TMyFIBPRICE::Draw(const tools::ToolView &view)
{
    DrawTwoPoint(
        *this, view,
        [&] {
            DrawLevel(view, 0);
            DrawLevel(view, 100);
        },
        [&](double level) { DrawLevel(view, level); });
}

void TMyFIBPRICE::DrawLevel(const tools::ToolView &view, double level)
{
    const double price = Y2 - (Y2 - Y1) * level / 100;
    tools::DrawRow(view, view.X(LevelStart(X1, X2, level, true)), view.Y(price), level / 100,
                   price);
}

bool TMyFIBPRICE::HitTest(int x, int y)
{
    return HitTest(tools::ToolView(*Owner), x, y);
}

bool TMyFIBPRICE::HitTest(const tools::ToolView &view, int x, int y)
{
    return HitTwoPoint(*this, view, x, y);
}

bool TMyFIBPRICE::Press(int x, int y)
{
    return PressTwoPoint(*this, x, y);
}

bool TMyFIBPRICE::Follow(int x, int y)
{
    return FollowTwoPoint(*this, x, y);
}

bool TMyFIBPRICE::Release(int, int)
{
    return ReleaseTwoPoint(*this, "Fibonacci Price Setup  Pt 2 ");
}

TMyFIBPRICEext::TMyFIBPRICEext(TMDIChild *owner)
    : Owner(owner), Color(CurrentDrawingToolSettings().FibPriceExtColor), Use(FIBpriceExt.use),
      Levels(FIBpriceExt.level)
{
}

bool TMyFIBPRICEext::Read(TCustomIniFile &ini, const std::string &section)
{
    // A stored extension without a colour key takes the retracement's colour.
    Color = CurrentDrawingToolSettings().FibPriceColor;
    return tool_fields::Read(*this, ini, section);
}

void TMyFIBPRICEext::Draw()
{
    Draw(tools::ToolView(*Owner));
}

void TMyFIBPRICEext::Draw(const tools::ToolView &view)
{
    DrawTwoPoint(
        *this, view,
        [&] {
            DrawLevel(view, 0, false);
            DrawLevel(view, 100, true);
        },
        [&](double level) { DrawLevel(view, level, false); });
}

void TMyFIBPRICEext::DrawLevel(const tools::ToolView &view, double level, bool firstPointLine)
{
    const double price = level == 100 && firstPointLine ? Y1 : Y2 + (Y2 - Y1) * level / 100;
    tools::DrawRow(view, view.X(LevelStart(X1, X2, level, firstPointLine)), view.Y(price),
                   level / 100, price);
}

bool TMyFIBPRICEext::HitTest(int x, int y)
{
    return HitTest(tools::ToolView(*Owner), x, y);
}

bool TMyFIBPRICEext::HitTest(const tools::ToolView &view, int x, int y)
{
    return HitTwoPoint(*this, view, x, y);
}

bool TMyFIBPRICEext::Press(int x, int y)
{
    return PressTwoPoint(*this, x, y);
}

bool TMyFIBPRICEext::Follow(int x, int y)
{
    return FollowTwoPoint(*this, x, y);
}

bool TMyFIBPRICEext::Release(int, int)
{
    return ReleaseTwoPoint(*this, "Fibonacci Price Extension Setup  Pt 2 ");
}
