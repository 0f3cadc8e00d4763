/*
 * Hands the shared moving average study its MA3 constants through Kind.
 */
#include "TMyMA3.h"

const studies::MovingAverageKind TMyMA3::Kind{"MA3", 65535, 21, "MovingAverage31Click"};

TMyMA3::TMyMA3(TMDIChild *Owner) : studies::MovingAverageStudy(Owner, Kind) {}
