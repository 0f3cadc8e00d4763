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
// The first bar above `period` (strictly) with a close above 0. A period of `last` bars or more
// leaves none (and is never counted on from, so the largest int is a period like any other).
int PeriodStart(std::span<const double> close, int last, int period)
{
    if (period >= last)
        return -1;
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
// over their number. Where every sum of the entries is exact in any order (`exact`, as
// detail::SumsExact finds it), running sums give the same bits; elsewhere each window is
// summed on its own, many positions to an instruction. xs keeps `window` entries before `kept`
// whenever any were dropped.
INDICATORS_WIDE void WindowMeans(const double *xs, size_t count, size_t kept, size_t dropped,
                                 size_t window, double *means, bool exact)
{
    const size_t added = count - kept;
    const std::span<double> out(means, added);
    if (exact) {
        detail::RunningSums<true>({xs, count}, kept, dropped, window, out);
        return;
    }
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
}
} // namespace

namespace
{
// Calls f with the price of a bar by price code, as StudyPrice gives it but for the close of
// 0, as a function of an accessor `at` that reads one bar (or two side by side) from a line;
// the code is settled once, outside the loops over the bars.
template <class F>
__attribute__((always_inline)) inline decltype(auto) WithPrice(const BarSpans &b, int code, F f)
{
    const double *o = b.open.data(), *h = b.high.data(), *l = b.low.data(), *c = b.close.data();
    switch (code) {
    case 2:
        return f([l](auto at) { return at(l); });
    case 3:
        return f([h](auto at) { return at(h); });
    case 4:
        return f([=](auto at) { return (at(l) + at(h) + at(c)) * (1.0 / 3.0); });
    case 5:
        return f([=](auto at) { return (at(l) + at(h)) * 0.5; });
    case 6:
        return f([o](auto at) { return at(o); });
    default:
        return f([c](auto at) { return at(c); });
    }
}

// A stretch of bars with a price between bars without one: its first bar, the place of its
// first price among the values, and its length.
struct Stretch {
    size_t bar, value, length;
};

// What ChunkPrices finds of a chunk's prices besides them.
struct ChunkFacts {
    // How many prices other than 0 there are, and how many stretches of bars they make.
    size_t count = 0, stretches = 0;
    // Their largest magnitude, NaN passed over.
    double top = 0;
    // Whether each times the scale asked for is a whole number (see detail::WholeBy).
    bool whole = true;
};

// The prices other than 0 of bars begin..end - 1 by price code, as StudyPrice gives them, into
// dst one after the other, their stretches of bars into `out` and what ChunkPrices finds of
// them by `scale`, in one pass two bars to an instruction (a pair with a bar without a price
// is closed up one bar at a time).
INDICATORS_WIDE ChunkFacts ChunkPrices(const BarSpans &b, int code, size_t begin, size_t end,
                                       double *dst, double scale, Stretch *out)
{
    using Bits = long long __attribute__((vector_size(16)));
    const double *c = b.close.data();
    return WithPrice(
        b, code, [&](auto price) __attribute__((always_inline)) {
            const long long m = 0x7fffffffffffffffLL;
            const Bits magnitude = {m, m};
            const double round = 0x1.8p52;
            const detail::Pair none = {}, scale2 = {scale, scale}, round2 = {round, round};
            detail::Pair top2 = {};
            Bits broken2 = {};
            ChunkFacts facts;
            // The stretch under way: its first bar and the place of its first price.
            size_t runBar = begin, runValue = 0, w = 0;
            const auto put = [&](size_t bar, double p) {
                if (p == 0) {
                    if (bar > runBar)
                        out[facts.stretches++] = {runBar, runValue, bar - runBar};
                    runBar = bar + 1;
                    runValue = w;
                    return;
                }
                dst[w++] = p;
            };
            size_t i = begin;
            for (; i + 2 <= end; i += 2) {
                const Bits blank = detail::LoadPair(c + i) == none;
                const detail::Pair raw =
                    price([i](const double *line) { return detail::LoadPair(line + i); });
                const detail::Pair p =
                    reinterpret_cast<detail::Pair>(reinterpret_cast<Bits>(raw) & ~blank);
                const Bits zero = p == none;
                if (zero[0] | zero[1]) {
                    put(i, p[0]);
                    put(i + 1, p[1]);
                } else {
                    std::memcpy(dst + w, &p, sizeof p);
                    w += 2;
                }
                const detail::Pair a =
                    reinterpret_cast<detail::Pair>(reinterpret_cast<Bits>(p) & magnitude);
                top2 = a > top2 ? a : top2;
                const detail::Pair y = p * scale2;
                broken2 |= (y + round2) - round2 != y;
            }
            facts.top = std::max(top2[0], top2[1]);
            long long broken = broken2[0] | broken2[1];
            for (; i < end; ++i) {
                const double p =
                    c[i] == 0 ? 0.0 : price([i](const double *line) { return line[i]; });
                put(i, p);
                const double a = std::abs(p);
                facts.top = a > facts.top ? a : facts.top;
                const double y = p * scale;
                broken |= (y + round) - round != y;
            }
            if (end > runBar)
                out[facts.stretches++] = {runBar, runValue, end - runBar};
            facts.count = w;
            facts.whole = broken == 0;
            return facts;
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
            const double p = c[i] == 0 ? 0.0 : price([i](const double *line) { return line[i]; });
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
    detail::CopyValues(values.data(), values.data() + (count - keep), keep);
    dropped += count - keep;
    kept = keep;
}

// The means of a chunk's values (ChunkPrices's) straight into the bars' entries o[bar], NaN on
// the bars begin..end - 1 between the stretches; by running sums, so for values whose sums are
// exact in any order only. xs keeps `window` values before `kept` whenever any were dropped.
INDICATORS_WIDE void StretchMeans(const double *xs, size_t kept, size_t dropped, size_t window,
                                  const Stretch *stretches, size_t count, size_t begin, size_t end,
                                  double *o)
{
    size_t bar = begin;
    double sum = 0;
    for (size_t t = 0; t < count; ++t) {
        const Stretch &r = stretches[t];
        std::fill(o + bar, o + r.bar, NoValue);
        const size_t from = kept + r.value;
        // The sum runs on from one stretch to the next: their values lie one after the other.
        sum = detail::RunningSums<true>({xs, from + r.length}, from, dropped, window,
                                        {o + r.bar, r.length}, t > 0 ? &sum : nullptr);
        bar = r.bar + r.length;
    }
    std::fill(o + bar, o + end, NoValue);
}
} // namespace

INDICATORS_WIDE int MovingAverage(const BarSpans &bars, int last, int priceCode, int period,
                                  bool exponential, std::span<double> out)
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
        ExponentialAverage(bars, priceCode, first, upTo, 2.0 / (period + 1.0), o);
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
    // The scale the prices of the next chunk are checked by, and the one by which the values
    // kept are known to be whole (0 for none).
    double scale = 0, keptBy = 0;
    for (size_t begin = 0; begin < upTo;) {
        const size_t end = std::min(upTo, begin + Chunk);
        double *xs = values.data();
        // The prices are checked in the pass that takes them by the scale of the last chunk
        // (prices move little from one chunk to the next), which holds for this chunk's own
        // scale where that is no smaller.
        const ChunkFacts facts =
            ChunkPrices(bars, priceCode, begin, end, xs + kept, scale, stretches.data());
        const size_t count = kept + facts.count, stretchCount = facts.stretches;
        // Whether every sum of the values is exact in any order.
        bool exact = false;
        const double top = std::max(facts.top, detail::LargestMagnitude(xs, kept));
        const double own = detail::ExactScale(top, window + detail::RunningTerms);
        if (top == 0) {
            exact = !detail::AnyNan(xs, count);
        } else if (own != 0) {
            // Not whole by the same scale is final; by another, the prices are checked again.
            const bool prices = (scale != 0 && own >= scale && facts.whole) ||
                                (own != scale && detail::WholeBy(xs + kept, count - kept, own));
            exact = prices &&
                    (kept == 0 || (keptBy != 0 && own >= keptBy) || detail::WholeBy(xs, kept, own));
        }
        // The values kept for the next chunk are whole by this scale.
        keptBy = exact ? own : 0;
        if (own != 0)
            scale = own;
        // A chunk wholly from the start with exact sums puts its means straight into the bars'
        // entries; the others go through `means`. A chunk before the start fills the windows
        // only.
        const size_t from = std::max(begin, first);
        if (exact && from == begin) {
            StretchMeans(xs, kept, dropped, window, stretches.data(), stretchCount, begin, end, o);
        } else {
            WindowMeans(xs, count, kept, dropped, window, means.data(), exact);
            // Each stretch's means, NaN on the bars between the stretches.
            size_t bar = std::min(from, end);
            for (size_t t = 0; t < stretchCount; ++t) {
                const Stretch &r = stretches[t];
                if (r.bar + r.length <= from)
                    continue;
                const size_t skip = from > r.bar ? from - r.bar : 0;
                std::fill(o + bar, o + r.bar + skip, NoValue);
                detail::CopyValues(o + r.bar + skip, means.data() + r.value + skip,
                                   r.length - skip);
                bar = r.bar + r.length;
            }
            std::fill(o + bar, o + end, NoValue);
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
            detail::CopyValues(values.data() + kept, c + begin, end - begin);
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
        const bool exact = detail::SumsExact(xs, count, window + detail::RunningTerms);
        WindowMeans(xs, count, kept, dropped, window, mean.data(), exact);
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
