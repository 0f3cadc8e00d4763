/*
 * Draws a volatility stop as coloured points in the price pane and reports it in a click message
 * and in the price box. Calculate gathers the settings, the bars and, when the DDS system needs
 * them, its inputs and the bar days, hands them to one computation and copies the result into the
 * members. LastStop is both input and output of that computation, so it carries state from one
 * pass to the next, and Clear leaves it alone. The texts read the points back from Series, so they
 * reflect the last Calculate. Clear must come before a repeated pass, as points are only added.
 */
#include "TMyVOLIT.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/contract_price.h"
#include "chart/kinds.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "indicators/pane_indicators.h"
#include "indicators/volatility_stop.h"
#include "shell/main_form.h"
#include "study_common.h"
#include "ui/application.h"
#include "ui/messagebox.h"

using namespace charting;

namespace
{
// The reversal kind from the stored type text: its first letter, 'C' unless it is 'P'.
char TypeOf(const std::string &text)
{
    const char letter = text.empty() ? 'C' : text[0];
    // The test is case-sensitive: "Points" gives 'P', while "points" and "X" give 'C'.
    return letter == 'P' ? 'P' : 'C';
}
} // namespace

TMyVOLIT::TMyVOLIT(TMDIChild *Owner) : OwnerChart(Owner)
{
    Series = studies::MakePricePoints(*Owner,
                                      [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh,
                                             int x, int y) { SeriesClick(s, i, b, sh, x, y); });
}

TMyVOLIT::~TMyVOLIT()
{
    Series->OnBeforeDrawValues = nullptr;
    Series->OnAfterDrawValues = nullptr;
}

void TMyVOLIT::Calculate()
{
    // Both readers write the text here, and StopType is set only once it has been reduced to a
    // valid letter.
    std::string type = "C";
    Global = studies::ReadStudyParameters(
        *OwnerChart, "VOLIT Global",
        [this, &type](TCustomIniFile &ini) {
            Color1 = ini.ReadInteger("VOLIT", "Color1", 255);
            Color2 = ini.ReadInteger("VOLIT", "Color2", 65280);
            Period = studies::ReadRangedInteger(ini, "VOLIT", "Period", 7, 1,
                                                studies::MaxVolatilityPeriod);
            Con = studies::ReadRangedFloatText(ini, "VOLIT", "Con", "3.0",
                                               studies::MinVolatilityConstant,
                                               studies::MaxVolatilityConstant);
            type = ini.ReadString("VOLIT", "Type", "C");
        },
        [this, &type](TCustomIniFile &ini, const std::string &section) {
            Period = studies::ReadRangedInteger(ini, section, "VOLIT Period", 7, 1,
                                                studies::MaxVolatilityPeriod);
            Con = studies::ReadRangedFloatText(ini, section, "VOLIT Con", "3.0",
                                               studies::MinVolatilityConstant,
                                               studies::MaxVolatilityConstant);
            type = ini.ReadString(section, "VOLIT Type", "C");
        });
    Period = std::max(1.0, Period);
    StopType = TypeOf(type);

    TMDIChild &c = *OwnerChart;
    indicators::VolatilityDds dds;
    dds.ddsOn = c.DDSOn;
    // A chart can need the DDS inputs with the system switched off, while VolitBusy is above 0.
    dds.drawing = c.DDSOn || c.VolitBusy > 0;
    std::vector<double> days;
    if (dds.drawing) {
        // The handler is optional; without one the start day, mode and baseline keep the defaults
        // of the struct.
        if (const auto &inputs = InstalledChartHandlers().DDSStopInputs)
            inputs(c, dds.startDay, dds.mode, dds.baseline);
        days.assign(static_cast<size_t>(c.Bars->Count()), 0);
        for (size_t b = 0; b < days.size(); ++b) {
            long long day = 0;
            // A label that gives no day leaves 0, so days still has one entry per bar and can be
            // indexed by bar number.
            if (chart::LabelToDay(c.Bars->XLabel(static_cast<int>(b)), day))
                days[b] = static_cast<double>(day);
        }
    }
    const studies::ChartBars bars = studies::BarsOf(c);
    const indicators::VolatilityResult r = indicators::VolatilityStop(
        bars.open, bars.high, bars.low, bars.close, indicators::LastBarWithClose(bars.close),
        {Period, Con, StopType, Color1, Color2}, dds, days, LastStop);
    // The DDS switch's parameters hold until the next computation reads the settings again.
    Period = r.params.period;
    // The parameters are copied back because the computation may have replaced them, and the click
    // message must show those in force. Color2 is not among them and keeps its setting.
    Con = r.params.con;
    StopType = r.params.type;
    Color1 = r.params.color1;
    Stop = r.stop;
    StopDistance = r.distance;
    Direction = r.direction;
    StopValues = r.stopValues;
    LastStop = r.lastStop;
    DdsLegDate = r.legDay;
    DdsSwitchDate = r.switchDay;
    DdsExitDate = r.exitDay;
    DdsDone = r.done ? 1 : 0;
    // The index is sized by the result, not by the bars, so that a point beyond the last priced
    // bar has an entry too.
    PointIndex.assign(r.point.size(), 0);
    for (size_t b = 0; b < r.point.size(); ++b) {
        if (!indicators::HasPoint(r.point[b]))
            continue;
        // LastPoint ends as the number of the last point added; a pass that adds none leaves its
        // earlier value.
        LastPoint = Series->AddXY(static_cast<double>(b), r.point[b], std::string(),
                                  static_cast<TColor>(r.colour[b]));
        PointIndex[b] = LastPoint;
    }
}

void TMyVOLIT::Clear()
{
    Series->Clear();
    PointIndex.clear();
}

void TMyVOLIT::SeriesClick(TChartSeries *, int ValueIndex, TMouseButton Button, TShiftState, int,
                           int)
{
    if (studies::StudySeriesClick(*OwnerChart, Button, "Volitility1Click"))
        MessageBox(ClickMessage(ValueIndex), ApplicationTitle(), MB_OK);
}

std::string TMyVOLIT::ClickMessage(int point) const
{
    const int n = Series->Count();
    // A point number outside the series reads as 0. With 40 points, a click on point 12 shows
    // points 12 and 13, and one on point 39 shows its own value twice.
    const double value = point >= 0 && point < n ? Series->YValue(point) : 0;
    // The last point has none after it: it is itself the stop for the next bar.
    const double next = point + 1 < n ? Series->YValue(point + 1) : value;
    const std::string title = OwnerChart->DDSOn ? "VOLA  " : "VOLATILITY  ";
    const std::string type(1, StopType);
    // Without a main form, or with display format 0, the stops appear as price texts on the item's
    // tick; otherwise as whole price units.
    if (!MainForm || MainForm->DisplayFormat == 0)
        return title + Format("[%.0f, %.1f, %s]\r \rValue  %s\rNext   %s", Period, Con,
                              type.c_str(),
                              chart::PriceText(*OwnerChart, chart::TickPrice(*OwnerChart, value)),
                              chart::PriceText(*OwnerChart, chart::TickPrice(*OwnerChart, next)));
    return title + Format("[%.0f, %.1f, %s]\r \rValue  %d\rNext   %d", Period, Con, type.c_str(),
                          studies::PriceUnits(*OwnerChart, value),
                          studies::PriceUnits(*OwnerChart, next));
}

std::string TMyVOLIT::PriceBoxText(int bar) const
{
    // While the DDS system is on, the price box gets no lines from this study, even for bars that
    // have a point.
    if (OwnerChart->DDSOn)
        return {};
    const int n = Series->Count();
    const int i = studies::ReadablePoint(PointIndex, bar, n);
    if (i == 0)
        return {};
    const double value = Series->YValue(i);
    const double next = i + 1 < n ? Series->YValue(i + 1) : value;
    return Format("\r \rVOLATILITY\r  Value %d\r  Next   %d",
                  studies::PriceUnits(*OwnerChart, value), studies::PriceUnits(*OwnerChart, next));
}
