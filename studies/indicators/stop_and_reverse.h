#pragma once
// The parabolic stop-and-reverse over a chart's bars, as a plain computation: a position always
// long or short, a stop that trails the price with an acceleration factor that grows with every
// new extreme, and a reversal whenever a bar trades through the stop. A bar whose close is 0 is
// a blank bar: it is passed over.
#include <cstdint>
#include <span>
#include <vector>

namespace indicators
{

struct ParabolicParams {
    double max = 0.2;   // the factor grows while it is below max - 0.01
    double inc = 0.02;  // growth per new extreme
    double init = 0.02; // the factor at the start and after every reversal
};

// The model's record of one bar (24 bytes: a record is written for every bar).
struct ParabolicBar {
    double entryPrice = 0; // price of the entry of the position held after the bar
    double nextStop = 0;   // the stop for the next bar
    int32_t entryBar = 0;  // bar at which that position was entered
    int8_t direction = 0;  // side after the bar: 1 long, -1 short, 0 not computed
    uint8_t shown = 0;     // the system variant drew a point for the bar
};

// The trading system's per-bar results that gate the points of its parabolic variant: a bar
// gets a point only while the system's position, dated on or after its entry, has reached the
// profit threshold. Index n of the arrays is the n-th bar walked from the system's first bar.
struct ParabolicSystem {
    double firstDay = 0;  // the system's first bar (day number)
    double entryDay = 0;  // day number of the position's entry
    double threshold = 0; // money; not above 0: no points at all
    std::span<const double> barEquity;
    std::span<const int32_t> barPosition;
};

struct ParabolicResult {
    // Per bar and one beyond: the stop drawn at the bar (NaN none) and the side whose colour
    // the point takes (1 long, -1 short).
    std::vector<double> stop;
    std::vector<int> side;
    // Per bar and one beyond.
    std::vector<ParabolicBar> records;
    // System variant: the threshold was reached by the position held at the end, and the bars
    // walked from the first bar of the pass.
    bool thresholdReached = false;
    int barNumber = 0;
};

// `last` is the last bar computed (see LastBarWithClose); `day` the day number of each bar
// (read by the system variant only). Plain mode (no system) starts at the first bar with a
// close above 0. The window of the first four bars with a close sets the opening range; the
// position opens on the next bar with a close. The point beyond the last bar is the stop for the
// next bar. Without any bar with a close nothing is drawn.
ParabolicResult Parabolic(std::span<const double> open, std::span<const double> high,
                          std::span<const double> low, std::span<const double> close, int last,
                          const ParabolicParams &params, const ParabolicSystem *system = nullptr,
                          std::span<const double> day = {});

// The same into `r`, whose buffers an earlier call may have left: their room is reused, so a
// caller that computes again and again allocates nothing after the first time.
void Parabolic(std::span<const double> open, std::span<const double> high,
               std::span<const double> low, std::span<const double> close, int last,
               const ParabolicParams &params, ParabolicResult &r,
               const ParabolicSystem *system = nullptr, std::span<const double> day = {});

} // namespace indicators
