#pragma once
// The swing index system as a computation over a chart's bars, without the chart: the swing
// index of one bar, its running sum (the accumulation swing index) and the stop-and-reverse
// run on the sum's turning points.
#include <span>
#include <vector>

namespace sysview
{

// The swing index of a bar (o, h, l, c) against the previous bar with data (oy, cy), for the
// market's limit move; 0 when the limit is 0 or the bar has no range to measure.
double SwingIndex(double o, double h, double l, double c, double oy, double cy, double limit);

struct SwingBars {
    std::span<const double> open, high, low, close;
};

// What one run leaves: per bar the stop in force and the entry price of the position held
// (0 = none), the position at each bar, and the swing index sum after each bar with data.
struct SwingRun {
    std::vector<double> sarByBar;
    std::vector<double> entryByBar;
    std::vector<int> position;
    std::vector<double> asi;
    int validBars = 0;
    int finalPosition = 0;
};

SwingRun RunSwingSystem(const SwingBars &bars, double limit);

} // namespace sysview
