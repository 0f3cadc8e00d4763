/*
 * Runs the TCI rules over a chart's bars and shows the resulting stops as clickable points on the
 * price pane. Calculate looks up the market's numbers first, hands them with the bar arrays to
 * RunTciSystem, keeps the outcome in State and plots one point per mark. FillSystemRecord and
 * SeriesClick only read what that run left, so both depend on Calculate having run for the present
 * bars.
 */
#include "TMyTCIsystem.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/contract_price.h"
#include "core/numfmt.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "sysview/system_records.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QMdiSubWindow>

#include <cstring>
#include <new>
#include <vector>

using namespace charting;

TMyTCIsystem::TMyTCIsystem(TMDIChild *owner) : Owner(owner)
{
    series_ = std::make_unique<TPointSeries>();
    Series = series_.get();
    Series->SetName("TCIsystem");
    Series->SetParentChart(owner->Chart1);
    Series->SetHorizAxis(owner->Chart1->BottomAxis);
    Series->SetVertAxis(owner->Chart1->RightAxis);
    Series->Marks.Visible = false;
    Series->ShowInLegend = false;
    Series->XValues.DateTime = true;
    Series->Pointer.Visible = true;
    Series->Pointer.Draw3D = false;
    Series->Pointer.HorizSize = Series->Pointer.VertSize = 1;
    Series->Cursor = Qt::PointingHandCursor;
    Series->OnClick = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y) {
        SeriesClick(s, i, b, sh, x, y);
    };
    Series->OnBeforeDrawValues = [owner](TChartSeries *s) { owner->AllBeforeDrawValues(s); };
    Series->OnAfterDrawValues = [owner](TChartSeries *s) { owner->AllAfterDrawValues(s); };
}

TMyTCIsystem::~TMyTCIsystem()
{
    // The draw handlers hold the owner pointer, so they are dropped before the member series is
    // destroyed and no drawing call can reach the chart through them.
    if (Series) {
        Series->OnBeforeDrawValues = nullptr;
        Series->OnAfterDrawValues = nullptr;
    }
}

bool TMyTCIsystem::LookupMarket(const std::string &name)
{
    bool matched = false;
    const sysview::TciMarket m = sysview::LookupTciMarket(name, matched);
    // The row is copied even when nothing matched, so earlier values do not survive a failed
    // lookup.
    Factor = m.Factor;
    Rank = m.Rank;
    ValuePerPoint = m.ValuePerPoint;
    return matched;
}

void TMyTCIsystem::Clear()
{
    Series->Clear();
}

void TMyTCIsystem::Calculate()
{
    // Points, state and market numbers are renewed before the bars are checked, so a chart without
    // bars ends with an empty series and a default state.
    Clear();
    State = sysview::TciState{};
    LookupMarket(Owner->ChartName);
    // Square marks for the markets of the report's top group, circles for the others.
    Series->Pointer.HorizSize = Series->Pointer.VertSize = 3;
    Series->Pointer.Style = Rank > 17 ? psCircle : psRectangle;

    TMyCandleSeries *bars = Owner->Bars.get();
    if (!bars)
        return;
    // A bar's day is read from its label only where the system takes a position.
    sysview::TciBars in{bars->OpenValues.Values(),
                        bars->HighValues.Values(),
                        bars->LowValues.Values(),
                        bars->CloseValues.Values(),
                        {},
                        [bars](int i) {
                            // A label that cannot be read as a date gives day 0.
                            long long day = 0;
                            return chart::LabelToDay(bars->XLabel(i), day) ? static_cast<int>(day)
                                                                           : 0;
                        }};
    std::vector<sysview::TciMark> marks;
    try {
        State = sysview::RunTciSystem(in, {Rank, Factor, ValuePerPoint}, marks);
    } catch (const std::bad_alloc &) {
        // The run may have stopped halfway; resetting the state keeps it in step with the series,
        // which is still empty here.
        State = sysview::TciState{};
        MessageBox("Out of memory", ApplicationTitle(), MB_OK);
        return;
    }
    std::vector<double> x, y;
    std::vector<TColor> colours;
    x.reserve(marks.size());
    y.reserve(marks.size());
    colours.reserve(marks.size());
    for (const sysview::TciMark &m : marks) {
        x.push_back(m.bar);
        y.push_back(m.value);
        colours.push_back(m.longPosition ? TciUpColor : TciDownColor);
    }
    Series->AddXYs(x, y, colours);
}

void TMyTCIsystem::FillSystemRecord(TciSystemResult *r) const
{
    if (!r)
        return;
    const sysview::TciState &s = State;
    r->ValuePerPoint = ValuePerPoint;
    r->EntryDate = s.EntryDate;
    r->StopSet = s.StopSet;
    r->TrendResumed = s.TrendResumed;
    r->Entered = s.Entered;
    r->Sar = s.Sar;
    r->Rank = Rank;
    r->Position = s.Position;
    r->TradeEquity = s.TradeEquity;
    r->TurnStop = s.TurnStop;
    r->EntryPrice = s.EntryPrice;
    // TurnStop goes into the record unchanged as well; only this copy turns a negative stop into
    // 0.
    r->ReportStop = s.TurnStop > 0 ? s.TurnStop : 0;
    // A long from 100 with a last close of 102.5 at 1000 per point gives 2500, a short gives
    // -2500. With no position OpenEquity is not written and the caller's value stays.
    if (s.Position == 1)
        r->OpenEquity = (s.LastClose - s.EntryPrice) * ValuePerPoint;
    else if (s.Position == -1)
        r->OpenEquity = (s.EntryPrice - s.LastClose) * ValuePerPoint;
    // Copied through %s so that the %d stays in the record as plain text.
    std::snprintf(r->EntryFormat, sizeof r->EntryFormat, "%s", "Entry = %d ");
}

void TMyTCIsystem::SeriesClick(TChartSeries *, int ValueIndex, TMouseButton, TShiftState, int, int)
{
    if (ValueIndex < 0 || ValueIndex >= Series->Count())
        return;
    // The price in the notation of the chart in front, as the price box shows it.
    const TMDIChild *units = Owner;
    // The system's own chart supplies the units when there is no main form, no front window, or
    // the front window holds something other than a chart.
    if (MainForm)
        if (QMdiSubWindow *front = MainForm->FirstChart())
            if (auto *chart = dynamic_cast<TMDIChild *>(front->widget()))
                units = chart;
    const double y = Series->YValue(ValueIndex);
    const std::string v = chart::FormatContractPrice(*units, chart::NearestUnits(*units, y));
    const std::string text = Rank > 17 ? Format("TCI System \r \rSAR  %s", v)
                                       : Format("TCI System \r \rRank %d\rSAR  %s", Rank, v);
    MessageBox(text, ApplicationTitle(), MB_OK);
}
