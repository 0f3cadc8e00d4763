// The chart's panes and the hooks of every paint: bands reset before the axes, the price-box
// cursor line before the series, the clip of price-pane series, and the study panes laid out
// after the chart is drawn.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "kinds.h"
#include "prompt_tool.h"
#include "shell/main_form.h"
#include "view.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

using namespace charting;

namespace
{
constexpr double kPaneHeight = 15;

bool MenuOn(const char *name)
{
    if (!MainForm)
        return false;
    TMenuItem *item = MainForm->Menus().Find(name);
    return item && item->Checked();
}

// Turning-point margins of the price band: one for each term shown on a period it applies to.
int TurningPointMargins(const TMDIChild &c)
{
    if (c.Reference < 0 || c.IntraDay)
        return 0;
    int t = 0;
    if (c.ShowLNG && (c.Daily || c.Weekly || c.Monthly))
        ++t;
    if (c.ShowMDM && (c.Daily || c.Weekly))
        ++t;
    if (c.ShowIMT && c.Daily)
        ++t;
    return t;
}
} // namespace

bool chart::ShowsParabolicCaption(const TMDIChild &c)
{
    return c.UseParaZarvoP && c.ZarvoPlusSummary.MoneyStop > 0;
}

chart::PaneLayout chart::PaneBands(int panes, int margins)
{
    panes = std::max(0, panes);
    margins = std::max(0, margins);
    // The price pane keeps 10 % plus room for its turning-point margins; panes shrink below
    // 15 % only where they would take more.
    const double room = 100 - (10 + 10.0 * margins);
    double h = kPaneHeight;
    if (panes > 0 && panes * kPaneHeight > room)
        h = room / panes;
    PaneLayout l;
    l.price = {1 + 5.0 * margins, 99 - 5.0 * margins - h * panes};
    l.pricePane = {0, 100 - h * panes};
    for (int m = 0; m < panes; ++m)
        l.panes.push_back({100 - h * (m + 1), 100 - h * m});
    return l;
}

std::vector<std::vector<TChartAxis *>> chart::ShownPaneAxes(TMDIChild &c)
{
    // One pane per pane study shown, in the table's order.
    std::vector<std::vector<TChartAxis *>> panes;
    for (const StudyKind &kind : StudyKinds()) {
        if (!kind.pane || !kind.axes || (kind.flag && !kind.flag(c)))
            continue;
        std::vector<TChartAxis *> axes = kind.axes(c);
        if (!axes.empty())
            panes.push_back(std::move(axes));
    }
    return panes;
}

namespace
{
// The price and left axes end above the panes; each pane's axes take its band.
void SetPaneEnds(TChart &chart, const std::vector<std::vector<TChartAxis *>> &panes,
                 const chart::PaneLayout &l)
{
    chart.RightAxis->SetEndPosition(l.price.end);
    chart.LeftAxis->SetEndPosition(l.pricePane.end);
    for (size_t m = 0; m < panes.size(); ++m)
        for (TChartAxis *axis : panes[m]) {
            axis->SetStartPosition(l.panes[m].start);
            axis->SetEndPosition(l.panes[m].end);
        }
}
} // namespace

void chart::LayOutPanes(TChart &chart, const std::vector<std::vector<TChartAxis *>> &panes,
                        int margins, bool blackBackground)
{
    const PaneLayout l = PaneBands(static_cast<int>(panes.size()), margins);
    SetPaneEnds(chart, panes, l);
    TChartCanvas &canvas = *chart.Canvas;
    for (size_t m = 0; m < panes.size(); ++m) {
        if (panes[m].empty())
            continue;
        TChartAxis *axis = panes[m].front();
        canvas.Pen.Color = blackBackground ? clWhite : clBlack;
        canvas.Pen.Style = psSolid;
        const int y = axis->CalcYPosValue(axis->Maximum());
        canvas.MoveTo(chart.BottomAxis->CalcXPosValue(chart.BottomAxis->Minimum()), y);
        canvas.LineTo(chart.BottomAxis->CalcXPosValue(chart.BottomAxis->Maximum()), y);
    }
}

void chart::PlacePaneBands(TMDIChild &c)
{
    const std::vector<std::vector<TChartAxis *>> panes = ShownPaneAxes(c);
    const int margins = TurningPointMargins(c);
    const PaneLayout l = PaneBands(static_cast<int>(panes.size()), margins);
    TChart &chart = *c.Chart1;
    chart.RightAxis->SetStartPosition(l.price.start);
    chart.LeftAxis->SetStartPosition(l.pricePane.start);
    SetPaneEnds(chart, panes, l);
}

void TMDIChild::Chart1BeforeDrawAxes()
{
    TChartAxis *price = Chart1->RightAxis;
    price->SetAutomatic(false);
    price->SetStartPosition(1);
    price->SetEndPosition(99);
    Chart1->LeftAxis->SetAutomatic(false);
    Chart1->LeftAxis->SetStartPosition(0);
    Chart1->LeftAxis->SetEndPosition(100);
    const int t = TurningPointMargins(*this);
    price->SetStartPosition(1 + 5.0 * t);
    price->SetEndPosition(99 - 5.0 * t);

    ReanchorTrendLines();
    ReanchorNotes();

    // Note series gather at the end of the series list, so notes are drawn over everything.
    for (int j = 1; j < Chart1->SeriesCount(); ++j) {
        const std::string &name = Chart1->Series(j)->Name();
        if (name.compare(0, 10, "NoteSeries") == 0 && j != Chart1->SeriesCount() - 1)
            Chart1->ExchangeSeries(j, j + 1);
    }
}

namespace
{
bool Overlap(const TRect &a, const TRect &b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The prompt in the top right corner of the plot, moved down just below a tool's level label
// (or the DDS callout) it would cover there, back in the corner when nothing below is clear. A
// prompt too wide to stand beside the price box stands at the bottom of the price pane instead,
// where the box left room for it, and clear of the DDS callout there.
void PlacePrompt(TChart &chart, TAnnotationTool &prompt, const TRect *box,
                 std::vector<TRect> obstacles, const TRect *callout)
{
    if (!prompt.Active() || prompt.Text().empty())
        return;
    const TRect r = chart.ChartRect();
    prompt.Shape.CustomPosition = true;
    prompt.Shape.Left = prompt.Shape.Top = 0;
    const TRect size = prompt.CalcBounds();
    const int left = std::max(r.Left, r.Right - size.Width() - 4);
    if (box && left < box->Right + 2) {
        const TRect at = chart::PromptAtPaneBottom(chart, size, callout);
        prompt.Shape.Left = at.Left;
        prompt.Shape.Top = at.Top;
        return;
    }
    if (callout)
        obstacles.push_back(*callout);
    int top = r.Top + 4;
    for (bool moved = true; moved;) {
        moved = false;
        const TRect at{left, top, left + size.Width(), top + size.Height()};
        for (const TRect &o : obstacles)
            if (Overlap(at, o)) {
                top = o.Bottom + 2;
                moved = true;
                break;
            }
    }
    if (top + size.Height() > r.Bottom)
        top = r.Top + 4;
    prompt.Shape.Left = left;
    prompt.Shape.Top = top;
}
} // namespace

TRect chart::PromptAtPaneBottom(const TChart &chart, const TRect &size, const TRect *callout)
{
    const TRect r = chart.ChartRect();
    const int paneBottom = chart.LeftAxis->CalcYPosValue(chart.LeftAxis->Minimum());
    const int w = size.Width(), h = size.Height();
    const int left = std::max(r.Left, r.Right - w - 4);
    TRect at{left, paneBottom - h - 2, left + w, paneBottom - 2};
    if (callout && Overlap(at, *callout)) {
        const int beside = callout->Left - 4 - w;
        if (beside >= r.Left)
            at = {beside, at.Top, beside + w, at.Bottom};
        else
            at = {left, callout->Top - h - 2, left + w, callout->Top - 2};
    }
    if (at.Top < r.Top)
        at = {at.Left, r.Top, at.Right, r.Top + h};
    return at;
}

void TMDIChild::Chart1BeforeDrawSeries()
{
    if (auto &h = InstalledChartHandlers().BeforeDrawSeries)
        h(*this);
    for (const StudyKind &kind : StudyKinds())
        if (kind.beforeDrawSeries && (!kind.flag || kind.flag(*this)))
            kind.beforeDrawSeries(*this);
    for (const ToolKind &kind : ToolKinds())
        if (kind.beforeDrawSeries)
            kind.beforeDrawSeries(*this);
    if (MenuOn("ClickablePricebox1") && MouseMovement->Active()) {
        MouseMovement->Shape.CustomPosition = true;
        MouseMovement->Shape.Left = Chart1->BottomAxis->CalcXPosValue(MouseMarkerX);
        MouseMovement->Shape.Top = Chart1->RightAxis->CalcYPosValue(MouseMarkerY);
    }
    if (!MenuOn("PriceBox1"))
        return;
    const int x = Chart1->BottomAxis->CalcXPosValue(PriceBoxBar);
    const TRect r = Chart1->ChartRect();
    if (x > r.Left && x < r.Right) {
        // The cursor line contrasts with the background, as the pane separators do.
        TChartCanvas &canvas = *Chart1->Canvas;
        canvas.Pen.Color = (MainForm ? MainForm->BackgroundColor : 0) == 0 ? clWhite : clBlack;
        canvas.Pen.Mode = pmCopy;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = MainForm ? MainForm->BarWidth : 1;
        canvas.MoveTo(x, r.Top);
        canvas.LineTo(x, r.Bottom);
        canvas.Pen.Width = 1;
    }
    UpdatePriceBox();
}

void TMDIChild::AllBeforeDrawValues(TChartSeries *)
{
    TChartAxis *bottom = Chart1->BottomAxis;
    TChartAxis *left = Chart1->LeftAxis;
    TRect clip;
    clip.Left = bottom->CalcXPosValue(bottom->Minimum());
    clip.Right = bottom->CalcXPosValue(bottom->Maximum()) + 1;
    clip.Top = left->CalcYPosValue(left->Maximum());
    clip.Bottom = left->CalcYPosValue(left->Minimum()) + 1;
    Chart1->Canvas->ClipRectangle(clip);
}

void TMDIChild::AllAfterDrawValues(TChartSeries *)
{
    Chart1->Canvas->UnClipRectangle();
}

void TMDIChild::Chart1AfterDraw()
{
    // The parabolic Zarvo Plus caption, for a market with a target: top left of the plotting
    // area, or under the price box when it is shown, in the box's font, which gets smaller with
    // the box in a small window.
    if (chart::ShowsParabolicCaption(*this)) {
        TChartCanvas &canvas = *Chart1->Canvas;
        const TCanvasStateGuard keep(canvas);
        canvas.Font = ChartTool5->Shape.Font;
        const TRect r = Chart1->ChartRect();
        int y = r.Top + 2;
        if (MenuOn("PriceBox1")) {
            int lines = 0;
            const std::string &text = ChartTool5->Text();
            for (size_t start = 0; start <= text.size();) {
                size_t end = text.find('\r', start);
                if (end == std::string::npos)
                    end = text.size();
                if (end > start)
                    ++lines;
                start = end + 1;
            }
            y = lines * canvas.TextHeight("A") + ChartTool5->Shape.Top + 2;
        }
        canvas.Font.Color = clRed;
        canvas.Font.Bold = canvas.Font.Italic = canvas.Font.Underline = false;
        canvas.TextOut(r.Left + 2, y, std::string(17, ' ') + " Para Zarvo Plus ");
    }

    // The callout this paint drew, which the prompt keeps clear of.
    TRect calloutBox;
    const bool calloutShown =
        DDSAnnotationCallout->Active() && !DDSAnnotationCallout->Text().empty();
    if (calloutShown)
        calloutBox = DDSAnnotationCallout->CalcBounds();
    DDSAnnotationCallout->SetText("");
    DDSAnnotationCallout->SetActive(false);
    DDSAnnotationCallout->Shape.Visible = false;
    DDSAnnotationCallout->Shape.Frame.Visible = false;

    chart::LayOutPanes(*Chart1, chart::ShownPaneAxes(*this), TurningPointMargins(*this),
                       (MainForm ? MainForm->BackgroundColor : 0) == 0);
    // Every drawing tool, list by list in the table's order, then what the studies draw
    // over the finished chart.
    ToolLabelBoxes.clear();
    for (const ToolKind &kind : ToolKinds())
        if (kind.draw)
            kind.draw(*this);
    for (const StudyKind &kind : StudyKinds())
        if (kind.afterDraw && (!kind.flag || kind.flag(*this)))
            kind.afterDraw(*this);
    // The prompt last, against the level labels just drawn, over everything.
    TRect box;
    const bool boxShown =
        MenuOn("PriceBox1") && ChartTool5->Active() && !ChartTool5->Text().empty();
    if (boxShown)
        box = ChartTool5->CalcBounds();
    PlacePrompt(*Chart1, *ChartTool2, boxShown ? &box : nullptr, ToolLabelBoxes,
                calloutShown ? &calloutBox : nullptr);
    if (auto *prompt = dynamic_cast<chart::TPromptTool *>(ChartTool2))
        prompt->DrawNow();
    // Zoom stays locked on a chart that is not in front (its deactivation locked it).
    const QMdiSubWindow *front = MainForm ? MainForm->MdiArea->activeSubWindow() : nullptr;
    if (front && front == parentWidget())
        Chart1->Zoom->Allow = true;
}
