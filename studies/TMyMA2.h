#pragma once
// Moving average 2 of a chart window (section "MA2"); its body is studies::MovingAverageStudy.
#include "moving_average_study.h"

class TMyMA2 : public studies::MovingAverageStudy
{
  public:
    explicit TMyMA2(TMDIChild *Owner);
    static const studies::MovingAverageKind Kind;
};
