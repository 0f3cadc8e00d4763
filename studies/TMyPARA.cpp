#include "TMyPARA.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/contract_price.h"
#include "core/datetime.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "indicators/pane_indicators.h"
#include "indicators/stop_and_reverse.h"
#include "shell/data_types.h"
#include "study_common.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <algorithm>
#include <cmath>

using namespace charting;

namespace
{
// A parameter text as a decimal number; a text that is none ends the reading of its file, and a
// number the setup dialog would refuse reads as the default.
double Decimal(TCustomIniFile &ini, const std::string &section, const std::string &key,
               const char *fallback)
{
    return studies::ReadRangedFloatText(ini, section, key, fallback, studies::MinParabolicFactor,
                                        studies::MaxParabolicFactor);
}

// What the Zarvo Plus system left in the chart's block for its parabolic variant, copied out
// of the packed block: the day of its first bar, the day of its position's entry, the market's
// profit threshold, and per system bar the open profit and the position.
struct ZarvoPlusGate {
    explicit ZarvoPlusGate(const TMDIChild &c)
    {
        const ::ZarvoPlusBlock &block = c.ZarvoPlusBlock;
        const int first = block.FirstDate;
        TDateTime firstDay = 0;
        // A first date that forms no date counts as day 0: the pass starts at bar 0.
        if (!TryEncodeDate(first / 10000, first / 100 % 100, first % 100, firstDay))
            firstDay = 0;
        system.firstDay = std::trunc(firstDay);
        system.entryDay = block.SignalDay;
        system.threshold = block.MoneyStop;
        const int count = c.Bars ? c.Bars->Count() : 0;
        // The system numbers its bars from the chart's first bar of the pass on, so it never
        // has more of them than the chart has bars.
        const size_t n = std::min<size_t>(static_cast<size_t>(count) + 1, TRADESYS_BLOCK_BARS);
        equity.resize(n);
        position.resize(n);
        for (size_t i = 0; i < n; ++i) {
            equity[i] = block.OpenEquity[i];
            position[i] = block.Position[i];
        }
        system.barEquity = equity;
        system.barPosition = position;
        const chart::SeriesBarDates<TMyCandleSeries> dates{c.Bars.get(), nullptr};
        days.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            long long day = 0;
            days[static_cast<size_t>(i)] = dates.Day(i, day) ? static_cast<double>(day) : 0.0;
        }
    }
    std::vector<double> equity;
    std::vector<int32_t> position;
    std::vector<double> days;
    indicators::ParabolicSystem system;
};
} // namespace

TMyPARA::TMyPARA(TMDIChild *Owner) : OwnerChart(Owner)
{
    Series = studies::MakePricePoints(*Owner,
                                      [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh,
                                             int x, int y) { SeriesClick(s, i, b, sh, x, y); });
}

TMyPARA::~TMyPARA()
{
    Series->OnBeforeDrawValues = nullptr;
    Series->OnAfterDrawValues = nullptr;
}

void TMyPARA::Calculate()
{
    Global = studies::ReadStudyParameters(
        *OwnerChart, "PARA Global",
        [this](TCustomIniFile &ini) {
            Color1 = ini.ReadInteger("PARA", "Color1", 255);
            Color2 = ini.ReadInteger("PARA", "Color2", 65280);
            Max = Decimal(ini, "PARA", "MAX", ".2");
            Inc = Decimal(ini, "PARA", "INC", ".02");
            Init = Decimal(ini, "PARA", "INIT", ".02");
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            Max = Decimal(ini, section, "PARA MAX", ".2");
            Inc = Decimal(ini, section, "PARA INC", ".02");
            Init = Decimal(ini, section, "PARA INIT", ".02");
        });
    ThresholdReached = false;
    BarNumber = 0;
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const int last = indicators::LastBarWithClose(bars.close);
    const indicators::ParabolicParams params{Max, Inc, Init};
    indicators::ParabolicResult r;
    if (OwnerChart->UseParaZarvoP) {
        const ZarvoPlusGate gate(*OwnerChart);
        r = indicators::Parabolic(bars.open, bars.high, bars.low, bars.close, last, params,
                                  &gate.system, gate.days);
    } else {
        r = indicators::Parabolic(bars.open, bars.high, bars.low, bars.close, last, params);
    }
    ThresholdReached = r.thresholdReached;
    BarNumber = r.barNumber;
    // One entry per bar and one for the point beyond the last bar, so the records grow with
    // the bars loaded.
    PointIndex.assign(r.stop.size(), 0);
    std::vector<ParaSarRecord> &records = OwnerChart->ParaSarRecords;
    records.assign(r.records.size(), ParaSarRecord{});
    for (size_t b = 0; b < r.stop.size(); ++b) {
        const indicators::ParabolicBar &in = r.records[b];
        records[b] = {in.shown != 0, in.direction, in.entryBar, in.entryPrice, in.nextStop};
        if (!indicators::HasPoint(r.stop[b]))
            continue;
        const int colour = r.side[b] > 0 ? Color1 : Color2;
        PointIndex[b] = Series->AddXY(static_cast<double>(b), r.stop[b], std::string(),
                                      static_cast<TColor>(colour));
    }
}

void TMyPARA::Clear()
{
    Series->Clear();
    PointIndex.clear();
    ThresholdReached = false;
}

void TMyPARA::SeriesClick(TChartSeries *, int ValueIndex, TMouseButton Button, TShiftState, int,
                          int)
{
    if (studies::StudySeriesClick(*OwnerChart, Button, "Parabolic1Click"))
        MessageBox(ClickMessage(ValueIndex), ApplicationTitle(), MB_OK);
}

std::string TMyPARA::ClickMessage(int point) const
{
    const int n = Series->Count();
    const double value = point >= 0 && point < n ? Series->YValue(point) : 0;
    // The last point has no point after it: it is itself the stop for the next bar.
    const double next = point + 1 < n ? Series->YValue(point + 1) : value;
    // The stops on the item's tick, as the price box shows them, with the decimals the title
    // writes its prices with.
    return Format("PARABOLIC [%.2f, %.2f, %.2f]\r \rValue  %s\rNext   %s", Max, Inc, Init,
                  chart::PriceText(*OwnerChart, chart::TickPrice(*OwnerChart, value)),
                  chart::PriceText(*OwnerChart, chart::TickPrice(*OwnerChart, next)));
}

std::string TMyPARA::PriceBoxText(int bar) const
{
    const int n = Series->Count();
    const int i = studies::ReadablePoint(PointIndex, bar, n);
    if (i == 0)
        return {};
    const double value = Series->YValue(i);
    const double next = i + 1 < n ? Series->YValue(i + 1) : value;
    return Format("\r \rPARABOLIC \r  Value %d\r  Next   %d",
                  studies::PriceUnits(*OwnerChart, value), studies::PriceUnits(*OwnerChart, next));
}
