// The Jolv system: a weekly-confirmed breakout system with a trailing volatility stop, a money
// stop and re-entry after an exit.
#pragma once

#include "jolv_index.h"
#include "tradesys_api.h"

#include <cstdint>
#include <vector>

namespace tradesys
{

class JolvSystem
{
  public:
    // Finds the market; on success starts a new run from nothing and returns true. On failure
    // the previous run is left as it was.
    bool init(const char *marketName, const char *symbol);
    // One bar in date order. Returns TRADESYS_BAR_TAKEN, or TRADESYS_BAR_REFUSED when the bar
    // store cannot grow.
    int run(const ReaderBar &bar);
    void close(SystemSummary &out);

    // The bar store grows with the chart; this bounds it so a runaway caller cannot exhaust
    // memory.
    static constexpr std::int32_t kMaxBars = 50'000'000;

  private:
    using Bar = JolvBar;
    struct ResultStore {
        std::int32_t position = 0;
        double entryPrice = 0;
        double prevProfit = 0;
        double lastProfit = 0;
        double entryLevel = 0;
        double shownPrice = 0;
        char letter = 0;
        std::int32_t reEntryFlag = 0;
        std::int32_t stopYear = 0, stopMonth = 0, stopDay = 0;
        double stop = 0;
        std::int32_t colour = 0;
        std::int32_t reEntryDirection = 0;
        double longReEntryLevel = 0;
        double shortReEntryLevel = 0;
    };
    enum class ReEntryForm { Signals, SideUp, SideDown };

    double H(int k) const { return bars_[k].high; }
    double L(int k) const { return bars_[k].low; }
    double O(int k) const { return bars_[k].open; }
    double C(int k) const { return bars_[k].close; }
    std::int32_t D(int k) const { return bars_[k].date; }

    bool ensureSlot(int n);
    void barRules(int n);
    int previousWithClose(int k, int floor) const { return index_.previousWithClose(k, floor); }
    void biasCounter(int n);
    void volatility(int n);
    // One week's bars summed: its highest high and lowest low, the close of its last bar and
    // the date of its first, over the bars with a high and a low.
    struct Week {
        int bar = 0; // its Friday
        bool started = false;
        double high = 0, low = 0, close = 0;
        std::int32_t firstDate = 0;
        int firstBar = 0; // the bar of firstDate
    };
    Week weekDownTo(int a, int stop) const;
    void noteFriday(int n);
    void buildWeeklyTables(int n);
    int weekdayOf(std::int32_t date);
    // The count from the first date of a week of the tables.
    bool upCountReached(int week, std::int32_t toDate, int n) const;
    bool downCountReached(int week, std::int32_t toDate, int n) const;
    void updateBiasState(int n);
    void trackHighLow();
    void applyMoneyStop(int n);
    void entryLevelUpdate();
    void backToWaiting();
    void weeklySignals(int n);
    bool flatReEntryTests(int n, ReEntryForm form);
    void openLong(int n, bool fromReEntryTests);
    void openShort(int n, bool fromReEntryTests);
    bool waitingBuy(int n);
    bool waitingSell(int n);
    bool stopSideRules(int n);
    bool up(int a, int b) const;
    bool down(int a, int b) const;
    double weekMid(int w) const { return (weekHigh_[w] + weekLow_[w]) * 0.5; }
    void storeResult();

    // market
    double p1_ = 0, p2_ = 0, amount_ = 0, factor_ = 0, pointValue_ = 0;
    int count_ = 0;

    // bars and per-bar values
    StoreVector<Bar> bars_;
    StoreVector<double> atr1_, atr2_;
    StoreVector<std::int32_t> counter_, barSignal_, bias_;
    StoreVector<std::int8_t> weekday_; // of each bar's date, worked out once
    size_t slots_ = 0;                 // the length every per-bar array has
    int barCount_ = 0;
    int usedSlots_ = 0;    // slots of the store this run has written
    bool started_ = false; // a market was found by init
    JolvIndex index_;
    bool signalSeen_ = false; // some counted bar holds a non-zero bias signal

    // weekly tables
    double weekClose_[25] = {}, weekHigh_[25] = {}, weekLow_[25] = {};
    std::int32_t weekFirstDate_[25] = {};
    int weekFirstBar_[25] = {}; // the bar of each first date (a hint for the count's search)
    // The last weeks summed at their Fridays (Friday k of the run at k % kWeeksKept).
    static constexpr int kWeeksKept = 5;
    Week fridays_[kWeeksKept] = {};
    int fridayCount_ = 0;
    // The month of the last weekday worked out and its offset (a pure function's memory).
    std::int32_t weekdayMonth_ = -1;
    int weekdayBase_ = 0;

    // run state
    std::int32_t biasCount_ = 0, biasSignal_ = 0, biasState_ = 0;
    char stateLetter_ = 'Y';
    std::int32_t stateColour_ = 0x00FFFF;
    std::int32_t signalDirection_ = 0, position_ = 0;
    double entryPrice_ = 0, entryLevel_ = 0, triggerLevel_ = 0, stop_ = 0, prevStop_ = 0;
    std::int32_t stopDate_ = 0, stopSide_ = 0, firstBar_ = 0;
    double upAnchor_ = 0, downAnchor_ = 0;
    std::int32_t swing_ = 0;
    double stopFloor_ = 0, moneyStop_ = 0;
    std::int32_t signalDate_ = 0;
    double signalHigh_ = 0, signalLow_ = 0, longMark_ = 0, shortMark_ = 0;
    std::int32_t entryDate_ = 99999999;
    std::int32_t barsSinceSignal_ = 0, barsSinceHigh_ = 0;
    std::int32_t reEntryDirection_ = 0, reEntryArmed_ = 0, reEntryFlag_ = 0;
    double longReEntryLevel_ = 0, shortReEntryLevel_ = 0;
    double exitPrice_ = 0, lastTradeProfit_ = 0, prevTradeProfit_ = 0;

    ResultStore store_;
    // The run state changed since store_ was last written (close writes it then).
    bool storeStale_ = false;
};

} // namespace tradesys
