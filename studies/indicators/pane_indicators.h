#pragma once
// The oscillators drawn in study panes, as plain computations over a chart's bars: RSI,
// directional movement (with ADX and ADXR), CCI and MACD.
//
// Shape shared by every function here: the bars come in as spans (close, or high, low and
// close, one entry per bar), `last` is the last bar computed (see LastBarWithClose), and the
// results go into caller buffers of at least as many entries as there are bars. A bar without
// a close (close 0) is a gap: it gets no point, and the running averages pass over it. A
// buffer entry of a bar that gets no point is NaN (NoPoint); so a study draws exactly the
// entries that are not NaN, one point per such bar, the same bars in all of its lines.
//
// The lookback of each indicator is the number of bars with a close that come before its first
// settled value (the values before it are the warm-up the study still draws).
#include <cmath>
#include <limits>
#include <span>

namespace indicators
{

inline constexpr double NoPoint = std::numeric_limits<double>::quiet_NaN();
inline bool HasPoint(double v)
{
    return !std::isnan(v);
}

// The last bar a study computes: the last bar whose close is above 0, searched down to bar 0
// (which ends the search whatever its close); -1 without bars.
int LastBarWithClose(std::span<const double> close);

// --- Relative strength index ---
// Running averages of weight 1/period of the gains and losses between closes. Every bar with
// a close after the first one gets a point: 0 for the first `period` changes, then the RSI.
// An average loss of 0 gives 100 where the average gain is above 0 (as the money-flow index
// gives a window without losses) and 0 where it is 0 too (a flat market).
int RsiLookback(double period);
// Returns the number of points written.
int Rsi(std::span<const double> close, int last, double period, std::span<double> out);

// --- Directional movement ---
struct DirectionalOut {
    std::span<double> plusDI;  // +DI, at most 75
    std::span<double> minusDI; // -DI, at most 75
    std::span<double> adx;     // ADX line: 0 while it settles, at most 75; may be empty
    std::span<double> adxr;    // ADXR line: 0 up to 3 x period bars, at most 75; may be empty
};
// The bar of the first settled ADX counted in bars with a close (DX starts after `period`
// changes and the first ADX averages `period` of them).
int AdxLookback(double period);
// True range, directional movement and DX smoothed with Wilder's running totals over `period`.
// A bar whose true-range total is still 0 gets no point; DX of two zero movement totals is 0.
// Returns the number of points written (the same bars in every line).
int Directional(std::span<const double> high, std::span<const double> low,
                std::span<const double> close, int last, double period, DirectionalOut out);

// --- Commodity channel index ---
struct CciOut {
    std::span<double> cci;     // the drawn CCI, clipped to -200..200
    std::span<double> average; // the average of the CCI; may be empty (not drawn)
};
int CciLookback(double period);
// CCI of the typical price (high + low + close) / 3 over the last `period` bars with a close,
// with the constant 0.015; 0 where the mean deviation is 0, so also over a window of equal
// typical prices whatever the rounding of their mean. The average line adds up the last
// `maPeriod` unclipped CCI values that are not 0 (bar 0 and the bars up to `period` count as
// 0) and divides by `maPeriod`; with `maPeriod` of 0 or less it gets no points.
int Cci(std::span<const double> high, std::span<const double> low, std::span<const double> close,
        int last, double period, int maPeriod, CciOut out);

// --- MACD ---
struct MacdOut {
    std::span<double> macd;   // per bar: fast minus slow average (price units; 0 without close)
    std::span<double> signal; // per bar: average of the MACD with weight 0.2
    std::span<double> drawn;  // per bar: 1 where the lines get a point, NoPoint elsewhere
};
// Bars with a close that come before the first drawn point.
int MacdLookback(int fastPeriod, int slowPeriod);
// Exponential averages 2 / (period + 1) of the closes, started at the first close; a point is
// drawn from the bar with a close whose count exceeds both 2 x fast and 2 x slow.
int Macd(std::span<const double> close, int last, int fastPeriod, int slowPeriod, MacdOut out);

} // namespace indicators
