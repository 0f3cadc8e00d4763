#pragma once
// Moving average 1 of a chart window (section "MA1"); its body is studies::MovingAverageStudy.
#include "moving_average_study.h"

class TMyMA1 : public studies::MovingAverageStudy
{
  public:
    explicit TMyMA1(TMDIChild *Owner);
    static const studies::MovingAverageKind Kind;
};
