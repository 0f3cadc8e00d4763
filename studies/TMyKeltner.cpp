/*
 * Adds three lines over the price bars: a middle line and a band on either side. Calculate has
 * indicators::Keltner fill the three buffers inherited from the base class, then turns the bars
 * that have a value into points and leaves the figures of the last usable bar in the public
 * members.
 */
#include "TMyKeltner.h"

#include "indicators/price_studies.h"
#include "study_common.h"

const studies::BandKind TMyKeltner::Kind{"KELTNER", "Keltner Period", "Keltner Width", 9,
                                         "KeltnerChannel1Click"};

TMyKeltner::TMyKeltner(TMDIChild *Owner) : studies::BandStudy(Owner, Kind) {}

void TMyKeltner::Calculate()
{
    BeginCalculate();
    Average = Range = BandValue = 0;
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const int count = bars.count();
    if (count == 0)
        return;
    const int last = indicators::LastPricedBar(bars.close);
    for (auto *b : {&mid_, &up_, &low_})
        b->resize(static_cast<size_t>(count));
    const indicators::BarSpans spans{bars.open, bars.high, bars.low, bars.close};
    const int start =
        indicators::Keltner(spans, last, static_cast<int>(Period), Width, mid_, up_, low_);
    if (start < 0)
        return;
    for (int i = start; i <= last; ++i) {
        const size_t s = static_cast<size_t>(i);
        if (!indicators::HasValue(mid_[s]))
            continue;
        const int point = studies::AddPoint(*MiddleLine, i, mid_[s]);
        studies::AddPoint(*UpperBand, i, up_[s]);
        studies::AddPoint(*LowerBand, i, low_[s]);
        // A bar with a zero close still gets its three points, but leaves the figures and
        // PointIndex untouched.
        if (bars.close[s] != 0) {
            Average = mid_[s];
            BandValue = low_[s];
            // With Width 2 and an upper band 3 above the middle, Range is 1.5; a zero Width gives
            // 0 instead of a division by zero.
            Range = Width != 0 ? (up_[s] - mid_[s]) / Width : 0;
            if (s < PointIndex.size())
                PointIndex[s] = point;
        }
    }
}
