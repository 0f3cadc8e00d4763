// The chart title line and the conversions between bar positions and dates of a chart window.
#include "TMDIChild.h"

#include "TMyCandleSeries.h"
#include "annotations.h"
#include "bar_dates.h"
#include "chart_titles.h"
#include "contract_price.h"
#include "core/text.h"
#include "shell/data_types.h"
#include "shell/globals.h"

namespace
{

using ChartBarDates = chart::SeriesBarDates<charting::TCandleSeries>;

std::string Copy(const char *text)
{
    // A std::string built from a null pointer is undefined behaviour, so a null text becomes an
    // exception, which the catch in UpdateChartTitles absorbs.
    if (text == nullptr)
        throw std::runtime_error("no text");
    return text;
}

} // namespace

void TMDIChild::UpdateChartTitles()
{
    const TReaderTable &reader = ReaderTable;
    chart::TitleParts parts;
    // A reader that cannot give a text leaves the name as far as it got.
    try {
        if (reader.GetName == nullptr)
            throw std::runtime_error("no name");
        parts.name = TrimRight(Copy(reader.GetName(DataIndex)));
        if (DataType == 0) {
            if (reader.GetFormat == nullptr || reader.GetContractMon == nullptr)
                throw std::runtime_error("no CSI texts");
            // The suffix is built apart and appended only when both texts were read: if
            // GetContractMon gives null, the title keeps the bare name rather than half a suffix.
            std::string csi = " - " + Copy(reader.GetFormat(DataIndex));
            csi += Copy(reader.GetContractMon(DataIndex));
            parts.name += csi;
        }
    } catch (...) {
    }
    parts.period = Period();
    parts.dataType = DataType;
    parts.barMinutes = BarMinutes;
    parts.lastReadDate = LastRecordDate;
    parts.lastClose = LastClose;
    parts.prevClose = PrevClose;
    parts.termShown = ShowIMT || ShowMDM || ShowLNG;
    parts.reference = Reference;
    if (parts.period != chart::ChartPeriod::IntraDay && parts.termShown && Reference > -1) {
        parts.commodityNumber = CommodityNumber();
        parts.commodityCode = CommodityCode();
        parts.commodityCaption = CommodityCaption(false);
    }
    parts.chartTitle = ChartTitle;
    parts.decimals = chart::PriceDecimals(*this);
    if (Chart1->Title.Text.empty())
        Chart1->Title.Text.emplace_back();
    Chart1->Title.Text[0] = chart::BuildChartTitle(parts);
}

// DateFromPlace takes a 0 from here as a position without a date and then clears both dates of the
// line.
TDateTime TMDIChild::BarToDateTime(double x)
{
    return chart::PositionToDate(ChartBarDates{Bars.get(), BarTimes.get()}, x, IntraDay);
}

// For looking up many dates in one pass, as ReanchorTrendLines does for both ends of every line;
// FindDateTimeBar goes back to the series on each call.
chart::BarMoments chart::ChartBarMoments(TMDIChild &c)
{
    return BarMoments(ChartBarDates{c.Bars.get(), c.BarTimes.get()}, c.IntraDay);
}

// Empty when no bar answers the date. AnchorPosition may move the result on to the next bar: on
// daily bars a whole day found at 4.9 becomes 5 if bar 5 carries that day's label.
std::optional<double> TMDIChild::FindDateTimeBar(TDateTime date)
{
    return chart::DateToPosition(ChartBarDates{Bars.get(), BarTimes.get()}, date, IntraDay);
}

// Adding 0.0 turns a negative zero into plain zero and changes no other position.
double TMDIChild::DateTimeToBar(TDateTime date)
{
    // 0 for no answer as for bar 0; FindDateTimeBar tells the two apart.
    return FindDateTimeBar(date).value_or(0.0) + 0.0;
}
