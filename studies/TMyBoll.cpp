/*
 * Computes Bollinger bands from the closes and fills the base class's three lines with them. Bars
 * before the bands begin get null points, and later ones the computed values. PointIndex links a
 * bar to its point on the middle line.
 */
#include "TMyBoll.h"

#include "indicators/price_studies.h"
#include "study_common.h"

const studies::BandKind TMyBoll::Kind{"BOLL", "Boll Period", "Boll Width", 20,
                                      "BollingerBands1Click"};

TMyBoll::TMyBoll(TMDIChild *Owner) : studies::BandStudy(Owner, Kind) {}

void TMyBoll::Calculate()
{
    BeginCalculate();
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    const int count = bars.count();
    if (count == 0)
        return;
    const int last = indicators::LastPricedBar(bars.close);
    for (auto *b : {&mid_, &up_, &low_})
        b->resize(static_cast<size_t>(count));
    // The start bar gets a null point as well as real ones: with start 19, bars 0 to 19 get nulls
    // and the bands also begin at 19. A negative start means no bands, and nulls then run to the
    // last priced bar.
    const int start =
        indicators::Bollinger(bars.close, last, static_cast<int>(Period), Width, mid_, up_, low_);
    // Null points up to the start bar: not drawn, but their closes count in the price range.
    const int leadEnd = start < 0 ? last : start;
    for (int i = 0; i <= leadEnd; ++i) {
        const double c = bars.close[static_cast<size_t>(i)];
        UpperBand->AddNullXY(i, c);
        MiddleLine->AddNullXY(i, c);
        LowerBand->AddNullXY(i, c);
    }
    if (start < 0)
        return;
    for (int i = start; i <= last; ++i) {
        const size_t s = static_cast<size_t>(i);
        if (bars.close[s] != 0) {
            const int point = studies::AddPoint(*MiddleLine, i, mid_[s]);
            studies::AddPoint(*UpperBand, i, up_[s]);
            studies::AddPoint(*LowerBand, i, low_[s]);
            if (s < PointIndex.size())
                PointIndex[s] = point;
        } else {
            // A bar with a zero close still gets its band points, but no entry in PointIndex.
            studies::AddPoint(*UpperBand, i, up_[s]);
            studies::AddPoint(*MiddleLine, i, mid_[s]);
            studies::AddPoint(*LowerBand, i, low_[s]);
        }
    }
}
