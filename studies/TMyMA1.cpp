/*
 * Hands the shared moving average study its MA1 constants through Kind.
 */
#include "TMyMA1.h"

const studies::MovingAverageKind TMyMA1::Kind{"MA1", 65280, 7, "MovingAverage11Click"};

TMyMA1::TMyMA1(TMDIChild *Owner) : studies::MovingAverageStudy(Owner, Kind) {}
