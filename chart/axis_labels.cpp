// The chart's axis labels: bar dates (and times) under the bars, K and M on the volume pane,
// fixed levels on the RSI and MFI panes.
#include "axis_labels.h"

#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "bar_dates.h"
#include "kinds.h"
#include "view.h"

#include <charconv>
#include <cstdio>

using namespace charting;

std::string chart::FormatBarTime(int hhmm)
{
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%02d:%02d", hhmm / 100, hhmm % 100);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

std::string chart::VolumeLabel(const std::string &text)
{
    std::string digits;
    for (char ch : text)
        if (ch != ',')
            digits += ch;
    double v = 0;
    const char *first = digits.data(), *last = first + digits.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (digits.empty() || ec != std::errc() || ptr != last)
        return text;
    if (v >= 100000)
        return FormatFloat("0.##", v * 0.000001) + "M";
    if (v >= 1000)
        return FormatFloat("0.#", v * 0.001) + "K";
    return text;
}

std::string chart::BarDateLabel(const std::string &serial, bool intraday, int hhmm, bool haveTime)
{
    long long day = 0;
    if (!LabelToDay(serial, day))
        return {};
    const std::string date = DateToStr(static_cast<double>(day));
    if (!intraday)
        return date;
    if (!haveTime)
        return {};
    return FormatBarTime(hhmm) + "\r" + date;
}

void TMDIChild::Chart1GetAxisLabel(TChartAxis *Sender, TChartSeries *Series, int ValueIndex,
                                   std::string &LabelText)
{
    // Value labels of a study's own pane axis (the volume pane's K and M).
    if (Series == nullptr && StudyAxisText(*this, Sender, LabelText))
        return;
    if (Series != nullptr && Series == Bars.get() && Sender == Chart1->BottomAxis &&
        ValueIndex >= 0) {
        Chart1->SetMarginUnits(muPixels);
        Chart1->SetMarginBottom(IntraDay ? 16 : 8);
        int hhmm = 0;
        const bool haveTime = BarTimes && ValueIndex < static_cast<int>(BarTimes->size()) &&
                              (hhmm = (*BarTimes)[ValueIndex], true);
        LabelText = chart::BarDateLabel(LabelText, IntraDay, hhmm, haveTime);
    }
}

void TMDIChild::Chart1GetNextAxisLabel(TChartAxis *Sender, int LabelIndex, double &LabelValue,
                                       bool &Stop)
{
    // Panes with fixed levels (RSI 30, 50, 70; MFI 20, 50, 80) label them; every other axis
    // keeps the chart's own labels.
    StudyAxisLabel(*this, Sender, LabelIndex, LabelValue, Stop);
}
