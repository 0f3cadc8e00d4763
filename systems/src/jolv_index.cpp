#include "jolv_index.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tradesys
{
namespace
{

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
    trueRange_.clear();
    upSum_.clear();
    downSum_.clear();
    maxDate_.clear();
    descents_.clear();
}

void JolvIndex::forgetFrom(int k)
{
    const auto keep = lowerBound(closes_.begin(), closes_.end(), k) - closes_.begin();
    closes_.resize(static_cast<size_t>(keep));
    trueRange_.resize(closes_.size());
    upSum_.resize(closes_.size());
    downSum_.resize(closes_.size());
    if (maxDate_.size() > static_cast<size_t>(k))
        maxDate_.resize(static_cast<size_t>(k));
    descents_.erase(lowerBound(descents_.begin(), descents_.end(), k), descents_.end());
}

size_t JolvIndex::closesBeforeSearch(int k) const
{
    return static_cast<size_t>(lowerBound(closes_.begin(), closes_.end(), k) - closes_.begin());
}

bool JolvIndex::countReached(Side side, std::span<const JolvBar> bars,
                             std::span<const std::int32_t> bias, std::int32_t fromDate,
                             std::int32_t toDate, int n, int need, int near) const
{
    // The walk ends at the first bar dated after toDate: the first whose latest date so far is.
    const auto dates = maxDate_.begin();
    const int end = maxDate_[static_cast<size_t>(n)] <= toDate
                        ? n + 1
                        : static_cast<int>(upperBound(dates + 1, dates + n + 1, toDate) - dates);
    // The first bar dated fromDate or later (the latest dates never fall).
    const auto at_ = [&](int k) { return maxDate_[static_cast<size_t>(k)]; };
    const int first =
        near >= 1 && near < end && at_(near) >= fromDate && (near == 1 || at_(near - 1) < fromDate)
            ? near
            : static_cast<int>(lowerBound(dates + 1, dates + end, fromDate) - dates);
    if (first >= end)
        return false;
    const size_t a = closesBefore(first);
    const size_t b = closesBefore(end);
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
        const StoreVector<std::int32_t> &sum = side == Side::Up ? upSum_ : downSum_;
        const std::int64_t total =
            detail::counted(side, biasAt(a)) + std::int64_t{sum[b - 1]} - std::int64_t{sum[a]};
        return total >= need;
    }
    // Dates out of order within the span: walk it.
    std::int64_t count = 0;
    const JolvBar *last = nullptr;
    for (size_t i = a; i < b; ++i) {
        const JolvBar &k = at(i);
        if (k.date < fromDate)
            continue;
        count +=
            last ? detail::countAfter(side, *last, k, biasAt(i)) : detail::counted(side, biasAt(i));
        if (count >= need)
            return true;
        last = &k;
    }
    return false;
}

} // namespace tradesys
