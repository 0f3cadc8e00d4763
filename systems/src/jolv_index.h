// The searches of the Jolv system over its bar store, answered from indexes that grow with the
// bars: the nearest earlier bar with a close, the last true ranges and the weighted count of
// rising or falling bars between two dates. Each costs a few binary searches, so a bar costs
// the same however many bars came before it, also when the dates are out of order or few bars
// have a close.
#pragma once

#include "large_store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace tradesys
{

struct JolvBar {
    std::int32_t date;
    double open, high, low, close;
};

class JolvIndex
{
  public:
    enum class Side { Up, Down };

    // Forgets every bar; the memory stays for the next run.
    void clear();
    // Bar k is about to be written again: forgets it and every bar after it.
    void forget(int k)
    {
        // Usually bar k is new: nothing to forget (every bar in closes_ and descents_ is a
        // known one, and maxDate_ has one entry per known bar).
        if (maxDate_.size() <= static_cast<size_t>(k))
            return;
        forgetFrom(k);
    }
    // Bar k (the bars before it are known) with its final bias.
    void add(std::span<const JolvBar> bars, std::span<const std::int32_t> bias, int k);

    // The nearest bar before k with a close above 0 and above floor, else floor.
    int previousWithClose(int k, int floor) const
    {
        const size_t i = closesBefore(k);
        return i == 0 ? floor : std::max(closes_[i - 1], floor);
    }
    // The bars with a close from bar 1 on, ascending.
    const StoreVector<int> &closes() const { return closes_; }
    // The true range of each of them against the bar with a close before it (bar 0 for the
    // first), kept as it was worked out when the bar came.
    const StoreVector<double> &trueRanges() const { return trueRange_; }
    // How many of them come before bar k.
    size_t closesBefore(int k) const
    {
        const size_t n = closes_.size();
        if (n == 0 || closes_[n - 1] < k)
            return n;
        // Usually every bar has a close: the closes are a run of bars and k says where.
        const int front = closes_[0];
        if (closes_[n - 1] - front == static_cast<int>(n) - 1)
            return k <= front ? 0 : static_cast<size_t>(k - front);
        if (n == 1 || closes_[n - 2] < k)
            return n - 1;
        return closesBeforeSearch(k);
    }

    // The count over the bars from bar 1 while their date is not above toDate, taking those
    // with a close dated fromDate or later: 2 for a gap beyond the previous counted bar, else 1
    // for a bias of the side. True when it reaches need. Bars 1 to n must have been added.
    // `near` may name the first bar dated fromDate or later, which spares the search for it
    // (it is checked; any other bar is ignored).
    bool countReached(Side side, std::span<const JolvBar> bars, std::span<const std::int32_t> bias,
                      std::int32_t fromDate, std::int32_t toDate, int n, int need,
                      int near = 0) const;

  private:
    void forgetFrom(int k);
    size_t closesBeforeSearch(int k) const;

    StoreVector<int> closes_;
    StoreVector<double> trueRange_;
    // Per position in closes_: the sum of the counts each close adds after its predecessor in
    // closes_, from the start.
    // (At most 2 a bar, so 32 bits hold the sums of any store.)
    StoreVector<std::int32_t> upSum_, downSum_;
    // Per bar: the latest date of bars 1 to k.
    StoreVector<std::int32_t> maxDate_;
    // The bars from 2 on dated before the bar ahead of them, ascending; usually none.
    std::vector<int> descents_;
};

namespace detail
{
inline int counted(JolvIndex::Side side, std::int32_t bias)
{
    return (side == JolvIndex::Side::Up ? bias > 0 : bias < 0) ? 1 : 0;
}

// What bar k adds to the count after the counted bar p.
inline int countAfter(JolvIndex::Side side, const JolvBar &p, const JolvBar &k, std::int32_t bias)
{
    if (side == JolvIndex::Side::Up) {
        if (p.high > 0 && k.low > p.high)
            return 2; // a gap above the previous counted bar
    } else if (p.low > 0 && k.high < p.low) {
        return 2; // a gap below the previous counted bar
    }
    return counted(side, bias);
}
} // namespace detail

// Inline: the system runs it for every bar.
inline void JolvIndex::add(std::span<const JolvBar> bars, std::span<const std::int32_t> bias, int k)
{
    forget(k);
    const JolvBar &bar = bars[static_cast<size_t>(k)];
    // Bar 0 takes part in no search that runs over dates.
    if (k == 0) {
        maxDate_.push_back(INT32_MIN);
        return;
    }
    maxDate_.push_back(std::max(maxDate_.back(), bar.date));
    if (k >= 2 && bar.date < bars[static_cast<size_t>(k) - 1].date)
        descents_.push_back(k);
    if (bar.close <= 0)
        return;
    std::int32_t up = 0;
    std::int32_t down = 0;
    const double prevClose = bars[closes_.empty() ? 0 : static_cast<size_t>(closes_.back())].close;
    if (!closes_.empty()) {
        const JolvBar &p = bars[static_cast<size_t>(closes_.back())];
        const std::int32_t b = bias[static_cast<size_t>(k)];
        up = upSum_.back() + detail::countAfter(Side::Up, p, bar, b);
        down = downSum_.back() + detail::countAfter(Side::Down, p, bar, b);
    }
    closes_.push_back(k);
    trueRange_.push_back(std::max(
        {bar.high - bar.low, std::abs(bar.high - prevClose), std::abs(bar.low - prevClose)}));
    upSum_.push_back(up);
    downSum_.push_back(down);
}

} // namespace tradesys
