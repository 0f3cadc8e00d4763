#pragma once
// Sliding windows over the last entries of a series, for the indicators that work over the last
// `period` bars with a close: sums, the highest and lowest value, and the recent values.
//
// Sums are added the way a back-scan from each bar adds them: from 0, the newest entry first.
// Every position keeps its own order of additions, so the results are the same to the last bit
// as those of the back-scan; what makes it fast is that four positions are summed side by side,
// their additions independent of each other, over entries that lie next to each other in a
// small buffer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace indicators::detail
{

// The number of entries a window of `period` takes counting back while fewer than `period`
// are taken: `period` rounded up, and never more than `available`.
inline size_t WindowLength(double period, size_t available)
{
    if (!(period < static_cast<double>(available)))
        return available;
    return period <= 0 ? 0 : static_cast<size_t>(std::ceil(period));
}

// For every position c of x from `from` on: out[c - from] = term(c - from, x[c]) +
// term(c - from, x[c - 1]) + ... over min(window, dropped + c + 1) entries, added from 0 newest
// first. `dropped` entries came before x[0]; x keeps at least window - 1 entries before `from`
// whenever any were dropped.
template <class Term>
void NewestFirstSums(std::span<const double> x, size_t from, size_t dropped, size_t window,
                     std::span<double> out, Term term)
{
    constexpr size_t Lanes = 4;
    const size_t n = x.size();
    const auto taken = [&](size_t c) { return std::min(window, dropped + c + 1); };
    size_t c = from;
    for (; c + Lanes <= n; c += Lanes) {
        // Entries every lane takes, then the lanes of the longer windows near the start.
        const size_t common = taken(c);
        double s[Lanes] = {};
        for (size_t k = 0; k < common; ++k)
            for (size_t q = 0; q < Lanes; ++q)
                s[q] += term(c + q - from, x[c + q - k]);
        for (size_t q = 1; q < Lanes; ++q)
            for (size_t k = common; k < taken(c + q); ++k)
                s[q] += term(c + q - from, x[c + q - k]);
        for (size_t q = 0; q < Lanes; ++q)
            out[c + q - from] = s[q];
    }
    for (; c < n; ++c) {
        double s = 0;
        for (size_t k = 0; k < taken(c); ++k)
            s += term(c - from, x[c - k]);
        out[c - from] = s;
    }
}

inline size_t RingSize(size_t atLeast)
{
    size_t n = 1;
    while (n < atLeast)
        n *= 2;
    return n;
}

// The highest (Higher) or lowest value of the last `window` values pushed: a deque of the
// values that may still become the extreme, the extreme at its front; each value goes in and
// out once.
template <bool Higher> class WindowExtreme
{
  public:
    explicit WindowExtreme(size_t window)
        : window_(std::max<size_t>(window, 1)), mask_(RingSize(window_ + 1) - 1), slots_(mask_ + 1)
    {
    }
    void Push(double v)
    {
        while (back_ != front_ && !Beats(slots_[(back_ - 1) & mask_].value, v))
            --back_;
        slots_[back_++ & mask_] = {pushed_, v};
        if (slots_[front_ & mask_].at + window_ <= pushed_)
            ++front_;
        ++pushed_;
    }
    double Extreme() const { return slots_[front_ & mask_].value; }

  private:
    static bool Beats(double a, double b) { return Higher ? a > b : a < b; }
    struct Slot {
        size_t at;
        double value;
    };
    size_t window_, mask_;
    std::vector<Slot> slots_;
    size_t front_ = 0, back_ = 0, pushed_ = 0;
};

// The last `window` values pushed, summed newest first from 0.
class RecentValues
{
  public:
    explicit RecentValues(size_t window)
        : window_(window), mask_(RingSize(std::max<size_t>(window, 1)) - 1), ring_(mask_ + 1)
    {
    }
    void Push(double v) { ring_[pushed_++ & mask_] = v; }
    double &Newest() { return ring_[(pushed_ - 1) & mask_]; }
    double Sum() const
    {
        double s = 0;
        const size_t k = std::min(window_, pushed_);
        for (size_t i = 1; i <= k; ++i)
            s += ring_[(pushed_ - i) & mask_];
        return s;
    }

  private:
    size_t window_, mask_;
    std::vector<double> ring_;
    size_t pushed_ = 0;
};

} // namespace indicators::detail
