#pragma once
// Keltner channel over the prices: an exponential average of the typical price and bands a
// multiple of the smoothed bar range above and below it (section "KELTNER").
#include "band_study.h"

class TMyKeltner : public studies::BandStudy
{
  public:
    explicit TMyKeltner(TMDIChild *Owner);
    void Calculate();
    static const studies::BandKind Kind;

    double Average = 0;   // the last centre value added
    double Range = 0;     // the last band half-width / Width
    double BandValue = 0; // the band value last added
};
