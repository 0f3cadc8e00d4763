// The price box: the values of the bar under the price-box cursor, pinned to the top-left
// corner of the plotting rectangle. Every price is shown in the data source's integer form.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "interaction.h"
#include "kinds.h"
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
        ChartTool5->SetText(text);
    }
    if (DDSOn)
        UpdateDdsAnnotation(bar);
}
