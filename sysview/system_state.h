#pragma once
// The trading systems a chart window computes itself: their flags and objects. The chart
// window inherits this, so its fields keep their names (`SWINGOn`, `MyTCIsystem`).
#include "chart/kind_ptr.h"
#include "sysview/system_records.h"

class TMySWING;
class TMyTCIsystem;
class TMyDDSsystem;

struct SystemState {
    bool SWINGOn = false;
    bool TCIsystemOn = false;
    bool JolvProjectionOn = false;
    KindPtr<TMySWING> MySWING;
    KindPtr<TMyTCIsystem> MyTCIsystem;
    KindPtr<TMyDDSsystem> MyDDSsystem;
    // The TCI system's state after its last run.
    ::TciSystemResult TciSystemResult{};
    // Prices just beyond the DDS system's outermost point labels: the price axis keeps them in
    // view on the start bar (0: none).
    double DDSTopValue = 0;
    double DDSBottomValue = 0;
};
