#pragma once
// The TCI system as a computation over a chart's bars, without the chart: the market table and
// its name matching, and the stop-and-reverse run whose stops the chart shows as marks.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sysview
{

struct TciMarket {
    int Rank = 99;
    double Factor = 1.43;
    double ValuePerPoint = 1000;
};

// Whether `pattern` occurs in the first 20 characters of `name` by the table's rules: letters
// compare without case, a '-' in the pattern skips name characters up to and including the
// next blank or hyphen, and a mismatch restarts the pattern at the next name character.
bool TciPatternMatches(const std::string &name, const char *pattern);
// The first row of the market table that matches the name; `matched` tells whether one did
// (the market then has the table's values, else rank 99, factor 1.43, 1000 per point).
TciMarket LookupTciMarket(const std::string &name, bool &matched);

// The bars as the chart holds them: a price of 0 marks a bar without data; `day` is the bar's
// date as a whole day number (0 when it has none).
struct TciBars {
    std::span<const double> open, high, low, close;
    std::span<const int> day;
    // Without `day`: the day of bar i, asked only for the bar of the last entry.
    std::function<int(int)> dayOf = {};
};

// One stop mark: its bar and level; `longPosition` picks the up colour.
struct TciMark {
    int bar = 0;
    double value = 0;
    bool longPosition = false;
};

// Everything a run leaves behind, as the system's record and the chart's price box read it.
struct TciState {
    TciMarket market;
    double Atr = 0;
    double PrevClose = 0;
    int Trend = 0;
    int PrevTrend = 0;
    int Position = 0;
    double LongStop = 0;
    double ShortStop = 0;
    double Sar = 0;
    double TurnStop = 0;
    double EntryPrice = 0;
    double EntryDate = 0;
    double LastClose = 0;
    double TradeEquity = 0;
    bool StopSet = false;
    bool Entered = false;
    bool TrendResumed = false;
};

// Runs the system over every bar; bars 0 to 9 and bars without data take no part.
TciState RunTciSystem(const TciBars &bars, const TciMarket &market, std::vector<TciMark> &marks);

} // namespace sysview
