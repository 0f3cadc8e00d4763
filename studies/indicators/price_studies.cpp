#include "price_studies.h"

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
        head_ = (head_ + 1) % ring_.size();
        // The running sum is refreshed now and then, so that rounding does not build up.
        if (++pushes_ % 4096 == 0)
            Resum();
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

int MovingAverage(const BarSpans &bars, int last, int priceCode, int period, bool exponential,
                  std::span<double> out)
{
    Fill(out);
    period = std::max(period, 1);
    const int start = PeriodStart(bars.close, last, period);
    if (start < 0)
        return -1;
    if (exponential) {
        const double k = 2.0 / (period + 1);
        double ema = bars.close[static_cast<size_t>(start)];
        for (int i = start; i <= last; ++i) {
            const double p = StudyPrice(bars, priceCode, i);
            if (p == 0)
                continue;
            ema = ema + (p - ema) * k;
            out[static_cast<size_t>(i)] = ema;
        }
        return start;
    }
    // The window at the start bar holds the last `period` prices before it.
    Window w(period);
    for (int j = 0; j < start; ++j) {
        const double q = StudyPrice(bars, priceCode, j);
        if (q != 0)
            w.Push(q);
    }
    for (int i = start; i <= last; ++i) {
        const double p = StudyPrice(bars, priceCode, i);
        if (p == 0)
            continue;
        w.Push(p);
        out[static_cast<size_t>(i)] = w.Mean();
    }
    return start;
}

int Bollinger(std::span<const double> close, int last, int period, double width,
              std::span<double> middle, std::span<double> upper, std::span<double> lower)
{
    Fill(middle);
    Fill(upper);
    Fill(lower);
    period = std::max(period, 1);
    const int start = PeriodStart(close, last, period);
    if (start < 0)
        return -1;
    Window w(period);
    for (int j = 0; j < start; ++j)
        if (close[static_cast<size_t>(j)] != 0)
            w.Push(close[static_cast<size_t>(j)]);
    double mean = 0, dev = 0;
    for (int i = start; i <= last; ++i) {
        const size_t s = static_cast<size_t>(i);
        if (close[s] != 0) {
            w.Push(close[s]);
            const double n = static_cast<double>(w.size());
            mean = w.SumNewestFirst() / n;
            double var = 0;
            bool equal = true;
            const double first = close[s];
            w.Each([&](double c) {
                var += (c - mean) * (c - mean);
                equal = equal && c == first;
            });
            // Equal closes have no deviation, whatever the rounding of their mean leaves.
            var = equal ? 0 : var / n;
            dev = var > 0 ? std::sqrt(var) * width : 0;
        }
        middle[s] = mean;
        upper[s] = mean + dev;
        lower[s] = mean - dev;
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
