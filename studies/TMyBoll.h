#pragma once
// Bollinger bands over the prices: the simple average of the closes and bands a number of
// population standard deviations above and below it (section "BOLL").
#include "band_study.h"

class TMyBoll : public studies::BandStudy
{
  public:
    explicit TMyBoll(TMDIChild *Owner);
    void Calculate();
    static const studies::BandKind Kind;
};
