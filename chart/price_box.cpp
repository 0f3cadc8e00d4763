// The price box: the values of the bar under the price-box cursor, pinned to the top-left
// corner of the plotting rectangle and kept within the price pane. Every price is shown in the
// data source's integer form.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "interaction.h"
#include "kinds.h"
#include "prompt_tool.h"
#include "shell/data_types.h"
#include "view.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace charting;

namespace
{

int Rconv(const TMDIChild &c, double price)
{
    if (!ReaderTable.Rconv)
        throw std::runtime_error("no price conversion");
    return ReaderTable.Rconv(c.DataIndex, price);
}

std::string Line(const char *format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The open, high, low and close lines and the change from the previous bar with a close
// above 0 (bar 0 is never taken).
std::string BarLines(const TMDIChild &c, int bar)
{
    if (!chart::HasBar(c, bar))
        throw std::out_of_range("price-box bar outside the bars");
    const TMyCandleSeries &b = *c.Bars;
    std::string text = Line("\rO = %d", Rconv(c, b.OpenValues[bar])) +
                       Line("\rH = %d", Rconv(c, b.HighValues[bar])) +
                       Line("\rL = %d", Rconv(c, b.LowValues[bar])) +
                       Line("\rC = %d", Rconv(c, b.CloseValues[bar]));
    if (b.CloseValues[bar] > 0)
        for (int k = bar - 1; k >= 1; --k)
            if (b.CloseValues[k] > 0) {
                text +=
                    Line("\r    %d ", Rconv(c, b.CloseValues[bar]) - Rconv(c, b.CloseValues[k]));
                break;
            }
    return text;
}

// The studies' lines (moving averages, then the stops) in their price-box order; a study
// that fails leaves its lines out.
std::string StudyLines(TMDIChild &c, int bar)
{
    std::vector<std::pair<double, const StudyKind *>> rows;
    for (const StudyKind &kind : StudyKinds())
        if (kind.priceBox && (!kind.flag || kind.flag(c)))
            rows.emplace_back(kind.priceBoxOrder != 0 ? kind.priceBoxOrder : kind.order, &kind);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::string text;
    for (const auto &row : rows) {
        try {
            text += row.second->priceBox(c, bar);
        } catch (const std::exception &) {
            // That study's lines are left out.
        }
    }
    return text;
}

// The box's own font size, and the smallest it takes in a window too small for its lines.
constexpr int kBoxFontSize = 8;
constexpr int kSmallestBoxFontSize = 6;

// The part of `text` that the box shows within the price pane, from its place down to the first
// study pane (or the bottom of the plotting area), so that it never covers a pane or the pane's
// label: in a window too small for all its lines the font gets smaller, down to a size still
// easily read, and the lines that still do not fit are left out from the end, the others kept in
// their order. `linesUnder` keeps room for lines written under the box.
std::string FitInPricePane(TChart &chart, TAnnotationTool &box, const std::string &text,
                           int linesUnder, const TAnnotationTool &prompt, const TRect *callout)
{
    const int paneBottom = chart.LeftAxis->CalcYPosValue(chart.LeftAxis->Minimum());
    // A prompt too wide to stand beside the box in the top right corner stands at the bottom
    // of the price pane, clear of the DDS callout there (the prompt's placement in each
    // paint): the box keeps clear of it.
    const TRect plot = chart.ChartRect();
    const TRect promptSize =
        prompt.Active() && !prompt.Text().empty() ? prompt.CalcBounds() : TRect{};
    const int promptTop =
        promptSize.Height() > 0 ? chart::PromptAtPaneBottom(chart, promptSize, callout).Top : 0;
    auto promptRoom = [&](const TRect &bounds) {
        if (promptSize.Height() <= 0)
            return 0;
        const int left = std::max(plot.Left, plot.Right - promptSize.Width() - 4);
        return left < bounds.Right + 2 ? paneBottom - promptTop + 2 : 0;
    };
    const std::vector<std::string> lines = SplitLines(text);
    auto firstLines = [&](size_t n) {
        std::string shown;
        for (size_t k = 0; k < n; ++k)
            shown += (k ? "\r" : "") + lines[k];
        return shown;
    };
    auto fits = [&](size_t n) {
        int under = 0;
        if (linesUnder > 0) {
            TChartCanvas &canvas = *chart.Canvas;
            const TCanvasStateGuard keep(canvas);
            canvas.Font = box.Shape.Font;
            under = linesUnder * canvas.TextHeight("X");
        }
        const TRect bounds = box.CalcBounds(firstLines(n));
        return bounds.Bottom + under + promptRoom(bounds) <= paneBottom;
    };
    box.Shape.Font.Size = kBoxFontSize;
    while (box.Shape.Font.Size > kSmallestBoxFontSize && !fits(lines.size()))
        --box.Shape.Font.Size;
    size_t n = lines.size();
    if (fits(n))
        return text;
    // A blank line opens each group after the bar's own lines (a study's or a system's heading
    // and its values): such a group is shown whole or not at all, the bar's lines one by one.
    auto blank = [&](size_t k) { return lines[k].find_first_not_of(' ') == std::string::npos; };
    size_t firstGroup = 0;
    while (firstGroup < lines.size() && !blank(firstGroup))
        ++firstGroup;
    auto groupEnds = [&](size_t k) { return k >= lines.size() || k <= firstGroup || blank(k); };
    while (n > 0 && !(groupEnds(n) && fits(n)))
        --n;
    while (n > 0 && blank(n - 1))
        --n;
    return firstLines(n);
}

} // namespace

void TMDIChild::UpdatePriceBox()
{
    if (!chart::MainMenuChecked("PriceBox1"))
        return;
    const int bar = PriceBoxBar;
    if (bar == 0 || !Bars)
        return;
    const TRect r = Chart1->ChartRect();
    ChartTool5->Shape.CustomPosition = true;
    ChartTool5->Shape.Left = r.Left;
    ChartTool5->Shape.Top = r.Top;
    ChartTool5->Shape.Font.Color = clBlack;

    bool dated = true;
    std::string text;
    try {
        text = chart::BarDateText(*this, bar);
        if (IntraDay) {
            if (!BarTimes || bar >= static_cast<int>(BarTimes->size()))
                throw std::out_of_range("bar without a time");
            text += "\rT = " + chart::FormatBarTime((*BarTimes)[static_cast<size_t>(bar)]);
        }
    } catch (const std::exception &) {
        dated = false;
    }
    if (dated) {
        try {
            text += BarLines(*this, bar);
        } catch (const std::exception &) {
            return; // neither the box nor the DDS callout changes
        }
        text += StudyLines(*this, bar);
        if (chart::SystemDateHolds(*this, bar))
            if (auto &systems = InstalledChartHandlers().PriceBoxSystemLines) {
                try {
                    text += systems(*this, bar);
                } catch (const std::exception &) {
                    // The systems' lines are left out.
                }
            }
        // The callout first: the box leaves room for a prompt that stands clear of it.
        if (DDSOn)
            UpdateDdsAnnotation(bar);
        TRect callout;
        const bool calloutShown =
            DDSAnnotationCallout->Active() && !DDSAnnotationCallout->Text().empty();
        if (calloutShown)
            callout = DDSAnnotationCallout->CalcBounds();
        const int captionLines = chart::ShowsParabolicCaption(*this) ? 1 : 0;
        ChartTool5->SetText(FitInPricePane(*Chart1, *ChartTool5, text, captionLines, *ChartTool2,
                                           calloutShown ? &callout : nullptr));
        return;
    }
    if (DDSOn)
        UpdateDdsAnnotation(bar);
}
