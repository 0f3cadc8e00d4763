#pragma once
// The studies a chart window shows: one flag per study, named after its chart INI key, and the
// study's object, which exists exactly while its flag is set. The chart window inherits this,
// so its fields keep their names (`RSIOn`, `MyRSI`).
#include "chart/kind_ptr.h"

#include <cstdint>
#include <vector>

class TMyMA1;
class TMyMA2;
class TMyMA3;
class TMyBoll;
class TMyKeltner;
class TMyFIB;
class TMySTO;
class TMyVOLOI;
class TMyVOLIT;
class TMyRSI;
class TMyDMI;
class TMyADX;
class TMyMACD;
class TMyPARA;
class TMyCCI;
class TMyMOM;
class TMyMFI;
class TMyKeyReversalDay;

struct StudyState {
    bool MA1On = false;
    bool MA2On = false;
    bool MA3On = false;
    bool BOLLOn = false;
    bool KELTNEROn = false;
    bool FIBOn = false;
    bool VOLOIOn = false;
    bool STOCHASTICOn = false;
    bool VOLITOn = false;
    bool RSIOn = false;
    bool MFIOn = false;
    bool DMIOn = false;
    bool ADXOn = false;
    bool MACDOn = false;
    bool PARAOn = false;
    bool CCIOn = false;
    bool MomentumOn = false;
    bool KeyReversalDayOn = false;
    bool FibPickState = false; // the retracement's two points are being picked
    // The retracement's drag in pixels: the press point (its Y snapped when snapping is on) and
    // the last position the mouse moved to (0 until it moves).
    int FibX1 = 0, FibY1 = 0, FibX2 = 0, FibY2 = 0;

    KindPtr<TMyMA1> MyMA1;
    KindPtr<TMyMA2> MyMA2;
    KindPtr<TMyMA3> MyMA3;
    KindPtr<TMyBoll> MyBoll;
    KindPtr<TMyKeltner> MyKeltner;
    KindPtr<TMyFIB> MyFIB;
    KindPtr<TMySTO> MySTO;
    KindPtr<TMyVOLOI> MyVOLOI;
    KindPtr<TMyVOLIT> MyVOLIT;
    KindPtr<TMyRSI> MyRSI;
    KindPtr<TMyDMI> MyDMI;
    KindPtr<TMyADX> MyADX;
    KindPtr<TMyMACD> MyMACD;
    KindPtr<TMyPARA> MyPARA;
    KindPtr<TMyCCI> MyCCI;
    KindPtr<TMyMOM> MyMOM;
    KindPtr<TMyMFI> MyMFI;
    KindPtr<TMyKeyReversalDay> MyKeyReversalDay;
};
