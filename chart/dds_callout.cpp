// The DDS callout: from the DDS system's entry bar on, the price-box bar's date and the open
// equity of the DDS stop system, in the bottom-right corner of the price pane.
#include "TMDIChild.h"
#include "contract_price.h"
#include "interaction.h"
#include "kinds.h"

#include <algorithm>

using namespace charting;

namespace
{

void HideCallout(TMDIChild &c)
{
    TAnnotationTool &t = *c.DDSAnnotationCallout;
    t.SetText("");
    t.SetActive(false);
    t.Callout.Visible = false;
    t.Callout.ArrowVisible = false;
}

// Width of the widest line and the number of non-empty lines of a "\r"-separated text.
std::pair<int, int> TextExtent(TChartCanvas &canvas, const std::string &text)
{
    int widest = 0, lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty()) {
            ++lines;
            widest = std::max(widest, canvas.TextWidth(line));
        }
        start = end + 1;
    }
    return {widest, lines};
}

} // namespace

void TMDIChild::UpdateDdsAnnotation(int bar)
{
    double entryPrice = 0;
    int entryBar = 0;
    auto &entry = InstalledChartHandlers().DDSEntry;
    if (!DDSOn || !entry || !entry(*this, entryPrice, entryBar) || !(entryPrice > 0) ||
        entryBar <= 0 || entryBar > bar) {
        HideCallout(*this);
        return;
    }
    try {
        TAnnotationTool &t = *DDSAnnotationCallout;
        t.SetActive(false);
        const double equity = ZarvoPlusSummary.OpenEquity;
        const std::string text =
            "DDS  " + chart::BarDateText(*this, bar) + "\rEq   " + chart::MoneyText(equity) + "  ";
        t.SetText(text);
        t.Shape.Font.Color = equity >= 0 ? RGB(0, 128, 0) : RGB(255, 0, 0);
        TChartCanvas &canvas = *Chart1->Canvas;
        const auto [widest, lines] = TextExtent(canvas, text);
        const int width = widest + 1;
        const int height = canvas.TextHeight("A") * lines + 4;
        t.Shape.CustomPosition = true;
        t.Shape.Left = Chart1->ChartRect().Right - width;
        t.Shape.Top = Chart1->LeftAxis->CalcYPosValue(Chart1->LeftAxis->Minimum()) - height;
        t.SetActive(true);
    } catch (const std::exception &) {
        HideCallout(*this);
    }
}
