#pragma once
// What a chart window keeps of its turning points: the three term arrays handed to the
// turning-point library, the latest result of each term, the rows the points sit on and the
// point the pop-up menu acts on. The chart window inherits this, so its fields keep their
// names (`LngPoints`, `TpTopY`).
#include "timing/include/zarvo_api.h"

#include <string>
#include <vector>

struct TurningPointState {
    // ZARVO_POINT_RECORDS records each, record 0 the header; dates start as 0.0.
    std::vector<LngPoint> LngPoints = std::vector<LngPoint>(ZARVO_POINT_RECORDS);
    std::vector<MdmPoint> MdmPoints = std::vector<MdmPoint>(ZARVO_POINT_RECORDS);
    std::vector<ImtPoint> ImtPoints = std::vector<ImtPoint>(ZARVO_POINT_RECORDS);
    // The latest ZLoop result of each term: the index of the first record not written.
    int LngPointCount = 0, MdmPointCount = 0, ImtPointCount = 0;
    // Pixel rows still free below the top and above the bottom of the chart, and the left-axis
    // values of each term's top and bottom row.
    int TpTopY = 0, TpBottomY = 0;
    int LngTopValue = 0, LngBottomValue = 0;
    int MdmTopValue = 0, MdmBottomValue = 0;
    int ImtTopValue = 0, ImtBottomValue = 0;
    // The clicked point: its term (0 intermediate, 1 medium, 2 long) and record.
    int TpMenuTerm = 0;
    int TpMenuRecord = 0;
    // The item's long symbol (the ASCII data type), for the setup dialog's look-up.
    std::string LongSymbol;
};
