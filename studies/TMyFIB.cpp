#include "TMyFIB.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/contract_price.h"
#include "core/error.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/price_studies.h"
#include "shell/data_types.h"
#include "shell/main_form.h"
#include "study_common.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace charting;

namespace studies
{
TDateTime ParseFibDate(const std::string &text)
{
    int part[3] = {0, 0, 0};
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t slash = k < 2 ? text.find('/', pos) : text.size();
        if (slash == std::string::npos)
            throw EConvertError("'" + text + "' is not a valid date");
        part[k] = StrToInt(text.substr(pos, slash - pos));
        pos = slash + 1;
    }
    TDateTime d = 0;
    if (!TryEncodeDate(part[2], part[0], part[1], d))
        throw EConvertError("'" + text + "' is not a valid date");
    return d;
}

std::string FormatFibDate(TDateTime date)
{
    return FormatDateTime("m/d/yyyy", date);
}
} // namespace studies

TMyFIB::TMyFIB(TMDIChild *Owner) : OwnerChart(Owner)
{
    auto click = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y) {
        SeriesClick(s, i, b, sh, x, y);
    };
    // Made in drawing order: high, half, low, the two 61.8% lines, the two 161.8% lines.
    TLineSeries **fields[7] = {&HighLine,    &HalfLine,     &LowLine,    &Low618Line,
                               &High618Line, &High1618Line, &Low1618Line};
    for (int k = 0; k < 7; ++k) {
        lines_[k] = studies::MakePriceLine(*Owner, click);
        *fields[k] = lines_[k].get();
    }
    HalfLine->LinePen.Style = psDash;
    for (TLineSeries *dotted : {Low618Line, High618Line, High1618Line, Low1618Line})
        dotted->LinePen.Style = psDot;
    FibDate = 0;
}

TMyFIB::~TMyFIB() = default;

void TMyFIB::Calculate()
{
    studies::ReadIniQuietly(studies::SettingsIniPath(), [&](TCustomIniFile &ini) {
        Color = ini.ReadInteger("FIB", "Color", 255);
    });
    // The pick, read in order until the first key that cannot be read; the members keep what
    // they held from there on.
    studies::ReadIniQuietly(studies::ChartIniPath(*OwnerChart), [&](TCustomIniFile &ini) {
        FibDate = StoredDate(*OwnerChart, ini, Date());
        const std::string &s = OwnerChart->IniSection;
        FibHigh = StrToFloat(ini.ReadString(s, "FIB High", ""));
        FibLow = StrToFloat(ini.ReadString(s, "FIB Low", ""));
    });
    for (TLineSeries *line :
         {HighLine, HalfLine, LowLine, Low618Line, High618Line, High1618Line, Low1618Line})
        line->SetSeriesColor(Color);

    const double anchor = OwnerChart->IntraDay ? FibDate : std::trunc(FibDate);
    const TMyCandleSeries &bars = *OwnerChart->Bars;
    std::vector<double> days(static_cast<size_t>(bars.Count()));
    for (int b = 0; b < bars.Count(); ++b)
        days[static_cast<size_t>(b)] = static_cast<double>(StrToIntDef(bars.XLabel(b), 0));
    // Intraday bars are told apart by their HHMM times (a bar without one counts from midnight).
    std::vector<int> times;
    if (OwnerChart->IntraDay) {
        times.assign(days.size(), 0);
        if (OwnerChart->BarTimes)
            for (size_t k = 0; k < times.size() && k < OwnerChart->BarTimes->size(); ++k)
                times[k] = (*OwnerChart->BarTimes)[k];
    }
    AnchorBar = indicators::FibonacciAnchorBar(days, times, anchor);
    if (AnchorBar < 0) {
        Clear();
        return;
    }
    Levels = indicators::FibonacciLevels(FibHigh, FibLow);
    Lay();
}

TDateTime TMyFIB::StoredDate(const TMDIChild &chart, TCustomIniFile &ini, TDateTime missing)
{
    const std::string &s = chart.IniSection;
    if (chart.IntraDay)
        return TextToDouble(ini.ReadString(s, "FIB DateX", "0"));
    return studies::ParseFibDate(ini.ReadString(s, "FIB Date", studies::FormatFibDate(missing)));
}

void TMyFIB::Lay()
{
    LinesEnd = OwnerChart->Chart1->BottomAxis->Maximum();
    if (AnchorBar < 0)
        return;
    // Each level runs on from the anchor to the right edge of the page shown, never back: of
    // an anchor right of the page (placed on blank bars further on) it goes a bar on, out of
    // sight, until a page shows it.
    const double end = std::max(LinesEnd, AnchorBar + 1.0);
    TLineSeries *order[7] = {HighLine,    LowLine,     HalfLine,  High1618Line,
                             Low1618Line, High618Line, Low618Line};
    for (int k = 0; k < 7; ++k) {
        order[k]->Clear();
        studies::AddPoint(*order[k], AnchorBar, Levels[static_cast<size_t>(k)]);
        studies::AddPoint(*order[k], end, Levels[static_cast<size_t>(k)]);
    }
}

void TMyFIB::FitToPage()
{
    if (AnchorBar >= 0 && LinesEnd != OwnerChart->Chart1->BottomAxis->Maximum())
        Lay();
}

void TMyFIB::Clear()
{
    AnchorBar = -1;
    try {
        for (auto &line : lines_)
            line->Clear();
    } catch (const std::exception &) {
        // Emptying the lines cannot fail in a way that matters to the chart.
    }
}

std::string TMyFIB::LevelsMessage() const
{
    const bool units = MainForm && MainForm->DisplayFormat != 0;
    auto v = [&](double p) {
        if (units && ReaderTable.Rconv)
            return Format("%d", ReaderTable.Rconv(OwnerChart->DataIndex, p));
        return chart::PriceText(*OwnerChart, p);
    };
    const double r = FibHigh - FibLow;
    return "Fibonacci Retracement \n\n" + v(FibLow + 1.618 * r) + "\n" + v(FibHigh) + "   High\n" +
           v(FibLow + 0.618 * r) + "\n" + v(FibHigh - 0.5 * r) + "   50%\n" +
           v(FibHigh - 0.618 * r) + "\n" + v(FibLow) + "   Low\n" + v(FibHigh - 1.618 * r) + "\n";
}

void TMyFIB::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    if (studies::StudySeriesClick(*OwnerChart, Button, "FibonacciSR1Click"))
        MessageBox(LevelsMessage(), ApplicationTitle(), MB_OK);
}
