/*
 * Looks a market up by name in a fixed table, then replays a stop-and-reverse system over a
 * chart's bars in one forward pass. The row found supplies the factor that sets the stop distance
 * and the value that scales a trade's result. Each bar with data updates the average range, then
 * the trend, then the stop, and last the position, since each step reads what the one before it
 * left. The state carries over from bar to bar, and the stops shown are collected as marks.
 */
#include "tci_compute.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace sysview
{
namespace
{

struct TciRow {
    int rank;
    const char *pattern;
    // How many average true ranges the stop stands away from the bar's low or high.
    double factor;
    double valuePerPoint;
};

// Searched from the first row to the last; the first row that matches wins.
constexpr TciRow kTciTable[] = {
    {1, "AUS-DOLLAR", 1.88, 100000},
    {1, "AUS$", 1.88, 100000},
    {2, "B-POUND", 0.46, 62500},
    {2, "BritPound", 0.46, 62500},
    {2, "B-POU", 0.46, 62500},
    {2, "BRITISH-P", 0.46, 62500},
    {3, "C-DOLLAR", 1.88, 100000},
    {3, "C-DO", 1.88, 100000},
    {3, "CANADIAN-$", 1.88, 100000},
    {4, "COFFEE", 0.51, 375},
    {5, "COPPER", 1.27, 250},
    {6, "COTTON", 1.57, 500},
    {7, "GOLD", 2.26, 100},
    {8, "HEATIN", 0.67, 42000},
    {9, "L-HOGS", 1.2, 400},
    {9, "HOGS-L", 1.2, 400},
    {10, "J-YEN", 1.83, 125000},
    {10, "J-YE", 1.83, 125000},
    {10, "JapYen", 1.83, 125000},
    {11, "Mini Nasdaq 100", 1.14, 20},
    {11, "Mimi Nasdaq 100", 1.14, 20},
    {11, "Nasdaq 100", 1.14, 100},
    {12, "NATURAL-GAS", 2.15, 10000},
    {12, "GAS-NATURAL", 2.15, 10000},
    {13, "MINI S&P", 1.64, 50},
    {13, "S&P", 1.64, 250},
    {14, "SILVER", 2.17, 50},
    {14, "SILVE", 2.17, 50},
    {15, "SOYBEANS", 1.56, 50},
    {16, "T-BONDS", 1.5, 1000},
    {16, "T.BOND", 1.5, 1000},
    {16, "T.BONDS", 1.5, 1000},
    {16, "T-BOND", 1.5, 1000},
    {17, "DOL-INDEX", 1.56, 1000},
    {17, "US Dollar Indx", 1.56, 1000},
    {18, "EURODO", 1.9, 2500},
    {19, "S-FRANC", 1.67, 1250},
    {20, "Euro-FX", 1.57, 125000},
    {20, "EuroFX", 1.57, 125000},
    {20, "EURO-CURR", 1.57, 125000},
    {20, "Euro(", 1.57, 125000},
    {20, "Euro (", 1.57, 125000},
    {21, "DJIA", 0.37, 10},
    {21, "Dow-Jones-Ind", 0.37, 10},
    {21, "DJ-Ind", 0.37, 10},
    {22, "L-Crude", 1.49, 1000},
    {23, "T-NOTE", 2.1, 1000},
    {23, "T.NOTE", 2.1, 1000},
    {24, "LUMBER", 0.36, 110},
    {25, "CORN", 1.92, 50},
    {26, "BELLIE", 1.95, 400},
    {27, "L-CAT", 2.28, 400},
    {28, "CAT-L", 2.28, 400},
    {29, "SUGAR", 0.57, 1120},
    {30, "Un-Gas", 0.84, 420},
    {31, "SOY-MEAL", 1.25, 100},
    {32, "WHEAT", 1.05, 50},
    {33, "NZ", 0.97, 500},
    {34, "OATS", 2.43, 50},
    {35, "B-OIL", 2.2, 600},
    {35, "SoyOil", 2.2, 600},
    {36, "F-CAT", 0.91, 500},
    {37, "CAT-F", 0.91, 500},
    {38, "O-JUICE", 2.1, 150},
    {38, "O-JUIC", 2.1, 150},
    {39, "COCOA", 0.45, 10},
};
// Pins the row count, so a row added or lost by accident stops the build.
static_assert(std::size(kTciTable) == 66);

// Bars before this one never take part: the trend needs three earlier bars and the average
// true range five.
constexpr int kFirstBar = 10;
constexpr double kAtrPeriod = 5.0;

// The open is not asked for, so a bar that passes may still have an open of 0; the exit price
// allows for that.
bool HasData(const TciBars &b, int i)
{
    return b.close[i] != 0 && b.high[i] != 0 && b.low[i] != 0;
}

// The nearest earlier bar with a close, stepping down from `from` while above bar 1.
int EarlierBar(const TciBars &b, int from)
{
    // Bar 1 or lower is returned as it stands, even without a close, and the result can be -1,
    // which the caller must check.
    int j = from;
    while (j > 1 && !(b.close[j] > 0))
        --j;
    return j;
}

} // namespace

bool TciPatternMatches(const std::string &name, const char *pattern)
{
    const size_t plen = std::strlen(pattern);
    size_t p = 0, q = 0;
    int n = 0;
    // Each pass uses up one name character, so n limits the search to 20 of them. "J-YEN" finds
    // "Japanese Yen": J matches, the hyphen skips "apanese" and the blank, and YEN matches the
    // rest.
    while (p < plen && n < 20 && q < name.size()) {
        const unsigned char nc = static_cast<unsigned char>(name[q]);
        if (pattern[p] == '-') {
            if (nc == ' ' || nc == '-')
                ++p;
            ++q;
        } else if (std::toupper(static_cast<unsigned char>(pattern[p])) == std::toupper(nc)) {
            if (++p == plen)
                return true;
            ++q;
        } else {
            p = 0;
            ++q;
        }
        ++n;
    }
    return false;
}

TciMarket LookupTciMarket(const std::string &name, bool &matched)
{
    // Row order matters where one pattern lies within another: "Mini Nasdaq 100" also matches the
    // plain "Nasdaq 100" row, but the earlier row gives it 20 per point instead of 100.
    for (const TciRow &row : kTciTable)
        if (TciPatternMatches(name, row.pattern)) {
            matched = true;
            return {row.rank, row.factor, row.valuePerPoint};
        }
    matched = false;
    return {};
}

TciState RunTciSystem(const TciBars &bars, const TciMarket &market, std::vector<TciMark> &marks)
{
    TciState s;
    s.market = market;
    marks.clear();
    const int count = static_cast<int>(bars.close.size());
    // The true ranges of bars i to i - 4 (0 for a bar without data).
    double trueRange[5] = {};
    const double factor = market.Factor;
    const double value = market.ValuePerPoint;
    const auto dayOf = [&bars](int i) -> double {
        if (!bars.day.empty())
            return bars.day[i];
        return bars.dayOf ? bars.dayOf(i) : 0;
    };
    // Only the last position's entry date is left behind: its bar is kept and dated at the end.
    int entryBar = -1;

    // The three latest bars from bar 2 on with a close, newest first (-1 for none), before bar i.
    int recent[3] = {-1, -1, -1};
    const auto note = [&](int k) {
        if (k >= 2 && bars.close[k] > 0) {
            recent[2] = recent[1];
            recent[1] = recent[0];
            recent[0] = k;
        }
    };
    for (int k = 2; k < kFirstBar && k < count; ++k)
        note(k);

    for (int i = kFirstBar; i < count; ++i) {
        // Bar 9 was already noted by the loop above, so noting starts again with bar 10; otherwise
        // bar 9 would stand in the list twice.
        if (i > kFirstBar)
            note(i - 1);
        // The ranges move up one place each bar; a bar without data has none.
        trueRange[4] = trueRange[3];
        trueRange[3] = trueRange[2];
        trueRange[2] = trueRange[1];
        trueRange[1] = trueRange[0];
        trueRange[0] = 0;
        // The ranges have already moved up, so a bar without data still takes a place among the
        // five, as 0. The rest of the state stays as the last bar with data left it.
        if (!HasData(bars, i))
            continue;
        const double open = bars.open[i], high = bars.high[i], low = bars.low[i],
                     close = bars.close[i];
        s.StopSet = s.Entered = false;

        // The first bar measures its range against its own close, as there is no earlier one.
        if (s.PrevClose == 0)
            s.PrevClose = close;
        // A gap counts as range: after a close of 100, a bar from 104 to 108 has a true range of
        // 8, not 4.
        trueRange[0] =
            std::max({high - low, std::abs(high - s.PrevClose), std::abs(low - s.PrevClose)});
        double sum = 0;
        for (const double range : trueRange)
            sum += range;
        // The divisor stays 5 even while fewer ranges are filled, so the average starts low: a
        // single range of 2 gives 0.4.
        s.Atr = sum / kAtrPeriod;
        s.PrevClose = close;

        // The fallback serves charts with fewer than three noted bars. With none noted it yields
        // bars 1, 0 and -1, and the bar is passed over below, after its range and close have been
        // taken in.
        const int j1 = recent[0] >= 0 ? recent[0] : EarlierBar(bars, i - 1);
        const int j2 = recent[1] >= 0 ? recent[1] : EarlierBar(bars, j1 - 1);
        const int j3 = recent[2] >= 0 ? recent[2] : EarlierBar(bars, j2 - 1);
        if (j1 < 0 || j2 < 0 || j3 < 0)
            continue;

        const double hh = std::max({high, bars.high[j1], bars.high[j2], bars.high[j3]});
        const double ll = std::min({low, bars.low[j1], bars.low[j2], bars.low[j3]});
        // The middle of the four-bar range. With a range of 90 to 110 it is 100; a bar from 102 to
        // 110 closing at 109 turns the trend up if the previous high is below 109. When neither
        // test holds, the old trend stands.
        const double mid4 = std::abs(hh + ll) * 0.5;
        const double barMid = (high + low) * 0.5;

        s.PrevTrend = s.Trend;
        if (close > mid4 && barMid > mid4 && close > bars.high[j1])
            s.Trend = 1;
        else if (close < mid4 && barMid < mid4 && close < bars.low[j1])
            s.Trend = -1;

        // The trend has turned back to the side of the position held. This is read before the
        // position can change on this bar.
        s.TrendResumed = (s.PrevTrend == -1 && s.Trend == 1 && s.Position == 1) ||
                         (s.PrevTrend == 1 && s.Trend == -1 && s.Position == -1);

        // A stop is set once, on the bar where the trend turns against the position, and does not
        // trail. With a low of 50, an average range of 2 and a factor of 2.26, the long stop is
        // 45.48.
        if (s.PrevTrend == 1 && s.Trend == -1 && s.Position == 1) {
            s.LongStop = low - s.Atr * factor;
            s.ShortStop = 0;
            s.Sar = s.TurnStop = s.LongStop;
            s.StopSet = true;
        } else if (s.PrevTrend == -1 && s.Trend == 1 && s.Position == -1) {
            s.ShortStop = high + s.Atr * factor;
            s.LongStop = 0;
            s.Sar = s.TurnStop = s.ShortStop;
            s.StopSet = true;
        }

        // Position is 0 only until the first entry, because a stop-out flips its sign and never
        // clears it.
        if (s.Position == 0) {
            // The first stop is in force but not shown.
            if (s.Trend == 1) {
                s.ShortStop = 0;
                s.LongStop = low - s.Atr * factor;
            } else if (s.Trend == -1) {
                s.LongStop = 0;
                s.ShortStop = high + s.Atr * factor;
            }
            if (s.Trend != 0) {
                s.Position = s.Trend;
                s.Entered = true;
                s.EntryPrice = s.LastClose = close;
                entryBar = i;
            }
        } else {
            s.LastClose = close;
            // A stop counts only while the trend runs against the position; a level of 0 means
            // none is set. A position just reversed into has none until the trend turns against
            // it.
            const bool longOut =
                s.Position == 1 && s.LongStop > 0 && s.Trend == -1 && low < s.LongStop;
            const bool shortOut = !longOut && s.Position == -1 && s.ShortStop > 0 && s.Trend == 1 &&
                                  high > s.ShortStop;
            if (longOut || shortOut) {
                s.Sar = 0;
                double exit;
                // A bar that opens beyond the stop is filled at its open: with a stop of 95, an
                // open of 93 exits at 93 and an open of 96 at 95. An open of 0 is missing and
                // falls back to the stop.
                if (longOut)
                    exit = open > 0 && open < s.LongStop ? open : s.LongStop;
                else
                    exit = open > 0 && open > s.ShortStop ? open : s.ShortStop;
                // Must come before EntryPrice and Position are overwritten, as both still describe
                // the trade being closed. The value replaces the previous trade's and is not a
                // running total.
                s.TradeEquity = (longOut ? exit - s.EntryPrice : s.EntryPrice - exit) * value;
                s.EntryPrice = exit;
                entryBar = i;
                s.Position = -s.Position;
                s.Entered = true;
            }
        }

        // The same level is marked on each bar with data while the trend opposes the position. A
        // reversal or a resumed trend clears Sar and ends the row of marks, while TurnStop keeps
        // the last level.
        if (s.Position != 0 && s.Sar != 0 &&
            ((s.Position == 1 && s.Trend == -1) || (s.Position == -1 && s.Trend == 1)))
            marks.push_back({i, s.Sar, s.Position == 1});
        else
            s.Sar = 0;
    }
    // Without any entry the date stays 0.
    if (entryBar >= 0)
        s.EntryDate = dayOf(entryBar);
    return s;
}

} // namespace sysview
