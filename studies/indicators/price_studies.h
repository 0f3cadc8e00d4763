#pragma once
// The computations of the price-pane studies as plain functions over bar arrays: no chart, no
// Qt. Bars come in as spans (open, high, low, close of equal length); results go into caller
// buffers of the bar count, NaN where a bar gets no value. Each function returns its start bar
// (the end of its warm-up, the "lookback"), or -1 when no bar qualifies. A close of exactly 0
// marks a bar without a price; `last` is the last bar computed (LastPricedBar).
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace indicators
{

inline constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
inline bool HasValue(double v)
{
    return !std::isnan(v);
}

struct BarSpans {
    std::span<const double> open, high, low, close;
    int count() const { return static_cast<int>(close.size()); }
};

// The last bar with a close above 0, walking back from the end but never below bar 0; -1 with no
// bars.
int LastPricedBar(std::span<const double> close);

// The price of a bar by price code: 2 low, 3 high, 4 (L+H+C)/3, 5 (L+H)/2, 6 open, any other
// close; 0 when the bar's close is 0.
double StudyPrice(const BarSpans &bars, int code, int bar);

// Moving average of the price of `priceCode`. Start: the first bar above `period` (strictly) with
// a close above 0. Simple: the mean of the last `period` non-zero prices at or before the bar
// (fewer near bar 0; zero prices are skipped and the window reaches further back). Exponential:
// starts from the close of the start bar and moves by 2 / (period + 1) at every bar with a
// price. out[i] is NaN for bars before the start and bars whose price is 0. `period` >= 1.
int MovingAverage(const BarSpans &bars, int last, int priceCode, int period, bool exponential,
                  std::span<double> out);

// Bollinger bands over the closes: start is the first bar above `period` (strictly) with a close
// above 0. At each bar with a close: mean and population deviation of the last `period` non-zero
// closes, bands at mean -/+ width x deviation; a bar whose close is 0 repeats the values before
// it.
int Bollinger(std::span<const double> close, int last, int period, double width,
              std::span<double> middle, std::span<double> upper, std::span<double> lower);

// Keltner channel: an exponential average of (L+H+C)/3 seeded by the simple average of the first
// `period` closes, and the smoothed bar range seeded by the mean of their ranges; a channel value
// from the bar where more than 2 x period bars with a price have been seen and the centre is
// above 0. A bar whose close is 0 repeats the held values once the held centre is above 0 (the
// close of the start bar before the first channel value). Start: the first bar with a close
// above 0.
int Keltner(const BarSpans &bars, int last, int period, double width, std::span<double> middle,
            std::span<double> upper, std::span<double> lower);

// The seven retracement levels, in the order the retracement adds them: high, low, half,
// high - 1.618 R, low + 1.618 R, high - 0.618 R, low + 0.618 R (R = high - low).
std::array<double, 7> FibonacciLevels(double high, double low);

// The anchor bar of a retracement: the first bar whose day number is at least the anchor moment
// cut to its day and, with `barTimes` given (intraday), whose day plus time of day (HHMM) is at
// least the moment itself; -1 when none.
int FibonacciAnchorBar(std::span<const double> dayNumbers, std::span<const int> barTimes,
                       double anchor);

} // namespace indicators
