#include "price_studies.h"

#include "window_sums.h"

#include <algorithm>
#include <vector>

namespace indicators
{

int LastPricedBar(std::span<const double> close)
{
    int last = static_cast<int>(close.size()) - 1;
    while (last > 0 && !(close[static_cast<size_t>(last)] > 0))
        --last;
    return last;
}

double StudyPrice(const BarSpans &b, int code, int bar)
{
    const size_t i = static_cast<size_t>(bar);
    if (b.close[i] == 0)
        return 0;
    switch (code) {
    case 2:
        return b.low[i];
    case 3:
        return b.high[i];
    case 4:
        return (b.low[i] + b.high[i] + b.close[i]) * (1.0 / 3.0);
    case 5:
        return (b.low[i] + b.high[i]) * 0.5;
    case 6:
        return b.open[i];
    default:
        return b.close[i];
    }
}

namespace
{
// The first bar above `period` (strictly) with a close above 0.
int PeriodStart(std::span<const double> close, int last, int period)
{
    for (int i = std::max(0, period + 1); i <= last; ++i)
        if (close[static_cast<size_t>(i)] > 0)
            return i;
    return -1;
}

void Fill(std::span<double> s)
{
    std::fill(s.begin(), s.end(), NoValue);
}

// The last `period` non-zero values seen, newest last, with their running sum.
class Window
{
  public:
    explicit Window(int period) : ring_(static_cast<size_t>(period)) {}
    void Push(double v)
    {
        if (n_ == ring_.size()) {
            sum_ -= ring_[head_];
        } else {
            ++n_;
        }
        ring_[head_] = v;
        sum_ += v;
        if (++head_ == ring_.size())
            head_ = 0;
        // The running sum is refreshed now and then, so that rounding does not build up.
        if (++pushes_ % Refresh == 0)
            Resum();
    }
    static constexpr unsigned long Refresh = 4096;
    double Sum() const { return sum_; }
    unsigned long Pushes() const { return pushes_; }
    // A full window again: its values value(0) (the oldest) to value(period - 1), their running
    // sum and the pushes so far.
    template <class Value> void Sync(Value value, double sum, unsigned long pushes)
    {
        for (size_t k = 0; k < ring_.size(); ++k)
            ring_[k] = value(k);
        head_ = 0;
        n_ = ring_.size();
        sum_ = sum;
        pushes_ = pushes;
    }
    size_t size() const { return n_; }
    double Mean() const { return sum_ / static_cast<double>(n_); }
    // Visits the values from the newest to the oldest.
    template <class F> void Each(F f) const
    {
        size_t idx = head_;
        for (size_t k = 0; k < n_; ++k) {
            idx = idx == 0 ? ring_.size() - 1 : idx - 1;
            f(ring_[idx]);
        }
    }
    double SumNewestFirst() const
    {
        double s = 0;
        Each([&](double v) { s += v; });
        return s;
    }

  private:
    void Resum() { sum_ = SumNewestFirst(); }
    std::vector<double> ring_;
    size_t head_ = 0, n_ = 0;
    double sum_ = 0;
    unsigned long pushes_ = 0;
};
} // namespace

namespace
{
// The average over one price code: `price(i)` the bar's price, 0 without one.
template <class Price>
int AverageOf(std::span<const double> close, int last, int period, bool exponential,
              std::span<double> out, Price price)
{
    const int start = PeriodStart(close, last, period);
    if (start < 0) {
        Fill(out);
        return -1;
    }
    // Each entry is written once: NaN up to the start, after the last and where a bar has no
    // price.
    std::fill(out.begin(), out.begin() + start, NoValue);
    std::fill(out.begin() + last + 1, out.end(), NoValue);
    double *o = out.data();
    if (exponential) {
        const double k = 2.0 / (period + 1);
        double ema = close[static_cast<size_t>(start)];
        for (int i = start; i <= last; ++i) {
            const double p = price(static_cast<size_t>(i));
            if (p == 0) {
                o[i] = NoValue;
                continue;
            }
            ema = ema + (p - ema) * k;
            o[i] = ema;
        }
        return start;
    }
    // The window of a bar holds the last `period` prices other than 0 up to it (those before
    // the start included). Over a stretch of bars whose prices and those of the `period` bars
    // before are all other than 0, the price leaving the window is that of the bar `period`
    // back: the same running sum, the same additions in the same order, straight from the
    // bars, the window's ring brought up to date at the stretch's end.
    Window w(period);
    const size_t window = static_cast<size_t>(period), first = static_cast<size_t>(start);
    const double full = static_cast<double>(window);
    size_t run = 0; // prices other than 0 in a row up to the bar before
    for (size_t i = 0; i <= static_cast<size_t>(last); ++i) {
        const double p = price(i);
        if (p != 0 && run >= window && w.size() == window) {
            double sum = w.Sum();
            unsigned long pushes = w.Pushes();
            size_t j = i;
            for (; j <= static_cast<size_t>(last); ++j) {
                const double q = price(j);
                if (q == 0)
                    break;
                sum = sum - price(j - window) + q;
                if (++pushes % Window::Refresh == 0) {
                    sum = 0;
                    for (size_t k = 0; k < window; ++k)
                        sum += price(j - k);
                }
                if (j >= first)
                    o[j] = sum / full;
            }
            w.Sync([&](size_t k) { return price(j - window + k); }, sum, pushes);
            run += j - i;
            i = j - 1;
            continue;
        }
        if (p != 0)
            w.Push(p);
        if (i >= first)
            o[i] = p == 0 ? NoValue : w.Mean();
        run = p != 0 ? run + 1 : 0;
    }
    return start;
}
} // namespace

int MovingAverage(const BarSpans &bars, int last, int priceCode, int period, bool exponential,
                  std::span<double> out)
{
    period = std::max(period, 1);
    const double *o = bars.open.data(), *h = bars.high.data(), *l = bars.low.data(),
                 *c = bars.close.data();
    const auto run = [&](auto price) {
        return AverageOf(bars.close, last, period, exponential, out,
                         [&](size_t i) { return c[i] == 0 ? 0.0 : price(i); });
    };
    // The price code is settled once, outside the loops over the bars.
    switch (priceCode) {
    case 2:
        return run([&](size_t i) { return l[i]; });
    case 3:
        return run([&](size_t i) { return h[i]; });
    case 4:
        return run([&](size_t i) { return (l[i] + h[i] + c[i]) * (1.0 / 3.0); });
    case 5:
        return run([&](size_t i) { return (l[i] + h[i]) * 0.5; });
    case 6:
        return run([&](size_t i) { return o[i]; });
    default:
        return run([&](size_t i) { return c[i]; });
    }
}

INDICATORS_WIDE int Bollinger(std::span<const double> close, int last, int period, double width,
                              std::span<double> middle, std::span<double> upper,
                              std::span<double> lower)
{
    period = std::max(period, 1);
    const int start = PeriodStart(close, last, period);
    if (start < 0) {
        Fill(middle);
        Fill(upper);
        Fill(lower);
        return -1;
    }
    // Every bar from the start to the last gets its values below; NaN before and after.
    for (std::span<double> line : {middle, upper, lower}) {
        std::fill(line.begin(), line.begin() + start, NoValue);
        std::fill(line.begin() + last + 1, line.end(), NoValue);
    }
    // The window of a bar holds its last `period` closes other than 0. The closes are taken a
    // chunk of bars at a time: `values` holds the chunk's closes other than 0 after those of
    // the earlier bars its windows reach back to, and their means and squared deviations are
    // summed newest first as a back-scan from each bar would sum them. Each step over a chunk
    // is a loop of its own that runs several bars to an instruction.
    const size_t window = static_cast<size_t>(period);
    const double full = static_cast<double>(window);
    constexpr size_t Chunk = 2048;
    std::vector<double> values(Chunk + window + 1), mean(Chunk), dev(Chunk);
    std::vector<int> valueBars(Chunk);
    size_t kept = 0, dropped = 0;
    double heldMean = 0, heldDev = 0;
    const double *c = close.data();
    double *mid = middle.data(), *up = upper.data(), *low = lower.data();
    const size_t bars = static_cast<size_t>(last) + 1;
    for (size_t begin = 0; begin < bars;) {
        const size_t end = std::min(bars, begin + Chunk);
        // Without a bar whose close is 0 in the chunk, value k is bar begin + k.
        size_t blanks = 0;
        for (size_t i = begin; i < end; ++i)
            blanks += c[i] == 0;
        const bool gapless = blanks == 0;
        size_t count = kept;
        if (gapless) {
            std::copy(c + begin, c + end, values.begin() + static_cast<std::ptrdiff_t>(kept));
            count += end - begin;
        } else {
            for (size_t i = begin; i < end; ++i) {
                if (c[i] == 0)
                    continue;
                valueBars[count - kept] = static_cast<int>(i);
                values[count++] = c[i];
            }
        }
        const size_t added = count - kept;
        const double *xs = values.data();
        // The windows near the first close are shorter.
        size_t head = 0;
        while (head < added && dropped + kept + head + 1 < window)
            ++head;
        const auto taken = [&](size_t k) {
            return static_cast<double>(std::min(window, dropped + kept + k + 1));
        };
        // Closes that any order adds up exactly are summed by running sums.
        const bool exact = detail::SumsExact(xs, count, window + detail::RunningTerms);
        if (exact)
            detail::RunningSums({xs, count}, kept, dropped, window, mean);
        else
            detail::NewestFirstSums<detail::Term::Value>({xs, count}, kept, dropped, window, mean);
        for (size_t k = 0; k < head; ++k)
            mean[k] /= taken(k);
        for (size_t k = head; k < added; ++k)
            mean[k] /= full;
        detail::NewestFirstSums<detail::Term::SquaredDistance>({xs, count}, kept, dropped, window,
                                                               dev, mean);
        for (size_t k = 0; k < head; ++k)
            dev[k] /= taken(k);
        for (size_t k = head; k < added; ++k)
            dev[k] /= full;
        // A window of equal closes has no deviation, whatever the rounding of its mean leaves
        // (an exact sum leaves none: its mean is the close). `run` counts the closes in a row
        // equal to each one, from those the chunk keeps of the chunk before.
        if (!exact) {
            size_t run = std::min<size_t>(kept, 1);
            while (run < kept && xs[kept - 1 - run] == xs[kept - 1])
                ++run;
            for (size_t k = 0; k < added; ++k) {
                const size_t j = kept + k;
                run = j > 0 && xs[j] == xs[j - 1] ? run + 1 : 1;
                dev[k] = run >= std::min(window, dropped + j + 1) ? 0 : dev[k];
            }
        }
        detail::ScaledRoots(dev.data(), added, width);
        // Each bar from the start: its own values, or those of the bar before when it has no
        // close.
        const size_t from = std::max(begin, static_cast<size_t>(start));
        if (gapless) {
            for (size_t i = from; i < end; ++i) {
                const double m = mean[i - begin], d = dev[i - begin];
                mid[i] = m;
                up[i] = m + d;
                low[i] = m - d;
            }
            if (added > 0) {
                heldMean = mean[added - 1];
                heldDev = dev[added - 1];
            }
        } else {
            size_t k = 0;
            for (size_t i = from; i < end; ++i) {
                while (k < added && static_cast<size_t>(valueBars[k]) < i)
                    ++k;
                if (k < added && static_cast<size_t>(valueBars[k]) == i) {
                    heldMean = mean[k];
                    heldDev = dev[k];
                }
                mid[i] = heldMean;
                up[i] = heldMean + heldDev;
                low[i] = heldMean - heldDev;
            }
        }
        const size_t keep = std::min(count, window);
        std::copy(values.begin() + static_cast<std::ptrdiff_t>(count - keep),
                  values.begin() + static_cast<std::ptrdiff_t>(count), values.begin());
        dropped += count - keep;
        kept = keep;
        begin = end;
    }
    return start;
}

int Keltner(const BarSpans &b, int last, int period, double width, std::span<double> middle,
            std::span<double> upper, std::span<double> lower)
{
    Fill(middle);
    Fill(upper);
    Fill(lower);
    period = std::max(period, 1);
    int start = -1;
    for (int i = 0; i <= last; ++i)
        if (b.close[static_cast<size_t>(i)] > 0) {
            start = i;
            break;
        }
    if (start < 0)
        return -1;
    const double p = period;
    double heldUp = b.close[static_cast<size_t>(start)], heldMid = heldUp, heldLow = heldUp;
    long count = 0;
    double average = 0, range = 0;
    const double k = 2.0 / (p + 1);
    for (int i = start; i <= last; ++i) {
        const size_t s = static_cast<size_t>(i);
        const double c = b.close[s];
        if (c != 0) {
            ++count;
            if (count <= period) {
                average += c;
                range += b.high[s] - b.low[s];
            }
            if (count == period) {
                average /= p;
                range /= p;
            }
            if (count >= period) {
                const double tp = (b.low[s] + b.high[s] + c) * (1.0 / 3.0);
                average = average + (tp - average) * k;
                range = (b.high[s] + (p - 1) * range - b.low[s]) / p;
            }
            if (average > 0 && count > 2L * period) {
                heldMid = middle[s] = average;
                heldUp = upper[s] = range * width + average;
                heldLow = lower[s] = average - range * width;
            }
        } else if (heldMid > 0) {
            upper[s] = heldUp;
            middle[s] = heldMid;
            lower[s] = heldLow;
        }
    }
    return start;
}

std::array<double, 7> FibonacciLevels(double high, double low)
{
    const double r = high - low;
    return {
        high,           low, high - r * 0.5, high - r * 1.618, low + r * 1.618, high - r * 0.618,
        low + r * 0.618};
}

int FibonacciAnchorBar(std::span<const double> dayNumbers, std::span<const int> barTimes,
                       double anchor)
{
    const double anchorDay = std::trunc(anchor);
    for (size_t b = 0; b < dayNumbers.size(); ++b) {
        const double day = std::trunc(dayNumbers[b]);
        if (day < anchorDay)
            continue;
        if (!barTimes.empty()) {
            const int hhmm = b < barTimes.size() ? (barTimes[b] & 0xFFFF) : 0;
            const double time = ((hhmm / 100) * 60 + hhmm % 100) / 1440.0;
            if (day + time < anchor)
                continue;
        }
        return static_cast<int>(b);
    }
    return -1;
}

} // namespace indicators
