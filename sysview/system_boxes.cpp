#include "system_boxes.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/contract_price.h"
#include "core/datetime.h"
#include "core/numfmt.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "sysview/dds_feed.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace charting;

namespace sysview
{
namespace
{

// A price in the item's notation, through the one contract-price table, at its nearest unit.
std::string Contract(const TMDIChild &c, double price)
{
    return chart::FormatContractPrice(c, chart::NearestUnits(c, price));
}

std::string Money(double amount)
{
    return chart::MoneyText(amount);
}

void ShowInformation(const std::string &text)
{
    MessageBox(text, ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
}

// Whether a bar's day label reads as a day on or after `day`. A label that starts with a digit
// other than 0 reads as a day only when it is all digits, and then a longer one is the later
// day and one as long compares as text with the day's own digits: no label before the day
// is read as a number, which the walk over every bar of a long chart can afford. Any other
// form is read.
bool LabelOnOrAfter(std::string_view label, long long day, std::string_view dayText)
{
    const size_t n = label.size();
    if (n > 0 && n < 19 && label[0] >= '1' && label[0] <= '9') {
        if (n < dayText.size() || (n == dayText.size() && label < dayText))
            return false;
        for (size_t i = 1; i < n; ++i)
            if (label[i] < '0' || label[i] > '9')
                return false;
        return true;
    }
    long long d = 0;
    return chart::LabelToDay(label, d) && d >= day;
}

// The first bar from `first` to below `limit` whose day label is on or after `day` (above 0),
// or -1.
int FirstBarOnOrAfter(const TMyCandleSeries &bars, int first, int limit, long long day)
{
    const std::string dayText = std::to_string(day);
    for (int k = first; k < limit; ++k) {
        long long number = 0;
        if (bars.NumberLabel(k, number) ? number >= day
                                        : LabelOnOrAfter(bars.XLabel(k), day, dayText))
            return k;
    }
    return -1;
}

// The bar a system line starts on for a day, kept per chart for the bars of one load: the
// lines are placed at every paint and the look-up walks the labels of every bar before it.
// Between two loads bars are only added after the last one, which moves no bar found before;
// a day not found is looked up again over the bars added since.
struct LineBarMemo {
    const TMyCandleSeries *bars = nullptr;
    long long day = 0;
    int first = 0;   // the first bar the line may start on
    int scanned = 0; // bars looked at
    int bar = -1;
};

std::map<const TMDIChild *, std::array<LineBarMemo, 2>> &LineBarMemos()
{
    static std::map<const TMDIChild *, std::array<LineBarMemo, 2>> memos;
    return memos;
}

// The bar the line starts on: the first from `first` to below `limit` on or after `day`.
int LineStartBar(const TMDIChild &c, const TMyCandleSeries &bars, size_t line, long long day,
                 int first, int limit)
{
    LineBarMemo &m = LineBarMemos()[&c][line];
    limit = std::min(limit, bars.Count());
    if (m.bars != &bars || m.day != day || m.first != first || limit < m.scanned) {
        m = LineBarMemo{};
        m.bars = &bars;
        m.day = day;
        m.first = first;
        m.scanned = first;
    }
    if (m.bar < 0 && m.scanned < limit) {
        m.bar = FirstBarOnOrAfter(bars, std::max(m.scanned, 0), limit, day);
        m.scanned = limit;
    }
    return m.bar;
}

// The first bar from `from` on, below `limit`, whose day label is later than `day`; -1 for
// none.
int FirstBarAfter(const TMyCandleSeries &bars, int from, double limit, long long day)
{
    for (int m = std::max(from, 0); m < bars.Count() && m < limit; ++m) {
        long long d = 0;
        if ((bars.NumberLabel(m, d) || chart::LabelToDay(bars.XLabel(m), d)) && d > day)
            return m;
    }
    return -1;
}

// The line date of a summary: only the low 16 bits of each part count.
long long DayOf(int year, int month, int dayOfMonth)
{
    TDateTime date = 0;
    if (!TryEncodeDate(year & 0xFFFF, month & 0xFFFF, dayOfMonth & 0xFFFF, date))
        return 0;
    return static_cast<long long>(date);
}

std::string RankSuffix(int rank)
{
    return rank <= 17 ? Format(" (%d)", rank) : std::string();
}

// A system record's date in the short date form; throws for a value that is no day of the
// years 1 to 9999, so that the caller leaves its date line out.
std::string RecordDateText(double date)
{
    TDateTime first = 0, last = 0;
    TryEncodeDate(1, 1, 1, first);
    TryEncodeDate(9999, 12, 31, last);
    if (!std::isfinite(date) || date < first || date >= last + 1)
        throw std::range_error("not a date");
    return DateToStr(date);
}

// The price box's DDS Stop lines: Zarvo Plus running the DDS system's trade. Nothing before the
// system has fed it a trade; the stops and the money only once the trade was entered.
std::string DdsStopLines(TMDIChild &c)
{
    const ::ZarvoPlusSummary &z = c.ZarvoPlusSummary;
    const ::ZarvoPlusBlock &b = c.ZarvoPlusBlock;
    if (DdsStartBar(b) <= 0)
        return {};
    std::string text = "\r \r   DDS Stop";
    try {
        text += "\rDate=" + RecordDateText(z.SignalDate);
    } catch (const std::exception &) {
        // The date line is left out.
    }
    // The bond and note futures name their entry in the notation of their market.
    text += "\r" + (DdsSplitSymbol(c) ? "Entry=" + Contract(c, z.EntryPrice)
                                      : ShownEntryText(z.ShownText, sizeof z.ShownText,
                                                       Contract(c, z.EntryPrice)));
    if (DdsEntryBar(b) <= 0)
        return text;
    text += "\rSTOP=" + Contract(c, z.Stop);
    // A chart without its volatility study (the user took it off) shows no VOLA line.
    double lastStop = 0;
    if (VolatilityLastStop(c, lastStop))
        text += "\rVOLA=" + Contract(c, lastStop);
    text += "\rEq=" + Money(z.OpenEquity) + "\rPT Eq=" + Money(z.PrevTradeEquity);
    return text;
}

} // namespace

bool DdsSplitSymbol(const TMDIChild &c)
{
    const std::string s = chart::TrimmedSymbol(chart::ChartSymbol(c));
    return s == "US" || s == "US2" || s == "TU" || s == "TU2" || s == "TY" || s == "TY2";
}

std::string ShownEntryText(const char *text, size_t size, long value)
{
    return ShownEntryText(text, size, std::to_string(value));
}

std::string ShownEntryText(const char *text, size_t size, const std::string &price)
{
    // The library's text is read no further than its own length; it is never a format.
    std::string s(text, std::min(size, size_t(TRADESYS_SHOWN_TEXT_LEN - 1)));
    s.resize(std::strlen(s.c_str()));
    const size_t ld = s.find("%ld");
    const size_t d = s.find("%d");
    if (ld != std::string::npos && (d == std::string::npos || ld < d))
        s.replace(ld, 3, price);
    else if (d != std::string::npos)
        s.replace(d, 2, price);
    return s;
}

std::string JolvBoxText(TMDIChild &c)
{
    const ::SystemSummary &s = c.SystemSummary;
    const std::string entry =
        ShownEntryText(s.ShownText, sizeof s.ShownText, Contract(c, s.ShownPrice));
    return "JOLV Theory System\n\n" + c.IniSection + "\n\n" + "  " + entry + "\n\n" +
           "  Stop  = " + Contract(c, s.Stop) + "\n\n" + "  Equity = " + Money(s.OpenProfit) +
           "\n\n" + "  Prev Trade Profit = " + Money(s.LastTradeProfit) + "\n\n";
}

std::string ZarvoPlusBoxText(TMDIChild &c)
{
    const ::ZarvoPlusSummary &z = c.ZarvoPlusSummary;
    auto contract = [&c](double price) { return Contract(c, price); };
    if (c.DDSOn)
        return "DDS Stop\r \r" + c.IniSection + "\r \r" + "  STOP=" + contract(z.DatedStop) +
               "\r \r";
    std::string text;
    if (c.UseParaZarvoP) {
        const ParaZarvoPlusState &p = c.ParaZarvoPlus;
        text = "Para Zarvo Plus System\r \r" + c.IniSection + "\r \r" +
               " Dollar/Point=" + Money(z.PointValue) + "  \r \r";
        if (z.MoneyStop > 0)
            text += " Target = " + Money(z.MoneyStop) + "\r \r";
        text += "  Entry = " + contract(p.EntryPrice) + "\r \r";
        text += "  SAR   = " + contract(p.Sar) + "\r \r";
        text += "  Equity = " + Money(p.OpenEquity) + "\r \r";
        text += "  Prev Trade Equity = " + Money(p.PrevTradeEquity) + "\r \r";
        return text;
    }
    text = "ZarvoPlus System\r \r" + c.IniSection + "\r \r" +
           " Dollar/Point=" + Money(z.PointValue) + "  \r \r";
    text +=
        "  " + ShownEntryText(z.ShownText, sizeof z.ShownText, contract(z.EntryPrice)) + "\r \r";
    text += "  SAR   = " + contract(z.DatedStop) + "\r \r";
    text += "  Equity = " + Money(z.OpenEquity) + "\r \r";
    text += "  Prev Trade Equity = " + Money(z.PrevTradeEquity) + "\r \r";
    return text;
}

void JOLVSeriesClick(TMDIChild &c, TChartSeries *, int ValueIndex)
{
    if (ValueIndex < 0)
        return;
    ShowInformation(JolvBoxText(c));
}

void ZPSeriesClick(TMDIChild &c, TChartSeries *, int ValueIndex)
{
    if (ValueIndex < 0)
        return;
    ShowInformation(ZarvoPlusBoxText(c));
}

int WidestLineWidth(TMDIChild &c, const std::string &text, int &lineCount)
{
    lineCount = 0;
    int widest = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            ++lineCount;
            widest = std::max(widest, c.Chart1->Canvas->TextWidth(text.substr(start, end - start)));
        }
        start = end + 1;
    }
    return widest;
}

void BuildJolvProjection(TMDIChild &c)
{
    TCandleSeries *pro = c.JolvPro;
    const TMyCandleSeries *bars = c.Bars.get();
    if (!pro || !bars)
        return;
    const int colour = MainForm ? MainForm->JolvProColor : 65280;
    pro->UpCloseColor = pro->DownCloseColor = colour;
    pro->SetSeriesColor(colour);
    pro->CandleStyle = bars->CandleStyle;

    int a = bars->Count() - 1;
    while (a > 0 && !(bars->CloseValues[a] > 0))
        --a;
    if (a < 0 || !(bars->CloseValues[a] > 0))
        return;
    const double pivot = bars->HighValues[a] + bars->LowValues[a];
    for (int i = a + 1, j = a - 1; i <= a + MaxS && j >= 1; ++i, --j) {
        if (!(bars->CloseValues[j] > 0))
            continue;
        const double top = pivot - bars->LowValues[j];
        const double bottom = pivot - bars->HighValues[j];
        pro->AddCandle(i, top, top, bottom, bottom);
    }
}

void PlaceSystemLines(TMDIChild &c)
{
    const TMyCandleSeries *bars = c.Bars.get();
    if (!bars)
        return;
    const double axisMax = c.Chart1->BottomAxis->Maximum();
    // The lines are placed anew for every paint, for the bars in view.
    if (c.JolvOn && c.JOLVSeries) {
        c.JOLVSeries->Clear();
        const ::SystemSummary &s = c.SystemSummary;
        const long long day = s.StateLetter != ' ' ? DayOf(s.StopYear, s.StopMonth, s.StopDay) : 0;
        const int k = day > 0 ? LineStartBar(c, *bars, 0, day, 0, bars->Count()) : -1;
        if (k >= 0 && k < axisMax) {
            c.JOLVSeries->SetSeriesColor(s.StateColour);
            c.JOLVSeries->AddXY(k, s.Stop, "");
            c.JOLVSeries->AddXY(axisMax, s.Stop, "");
        }
    }
    if (c.ZarvoPlusOn && c.ZPSeries) {
        const ::ZarvoPlusSummary &z = c.ZarvoPlusSummary;
        const double level = z.DatedStop;
        const long long day = DayOf(z.StopYear, z.StopMonth, z.StopDay);
        if (level == 0 || day <= 0)
            return;
        c.ZPSeries->Clear();
        c.ZPSeries->LinePen.Width = z.MarketId > 17 ? 1 : 3;
        // The line starts on a bar with prices, never on a blank bar after the last one; with
        // the DDS system it starts no earlier than the DDS trade's first bar and ends on the
        // first bar after the day of the system's entry.
        int last = bars->Count() - 1;
        while (last > 0 && !(bars->CloseValues[last] > 0))
            --last;
        int first = 0;
        if (c.DDSOn) {
            first = DdsStartBar(c.ZarvoPlusBlock);
            if (first == 0)
                return;
        }
        const int k = LineStartBar(c, *bars, 1, day, first, last + 1);
        if (k >= 0 && k < axisMax) {
            double end = std::trunc(axisMax);
            const int entryDay = c.ZarvoPlusBlock.SignalDay;
            if (c.DDSOn && entryDay > 0) {
                const int m = FirstBarAfter(*bars, k, axisMax, entryDay);
                if (m >= 0)
                    end = m;
            }
            c.ZPSeries->SetSeriesColor(0x00FFFF);
            c.ZPSeries->AddXY(k, level, "");
            c.ZPSeries->AddXY(end, level, "");
        }
    }
}

void ForgetSystemLineBars(TMDIChild &c)
{
    LineBarMemos().erase(&c);
}

std::string PriceBoxSystemLines(TMDIChild &c, int)
{
    std::string text;
    if (c.TCIsystemOn) {
        const ::TciSystemResult &r = c.TciSystemResult;
        text += "\r \r TCI System" + RankSuffix(r.Rank);
        try {
            text += "\rDate=" + RecordDateText(r.EntryDate);
        } catch (const std::exception &) {
            // The date line is left out.
        }
        text +=
            "\r" + ShownEntryText(r.EntryFormat, sizeof r.EntryFormat, Contract(c, r.EntryPrice));
        text += r.Sar == 0 ? std::string("\rSAR=None") : "\rSAR=" + Contract(c, r.TurnStop);
        text += "\rEq=" + Money(r.OpenEquity) + "\rPT Eq=" + Money(r.TradeEquity);
    }
    if (c.JolvOn) {
        const ::SystemSummary &s = c.SystemSummary;
        text += "\r \r   JOLV";
        text += "\r" + ShownEntryText(s.ShownText, sizeof s.ShownText, Contract(c, s.ShownPrice));
        text += "\rStop=" + Contract(c, s.Stop);
        text += "\rEq=" + Money(s.OpenProfit) + "\rPT Eq=" + Money(s.LastTradeProfit);
    }
    if (c.ZarvoPlusOn && c.DDSOn) {
        text += DdsStopLines(c);
    } else if (c.ZarvoPlusOn) {
        const ::ZarvoPlusSummary &z = c.ZarvoPlusSummary;
        if (c.UseParaZarvoP) {
            const ParaZarvoPlusState &p = c.ParaZarvoPlus;
            text += "\r \r PARA ZARVO +" + RankSuffix(z.MarketId);
            text += "\r Date " + DateToStr(p.EntryDate);
            text += "\r Entry " + Contract(c, p.EntryPrice);
            text += "\r SAR " + Contract(c, p.Sar);
            text += "\r Eq=" + Money(p.OpenEquity) + "\r PT Eq=" + Money(p.PrevTradeEquity);
        } else {
            text += "\r \r   ZARVO +" + RankSuffix(z.MarketId);
            text += z.SignalDate == 0 ? std::string("\rDate= None")
                                      : "\rDate=" + DateToStr(z.SignalDate);
            text +=
                "\r" + ShownEntryText(z.ShownText, sizeof z.ShownText, Contract(c, z.EntryPrice));
            text += "\rSAR=" + Contract(c, z.Stop);
            text += "\rEq=" + Money(z.OpenEquity) + "\rPT Eq=" + Money(z.PrevTradeEquity);
        }
    }
    return text;
}

} // namespace sysview
