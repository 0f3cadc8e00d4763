#include "price_studies.h"

#include "window_sums.h"

#include <algorithm>
#include <cstring>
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

// The means of the windows of the entries xs[kept] to xs[count - 1] into means[0..]: each the
// sum of the last min(window, dropped + position + 1) entries up to it, added from the newest,
// over their number. Entries whose every sum is exact in any order are summed by running sums,
// which give the same bits; the others window by window, many positions to an instruction. xs
// keeps `window` entries before `kept` whenever any were dropped. Returns whether the sums
// were exact.
INDICATORS_WIDE bool WindowMeans(const double *xs, size_t count, size_t kept, size_t dropped,
                                 size_t window, double *means)
{
    const size_t added = count - kept;
    const std::span<double> out(means, added);
    const bool exact = detail::SumsExact(xs, count, window + detail::RunningTerms);
    if (exact)
        detail::RunningSums({xs, count}, kept, dropped, window, out);
    else
        detail::NewestFirstSums<detail::Term::Value>({xs, count}, kept, dropped, window, out);
    // The windows near the first entry are shorter.
    size_t head = 0;
    while (head < added && dropped + kept + head + 1 < window)
        ++head;
    for (size_t k = 0; k < head; ++k)
        means[k] /= static_cast<double>(dropped + kept + k + 1);
    const double full = static_cast<double>(window);
    for (size_t k = head; k < added; ++k)
        means[k] /= full;
    return exact;
}
} // namespace

namespace
{
// The prices of bars begin..end - 1 by price code, as StudyPrice gives them, into dst; returns
// how many of them are 0. Several bars to an instruction.
template <class Price>
__attribute__((always_inline)) inline size_t PricesOf(const double *close, size_t begin, size_t end,
                                                      double *dst, Price price)
{
    size_t zeros = 0;
    for (size_t i = begin; i < end; ++i) {
        const double p = close[i] == 0 ? 0.0 : price(i);
        dst[i - begin] = p;
        zeros += p == 0;
    }
    return zeros;
}

// Calls f with the price of a bar by price code, as StudyPrice gives it but for the close of
// 0, as a function of the bar; the code is settled once, outside the loops over the bars.
template <class F>
__attribute__((always_inline)) inline decltype(auto) WithPrice(const BarSpans &b, int code, F f)
{
    const double *o = b.open.data(), *h = b.high.data(), *l = b.low.data(), *c = b.close.data();
    switch (code) {
    case 2:
        return f([l](size_t i) { return l[i]; });
    case 3:
        return f([h](size_t i) { return h[i]; });
    case 4:
        return f([=](size_t i) { return (l[i] + h[i] + c[i]) * (1.0 / 3.0); });
    case 5:
        return f([=](size_t i) { return (l[i] + h[i]) * 0.5; });
    case 6:
        return f([o](size_t i) { return o[i]; });
    default:
        return f([c](size_t i) { return c[i]; });
    }
}

INDICATORS_WIDE size_t ChunkPrices(const BarSpans &b, int code, size_t begin, size_t end,
                                   double *dst)
{
    return WithPrice(
        b, code, [&](auto price) __attribute__((always_inline)) {
            return PricesOf(b.close.data(), begin, end, dst, price);
        });
}

// The exponential average from bar `first` to upTo - 1, started at the close of `first` and
// moved by k at every bar with a price.
void ExponentialAverage(const BarSpans &b, int code, size_t first, size_t upTo, double k,
                        double *out)
{
    const double *c = b.close.data();
    WithPrice(b, code, [&](auto price) {
        double ema = c[first];
        for (size_t i = first; i < upTo; ++i) {
            const double p = c[i] == 0 ? 0.0 : price(i);
            if (p == 0) {
                out[i] = NoValue;
                continue;
            }
            ema = ema + (p - ema) * k;
            out[i] = ema;
        }
    });
}

// Keeps the last `window` of the `count` values at the front, for the windows of the next
// chunk: `kept` of them, `dropped` more before them.
void KeepWindow(std::vector<double> &values, size_t count, size_t window, size_t &kept,
                size_t &dropped)
{
    const size_t keep = std::min(count, window);
    std::copy(values.begin() + static_cast<std::ptrdiff_t>(count - keep),
              values.begin() + static_cast<std::ptrdiff_t>(count), values.begin());
    dropped += count - keep;
    kept = keep;
}

// A stretch of bars with a price between bars without one: its first bar, the place of its
// first price among the values, and its length.
struct Stretch {
    size_t bar, value, length;
};

// The `length` prices of bars begin.. at xs[kept..] closed up over those that are 0, a stretch
// at a time: `count` becomes the number of values, the stretches go to `out`. Returns their
// number.
INDICATORS_WIDE size_t CloseUp(double *xs, size_t kept, size_t length, size_t begin, Stretch *out,
                               size_t &count)
{
    const double *chunk = xs + kept;
    size_t stretches = 0;
    count = kept;
    for (size_t k = 0; k < length;) {
        const size_t z = detail::FirstZero(chunk, k, length);
        if (z > k) {
            std::memmove(xs + count, chunk + k, (z - k) * sizeof(double));
            out[stretches++] = {begin + k, count - kept, z - k};
            count += z - k;
        }
        k = z;
        while (k < length && chunk[k] == 0)
            ++k;
    }
    return stretches;
}
} // namespace

int MovingAverage(const BarSpans &bars, int last, int priceCode, int period, bool exponential,
                  std::span<double> out)
{
    period = std::max(period, 1);
    const std::span<const double> close = bars.close;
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
    const size_t window = static_cast<size_t>(period), first = static_cast<size_t>(start);
    const size_t upTo = static_cast<size_t>(last) + 1;
    if (exponential) {
        ExponentialAverage(bars, priceCode, first, upTo, 2.0 / (period + 1), o);
        return start;
    }
    // The prices are taken a chunk of bars at a time.
    constexpr size_t Chunk = 2048;
    // The window of a bar holds the last `period` prices other than 0 up to it (those before
    // the start included), added up from its newest price as a scan back from the bar adds
    // them. `values` holds a chunk's prices other than 0 after those of the earlier bars its
    // windows reach back to. Where every sum of them is exact in any order (prices on a tick),
    // running sums give the same bits; elsewhere each window is summed on its own, many bars
    // to an instruction. Either way a price reaches only the windows that hold it, so a NaN
    // price blanks those alone.
    std::vector<double> values(Chunk + window + 1), means(Chunk);
    std::vector<Stretch> stretches(Chunk);
    size_t kept = 0, dropped = 0;
    for (size_t begin = 0; begin < upTo;) {
        const size_t end = std::min(upTo, begin + Chunk), length = end - begin;
        double *xs = values.data();
        const size_t blanks = ChunkPrices(bars, priceCode, begin, end, xs + kept);
        size_t count = kept + length, stretchCount = 0;
        if (blanks != 0)
            stretchCount = CloseUp(xs, kept, length, begin, stretches.data(), count);
        // Without blank bars the means go straight to the bars' entries. A chunk before the
        // start fills the windows only.
        const size_t from = std::max(begin, first);
        const bool straight = blanks == 0 && from == begin;
        WindowMeans(xs, count, kept, dropped, window, straight ? o + begin : means.data());
        if (!straight && from < end) {
            if (blanks == 0) {
                std::copy(means.begin() + static_cast<std::ptrdiff_t>(from - begin),
                          means.begin() + static_cast<std::ptrdiff_t>(length), o + from);
            } else {
                // Each stretch's means, NaN on the bars between the stretches.
                size_t bar = from;
                for (size_t t = 0; t < stretchCount; ++t) {
                    const Stretch &r = stretches[t];
                    if (r.bar + r.length <= from)
                        continue;
                    const size_t skip = from > r.bar ? from - r.bar : 0;
                    std::fill(o + bar, o + r.bar + skip, NoValue);
                    std::copy(means.begin() + static_cast<std::ptrdiff_t>(r.value + skip),
                              means.begin() + static_cast<std::ptrdiff_t>(r.value + r.length),
                              o + r.bar + skip);
                    bar = r.bar + r.length;
                }
                std::fill(o + bar, o + end, NoValue);
            }
        }
        KeepWindow(values, count, window, kept, dropped);
        begin = end;
    }
    return start;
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
    // The value of each bar of a chunk with blank bars: that of its own close or the last one
    // before it in the chunk, -1 where none is.
    std::vector<long> valueOfBar(Chunk);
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
            double *xs = values.data();
            for (size_t i = begin; i < end; ++i) {
                xs[count] = c[i];
                count += c[i] != 0;
                valueOfBar[i - begin] = static_cast<long>(count - kept) - 1;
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
        const bool exact = WindowMeans(xs, count, kept, dropped, window, mean.data());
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
        } else {
            for (size_t i = from; i < end; ++i) {
                const long k = valueOfBar[i - begin];
                const double m = k < 0 ? heldMean : mean[static_cast<size_t>(k)];
                const double d = k < 0 ? heldDev : dev[static_cast<size_t>(k)];
                mid[i] = m;
                up[i] = m + d;
                low[i] = m - d;
            }
        }
        if (added > 0) {
            heldMean = mean[added - 1];
            heldDev = dev[added - 1];
        }
        KeepWindow(values, count, window, kept, dropped);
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
