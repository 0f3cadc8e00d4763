// The DDS callout: from the DDS system's entry bar on, the price-box bar's date and the open
// equity of the DDS stop system, in the bottom-right corner of the price pane.
#include "TMDIChild.h"
#include "contract_price.h"
#include "interaction.h"
#include "kinds.h"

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
        // The box as the callout draws it, in its own font, with its right and bottom edges on
        // the price pane's.
        t.Shape.CustomPosition = true;
        t.Shape.Left = t.Shape.Top = 0;
        const TRect box = t.CalcBounds(text);
        t.Shape.Left = Chart1->ChartRect().Right - box.Width();
        t.Shape.Top = Chart1->LeftAxis->CalcYPosValue(Chart1->LeftAxis->Minimum()) - box.Height();
        t.SetActive(true);
    } catch (const std::exception &) {
        HideCallout(*this);
    }
}
