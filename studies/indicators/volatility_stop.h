#pragma once
// The volatility stop over a chart's bars, as a plain computation: a position always long or
// short once started, whose stop keeps `con` times the smoothed average true range from the
// most favourable close since the entry, and which turns to the other side at the close of a
// bar that reverses through the stop. A bar whose close is 0 is a blank bar: it is passed over.
//
// The chart's DDS system can use it as its stop: from the system's start day it starts a fresh
// position in the system's direction, draws only from that day on, switches to fixed
// parameters once its stop has crossed the system's baseline, and ends at the first reversal
// after that switch.
#include <span>
#include <vector>

namespace indicators
{

struct VolatilityParams {
    double period = 7; // smoothing period of the average true range, at least 1
    double con = 3.0;  // multiple of the average true range
    char type = 'C';   // 'C' reverse on close, 'P' on penetration (open or extreme)
    int color1 = 255;  // long side (low stops)
    int color2 = 65280;
};

struct VolatilityDds {
    bool drawing = false; // the DDS variant is drawn (the system is on or refreshing the stop)
    bool ddsOn = false;   // the system is on: its end rule applies
    double startDay = 0;  // the system's start day
    char mode = ' ';      // 'l'/'L' long from the start day, any other short
    double baseline = 0;
};

struct VolatilityResult {
    // Per bar: the point drawn at the bar (NaN none) and its colour; the next-stop point, when
    // drawn, sits on the first blank bar after the last priced bar.
    std::vector<double> point;
    std::vector<int> colour;
    // Per bar: the stop computed at the bar (0 before the first position).
    std::vector<double> stopValues;
    double lastStop = 0; // the stop for the bar after the last one processed
    double stop = 0;
    double distance = 0; // the stop's distance at the last bar processed
    int direction = 0;   // 1 long, -1 short, 0 never opened
    // The parameters in force at the end (the DDS switch changes them).
    VolatilityParams params;
    double legDay = 0; // DDS: the day the DDS position started
    int switchDay = 0; // DDS: the day the parameters were switched
    int exitDay = 0;   // DDS: the day the switched stop was hit
    bool done = false; // DDS: a reversal happened after the switch
};

// `last` is the last bar computed (see LastBarWithClose), `day` the day number of each bar (read
// by the DDS variant only). `lastStop` is the value the stop for the next bar keeps when no bar
// reaches a position.
VolatilityResult VolatilityStop(std::span<const double> open, std::span<const double> high,
                                std::span<const double> low, std::span<const double> close,
                                int last, const VolatilityParams &params,
                                const VolatilityDds &dds = {}, std::span<const double> day = {},
                                double lastStop = 0);

} // namespace indicators
