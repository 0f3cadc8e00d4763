/*
 * Runs a stop-and-reverse trading system one bar at a time. init turns the market into volatility
 * factors and clears all state, so it has to come before the first run. Each run stores a bar,
 * derives a bias counter and two volatility distances from it, and then either opens the first
 * position on a breakout or moves and tests the stop of the present one; a stop that is hit
 * normally reverses the position. The run state and the per-bar arrays carry everything from bar
 * to bar, so bars must arrive in order. Results go to the caller's block during the run, and close
 * fills the summary at the end.
 */
#include "zarvo_plus.h"

#include "dates.h"
#include "market_tables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace tradesys
{
namespace
{

constexpr int kTrueRanges = 7;
constexpr int kTradeSlots = 20;

} // namespace

void ZarvoPlus::init(const char *marketName, const char *symbol, ZarvoPlusBlock *block,
                     RoundPriceCallback round)
{
    block_ = block;
    round_ = round;
    if (block_ != nullptr) {
        block_->FinishDay = 0;
        block_->TradeCount = 0;
    }
    const std::string name = normaliseZarvoName(marketName, symbol);

    bars_.fill(Bar{});
    vol1_.fill(0.0);
    vol2_.fill(0.0);
    counter_.fill(0);
    // run writes OpenEquity only while a position is open, so the zeros of the other bars come
    // from this clearing.
    if (block_ != nullptr) {
        // The arrays of the packed block are not aligned: cleared bytewise (0.0 is all zero).
        std::memset(block_->BarValue, 0, sizeof block_->BarValue);
        std::memset(block_->OpenEquity, 0, sizeof block_->OpenEquity);
    }

    // The mode is read once here; a later change in the block has no effect until the next init.
    mode_ = block_ != nullptr ? block_->Mode : 0;
    const int row = lookupZarvoPlusMarket(mode_, name);
    if (row >= 0) {
        const ZarvoMarketRow &m = zarvoMarketTable(mode_)[static_cast<size_t>(row)];
        pointValue_ = m.pointValue;
        marketId_ = m.marketId;
        moneyStop_ = m.moneyAmount;
        // Percent to fraction: 12 and 26 for plain "CORN" become 0.12 and 0.26.
        factor1_ = m.pct1 * 0.01;
        factor2_ = m.pct2 * 0.01;
    } else {
        marketId_ = 99;
        // Tells an unknown market from a known one without an amount, which has 0. The trading
        // rules below do not use the money stop; it is only reported.
        moneyStop_ = -1.0f;
        if (mode_ == 1) {
            factor1_ = 0.10;
            factor2_ = 0.20;
        } else {
            factor1_ = 0.16;
            factor2_ = 0.11;
        }
        pointValue_ = zarvoDefaultPointValue(symbol);
    }

    s_ = RunState{};
    symbol_ = symbol != nullptr ? std::string(symbol).substr(0, 11) : std::string();
    if (block_ != nullptr) {
        block_->PointValue = pointValue_;
        block_->MoneyStop = moneyStop_;
        block_->FirstDate = 0;
    }
}

double ZarvoPlus::round(double price) const
{
    return round_ != nullptr ? round_(price) : price;
}

// Nearest earlier bar whose C is above 0, but not below 1. Near the start repeated calls therefore
// settle on bar 1, even if that bar has no price, and several of the bars looked up may coincide.
int ZarvoPlus::previousWithClose(int k) const
{
    int j = k - 1;
    while (j > 1 && C(j) <= 0)
        --j;
    return std::max(j, 1);
}

int ZarvoPlus::run(const ReaderBar &in)
{
    if (block_ == nullptr)
        return TRADESYS_BAR_REFUSED;
    const int n = s_.barCount;
    // Checked before anything is stored, since both counters are used as array indexes below.
    if (n >= kCapacity || s_.runIndex >= kCapacity)
        return s_.finished ? TRADESYS_RUN_ENDED : TRADESYS_BAR_REFUSED;

    s_.newSignal = 0;
    s_.stopChanged = 0;
    bars_[n] = Bar{in.date, in.open, in.high, in.low, in.close};
    if (block_->FirstDate == 0 && in.date > 0)
        block_->FirstDate = in.date;
    if (s_.finished)
        return TRADESYS_RUN_ENDED;

    Bar &bar = bars_[n];
    bool rules = true;
    // Written as a negated test so that NaN prices, for which every comparison is false, are also
    // treated as missing.
    if (!(bar.close > 0 && bar.high > 0 && bar.low > 0)) {
        // Kept as a bar without prices.
        bar.high = bar.low = bar.close = 0;
        rules = false;
    } else if (n <= 4) {
        rules = false; // the first bars only serve as earlier bars
    }
    if (rules && prepareBar(n))
        barRules(n);

    // Outputs of the bar
    const int ri = s_.runIndex;
    // lastPrice is this bar's closing price, or the exit price if the position was just reversed.
    // In that case it equals the new entry price and the open equity is 0.
    if (s_.position > 0)
        block_->OpenEquity[ri] = (s_.lastPrice - s_.entryPrice) * pointValue_;
    else if (s_.position < 0)
        block_->OpenEquity[ri] = (s_.entryPrice - s_.lastPrice) * pointValue_;
    block_->Position[ri] = s_.position;
    s_.runIndex = ri + 1;
    // The bar that ends the run has its Position and equity stored, but gets no BarValue, and
    // barCount stays where it is.
    if (s_.finished)
        return TRADESYS_RUN_ENDED;

    // The account: closed trades plus the open position at this bar.
    double open = 0;
    if (s_.position > 0)
        open = (s_.lastPrice - s_.entryPrice) * pointValue_;
    else if (s_.position < 0)
        open = (s_.entryPrice - s_.lastPrice) * pointValue_;
    // cumEquity leaves out the latest closed trade, which is in tradeEquity. After trades of 200,
    // -50 and 100 they hold 150 and 100.
    block_->BarValue[n] = s_.cumEquity + s_.tradeEquity + open;

    if (s_.stop != s_.lastStop) {
        s_.stopChanged = 1;
        s_.lastStop = s_.stop;
    } else {
        s_.stopChanged = 0;
    }
    s_.barCount = n + 1;
    return TRADESYS_BAR_TAKEN;
}

bool ZarvoPlus::prepareBar(int n)
{
    // Bias counter
    counter_[n] = 0;
    const int a = previousWithClose(n);
    const int b = previousWithClose(a);
    const int c = previousWithClose(b);
    const double hh = std::max({H(n), H(a), H(b), H(c)});
    const double ll = std::min({L(n), L(a), L(b), L(c)});
    const double mid = std::abs(hh + ll) * 0.5;
    const double barMid = (H(n) + L(n)) * 0.5;
    if (C(n) > mid && barMid > mid && C(n) > H(a)) {
        s_.biasCount += 1;
        s_.biasSignal = 1;
    } else if (C(n) < mid && barMid < mid && C(n) < L(a)) {
        s_.biasCount -= 1;
        s_.biasSignal = -1;
    } else {
        // Without a new signal the count goes on in the last direction, so its turns mark swings.
        // A sequence 5, 6, 5 puts a peak on the middle bar, which longRules and shortRules look
        // for.
        s_.biasCount += s_.biasSignal;
    }
    counter_[n] = s_.biasCount;

    // Leaving here skips the rules for this bar; its distances stay 0 and lastPrice keeps its old
    // value.
    if (symbol_ == "PB" && ll < 1.0)
        return false;

    // Volatility
    double sum = 0;
    int taken = 0;
    for (int k = n; k >= 1 && taken < kTrueRanges; --k) {
        if (C(k) == 0)
            continue;
        int p = k - 1;
        while (p > 0 && C(p) <= 0)
            --p;
        // Largest of the bar's range and its two distances from the previous close: with high 12,
        // low 10 and previous close 8 it is 4.
        sum += std::max({H(k) - L(k), std::abs(H(k) - C(p)), std::abs(L(k) - C(p))});
        // Ends up as the bar before the oldest range in the sum. With prices on all bars, bar 10
        // sums bars 10 to 4 and leaves refBar at 3.
        s_.refBar = p;
        ++taken;
    }
    // The factors apply to the sum, not to an average: seven ranges of 2 give 14, and 0.12 of that
    // is 1.68.
    const double v1 = sum * factor1_;
    const double v2 = sum * factor2_;
    const bool ok = std::isfinite(v1) && std::isfinite(v2);
    vol1_[n] = ok ? v1 : 0.0;
    vol2_[n] = ok ? v2 : 0.0;

    s_.lastPrice = C(n);
    return true;
}

void ZarvoPlus::barRules(int n)
{
    // True only until the first entry; afterwards the position changes sign but does not return to
    // 0 before the next init.
    if (s_.position == 0) {
        // Too little history: the bar becomes its own reference, and since the distance is not
        // negative it cannot break out. With prices on all bars, bar 8 is the first that can open
        // a position.
        if (s_.refBar == 0 && C(n) > 0)
            s_.refBar = n;
        const int ref = s_.refBar;
        if (ref > 0 && C(n) > 0) {
            if (H(ref) + vol1(ref) < H(n)) {
                s_.position = 1;
                s_.stop = 0;
                s_.stopFloor = 0;
                s_.stopDate = 0;
                s_.swing = 0;
                s_.upTrail = H(n) + vol1_[n];
                // The entry is booked at the breakout level, not at the bar's extreme: a reference
                // of 50 with distance 2 gives 52 even if the bar reaches 53.
                s_.entryPrice = H(ref) + vol1(ref);
                s_.newSignal = 1;
                s_.signalDate = D(n);
            }
            // An outside bar breaks out on both sides and ends short.
            if (L(ref) - vol1(ref) > L(n)) {
                s_.position = -1;
                s_.stop = s_.stopFloor = 0;
                s_.stopDate = 0;
                s_.swing = 0;
                s_.downTrail = std::abs(L(n) - vol1_[n]);
                s_.entryPrice = std::abs(L(ref) - vol1(ref));
                s_.newSignal = 1;
                s_.signalDate = D(n);
            }
        }
    }
    // A bar without range neither tests nor moves a stop, though it may have opened a position
    // above.
    if (H(n) == L(n))
        return;
    if (s_.position > 0)
        longRules(n);
    else if (s_.position < 0)
        shortRules(n);
}

bool ZarvoPlus::ddsActive() const
{
    return mode_ == 1 && block_->DdsEndDate >= block_->DdsStartDate && block_->StartBar > 0;
}

bool ZarvoPlus::ddsStartDue(int n) const
{
    // Uses >= because the rules may not run on StartBar itself. exitPosition sets ddsStarted, so
    // this fires once.
    return mode_ == 1 && s_.ddsStarted == 0 && block_->StartBar > 0 && n >= block_->StartBar;
}

bool ZarvoPlus::pastEndDay(int n) const
{
    return block_->EndDay > 0 && dayNumberOfDate(D(n)) > block_->EndDay;
}

void ZarvoPlus::endRun(int n)
{
    s_.finished = true;
    block_->FinishDay = dayNumberOfDate(D(n));
    s_.stopDate = D(n);
}

void ZarvoPlus::longRules(int n)
{
    const double v1 = vol1_[n];
    const double v2 = vol2_[n];
    // Not the stop of the long position, but the one the short position starts with after a
    // reversal.
    s_.upTrail = std::max(s_.upTrail, H(n) + v1);
    // Tested before the stop is moved, so a bar can only hit a stop set on an earlier bar.
    if ((s_.stop > 0 && L(n) < s_.stop) || ddsStartDue(n)) {
        exitPosition(n, 1);
        return;
    }
    const int a = previousWithClose(n);
    const int b = previousWithClose(a);
    if (counter_[a] < counter_[b] && counter_[a] < counter_[n]) {
        s_.swing = 1;
        s_.stopFloor = 0;
    }
    // A peak of the counter sets the first stop, or raises an existing one; it does not lower it.
    if (counter_[b] < counter_[a] && counter_[n] < counter_[a]) {
        s_.swing = -1;
        if (s_.stop > 0 && L(n) - v1 > s_.stop) {
            s_.stop = round(std::abs(L(n) - v1));
            s_.stopDate = D(n);
        }
        if (s_.stop == 0) {
            s_.stop = round(std::abs(L(n) - v1));
            s_.stopDate = D(n);
        }
    }
    // In a down swing the stop may give way, but not below a floor fixed on the first such bar.
    // With distances 4 and 6, stop 95 and L at 98, the floor is 92 and the stop 94; if L then
    // falls to 95, 91 is limited to 92.
    if (s_.stop > 0 && s_.swing == -1 && C(n) < L(a)) {
        if (s_.stopFloor == 0)
            s_.stopFloor = std::abs(L(n) - v2);
        if (L(n) - v1 < s_.stop) {
            s_.stop = round(std::abs(L(n) - v1));
            if (s_.stopFloor > 0 && s_.stopFloor > s_.stop)
                s_.stop = round(s_.stopFloor);
            s_.stopDate = D(n);
        }
    }
}

void ZarvoPlus::shortRules(int n)
{
    const double v1 = vol1_[n];
    const double v2 = vol2_[n];
    if (L(n) - v1 < s_.downTrail)
        s_.downTrail = std::abs(L(n) - v1);
    if ((s_.stop > 0 && H(n) > s_.stop) || ddsStartDue(n)) {
        exitPosition(n, -1);
        return;
    }
    const int a = previousWithClose(n);
    const int b = previousWithClose(a);
    if (counter_[b] < counter_[a] && counter_[n] < counter_[a]) {
        s_.swing = -1;
        s_.stopFloor = 0;
    }
    if (counter_[a] < counter_[b] && counter_[a] < counter_[n]) {
        s_.swing = 1;
        if (s_.stop > 0 && H(n) + v1 < s_.stop) {
            s_.stop = round(H(n) + v1);
            s_.stopDate = D(n);
        }
        if (s_.stop == 0) {
            s_.stop = round(H(n) + v1);
            s_.stopDate = D(n);
        }
    }
    // Mirror of the long case, where stopFloor acts as an upper limit. With distances 4 and 6,
    // stop 105 and H at 102, the limit is 108 and the stop 106; H at 105 would give 109 and is
    // held at 108.
    if (s_.stop > 0 && s_.swing == 1 && C(n) > H(a)) {
        if (s_.stopFloor == 0)
            s_.stopFloor = H(n) + v2;
        if (H(n) + v1 > s_.stop) {
            s_.stop = round(H(n) + v1);
            if (s_.stopFloor > 0 && s_.stopFloor < s_.stop)
                s_.stop = round(s_.stopFloor);
            s_.stopDate = D(n);
        }
    }
}

// The stop of the position (side +1 long, -1 short) is hit, or the DDS trade starts.
void ZarvoPlus::exitPosition(int n, int side)
{
    const int startBar = block_->StartBar;
    // From the start bar on the account begins anew: earlier trades are dropped and the running
    // one is counted from C(startBar).
    if (s_.ddsStarted == 0 && startBar > 0 && n >= startBar) {
        s_.ddsStarted = startBar;
        block_->TradeCount = 0;
        s_.tradeEquity = s_.cumEquity = 0;
        s_.entryPrice = C(startBar);
    }
    if (s_.stop > 0)
        s_.stopDate = 0;
    const double open = O(n);
    // When a stop is hit after a gap, the open is the fill price: a long stop of 95 fills at 93 if
    // the bar opens there, and at 95 if it opens at 97.
    if (side > 0)
        s_.lastPrice = open > 0 && open < s_.stop ? open : s_.stop;
    else
        s_.lastPrice = open > 0 && open > s_.stop ? open : s_.stop;
    // The previous trade has to be added before tradeEquity is overwritten, or it would be missing
    // from the total.
    s_.cumEquity += s_.tradeEquity;
    s_.tradeEquity = side > 0 ? (s_.lastPrice - s_.entryPrice) * pointValue_
                              : (s_.entryPrice - s_.lastPrice) * pointValue_;

    if (ddsActive() && startBar < n && D(n) >= D(startBar)) {
        const int count = block_->TradeCount;
        // Trades beyond the 20 slots are not listed, but still count in cumEquity.
        if (count >= 0 && count < kTradeSlots) {
            block_->TradeEquities[count] = s_.tradeEquity;
            block_->TradeCount = count + 1;
        }
    }

    if (ddsActive() && startBar == n) {
        // The DDS trade replaces the position; its first stop is taken as it is.
        s_.entryPrice = block_->DdsEntryPrice;
        const int extreme = block_->ExtremeBar;
        const int ddsSide = std::toupper(static_cast<unsigned char>(block_->DdsSide));
        if (ddsSide == 'H' || ddsSide == 'L') {
            if (pastEndDay(n)) {
                endRun(n);
                return;
            }
            if (ddsSide == 'H') {
                s_.stop = s_.downTrail = H(extreme) + vol1(extreme);
                s_.position = -1;
            } else {
                s_.stop = s_.upTrail = L(extreme) - vol1(extreme);
                s_.position = 1;
                block_->TradeCount = 0;
                block_->TradeEquities[0] = block_->TradeEquities[1] = 0;
            }
            s_.swing = 0;
            s_.stopFloor = 0;
            s_.tradeEquity = s_.cumEquity = 0;
        }
        s_.stopDate = D(n);
        s_.newSignal = 1;
        s_.signalDate = D(n);
        return;
    }

    // The end day alone stops nothing: the run ends at the first exit after it, and without a
    // reversal.
    if (pastEndDay(n)) {
        endRun(n);
        return;
    }
    // Stop and reverse.
    s_.entryPrice = s_.lastPrice;
    if (side > 0) {
        // The trail collected during the old position becomes the first stop of the new one: a
        // highest H plus distance of 114 is where the new short is stopped. That stop is first
        // tested on the next bar.
        s_.stop = round(s_.upTrail);
        s_.downTrail = std::abs(L(n) - vol1_[n]);
        s_.position = -1;
    } else {
        s_.stop = round(s_.downTrail);
        s_.upTrail = H(n) + vol1_[n];
        s_.position = 1;
    }
    s_.stopDate = D(n);
    s_.swing = 0;
    s_.stopFloor = 0;
    s_.newSignal = 1;
    s_.signalDate = D(n);
}

void ZarvoPlus::close(ZarvoPlusSummary &out)
{
    out.PointValue = pointValue_;
    out.Factor1 = static_cast<float>(factor1_);
    out.Factor2 = static_cast<float>(factor2_);
    out.MarketId = marketId_;
    out.MoneyStop = moneyStop_;
    out.Position = s_.position;
    out.NewSignal = s_.newSignal;
    if (block_ != nullptr)
        block_->MoneyStop = moneyStop_;

    const int year = s_.signalDate / 10000;
    const int month = s_.signalDate / 100 - year * 100;
    const int day = s_.signalDate - year * 10000 - month * 100;
    out.SignalDate = 0;
    // Without a signal the parts are 0, and the date functions are not called.
    if (year != 0 && month != 0 && day != 0 && isValidDate(year, month, day))
        out.SignalDate = dayNumber(year, month, day);
    if (block_ != nullptr)
        block_->SignalDay = static_cast<std::int32_t>(out.SignalDate);

    out.StopChanged = s_.stopChanged;

    out.DatedStop = 0;
    // The date fields and the colour are written only in this case; otherwise they keep what the
    // caller had in them, so DatedStop has to be checked first.
    if (s_.stop > 0 && s_.stopDate > 0) {
        out.DatedStop = s_.stop;
        const int stopYear = s_.stopDate / 10000;
        out.StopYear = stopYear;
        out.StopMonth = (s_.stopDate - stopYear * 10000) / 100;
        out.StopDay = s_.stopDate % 100;
        out.StateColour = 0xFFFFFF;
    }

    std::memset(out.ShownText, 0, sizeof out.ShownText);
    // Nothing is formatted here; the %ld is stored as text. The cleared last byte keeps the string
    // terminated.
    std::strncpy(out.ShownText, "Entry = %ld ", sizeof out.ShownText - 1);

    const bool reference = block_ != nullptr && block_->ReferencePrice > 0 && block_->EndDay > 0;
    out.EntryPrice = reference ? block_->ReferencePrice : s_.entryPrice;

    if (out.EntryPrice == 0)
        s_.tradeEquity = s_.cumEquity = 0;
    // Overwrites the running total, so close belongs after the last bar: a later run would add to
    // the changed value.
    s_.cumEquity = s_.tradeEquity;
    out.PrevTradeEquity = s_.tradeEquity;

    if (s_.position > 0)
        out.OpenEquity = (s_.lastPrice - out.EntryPrice) * pointValue_;
    else if (s_.position < 0)
        out.OpenEquity = (out.EntryPrice - s_.lastPrice) * pointValue_;
    else
        out.OpenEquity = 0;

    out.Stop = s_.stop;
    out.StopIfSet = s_.stop > 0 ? s_.stop : 0;
}

} // namespace tradesys
