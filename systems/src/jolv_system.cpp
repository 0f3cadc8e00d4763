/*
 * Runs a trading system one bar at a time: init loads a market's parameters, run stores a bar and
 * applies the rules to it, and close values the open position and fills the summary. Each bar gets
 * a bias and a volatility, Fridays refresh a table of weekly ranges, and the weekly trend together
 * with the bias count gives a buy or sell signal. A signal waits for a breakout to open a
 * position, and a stopped position may be re-entered for a limited number of bars. Beside this
 * runs a trailing stop with a side of its own, which the entries and exits share through stop_.
 * Bars are refused until init has succeeded.
 */
#include "jolv_system.h"

#include "dates.h"
#include "market_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

namespace tradesys
{
namespace
{

// Set as the entry date on an exit. It lies above real dates, so the test entryDate_ < D(n) fails
// until a new entry or signal sets a date.
constexpr std::int32_t kNoEntryDate = 99999999;
constexpr std::int32_t kFirstTradedDate = 19950801;
// The colours are COLORREF values with red in the lowest byte, so 0x0000FF is red and 0x00FFFF
// yellow.
constexpr std::int32_t kColourNoSignal = 0x00FFFF;
constexpr std::int32_t kColourBuy = 0x00FF00;
constexpr std::int32_t kColourLongReEntry = 0x008000;
constexpr std::int32_t kColourSell = 0x0000FF;
constexpr int kTrueRanges = 7;
// Both windows count the bar they start from as 1: ten bars are the signal's bar and the nine
// after it.
constexpr int kFillWindow = 10;
constexpr int kReEntryWindow = 20;
// Must match the numbering of weekdayOfDate, where Sunday is 0.
constexpr int kFriday = 5;

// The field is cleared first and at most 49 characters are copied, so the text ends in a NUL and
// no bytes of an earlier text stay behind it.
void putText(char (&field)[TRADESYS_SHOWN_TEXT_LEN], const char *text)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field - 1);
}

} // namespace

// Returns false before touching any state when the market has no row. Otherwise the object is
// reset as a whole and just the arrays are carried over, so a new array member has to be moved out
// and back here too if its memory is to be kept.
bool JolvSystem::init(const char *marketName, const char *symbol)
{
    const int row = findJolvMarket(marketName, symbol);
    if (row < 0)
        return false;
    // A new run from nothing, in the memory of the run before: a chart recalculated again
    // takes its bars without growing the store anew.
    StoreVector<Bar> bars = std::move(bars_);
    StoreVector<double> atr1 = std::move(atr1_), atr2 = std::move(atr2_);
    StoreVector<std::int32_t> counter = std::move(counter_), signal = std::move(barSignal_),
                              bias = std::move(bias_);
    StoreVector<std::int8_t> weekday = std::move(weekday_);
    JolvIndex index = std::move(index_);
    *this = JolvSystem{};
    bars_ = std::move(bars);
    atr1_ = std::move(atr1);
    atr2_ = std::move(atr2);
    counter_ = std::move(counter);
    barSignal_ = std::move(signal);
    bias_ = std::move(bias);
    weekday_ = std::move(weekday);
    index_ = std::move(index);
    index_.clear();
    // A growth step that failed halfway can leave the arrays at different lengths, so the shortest
    // one decides: 8192 for one and 4096 for the rest gives 4096.
    slots_ = std::min({bars_.size(), atr1_.size(), atr2_.size(), counter_.size(), barSignal_.size(),
                       bias_.size(), weekday_.size()});
    const JolvMarketRow &m = jolvMarketTable()[static_cast<size_t>(row)];
    // The table holds p1 and p2 in hundredths: 50 becomes a factor of 0.5.
    p1_ = m.p1 * 0.01;
    p2_ = m.p2 * 0.01;
    count_ = m.count;
    amount_ = m.amount;
    factor_ = m.factor;
    pointValue_ = m.pointValue;
    started_ = true;
    // A run with no bar yet reports the initial state, not an empty one.
    storeResult();
    return true;
}

int JolvSystem::weekdayOf(std::int32_t date)
{
    // The days of one month follow each other through the week: the month's offset is worked
    // out once. Dates before year 100 go the long way.
    if (date < 1000000)
        return weekdayOfDate(date);
    const std::int32_t month = date / 100;
    const int day = date - month * 100;
    if (month != weekdayMonth_) {
        weekdayMonth_ = month;
        // Chosen so that (day + base) % 7 gives the weekday. For Friday the 13th it is (5 - 6 + 7)
        // % 7 = 6, and (13 + 6) % 7 is 5 again.
        weekdayBase_ = (weekdayOfDate(date) - day % 7 + 7) % 7;
    }
    // day + base is below 106.
    static constexpr auto kMod7 = [] {
        std::array<std::int8_t, 112> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<std::int8_t>(i % 7);
        return t;
    }();
    return kMod7[static_cast<size_t>(day + weekdayBase_)];
}

// Makes slot n writable in all the per-bar arrays, or returns false when memory runs out. n must
// be below kMaxBars, otherwise the cap would leave the new size short of the slot.
bool JolvSystem::ensureSlot(int n)
{
    const size_t need = static_cast<size_t>(n) + 1;
    if (slots_ < need) {
        // The store grows in steps that double it, so a bar seldom pays for growing. Its
        // arrays count as grown only once every one of them is: after a failed step the next
        // bar tries again rather than write past an array that did not grow.
        const size_t size =
            std::min(std::max({need, slots_ * 2, size_t{4096}}), static_cast<size_t>(kMaxBars));
        try {
            bars_.resize(size, Bar{});
            atr1_.resize(size, 0.0);
            atr2_.resize(size, 0.0);
            counter_.resize(size, 0);
            barSignal_.resize(size, 0);
            bias_.resize(size, 0);
            weekday_.resize(size, 0);
        } catch (const std::bad_alloc &) {
            return false;
        }
        slots_ = size;
    }
    // A slot this run has not used yet starts from zeros, whatever an earlier run left there;
    // a slot used before in this run keeps what that bar left, as a store grown for this run
    // alone would.
    if (n >= usedSlots_) {
        bars_[n] = Bar{};
        atr1_[n] = atr2_[n] = 0;
        counter_[n] = barSignal_[n] = bias_[n] = 0;
        weekday_[n] = 0;
        usedSlots_ = n + 1;
    }
    return true;
}

// One call does the whole bar: the rules it runs are put in line here.
[[gnu::flatten]] int JolvSystem::run(const ReaderBar &in)
{
    // barCount_ moves on at the very end, so a bar that returns early leaves its slot to be
    // overwritten by the next one.
    const int n = barCount_;
    if (!started_ || n >= kMaxBars || !ensureSlot(n))
        return TRADESYS_BAR_REFUSED;
    bars_[n] = Bar{in.date, in.open, in.high, in.low, in.close};
    if (in.date == 0)
        return TRADESYS_BAR_TAKEN; // not counted: the next bar takes this slot
    const int weekday = weekdayOf(in.date);
    weekday_[n] = static_cast<std::int8_t>(weekday);

    index_.forget(n); // the slot may hold a bar that was not counted
    // The order is fixed: biasCounter expects the index to hold just the bars before n, add needs
    // the final bias of bar n, and volatility reads the true range that add has worked out.
    if (n >= 2)
        biasCounter(n);
    index_.add(bars_, bias_, n);
    if (n >= 2) {
        volatility(n);
        // Bars 0 and 1 are not tested and stay whatever their date. With rising dates, slot 2 is
        // then written again and again until the first bar from 1995-08-01 on.
        if (D(n) < kFirstTradedDate)
            return TRADESYS_BAR_TAKEN; // not counted
        if (weekday == kFriday) {
            // The week has to be noted first, because the tables are filled from the noted weeks.
            noteFriday(n);
            buildWeeklyTables(n);
        }
        // A bar with a missing price keeps its place in the store but moves no counter, stop or
        // position.
        if (C(n) != 0 && H(n) != 0 && L(n) != 0)
            barRules(n);
    }

    storeStale_ = true;
    // Set after biasCounter has run, so during a bar the flag speaks of earlier bars alone.
    if (barSignal_[n] != 0)
        signalSeen_ = true;
    barCount_ = n + 1;
    return TRADESYS_BAR_TAKEN;
}

// Order matters here: the money stop and the counters come first, then the start of the stop side,
// the signals, the fills and exits, and last the trailing stop. A bar that opens a position
// returns early and so leaves the stop where the entry put it.
void JolvSystem::barRules(int n)
{
    // Bar start
    moneyStop_ = std::max(amount_, factor_ * pointValue_ * atr1_[n]);
    if (reEntryDirection_ != 0 && barsSinceHigh_ > kReEntryWindow)
        backToWaiting();
    ++barsSinceHigh_;
    ++barsSinceSignal_;
    // Keeps the stop as it stood before this bar. When the stop side turns, stop_ has already
    // jumped to the other side by the time flatReEntryTests asks whether the bar broke the old
    // one.
    prevStop_ = stop_;
    applyMoneyStop(n);

    // The stop side starts at the first breakout of the first bar's widened range.
    if (stopSide_ == 0) {
        // The first bar with a close to reach these rules becomes the reference and stays so for
        // the run.
        if (firstBar_ == 0 && C(n) > 0)
            firstBar_ = n;
        if (firstBar_ > 0 && C(n) > 0) {
            // With a reference high of 100 and a volatility of 4, a high above 104 starts the up
            // side. No stop is set yet; stopSideRules places it at the first turn of the bias
            // counter.
            if (H(firstBar_) + atr1_[firstBar_] < H(n)) {
                stopSide_ = 1;
                stop_ = 0;
                stopDate_ = 0;
                swing_ = 0;
                upAnchor_ = H(n) + atr1_[n];
            }
            // The side is checked again because a bar may break both ends, and then the up side
            // wins.
            if (stopSide_ == 0 && L(firstBar_) - atr1_[firstBar_] > L(n)) {
                stopSide_ = -1;
                stop_ = 0;
                stopDate_ = 0;
                swing_ = 0;
                downAnchor_ = L(n) - atr1_[n];
            }
        }
    }

    // Without a direction there can be no position. The re-entry tests run just when the weekly
    // rules gave no signal on this bar.
    if (signalDirection_ == 0) {
        position_ = 0;
        if (firstBar_ > 0)
            weeklySignals(n);
        if (signalDirection_ == 0 && flatReEntryTests(n, ReEntryForm::Signals))
            return;
    }
    // A signal given a moment ago is tried at once, so it can be filled on its own bar.
    if (signalDirection_ > 0) {
        if (waitingBuy(n))
            return;
    } else if (signalDirection_ < 0) {
        if (waitingSell(n))
            return;
    }
    stopSideRules(n);
}

// Keeps a running count that rises in up phases and falls in down phases; stopSideRules reads its
// peaks and troughs as swings. Bars before 8 and bars without a close copy the values of the bar
// before.
void JolvSystem::biasCounter(int n)
{
    counter_[n] = 0;
    if (n >= 8 && C(n) > 0) {
        // The three nearest earlier bars with a close (bar 1 when there are fewer): the index
        // holds the bars before n only.
        const StoreVector<int> &closes = index_.closes();
        const size_t i = closes.size();
        const int a = i >= 1 ? closes[i - 1] : 1;
        const int b = i >= 2 ? closes[i - 2] : 1;
        const int c = i >= 3 ? closes[i - 3] : 1;
        const double hh = std::max({H(n), H(a), H(b), H(c)});
        const double ll = std::min({L(n), L(a), L(b), L(c)});
        const double mid = std::abs(hh + ll) * 0.5;
        const double barMid = (H(n) + L(n)) * 0.5;
        // With a four-bar range of 100 to 110 the middle is 105. A close of 108 on a bar centred
        // at 106 counts as up, provided the previous high is below 108.
        if (C(n) > mid && barMid > mid && C(n) > H(a)) {
            biasCount_ += 1;
            biasSignal_ = 1;
        } else if (C(n) < mid && barMid < mid && C(n) < L(a)) {
            biasCount_ -= 1;
            biasSignal_ = -1;
        } else {
            // An undecided bar carries on in the last direction, so the count turns only when the
            // opposite signal comes. Before the first signal this adds 0.
            biasCount_ += biasSignal_;
        }
        barSignal_[n] = biasSignal_;
        counter_[n] = biasCount_;
        // Has to follow the two stores above, since it reads the signal of bar n.
        updateBiasState(n);
    } else if (n > 2) {
        barSignal_[n] = barSignal_[n - 1];
        counter_[n] = counter_[n - 1];
        bias_[n] = bias_[n - 1];
    }
}

void JolvSystem::volatility(int n)
{
    // The last seven bars after bar 8 with a close, each with its nearest earlier bar with a
    // close (bar 0 when there is none): their true ranges were worked out as they came.
    const StoreVector<int> &closes = index_.closes();
    const StoreVector<double> &ranges = index_.trueRanges();
    // Asking for the closes before n + 1 takes in bar n itself, which run has just added.
    size_t i = index_.closesBefore(n + 1);
    double sum = 0;
    for (int taken = 0; i > 0 && taken < kTrueRanges; ++taken) {
        // The closes ascend, so the first one this early ends the search. Up to bar 8 both
        // volatilities are therefore 0.
        if (closes[--i] <= 8)
            break;
        sum += ranges[i];
    }
    // This is a share of the sum, not an average: ranges adding up to 14 with a factor of 0.5 give
    // 7. Fewer than seven ranges simply give a smaller sum.
    atr1_[n] = sum * p1_;
    atr2_[n] = sum * p2_;
}

void JolvSystem::updateBiasState(int n)
{
    if (barSignal_[n] > 0) {
        biasState_ = 1;
    } else if (barSignal_[n] < 0) {
        biasState_ = 2;
    } else if (signalSeen_) {
        // Without any signal so far every earlier bar holds 0 and the search finds nothing.
        for (int k = n - 1; k >= 1; --k) {
            if (barSignal_[k] != 0) {
                biasState_ = barSignal_[k] > 0 ? 1 : 2;
                break;
            }
        }
    }
    // States other than 1 all give -1, so a bar that comes through here has no neutral bias.
    bias_[n] = biasState_ == 1 ? 1 : -1;
}

// Walks from bar a back to the one after stop. The close therefore comes from the newest usable
// bar, while firstDate and firstBar end up at the oldest. Bars without a high and low above 0 are
// skipped, and if none is left the week stays unstarted.
JolvSystem::Week JolvSystem::weekDownTo(int a, int stop) const
{
    Week week;
    for (; a > stop; --a) {
        if (H(a) > 0 && L(a) > 0) {
            if (!week.started) {
                week.started = true;
                week.high = H(a);
                week.low = L(a);
                week.close = C(a);
            } else {
                week.high = std::max(week.high, H(a));
                week.low = std::min(week.low, L(a));
            }
            week.firstDate = D(a);
            week.firstBar = a;
        }
    }
    return week;
}

// A week without a Friday bar is not noted by itself: its bars fall into the next week that has
// one.
void JolvSystem::noteFriday(int n)
{
    // Each week is summed once, when its Friday comes: its bars back to the Friday before
    // (bars 0 to 2 take no part).
    if (n <= 2 || (fridayCount_ > 0 && fridays_[(fridayCount_ - 1) % kWeeksKept].bar == n))
        return;
    // The stop bar is left out, so the first week begins at bar 3 and later ones on the bar after
    // the last Friday.
    const int stop = fridayCount_ > 0 ? fridays_[(fridayCount_ - 1) % kWeeksKept].bar : 2;
    Week week = weekDownTo(n, stop);
    week.bar = n;
    // The store is a ring: fridayCount_ keeps rising and the newest week takes the place of the
    // oldest.
    fridays_[fridayCount_ % kWeeksKept] = week;
    ++fridayCount_;
}

// Runs on Fridays and again when a waiting signal runs out. An unfilled week stays at 0, which the
// signal rules recognise by its close.
void JolvSystem::buildWeeklyTables(int n)
{
    // Week 4 ends at the last Friday up to bar n, weeks 3 to 0 at the four Fridays before it;
    // the bars after a Saturday's Friday go to week 5.
    for (int w = 0; w <= 5; ++w) {
        weekClose_[w] = weekHigh_[w] = weekLow_[w] = 0;
        // weekFirstBar_ may keep an old value, as it is a mere hint that countReached checks
        // against the dates.
        weekFirstDate_[w] = 0;
    }
    int a = n;
    while (a > 2 && weekday_[a] < kFriday)
        --a;
    if (a <= 2)
        return;
    auto put = [this](int w, const Week &week) {
        if (!week.started)
            return;
        weekHigh_[w] = week.high;
        weekLow_[w] = week.low;
        weekClose_[w] = week.close;
        weekFirstDate_[w] = week.firstDate;
        weekFirstBar_[w] = week.firstBar;
    };
    const int known = std::min(fridayCount_, kWeeksKept);
    if (weekday_[a] != kFriday)
        put(5, weekDownTo(a, known > 0 ? fridays_[(fridayCount_ - 1) % kWeeksKept].bar : 2));
    // With two Fridays known, weeks 4 and 3 are filled and weeks 2 to 0 stay 0.
    for (int back = 0; back < known && back < 5; ++back)
        put(4 - back, fridays_[(fridayCount_ - 1 - back) % kWeeksKept]);
}

// Counts from the first day of the given week up to toDate, not just within that week: week 3 also
// takes in the bars of week 4 and those after it.
bool JolvSystem::upCountReached(int week, std::int32_t toDate, int n) const
{
    return index_.countReached(JolvIndex::Side::Up, bars_, bias_, weekFirstDate_[week], toDate, n,
                               count_, weekFirstBar_[week]);
}

bool JolvSystem::downCountReached(int week, std::int32_t toDate, int n) const
{
    return index_.countReached(JolvIndex::Side::Down, bars_, bias_, weekFirstDate_[week], toDate, n,
                               count_, weekFirstBar_[week]);
}

// One of three tests is enough: a higher close, a higher high together with a higher low, or a
// higher middle. Hence up and down can both hold for the same two weeks, for instance with a
// higher close but a lower middle.
bool JolvSystem::up(int a, int b) const
{
    return weekClose_[a] > weekClose_[b] ||
           (weekHigh_[a] > weekHigh_[b] && weekLow_[a] > weekLow_[b]) || weekMid(a) > weekMid(b);
}

bool JolvSystem::down(int a, int b) const
{
    return weekClose_[a] < weekClose_[b] ||
           (weekHigh_[a] < weekHigh_[b] && weekLow_[a] < weekLow_[b]) || weekMid(a) < weekMid(b);
}

// Called while there is no direction. It looks for a buy when nothing is pending or a short
// re-entry is, and for a sell in the mirrored cases, so an opposite signal can replace a pending
// re-entry.
void JolvSystem::weeklySignals(int n)
{
    const std::int32_t d = D(n);
    if (stateLetter_ == 'Y' || reEntryDirection_ < 0) {
        bool buy = false;
        // The longer the count has to reach back for its bars, the more weeks in a row must have
        // risen.
        if (up(4, 3) && upCountReached(4, d, n))
            buy = true;
        else if (up(4, 3) && up(3, 2) && upCountReached(3, d, n))
            buy = true;
        else if (up(4, 3) && up(3, 2) && up(2, 1) &&
                 (upCountReached(2, d, n) || (up(1, 0) && upCountReached(1, d, n))))
            buy = true;
        // Four rises in a row buy without any bias count. The closes must be above 0 because an
        // unfilled week would make the one after it look like a rise.
        if (!buy && weekClose_[0] > 0 && weekClose_[1] > 0 && weekClose_[2] > 0 &&
            weekClose_[3] > 0 && weekClose_[4] > 0 && weekClose_[3] < weekClose_[4] &&
            weekMid(4) > weekMid(3) && up(3, 2) && up(2, 1) && up(1, 0))
            buy = true;
        if (buy) {
            reEntryFlag_ = 0;
            reEntryDirection_ = 0;
            stateLetter_ = 'G';
            signalDate_ = d;
            signalHigh_ = 0;
            // Takes the highest high of the last ten bars, not going back beyond bar 3: at bar 50
            // these are bars 41 to 50.
            for (int k = n; k >= std::max(3, n - 9); --k) {
                if (H(k) != 0 && (signalHigh_ == 0 || H(k) > signalHigh_))
                    signalHigh_ = H(k);
            }
            longMark_ = signalHigh_;
        }
    }
    // After a buy the letter is G and no re-entry is pending, so this block is skipped and the buy
    // wins.
    if (stateLetter_ == 'Y' || reEntryDirection_ > 0) {
        bool sell = false;
        if (down(4, 3) && downCountReached(4, d, n))
            sell = true;
        else if (down(4, 3) && down(3, 2) && downCountReached(3, d, n))
            sell = true;
        else if (down(4, 3) && down(3, 2) && down(2, 1) &&
                 (downCountReached(2, d, n) || (down(1, 0) && downCountReached(1, d, n))))
            sell = true;
        if (!sell && weekClose_[0] > 0 && weekClose_[1] > 0 && weekClose_[2] > 0 &&
            weekClose_[3] > 0 && weekClose_[4] > 0 && weekClose_[3] > weekClose_[4] &&
            weekMid(3) > weekMid(4) && down(3, 2) && down(2, 1) && down(1, 0))
            sell = true;
        if (sell) {
            reEntryFlag_ = 0;
            reEntryDirection_ = 0;
            stateLetter_ = 'R';
            signalDate_ = d;
            signalLow_ = 0;
            // A low of 0 means no price and is passed over, since it would otherwise win as the
            // lowest.
            for (int k = n; k >= std::max(3, n - 9); --k) {
                if (L(k) != 0 && (signalLow_ == 0 || L(k) < signalLow_))
                    signalLow_ = L(k);
            }
            shortMark_ = signalLow_;
        }
    }
    // The letter may also be left from a position that was stopped out. The direction is then set
    // again, and waitingBuy or waitingSell goes on looking for the re-entry.
    if (stateLetter_ == 'G') {
        signalDirection_ = 1;
        position_ = 0;
        stateColour_ = kColourBuy;
        entryDate_ = d;
        barsSinceSignal_ = 1;
        entryLevel_ = std::max(signalHigh_, stop_);
        entryPrice_ = entryLevel_;
    } else if (stateLetter_ == 'R') {
        signalDirection_ = -1;
        position_ = 0;
        stateColour_ = kColourSell;
        entryDate_ = d;
        barsSinceSignal_ = 1;
        entryLevel_ = std::min(signalLow_, stop_);
        entryPrice_ = entryLevel_;
    }
}

// Leaves signalDirection_, the position and the stop alone; the waiting rules clear the direction
// themselves next to their calls.
void JolvSystem::backToWaiting()
{
    reEntryArmed_ = 0;
    stateLetter_ = 'Y';
    stateColour_ = kColourNoSignal;
    reEntryFlag_ = 0;
    reEntryDirection_ = 0;
}

// Tries to reopen a position in the direction of the last one stopped out. It returns true when it
// did, and the caller must then leave the bar's other rules alone. The form tells whether it runs
// after the weekly signals or after the stop side has turned up or down.
bool JolvSystem::flatReEntryTests(int n, ReEntryForm form)
{
    // The copies run by the stop side go back to waiting without looking at the armed flag.
    const bool relaxed = form != ReEntryForm::Signals;
    const bool ranged = H(n) != L(n);
    // The high must pass both the old re-entry level and the stop from before this bar. A bar
    // whose high equals its low fills nothing.
    if (ranged && reEntryArmed_ == 1 && barsSinceHigh_ <= kReEntryWindow &&
        H(n) > longReEntryLevel_ && H(n) > prevStop_) {
        stateLetter_ = 'G';
        signalDirection_ = 1;
        stateColour_ = kColourLongReEntry;
        entryDate_ = D(n);
        // With a re-entry level of 105, an old stop of 103 and an open of 104, this form enters at
        // 104 and the others at 105. An open of 106 gives 106 in both.
        if (form == ReEntryForm::SideDown) {
            entryLevel_ = std::max(prevStop_, O(n));
            // signalHigh_ must take the old level before the next line raises it.
            signalHigh_ = longReEntryLevel_;
            longReEntryLevel_ = longMark_ = H(n);
        } else {
            entryLevel_ = std::max(longReEntryLevel_, prevStop_);
            if (O(n) > entryLevel_)
                entryLevel_ = O(n);
            longReEntryLevel_ = longMark_ = signalHigh_ = H(n);
        }
        openLong(n, true);
        return true;
    }
    if (reEntryDirection_ != 0 && barsSinceHigh_ > kReEntryWindow &&
        (relaxed || reEntryArmed_ == 1))
        backToWaiting();
    if (ranged && reEntryArmed_ == -1 && barsSinceHigh_ <= kReEntryWindow &&
        L(n) < shortReEntryLevel_ && L(n) < prevStop_) {
        stateLetter_ = 'R';
        signalDirection_ = -1;
        stateColour_ = kColourSell;
        if (form == ReEntryForm::SideDown) {
            entryLevel_ = std::min(prevStop_, O(n));
            signalLow_ = shortReEntryLevel_;
            shortReEntryLevel_ = shortMark_ = L(n);
        } else {
            entryLevel_ = std::min(shortReEntryLevel_, prevStop_);
            if (O(n) < entryLevel_)
                entryLevel_ = O(n);
            shortReEntryLevel_ = shortMark_ = signalLow_ = L(n);
        }
        entryDate_ = D(n);
        openShort(n, true);
        return true;
    }
    if (reEntryDirection_ != 0 && barsSinceHigh_ > kReEntryWindow &&
        (relaxed || reEntryArmed_ == -1))
        backToWaiting();
    return false;
}

// The caller sets entryLevel_ beforehand, as it becomes the entry price and the base of the stop.
void JolvSystem::openLong(int n, bool fromReEntryTests)
{
    barsSinceHigh_ = 1;
    reEntryArmed_ = 0;
    position_ = 1;
    // Reads reEntryDirection_ before it is cleared below. The flag later makes close show the
    // entry as a re-entry.
    if (fromReEntryTests || reEntryDirection_ != 0)
        reEntryFlag_ = 1;
    reEntryDirection_ = 0;
    entryPrice_ = entryLevel_;
    // moneyStop_ is an amount of money, and the point value turns it into a price distance: 500 at
    // 50 a point is 10, so an entry at 100 gets its stop at 90.
    stop_ = entryPrice_ - moneyStop_ / pointValue_;
    stopDate_ = D(n);
}

// Mirror of openLong, with the stop above the entry: 110 in the same example.
void JolvSystem::openShort(int n, bool fromReEntryTests)
{
    barsSinceHigh_ = 1;
    reEntryArmed_ = 0;
    position_ = -1;
    if (fromReEntryTests || reEntryDirection_ != 0)
        reEntryFlag_ = -1;
    reEntryDirection_ = 0;
    entryPrice_ = entryLevel_;
    stop_ = entryPrice_ + moneyStop_ / pointValue_;
    stopDate_ = D(n);
}

// Handles a buy from signal to exit and returns true only on the bar that fills it. A first entry
// has ten bars from the signal, a re-entry twenty from the last new high.
bool JolvSystem::waitingBuy(int n)
{
    int window = 0;
    int limit = 0;
    if (reEntryDirection_ == 0) {
        window = barsSinceSignal_;
        limit = kFillWindow;
        triggerLevel_ = std::max(signalHigh_, stop_);
    } else {
        window = barsSinceHigh_;
        limit = kReEntryWindow;
        triggerLevel_ = std::max(longMark_, stop_);
    }
    const bool ranged = H(n) != L(n);
    if (ranged && position_ == 0 && H(n) > triggerLevel_ && window <= limit) {
        // A bar that opens beyond the trigger is filled at its open: a trigger of 105 and an open
        // of 107 give 107.
        entryLevel_ = std::max(triggerLevel_, O(n));
        longReEntryLevel_ = longMark_ = H(n);
        openLong(n, false);
        return true;
    }
    // Dropping the direction lets weeklySignals run again on the next bar. A pending re-entry
    // survives this, because its letter is still set and restores the direction there.
    if (ranged && position_ == 0 && barsSinceSignal_ > kFillWindow) {
        signalDirection_ = 0;
        reEntryArmed_ = 0;
        entryLevel_ = 0;
        buildWeeklyTables(n);
    }
    // The entry date has to lie before this bar's date, so a stop cannot be hit on that date
    // itself.
    if (ranged && position_ > 0 && stop_ > 0 && L(n) < stop_ && entryDate_ < D(n)) {
        signalDirection_ = 0;
        reEntryArmed_ = 1;
        // A gap below the stop exits at the open: stop 100 and open 98 give 98. An open of 0
        // counts as missing and gives the stop.
        exitPrice_ = O(n) > 0 && O(n) < stop_ ? O(n) : stop_;
        prevTradeProfit_ = lastTradeProfit_;
        lastTradeProfit_ = (exitPrice_ - entryPrice_) * pointValue_;
        entryDate_ = kNoEntryDate;
        reEntryFlag_ = 0;
        // barsSinceHigh_ is not reset here, so the re-entry window runs from the last new high and
        // not from the exit.
        reEntryDirection_ = 1;
        entryLevel_ = 0;
        position_ = 0;
    }
    if (position_ == 0 && reEntryArmed_ == 0 && reEntryDirection_ == 0 &&
        barsSinceSignal_ > kFillWindow) {
        stateLetter_ = 'Y';
        stateColour_ = kColourNoSignal;
    }
    // Also applies on the exit bar itself: if the last high is more than twenty bars back, no
    // re-entry is offered at all.
    if (position_ == 0 && reEntryDirection_ != 0 && barsSinceHigh_ > kReEntryWindow) {
        backToWaiting();
        signalDirection_ = 0;
    }
    // Each new high while long restarts the re-entry window and raises the level a later re-entry
    // has to break.
    if (position_ > 0 && H(n) > longReEntryLevel_) {
        barsSinceHigh_ = 1;
        longReEntryLevel_ = longMark_ = H(n);
    }
    return false;
}

// Mirror of waitingBuy for shorts: fills come below the trigger and exits above the stop.
bool JolvSystem::waitingSell(int n)
{
    int window = 0;
    int limit = 0;
    if (reEntryDirection_ == 0) {
        window = barsSinceSignal_;
        limit = kFillWindow;
        triggerLevel_ = std::min(signalLow_, stop_);
    } else {
        window = barsSinceHigh_;
        limit = kReEntryWindow;
        triggerLevel_ = std::min(shortMark_, stop_);
    }
    const bool ranged = H(n) != L(n);
    if (ranged && position_ == 0 && L(n) < triggerLevel_ && window <= limit) {
        entryLevel_ = std::min(triggerLevel_, O(n));
        entryDate_ = D(n);
        shortReEntryLevel_ = shortMark_ = L(n);
        openShort(n, false);
        return true;
    }
    if (ranged && position_ == 0 && barsSinceSignal_ > kFillWindow) {
        signalDirection_ = 0;
        reEntryArmed_ = 0;
        entryLevel_ = 0;
        buildWeeklyTables(n);
    }
    if (ranged && position_ < 0 && stop_ > 0 && H(n) > stop_ && entryDate_ < D(n)) {
        signalDirection_ = 0;
        reEntryArmed_ = -1;
        // A gap above the stop exits at the open: stop 100 and open 103 give 103.
        exitPrice_ = O(n) > 0 && O(n) > stop_ ? O(n) : stop_;
        prevTradeProfit_ = lastTradeProfit_;
        lastTradeProfit_ = (entryPrice_ - exitPrice_) * pointValue_;
        entryDate_ = kNoEntryDate;
        reEntryFlag_ = 0;
        reEntryDirection_ = -1;
        entryLevel_ = 0;
        position_ = 0;
    }
    if (position_ == 0 && reEntryArmed_ == 0 && reEntryDirection_ == 0 &&
        barsSinceSignal_ > kFillWindow) {
        stateLetter_ = 'Y';
        stateColour_ = kColourNoSignal;
    }
    if (position_ == 0 && reEntryDirection_ != 0 && barsSinceHigh_ > kReEntryWindow) {
        backToWaiting();
        signalDirection_ = 0;
    }
    // The same counter serves both sides: for a short, barsSinceHigh_ counts from the last new
    // low.
    if (position_ < 0 && L(n) < shortReEntryLevel_) {
        barsSinceHigh_ = 1;
        shortReEntryLevel_ = shortMark_ = L(n);
    }
    return false;
}

// Follows the stop while flat. In a position the level keeps the price of the fill.
void JolvSystem::entryLevelUpdate()
{
    if (position_ != 0)
        return;
    if (stateLetter_ == 'G')
        entryLevel_ = std::max(stop_, longMark_);
    else if (stateLetter_ == 'R')
        entryLevel_ = std::min(stop_, shortMark_);
}

// While flat, each re-entry level is the further of its mark and the stop: a long mark of 105 with
// the stop at 108 gives 108.
void JolvSystem::trackHighLow()
{
    if (position_ != 0)
        return;
    longReEntryLevel_ = std::max(longMark_, stop_);
    shortReEntryLevel_ = std::min(shortMark_, stop_);
}

// Limits the loss at the stop to moneyStop_. A long from 100 with its stop at 85 and 50 a point
// would lose 750; with a limit of 500 the stop moves to 90. A tighter stop is left alone.
void JolvSystem::applyMoneyStop(int n)
{
    if (position_ > 0 && (stop_ - entryPrice_) * pointValue_ < -moneyStop_) {
        stop_ = entryPrice_ - moneyStop_ / pointValue_;
        stopDate_ = D(n);
    }
    if (position_ < 0 && (entryPrice_ - stop_) * pointValue_ < -moneyStop_) {
        stop_ = entryPrice_ + moneyStop_ / pointValue_;
        stopDate_ = D(n);
    }
}

// Trails the stop below the lows on the up side and above the highs on the down side, whether or
// not a position is open. It returns true when the turn of the side reopened a position, and the
// steps after that are skipped, as the entry has set its own stop.
bool JolvSystem::stopSideRules(int n)
{
    const double a1 = atr1_[n];
    const double a2 = atr2_[n];
    if (stopSide_ > 0) {
        // Collects the highest high plus volatility of this side. That becomes the stop once the
        // side turns down.
        upAnchor_ = std::max(upAnchor_, H(n) + a1);
        // A low below the stop turns the side. The opposite anchor starts afresh from this bar.
        if (stop_ > 0 && stop_ > L(n)) {
            stop_ = upAnchor_;
            stopDate_ = D(n);
            downAnchor_ = L(n) - a1;
            stopSide_ = -1;
            swing_ = 0;
            stopFloor_ = 0;
            entryLevelUpdate();
            if (signalDirection_ == 0 && flatReEntryTests(n, ReEntryForm::SideUp))
                return true;
        } else {
            const int a = previousWithClose(n, 1);
            const int b = previousWithClose(a, 1);
            // A trough in the bias counter, such as 5, 4, 5, starts an upswing and forgets the
            // floor of the last pullback.
            if (counter_[a] < counter_[b] && counter_[a] < counter_[n]) {
                swing_ = 1;
                stopFloor_ = 0;
            }
            // A peak, such as 4, 5, 4, pulls the stop up: a low of 100 less 4 gives 96, which
            // replaces 93 but not 97.
            if (counter_[b] < counter_[a] && counter_[n] < counter_[a]) {
                swing_ = -1;
                if (stop_ > 0 && L(n) - a1 > stop_) {
                    stop_ = L(n) - a1;
                    stopDate_ = D(n);
                }
                if (stop_ == 0) {
                    stop_ = L(n) - a1;
                    stopDate_ = D(n);
                }
                entryLevelUpdate();
            }
            // In a pullback a close below the previous low may loosen the stop, but not past a
            // floor fixed at the first such bar. With volatilities 4 and 6 and the stop at 96, a
            // low of 97 sets the floor to 91 and the stop to 93; a low of 94 then asks for 90 and
            // gets 91.
            if (stop_ > 0 && swing_ == -1 && C(n) < L(a)) {
                if (stopFloor_ == 0)
                    stopFloor_ = L(n) - a2;
                if (L(n) - a1 < stop_) {
                    stop_ = L(n) - a1;
                    if (stopFloor_ > 0 && stopFloor_ > stop_)
                        stop_ = stopFloor_;
                    stopDate_ = D(n);
                    entryLevelUpdate();
                }
            }
        }
        // Comes after the trailing rules, since a loosened stop could exceed the money limit.
        applyMoneyStop(n);
        trackHighLow();
    } else if (stopSide_ < 0) {
        downAnchor_ = std::min(downAnchor_, L(n) - a1);
        if (stop_ > 0 && stop_ < H(n)) {
            stop_ = downAnchor_;
            stopDate_ = D(n);
            upAnchor_ = H(n) + a1;
            stopSide_ = 1;
            swing_ = 0;
            stopFloor_ = 0;
            // Here the re-entry levels are brought in line with the new stop before the re-entry
            // tests read them.
            trackHighLow();
            entryLevelUpdate();
            if (signalDirection_ == 0 && flatReEntryTests(n, ReEntryForm::SideDown))
                return true;
        } else {
            const int a = previousWithClose(n, 1);
            const int b = previousWithClose(a, 1);
            if (counter_[b] < counter_[a] && counter_[n] < counter_[a]) {
                swing_ = -1;
                stopFloor_ = 0;
            }
            // A trough pulls the stop down: a high of 100 plus 4 gives 104, which replaces 107 but
            // not 102.
            if (counter_[a] < counter_[b] && counter_[a] < counter_[n]) {
                swing_ = 1;
                if (stop_ > 0 && H(n) + a1 < stop_) {
                    stop_ = H(n) + a1;
                    stopDate_ = D(n);
                }
                if (stop_ == 0) {
                    stop_ = H(n) + a1;
                    stopDate_ = D(n);
                }
                entryLevelUpdate();
            }
            // On this side stopFloor_ acts as a ceiling for the loosened stop. With volatilities 4
            // and 6, a high of 103 fixes it at 109, so a later high of 106 gets 109 instead of
            // 110.
            if (stop_ > 0 && swing_ == 1 && C(n) > H(a)) {
                if (stopFloor_ == 0)
                    stopFloor_ = H(n) + a2;
                if (H(n) + a1 > stop_) {
                    stop_ = H(n) + a1;
                    if (stopFloor_ > 0 && stopFloor_ < stop_)
                        stop_ = stopFloor_;
                    stopDate_ = D(n);
                    entryLevelUpdate();
                }
            }
        }
        applyMoneyStop(n);
        trackHighLow();
    }
    return false;
}

// Copies the live state into the store that close reads, so close can rework the profits there
// without touching the run.
void JolvSystem::storeResult()
{
    ResultStore &s = store_;
    s.position = position_;
    s.entryPrice = entryPrice_;
    s.prevProfit = prevTradeProfit_;
    s.lastProfit = lastTradeProfit_;
    s.entryLevel = entryLevel_;
    s.shownPrice = entryLevel_;
    s.letter = stateLetter_;
    s.reEntryFlag = reEntryFlag_;
    // 19960315 splits into 1996, 3 and 15; a stop date of 0 gives three zeros.
    s.stopYear = stopDate_ / 10000;
    s.stopMonth = stopDate_ / 100 - s.stopYear * 100;
    s.stopDay = stopDate_ - s.stopYear * 10000 - s.stopMonth * 100;
    s.stop = stop_;
    s.colour = stateColour_;
    s.reEntryDirection = reEntryDirection_;
    s.longReEntryLevel = longReEntryLevel_;
    s.shortReEntryLevel = shortReEntryLevel_;
}

void JolvSystem::close(SystemSummary &out)
{
    // The copy is made here and not on each bar, so a long run pays for it once.
    if (storeStale_) {
        storeResult();
        storeStale_ = false;
    }
    ResultStore &s = store_;
    out.Position = s.position;
    out.reserved32 = 0;
    out.EntryLevel = s.entryLevel;
    out.StopIfSet = 0;
    out.StateLetter = s.letter;
    out.ReEntryFlag = s.reEntryFlag;
    out.StopYear = s.stopYear;
    out.StopMonth = s.stopMonth;
    out.StopDay = s.stopDay;
    out.Stop = s.stop;
    out.StateColour = s.colour;
    out.ReEntryDirection = s.reEntryDirection;
    out.LongReEntryLevel = s.longReEntryLevel;
    out.ShortReEntryLevel = s.shortReEntryLevel;
    out.ShownPrice = s.shownPrice;

    // The open position is valued at the last counted bar that has a close.
    int last = 0;
    // If no counted bar has a close, last stays at bar 0.
    for (int k = barCount_ - 1; k >= 0; --k) {
        if (C(k) > 0) {
            last = k;
            break;
        }
    }
    const double lastClose = barCount_ > 0 ? C(last) : 0.0;
    out.EntryPrice = s.position != 0 ? s.entryPrice : 0;
    // Moves the closed trade's result aside, as lastProfit takes the open position's value next:
    // long from 100 with a last close of 104 at 50 a point gives 200.
    s.prevProfit = s.lastProfit;
    if (s.position == 0)
        s.lastProfit = 0;
    else if (s.position > 0)
        s.lastProfit = (lastClose - s.entryPrice) * pointValue_;
    else
        s.lastProfit = (s.entryPrice - lastClose) * pointValue_;
    out.LastTradeProfit = s.prevProfit;
    out.OpenProfit = s.lastProfit;
    if (s.stop > 0)
        out.StopIfSet = s.stop;

    // A pending re-entry shows its own level, otherwise the letter decides. The %ld stays in the
    // text as it is, for the host to replace with the price.
    const char *text = "";
    if (s.reEntryDirection > 0) {
        out.ShownPrice = s.longReEntryLevel;
        text = "ReEntry = %ld ";
    }
    if (s.letter == 'G' && s.reEntryDirection == 0) {
        text = s.reEntryFlag == 0 ? "Entry = %ld " : "ReEntry = %ld ";
        out.ShownPrice = s.entryLevel;
    }
    if (s.reEntryDirection < 0) {
        out.ShownPrice = s.shortReEntryLevel;
        text = "ReEntry = %ld ";
    }
    if (s.letter == 'R' && s.reEntryDirection == 0) {
        text = s.reEntryFlag == 0 ? "Entry = %ld " : "ReEntry = %ld ";
        out.ShownPrice = s.entryLevel;
    }
    if (s.letter == 'Y' && s.reEntryDirection == 0)
        text = "Entry = None ";
    putText(out.ShownText, text);
}

} // namespace tradesys
