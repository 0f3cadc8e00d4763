/*
 * Supplies the studies with stored parameters, bar prices, price-pane series and the open charts,
 * through free functions that keep no state between calls. Parameters come in two passes: the
 * settings INI fills the values first, then the chart INI may replace them, so their order
 * matters. The ranged readers take an INI that is already open, which lets them run inside those
 * passes. Functions that use the main window test for it first and fall back to a default name,
 * null, an empty list or 1.
 */
#include "study_common.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/contract_price.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "shell/main_window_state.h"
#include "studies/indicators/price_studies.h"

#include <QMdiSubWindow>

#include <exception>

using namespace charting;

namespace studies
{

std::string SettingsIniPath()
{
    return ProgramFolder() + (MainForm ? MainForm->SettingsIniName : std::string("ZV175.ini"));
}

std::string ChartIniPath(const TMDIChild &chart)
{
    return chart.ChartFilePath(chart.SymbolFile, chart.PeriodSuffix);
}

void ReadIniQuietly(const std::string &path, const std::function<void(TCustomIniFile &)> &read)
{
    // The INI object lives inside the try block, so a throw from opening or from the callback
    // destroys it before the handler runs.
    try {
        TIniFile ini(path);
        read(ini);
    } catch (const std::exception &) {
        // A damaged or unreadable file leaves the values read so far; nothing is reported.
    }
}

void WriteIniQuietly(const std::string &path, const std::function<void(TCustomIniFile &)> &write)
{
    try {
        TIniFile ini(path);
        write(ini);
    } catch (const std::exception &) {
        // A file that cannot be written keeps what it held; the other file is still handled.
    }
}

bool ReadStudyParameters(
    const TMDIChild &chart, std::string_view globalKey,
    const std::function<void(TCustomIniFile &)> &fromSettings,
    const std::function<void(TCustomIniFile &, const std::string &section)> &fromChart)
{
    ReadIniQuietly(SettingsIniPath(), fromSettings);
    // Stays true when the chart INI cannot be read, so the study then keeps the settings values.
    bool global = true;
    ReadIniQuietly(ChartIniPath(chart), [&](TCustomIniFile &ini) {
        global = ini.ReadBool(chart.IniSection, globalKey, true);
        // Without a `fromChart` the settings values stand, yet false is still returned.
        if (!global && fromChart)
            fromChart(ini, chart.IniSection);
    });
    return global;
}

int ReadRangedInteger(TCustomIniFile &ini, const std::string &section, const std::string &key,
                      int fallback, int min, int max)
{
    const int v = ini.ReadInteger(section, key, fallback);
    // Out of range means the fallback, not the nearest limit: with fallback 14 and max 9999, a
    // stored 12000 gives 14. The fallback itself is not checked.
    return v < min || v > max ? fallback : v;
}

int ReadPeriod(TCustomIniFile &ini, const std::string &section, const std::string &key,
               int fallback, int min)
{
    return ReadRangedInteger(ini, section, key, fallback, min, MaxStudyPeriod);
}

double ReadRangedFloatText(TCustomIniFile &ini, const std::string &section, const std::string &key,
                           const std::string &fallback, double min, double max)
{
    // Inside ReadIniQuietly a throw here also skips the keys that would be read after this one.
    const double v = StrToFloat(Trim(ini.ReadString(section, key, fallback)));
    return v < min || v > max ? StrToFloat(fallback) : v;
}

double StoredWidth(TCustomIniFile &ini, const std::string &section, const std::string &key)
{
    // A stored 250 gives 2.5; 1200 is beyond 100 * 10, so 200 is used and gives 2.0.
    return ReadRangedInteger(ini, section, key, 200, -100 * MaxBandWidth, 100 * MaxBandWidth) *
           0.01;
}

double StoredBandPercent(TCustomIniFile &ini, const std::string &section, const std::string &key)
{
    // Tenths of a per cent to a fraction: a stored 25 is 2.5 per cent and gives 0.025.
    return ReadRangedInteger(ini, section, key, 0, -10 * MaxBandPercent, 10 * MaxBandPercent) *
           0.001;
}

int ReadDisplacement(TCustomIniFile &ini, const std::string &section, const std::string &key)
{
    return ReadRangedInteger(ini, section, key, 0, -MaxDisplacement, MaxDisplacement);
}

ChartBars BarsOf(const TMDIChild &chart)
{
    ChartBars b;
    // Without a bar series all four spans are empty and count() is 0.
    if (!chart.Bars)
        return b;
    const TMyCandleSeries &s = *chart.Bars;
    b.open = s.OpenValues.Values();
    b.high = s.HighValues.Values();
    b.low = s.LowValues.Values();
    b.close = s.CloseValues.Values();
    return b;
}

double StudyPrice(int code, int bar, const TMDIChild *chart)
{
    const ChartBars b = BarsOf(*chart);
    return indicators::StudyPrice({b.open, b.high, b.low, b.close}, code, bar);
}

int PriceUnits(const TMDIChild &chart, double price)
{
    return chart::NearestUnits(chart, price);
}

int ReadablePoint(const std::vector<int> &index, int bar, int points)
{
    // Tested before the cast below, which would turn a negative bar into a huge index.
    if (bar < 0 || bar >= static_cast<int>(index.size()))
        return 0;
    const int p = index[static_cast<size_t>(bar)];
    // With 5 points, entries 1 to 4 pass, while 0, 5 and negative ones give 0.
    return p > 0 && p < points ? p : 0;
}

namespace
{
template <class S> std::unique_ptr<S> PriceSeries(TMDIChild &chart, TSeriesClick onClick)
{
    auto s = std::make_unique<S>();
    s->SetParentChart(chart.Chart1);
    s->SetHorizAxis(chart.Chart1->BottomAxis);
    s->SetVertAxis(chart.Chart1->RightAxis);
    s->Marks.Visible = false;
    s->ShowInLegend = false;
    s->XValues.DateTime = true;
    s->Pointer.Draw3D = false;
    s->Cursor = Qt::PointingHandCursor;
    s->OnClick = std::move(onClick);
    // Both draw handlers keep this raw pointer, so the chart must outlive the series.
    TMDIChild *c = &chart;
    s->OnBeforeDrawValues = [c](TChartSeries *x) { c->AllBeforeDrawValues(x); };
    s->OnAfterDrawValues = [c](TChartSeries *x) { c->AllAfterDrawValues(x); };
    return s;
}
} // namespace

std::unique_ptr<TLineSeries> MakePriceLine(TMDIChild &chart, TSeriesClick onClick)
{
    return PriceSeries<TLineSeries>(chart, std::move(onClick));
}

std::unique_ptr<TPointSeries> MakePricePoints(TMDIChild &chart, TSeriesClick onClick)
{
    auto s = PriceSeries<TPointSeries>(chart, std::move(onClick));
    s->Pointer.HorizSize = 1;
    s->Pointer.VertSize = 1;
    return s;
}

int AddPoint(TChartSeries &series, double x, double y)
{
    return series.AddXY(x, y, std::string(), clDefault);
}

bool StudySeriesClick(TMDIChild &chart, TMouseButton button, const std::string &commandName)
{
    chart.setFocus();
    // The right button returns false, so callers add no click message once the command has run.
    if (button == mbRight) {
        main_window::RunCommand(commandName, true);
        return false;
    }
    return button == mbLeft;
}

TMDIChild *FrontChart()
{
    if (!MainForm)
        return nullptr;
    QMdiSubWindow *w = MainForm->FirstChart();
    // The cast gives null when the front window holds some other kind of widget.
    return w ? qobject_cast<TMDIChild *>(w->widget()) : nullptr;
}

std::vector<TMDIChild *> ChartsLastToFirst()
{
    std::vector<TMDIChild *> charts;
    if (!MainForm)
        return charts;
    // Held in a local so that both reverse iterators belong to the same list.
    const std::vector<QMdiSubWindow *> windows = MainForm->MDIChildren();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (TMDIChild *c = qobject_cast<TMDIChild *>((*it)->widget()))
            charts.push_back(c);
    return charts;
}

int MainBarWidth()
{
    return MainForm ? MainForm->BarWidth : 1;
}

} // namespace studies
