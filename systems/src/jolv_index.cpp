#include "jolv_index.h"

#include <algorithm>
#include <climits>

namespace tradesys
{
namespace
{

int counted(JolvIndex::Side side, std::int32_t bias)
{
    return (side == JolvIndex::Side::Up ? bias > 0 : bias < 0) ? 1 : 0;
}

// What bar k adds to the count after the counted bar p.
int countAfter(JolvIndex::Side side, const JolvBar &p, const JolvBar &k, std::int32_t bias)
{
    if (side == JolvIndex::Side::Up) {
        if (p.high > 0 && k.low > p.high)
            return 2; // a gap above the previous counted bar
    } else if (p.low > 0 && k.high < p.low) {
        return 2; // a gap below the previous counted bar
    }
    return counted(side, bias);
}

// The first position in [lo, hi) where before turns false (before holds for a leading run).
// The system asks about recent bars, so the search gallops back from hi and costs the log of
// the distance from the end, not of the whole store.
template <class It, class Before> It searchFromBack(It lo, It hi, Before before)
{
    It right = hi;
    for (std::ptrdiff_t step = 1; right != lo; step *= 2) {
        const It probe = right - lo > step ? right - step : lo;
        if (before(*probe))
            return std::partition_point(probe + 1, right, before);
        right = probe;
    }
    return lo;
}

template <class It, class T> It lowerBound(It lo, It hi, const T &value)
{
    return searchFromBack(lo, hi, [&](const T &v) { return v < value; });
}

template <class It, class T> It upperBound(It lo, It hi, const T &value)
{
    return searchFromBack(lo, hi, [&](const T &v) { return v <= value; });
}

} // namespace

void JolvIndex::clear()
{
    closes_.clear();
    upSum_.clear();
    downSum_.clear();
    maxDate_.clear();
    descents_.clear();
}

void JolvIndex::forget(int k)
{
    // Usually bar k is new: nothing to forget.
    if ((closes_.empty() || closes_.back() < k) && maxDate_.size() <= static_cast<size_t>(k) &&
        (descents_.empty() || descents_.back() < k))
        return;
    const auto keep = lowerBound(closes_.begin(), closes_.end(), k) - closes_.begin();
    closes_.resize(static_cast<size_t>(keep));
    upSum_.resize(closes_.size());
    downSum_.resize(closes_.size());
    if (maxDate_.size() > static_cast<size_t>(k))
        maxDate_.resize(static_cast<size_t>(k));
    descents_.erase(lowerBound(descents_.begin(), descents_.end(), k), descents_.end());
}

void JolvIndex::add(std::span<const JolvBar> bars, std::span<const std::int32_t> bias, int k)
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
    if (!closes_.empty()) {
        const JolvBar &p = bars[static_cast<size_t>(closes_.back())];
        const std::int32_t b = bias[static_cast<size_t>(k)];
        up = upSum_.back() + countAfter(Side::Up, p, bar, b);
        down = downSum_.back() + countAfter(Side::Down, p, bar, b);
    }
    closes_.push_back(k);
    upSum_.push_back(up);
    downSum_.push_back(down);
}

size_t JolvIndex::closesBefore(int k) const
{
    return static_cast<size_t>(lowerBound(closes_.begin(), closes_.end(), k) - closes_.begin());
}

int JolvIndex::previousWithClose(int k, int floor) const
{
    const size_t i = closesBefore(k);
    return i == 0 ? floor : std::max(closes_[i - 1], floor);
}

bool JolvIndex::countReached(Side side, std::span<const JolvBar> bars,
                             std::span<const std::int32_t> bias, std::int32_t fromDate,
                             std::int32_t toDate, int n, int need) const
{
    // The walk ends at the first bar dated after toDate: the first whose latest date so far is.
    const auto dates = maxDate_.begin();
    const int end = static_cast<int>(upperBound(dates + 1, dates + n + 1, toDate) - dates);
    // The first bar dated fromDate or later.
    const int first = static_cast<int>(lowerBound(dates + 1, dates + end, fromDate) - dates);
    if (first >= end)
        return false;
    const size_t a =
        static_cast<size_t>(lowerBound(closes_.begin(), closes_.end(), first) - closes_.begin());
    const size_t b =
        static_cast<size_t>(lowerBound(closes_.begin(), closes_.end(), end) - closes_.begin());
    if (a >= b)
        return false;
    const auto at = [&](size_t i) -> const JolvBar & {
        return bars[static_cast<size_t>(closes_[i])];
    };
    const auto biasAt = [&](size_t i) { return bias[static_cast<size_t>(closes_[i])]; };

    // The first descent after the first bar; none before end means none in the span.
    const auto fall = std::upper_bound(descents_.begin(), descents_.end(), first);
    if (fall == descents_.end() || *fall >= end) {
        // No date falls from the first bar on: every bar with a close is counted, each after its
        // predecessor among the closes, so the sums answer at once.
        const std::vector<std::int32_t> &sum = side == Side::Up ? upSum_ : downSum_;
        const std::int64_t total =
            counted(side, biasAt(a)) + std::int64_t{sum[b - 1]} - std::int64_t{sum[a]};
        return total >= need;
    }
    // Dates out of order within the span: walk it.
    std::int64_t count = 0;
    const JolvBar *last = nullptr;
    for (size_t i = a; i < b; ++i) {
        const JolvBar &k = at(i);
        if (k.date < fromDate)
            continue;
        count += last ? countAfter(side, *last, k, biasAt(i)) : counted(side, biasAt(i));
        if (count >= need)
            return true;
        last = &k;
    }
    return false;
}

} // namespace tradesys
