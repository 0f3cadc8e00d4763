/*
 * Turns a chart's system record into the texts and flags of one report item, with one formatter
 * per system. Prices pass through two callbacks, first to integer units and then to contract
 * notation. The formatters share a helper for the money, which adds to a total owned by the
 * caller. Because each item stores the total reached so far, items must be formatted in the order
 * they are printed.
 */
#include "report_items.h"

#include "chart/contract_price.h"
#include "core/error.h"
#include "core/numfmt.h"
#include "sysview/system_boxes.h"

namespace sysview
{
namespace
{
// With 2 contracts, an equity of 150 and a total of 500 so far, the item shows 300 and its Total
// becomes 800. Call it once per item, or the money is counted twice.
void Common(ReportItem &item, const ReportChartValues &v, double equity, double &runningTotal)
{
    item.LineText = " " + v.comboLine;
    item.TradeEqText = " Trade EQ : " + chart::MoneyText(v.contracts * equity);
    runningTotal += v.contracts * equity;
    item.Total = runningTotal;
}

// Two spaces after Long take as much room as the longer word Short with one, so the contract
// counts line up. A position of 0 would read as Long, so callers deal with flat items first.
std::string Position(const char *label, int position, double contracts, const char *longGap)
{
    if (position < 0)
        return Format(" %s: Short %.0f", label, contracts);
    return Format(" %s: Long%s%.0f", label, longGap, contracts);
}
} // namespace

ReportItem FormatTciItem(const ReportChartValues &v, const ::TciSystemResult &r,
                         double &runningTotal)
{
    ReportItem item;
    item.EntryDateText = " Entry Date : " + DateToStr(r.EntryDate);
    item.CloseText = " Close : " + v.contractPrice(v.units(v.lastClose));
    // Done before the flat case returns, so that a flat item also carries the running total.
    Common(item, v, r.OpenEquity, runningTotal);
    if (r.Position == 0) {
        item.PositionText = " Position   : None";
        item.Flat = true;
        item.EntryText = " Buy/Sell : None";
        item.StopText = " ";
        return item;
    }
    item.PositionText = Position("Position   ", r.Position, v.contracts, "  ");
    item.Entered = r.Entered;
    item.StopSet = r.StopSet;
    item.TrendResumed = r.TrendResumed;
    item.EntryText = " Entry : " + v.contractPrice(v.units(r.EntryPrice));
    // A resumed trend outranks the stop. Otherwise Sar decides whether there is a stop to show,
    // while the price printed is ReportStop.
    if (r.TrendResumed)
        item.StopText = " Cancel Stop";
    else if (r.Sar > 0)
        item.StopText = std::string(r.Position > 0 ? " Sell Stop: " : " Buy Stop : ") +
                        v.contractPrice(v.units(r.ReportStop));
    else
        item.StopText = " ";
    return item;
}

ReportItem FormatZarvoPlusItem(const ReportChartValues &v, const ::ZarvoPlusSummary &z,
                               const ParaZarvoPlusState &para, bool parabolic, double &runningTotal)
{
    // The parabolic report takes its figures from para, but the new-signal flag, the test for a
    // stop and the direction of a pending order still come from z.
    const int p = parabolic ? para.Direction : z.Position;
    const double signalDate = parabolic ? para.EntryDate : z.SignalDate;
    const bool stopChanged = parabolic ? para.SarMoved : z.StopChanged != 0;
    const double entry = parabolic ? para.EntryPrice : z.EntryPrice;
    const double stop = parabolic ? para.Sar : z.StopIfSet;
    const double equity = parabolic ? para.OpenEquity : z.OpenEquity;
    const int p0 = z.Position;
    const double s0 = z.StopIfSet;
    auto price = [&v](double value) { return v.contractPrice(v.units(value)); };

    ReportItem item;
    item.EntryDateText = " Entry Date : " + DateToStr(signalDate);
    item.CloseText = Format(" Close : %s", price(v.lastClose));
    Common(item, v, equity, runningTotal);
    // Without the parabolic choice p equals p0, so a flat item keeps None; with it, p can be 0
    // while p0 still has a direction.
    if (p == 0) {
        item.PositionText = " Position : None";
        item.Flat = true;
        item.EntryText = " Buy/Sell : None";
        // The pending order shown is the parabolic stop in the direction of Zarvo Plus.
        if (parabolic && p0 > 0)
            item.EntryText = " Buy  : " + price(stop);
        else if (parabolic && p0 < 0)
            item.EntryText = " Sell : " + price(stop);
        item.StopText = " ";
        return item;
    }
    item.PositionText = Position("Position ", p, v.contracts, "  ");
    item.NewSignal = z.NewSignal != 0;
    item.StopChanged = stopChanged;
    item.EntryText = " Entry : " + price(entry);
    // z.Stop is just the test here; the price shown is the one chosen above.
    if (z.Stop > 0) {
        item.StopText = std::string(p > 0 ? " Sell Stop: " : " Buy Stop : ") + price(stop);
        item.StopDiffers = s0 != para.Sar;
    } else {
        item.StopText = " ";
    }
    return item;
}

ReportItem FormatJolvItem(const ReportChartValues &v, const ::SystemSummary &s,
                          double &runningTotal)
{
    ReportItem item;
    const int p = s.Position;
    // The price replaces the %ld or %d in the record's own text. A flat position overwrites the
    // result further down.
    item.EntryText =
        ShownEntryText(s.ShownText, sizeof s.ShownText, v.contractPrice(v.units(s.ShownPrice)));
    if (p == 0) {
        item.EntryDateText = " Entry Date : None";
    } else {
        TDateTime date = 0;
        // Thrown before the money is added, so a rejected item leaves the running total unchanged.
        // The date parts are read with a position alone, so zeros in a flat record do no harm. The
        // unary plus promotes narrow fields to the int that %d expects.
        if (!TryEncodeDate(s.StopYear, s.StopMonth, s.StopDay, date))
            throw EConvertError(
                Format("'%d/%d/%d' is not a valid date", +s.StopMonth, +s.StopDay, +s.StopYear));
        item.EntryDateText = " Entry Date : " + DateToStr(date);
    }
    item.CloseText = Format(" Close : %s", v.contractPrice(v.units(v.lastClose)));
    Common(item, v, s.OpenProfit, runningTotal);
    if (p > 0)
        item.PositionText = Format(" Position : Long %.0f", v.contracts);
    else if (p < 0)
        item.PositionText = Format(" Position : Short %.0f", v.contracts);
    else
        item.PositionText = " Position : None";
    // No leading space, as the page puts one before the entry text of this report.
    if (p == 0)
        item.EntryText = "Entry : None";
    // Shown for a flat position as well, unlike in the other two formatters.
    item.StopText = " Stop: " + v.contractPrice(v.units(s.Stop));
    return item;
}

} // namespace sysview
