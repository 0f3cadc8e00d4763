// Zarvo Plus: a volatility stop-and-reverse system, with a DDS stop mode in which the chart's DDS
// system prescribes one trade and the day at which the run ends.
#pragma once

#include "tradesys_api.h"

#include <array>
#include <cstdint>
#include <string>

namespace tradesys
{

class ZarvoPlus
{
  public:
    void init(const char *marketName, const char *symbol, ZarvoPlusBlock *block,
              RoundPriceCallback round);
    // TRADESYS_BAR_TAKEN, TRADESYS_RUN_ENDED once the run has ended, or TRADESYS_BAR_REFUSED
    // when the bar does not fit the block's per-bar arrays (or no block was given).
    int run(const ReaderBar &bar);
    void close(ZarvoPlusSummary &out);
    // Forget the chart's block: later bars are refused until the next init.
    void detach() noexcept { block_ = nullptr; }

    static constexpr int kCapacity = TRADESYS_BLOCK_BARS;

  private:
    struct Bar {
        std::int32_t date;
        double open, high, low, close;
    };
    // Everything a new run starts from zero.
    struct RunState {
        int barCount = 0;
        int runIndex = 0;
        std::int32_t position = 0;
        double entryPrice = 0;
        double lastPrice = 0;
        double stop = 0;
        double stopFloor = 0;
        std::int32_t stopDate = 0;
        double upTrail = 0;
        double downTrail = 0;
        std::int32_t swing = 0;
        std::int32_t biasCount = 0;
        std::int32_t biasSignal = 0;
        int refBar = 0;
        double tradeEquity = 0;
        double cumEquity = 0;
        std::uint8_t newSignal = 0;
        std::uint8_t stopChanged = 0;
        double lastStop = 0;
        std::int32_t signalDate = 0;
        int ddsStarted = 0;
        bool finished = false;
    };

    double H(int k) const { return valid(k) ? bars_[k].high : 0.0; }
    double L(int k) const { return valid(k) ? bars_[k].low : 0.0; }
    double O(int k) const { return valid(k) ? bars_[k].open : 0.0; }
    double C(int k) const { return valid(k) ? bars_[k].close : 0.0; }
    std::int32_t D(int k) const { return valid(k) ? bars_[k].date : 0; }
    double vol1(int k) const { return valid(k) ? vol1_[k] : 0.0; }
    static bool valid(int k) { return k >= 0 && k < kCapacity; }

    double round(double price) const;
    int previousWithClose(int k) const;
    bool prepareBar(int n); // bias counter, volatility; false when the bar takes no rules
    void barRules(int n);
    void longRules(int n);
    void shortRules(int n);
    void exitPosition(int n, int side);
    bool pastEndDay(int n) const;
    void endRun(int n);
    bool ddsStartDue(int n) const;
    bool ddsActive() const;

    ZarvoPlusBlock *block_ = nullptr;
    RoundPriceCallback round_ = nullptr;
    int mode_ = 0;
    double factor1_ = 0, factor2_ = 0, pointValue_ = 1.0;
    std::int32_t marketId_ = 99;
    float moneyStop_ = -1.0f;
    std::string symbol_;

    RunState s_;
    std::array<Bar, kCapacity> bars_{};
    std::array<double, kCapacity> vol1_{};
    std::array<double, kCapacity> vol2_{};
    std::array<std::int32_t, kCapacity> counter_{};
};

} // namespace tradesys
