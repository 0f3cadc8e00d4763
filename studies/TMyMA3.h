#pragma once
// Moving average 3 of a chart window (section "MA3"); its body is studies::MovingAverageStudy.
#include "moving_average_study.h"

class TMyMA3 : public studies::MovingAverageStudy
{
  public:
    explicit TMyMA3(TMDIChild *Owner);
    static const studies::MovingAverageKind Kind;
};
