/*
 * Hands the shared moving average study its MA2 constants through Kind.
 */
#include "TMyMA2.h"

const studies::MovingAverageKind TMyMA2::Kind{"MA2", 16777215, 14, "MovingAverage21Click"};

TMyMA2::TMyMA2(TMDIChild *Owner) : studies::MovingAverageStudy(Owner, Kind) {}
