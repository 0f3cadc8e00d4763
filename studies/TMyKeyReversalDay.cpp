/*
 * Keeps a candle series on the main price axes in step with the marks that
 * indicators::KeyReversals finds in the chart's bars. When TCI colouring is on, Calculate first
 * turns the colour of each bar into a side, which is passed along with the prices. The resulting
 * marks are compared with the candles already in the series, and only a difference leads to a
 * rebuild. The series passes its before-draw and after-draw events on to the owner chart until the
 * destructor unhooks them.
 */
#include "TMyKeyReversalDay.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "indicators/key_reversal.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "study_common.h"

#include <algorithm>
#include <vector>

using namespace charting;

TMyKeyReversalDay::TMyKeyReversalDay(TMDIChild *Owner) : OwnerChart(Owner)
{
    Series = std::make_unique<TCandleSeries>();
    Series->SetParentChart(Owner->Chart1);
    Series->SetHorizAxis(Owner->Chart1->BottomAxis);
    Series->SetVertAxis(Owner->Chart1->RightAxis);
    Series->Marks.Visible = false;
    Series->ShowInLegend = false;
    Series->XValues.DateTime = true;
    Series->SetSeriesColor(static_cast<TColor>(255));
    Series->UpCloseColor = Series->DownCloseColor = static_cast<TColor>(255);
    Series->CandleStyle = csCandleBar;
    Series->CandleWidth = 4;
    Series->Pen.Width = studies::MainBarWidth();
    Series->ShowOpenTick = false;
    Series->ShowCloseTick = false;
    TMDIChild *c = Owner;
    Series->OnBeforeDrawValues = [c](TChartSeries *x) { c->AllBeforeDrawValues(x); };
    Series->OnAfterDrawValues = [c](TChartSeries *x) { c->AllAfterDrawValues(x); };
}

TMyKeyReversalDay::~TMyKeyReversalDay()
{
    // Unhooked first, so that no draw event can reach the chart while the series is being
    // destroyed.
    Series->OnBeforeDrawValues = nullptr;
    Series->OnAfterDrawValues = nullptr;
}

void TMyKeyReversalDay::Calculate()
{
    const TColor colour = static_cast<TColor>(MainForm ? MainForm->KrdColor : 255);
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    // Stays empty while TCI colouring is off, which KeyReversals receives as no sides at all.
    std::vector<int> sides;
    if (OwnerChart->TCIOn && OwnerChart->Bars) {
        // At least one entry, so that TCI colouring on a chart without bars matches nothing.
        sides.assign(std::max<size_t>(bars.close.size(), 1), 0);
        for (size_t i = 0; i < bars.close.size(); ++i) {
            const TColor v = OwnerChart->Bars->ValueColor(static_cast<int>(i));
            // A bar in neither of the two TCI colours gets side 0.
            sides[i] = v == static_cast<TColor>(TciUpColor)     ? 1
                       : v == static_cast<TColor>(TciDownColor) ? -1
                                                                : 0;
        }
    }
    const std::vector<indicators::KeyReversalMark> marks =
        indicators::KeyReversals(bars.open, bars.high, bars.low, bars.close, sides);
    // This runs while the chart paints: the series is touched only when the marks changed, as
    // every change asks for another paint.
    bool same =
        Series->SeriesColor() == colour && Series->Count() == static_cast<int>(marks.size());
    // The counts were compared first and the loop ends at the first mismatch, so k stays within
    // both the series and the marks.
    for (size_t k = 0; same && k < marks.size(); ++k) {
        const int i = static_cast<int>(k);
        same = Series->XValue(i) == marks[k].bar && Series->OpenValues[i] == marks[k].open &&
               Series->HighValues[i] == marks[k].high && Series->LowValues[i] == marks[k].low &&
               Series->CloseValues[i] == marks[k].close;
    }
    if (same)
        return;
    // The candles are replaced as a whole; each has its bar number as X, which is what the
    // comparison above relies on next time.
    Series->Clear();
    Series->SetSeriesColor(colour);
    Series->UpCloseColor = Series->DownCloseColor = colour;
    for (const indicators::KeyReversalMark &m : marks)
        Series->AddCandle(m.bar, m.open, m.high, m.low, m.close);
}

void TMyKeyReversalDay::Clear()
{
    Series->Clear();
}
