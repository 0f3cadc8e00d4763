#include "range_oscillators.h"

#include "window_sums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace indicators
{
namespace
{
double AtLeastOne(double period)
{
    return period < 1 ? 1 : period;
}

// Momentum from bar `from` to end - 1, once `then` (the bar the bar before `from` was measured
// from) trails it by the full period: each bar with a close is measured from the next bar with
// a close after `then`, which moves there. Between two events (the bar reaching a blank bar,
// or the bar after `then` being blank) the bar trails `then` by a fixed distance, and such a
// stretch is done in blocks of bars the compiler runs several bars to an instruction, each
// noting whether it met a blank bar on the way. `then` meets the blank runs the bar passed
// later, in the same order, so they wait in a queue. Returns the number of bars with a close.
INDICATORS_WIDE size_t Differences(const double *close, double *out, size_t from, size_t end,
                                   size_t then)
{
    struct Run {
        size_t first, end;
    };
    std::vector<Run> runs;
    size_t head = 0;
    // The blank runs between `then` and the bar at the start.
    for (size_t j = then + 1; j < from;) {
        j = detail::FirstZero(close, j, from);
        const size_t first = j;
        while (j < from && close[j] == 0)
            ++j;
        if (j > first)
            runs.push_back({first, j});
    }
    constexpr size_t Block = 64;
    size_t done = 0;
    while (from < end) {
        // Up to the next bar whose `then` is followed by a blank bar, block by block until
        // one meets a blank bar.
        const size_t limit =
            head < runs.size() ? std::min(end, from + (runs[head].first - (then + 1))) : end;
        while (from < limit) {
            const size_t length = std::min(Block, limit - from);
            const double *now = close + from, *earlier = close + then + 1;
            double *o = out + from;
            size_t blanks = 0;
            for (size_t k = 0; k < length; ++k) {
                o[k] = detail::ZeroWhere(!(earlier[k] > 0), now[k] - earlier[k]);
                blanks += now[k] == 0;
            }
            const bool blank = blanks != 0;
            // Up to the blank bar the block's differences stand; from it on they are done
            // again.
            const size_t k = blank ? detail::FirstZero(now, 0, length) : length;
            from += k;
            then += k;
            done += k;
            if (blank)
                break;
        }
        if (from == end)
            break;
        if (close[from] == 0) {
            // Blank bars get no point and leave `then` where it is.
            const size_t first = from;
            while (from < end && close[from] == 0)
                out[from++] = NoPoint;
            runs.push_back({first, from});
            continue;
        }
        // The bar after `then` is blank: the bar is measured from the next one with a close,
        // the bar after the run (each run is whole: the bar before the start has a close).
        const size_t t = runs[head++].end;
        if (head == runs.size()) {
            runs.clear();
            head = 0;
        }
        out[from] = close[t] > 0 ? close[from] - close[t] : 0;
        then = t;
        ++from;
        ++done;
    }
    return done;
}

// The money flow index of each window from position `from` to to - 1 of the flows: 100 - 100 /
// (1 + up / down) of the window's sums of rising (`up`) and falling flows, each added from 0
// newest first; a window without a falling flow takes the ratio `r` of the last one with one,
// which moves on. index[k] is that of position from + k. `upSums` and `downSums` are room for
// to - from sums.
void PlainIndexes(const double *up, const double *down, size_t from, size_t to, size_t dropped,
                  size_t window, double *index, double &r, double *upSums, double *downSums)
{
    if (from >= to)
        return;
    detail::NewestFirstSums<detail::Term::Value>({up, to}, from, dropped, window,
                                                 {upSums, to - from});
    detail::NewestFirstSums<detail::Term::Value>({down, to}, from, dropped, window,
                                                 {downSums, to - from});
    const size_t added = to - from;
    size_t noFall = 0;
    for (size_t k = 0; k < added; ++k)
        noFall += downSums[k] == 0;
    if (noFall == 0) {
        // Every window holds a falling flow: each bar its own ratio.
        for (size_t k = 0; k < added; ++k)
            index[k] = 100 - 100 / (1 + upSums[k] / downSums[k]);
        r = upSums[added - 1] / downSums[added - 1];
        return;
    }
    for (size_t k = 0; k < added; ++k)
        index[k] = upSums[k] / downSums[k];
    for (size_t k = 0; k < added; ++k) {
        if (downSums[k] != 0)
            r = index[k];
        index[k] = r;
    }
    for (size_t k = 0; k < added; ++k)
        index[k] = 100 - 100 / (1 + index[k]);
}

#if INDICATORS_HAVE_AVX2
// PlainIndexes over full windows sixteen positions at a time, each window's two sums and its
// index in one go (the divisions run beside the additions of the next positions); returns the
// first position not done.
__attribute__((target("avx2"))) size_t WideIndexes(const double *up, const double *down, size_t c,
                                                   size_t to, size_t from, size_t window,
                                                   double *index, double &r)
{
    using detail::Quad;
    const Quad zero = {}, one = {1, 1, 1, 1}, hundred = {100, 100, 100, 100};
    for (; c + 16 <= to; c += 16) {
        Quad u0 = {}, u1 = {}, u2 = {}, u3 = {}, d0 = {}, d1 = {}, d2 = {}, d3 = {};
        for (size_t k = 0; k < window; ++k) {
            const Quad *pu = reinterpret_cast<const Quad *>(up + c - k);
            const Quad *pd = reinterpret_cast<const Quad *>(down + c - k);
            u0 += pu[0], u1 += pu[1], u2 += pu[2], u3 += pu[3];
            d0 += pd[0], d1 += pd[1], d2 += pd[2], d3 += pd[3];
        }
        const Quad ratios[4] = {u0 / d0, u1 / d1, u2 / d2, u3 / d3};
        Quad *o = reinterpret_cast<Quad *>(index + (c - from));
        const auto falls = (d0 == zero) | (d1 == zero) | (d2 == zero) | (d3 == zero);
        if (!(falls[0] | falls[1] | falls[2] | falls[3])) {
            for (int q = 0; q < 4; ++q)
                o[q] = hundred - hundred / (one + ratios[q]);
            r = ratios[3][3];
            continue;
        }
        // A window without a falling flow among them: one at a time.
        const Quad downs[4] = {d0, d1, d2, d3};
        for (int q = 0; q < 4; ++q)
            for (int j = 0; j < 4; ++j) {
                if (downs[q][j] != 0)
                    r = ratios[q][j];
                index[c - from + static_cast<size_t>(q * 4 + j)] = 100 - 100 / (1 + r);
            }
    }
    return c;
}
#endif

void FillNoPoint(std::span<double> out, size_t n)
{
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, out.size())),
              NoPoint);
}
} // namespace

StochasticKind StochasticKindOf(std::string_view type)
{
    switch (type.empty() ? 'A' : type.front()) {
    case 'F':
        return StochasticKind::Fast;
    case 'S':
        return StochasticKind::Smoothed;
    case 'E':
        return StochasticKind::Exponential;
    case 'A':
        return StochasticKind::Simple;
    default:
        return StochasticKind::Raw;
    }
}

char StochasticLetter(StochasticKind kind)
{
    switch (kind) {
    case StochasticKind::Fast:
        return 'F';
    case StochasticKind::Smoothed:
        return 'S';
    case StochasticKind::Exponential:
        return 'E';
    case StochasticKind::Raw:
        return '?';
    case StochasticKind::Simple:
        break;
    }
    return 'A';
}

INDICATORS_WIDE int Stochastic(std::span<const double> high, std::span<const double> low,
                               std::span<const double> close, int last, double period,
                               double period1, double period2, StochasticKind kind,
                               StochasticOut out)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), out.k.size(), out.d.size()});
    last = std::min(last, static_cast<int>(n) - 1);
    const double p = AtLeastOne(period), p1 = AtLeastOne(period1), p2 = AtLeastOne(period2);

    int start = 0;
    while (start <= last && !(close[static_cast<size_t>(start)] > 0 && start > p))
        ++start;
    if (start > last) {
        FillNoPoint(out.k, close.size());
        FillNoPoint(out.d, close.size());
        return 0;
    }
    // Every bar up to the last gets its point or NaN below; NaN after it.
    const size_t bars = static_cast<size_t>(last) + 1;
    for (std::span<double> line : {out.k, out.d})
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(bars),
                  line.begin() + static_cast<std::ptrdiff_t>(std::min(close.size(), line.size())),
                  NoPoint);

    // The windows count back over the bars with a close (other than 0). The bars are taken a
    // chunk at a time, each step over the chunk in a loop of its own: the highest highs and
    // lowest lows of the windows, the raw stochastic, the averages of it and of %K. Each
    // buffer holds the chunk's entries after those of the earlier bars its windows reach back
    // to (`kept` of them, `dropped` before those).
    const size_t window = detail::WindowLength(p, bars);
    // The raw stochastic of the recent bars (0 before `start` and on a bar of no range) for the
    // first average, and %K as the second one takes it: slowed once the bar has a point.
    const bool averaged = kind == StochasticKind::Fast || kind == StochasticKind::Simple;
    const size_t window1 = averaged ? detail::WindowLength(p1, bars) : 0;
    const size_t window2 = kind == StochasticKind::Simple ? detail::WindowLength(p2, bars) : 0;
    constexpr size_t Chunk = 2048;
    std::vector<double> highs(Chunk + window), lows(Chunk + window), ahead(Chunk + window),
        back(Chunk + window), raws(Chunk + window1), ks(Chunk + window2);
    std::vector<double> closes(Chunk), hh(Chunk), ll(Chunk), raw(Chunk), k1(Chunk), d1(Chunk);
    std::vector<int> slotBars(Chunk);
    std::vector<unsigned char> point(Chunk);
    size_t kept = 0, dropped = 0, kept1 = 0, dropped1 = 0, kept2 = 0, dropped2 = 0;
    int count = 0, points = 0;
    bool enough = false, direct = true;
    double s1 = 0, s2 = 0;
    const double *h = high.data(), *l = low.data(), *c = close.data();
    double *outK = out.k.data(), *outD = out.d.data();
    for (size_t begin = 0; begin < bars;) {
        const size_t end = std::min(bars, begin + Chunk);
        // Without a bar whose close is 0 in the chunk, slot k is bar begin + k.
        size_t blanks = 0;
        for (size_t i = begin; i < end; ++i)
            blanks += c[i] == 0;
        const bool identity = blanks == 0;
        if (direct && !identity) {
            // The first blank bar: from here on the buffers hold the slots, starting with the
            // last bars before the chunk.
            direct = false;
            kept = std::min(begin, window);
            dropped = begin - kept;
            std::copy(h + begin - kept, h + begin, highs.begin());
            std::copy(l + begin - kept, l + begin, lows.begin());
        }
        // The entries the windows read: the bars themselves while every bar has a close, else
        // the buffers.
        std::span<const double> xh, xl;
        size_t from = 0, gone = 0;
        const double *cs = c + begin;
        if (direct) {
            xh = {h, end};
            xl = {l, end};
            from = begin;
        } else {
            size_t slots = kept;
            if (identity) {
                std::copy(h + begin, h + end, highs.begin() + static_cast<std::ptrdiff_t>(kept));
                std::copy(l + begin, l + end, lows.begin() + static_cast<std::ptrdiff_t>(kept));
                slots += end - begin;
            } else {
                for (size_t i = begin; i < end; ++i) {
                    const size_t k = slots - kept;
                    highs[slots] = h[i];
                    lows[slots] = l[i];
                    closes[k] = c[i];
                    slotBars[k] = static_cast<int>(i);
                    slots += c[i] != 0;
                }
                cs = closes.data();
            }
            xh = {highs.data(), slots};
            xl = {lows.data(), slots};
            from = kept;
            gone = dropped;
        }
        const size_t added = xh.size() - from;
        detail::WindowExtremes<true>(xh, from, gone, window, hh, ahead, back);
        detail::WindowExtremes<false>(xl, from, gone, window, ll, ahead, back);
        // The raw stochastic of each bar from the start whose range is not 0 or less (a NaN
        // range or close gives a NaN one, which the windows that hold it carry); the slots
        // before the start come first.
        size_t before = 0;
        if (identity)
            before = static_cast<size_t>(start) > begin
                         ? std::min(added, static_cast<size_t>(start) - begin)
                         : 0;
        else
            while (before < added && slotBars[before] < start)
                ++before;
        for (size_t k = 0; k < before; ++k)
            raw[k] = 0;
        for (size_t k = before; k < added; ++k) {
            const double range = hh[k] - ll[k];
            const double r = (cs[k] - ll[k]) * 100 / range;
            raw[k] = range <= 0 ? 0 : r;
        }
        for (size_t k = before; k < added; ++k)
            point[k] = !(hh[k] - ll[k] <= 0);
        // A bar with a range is counted and gets a point once enough of them are counted; from
        // then on every one does.
        std::fill(point.begin(), point.begin() + static_cast<std::ptrdiff_t>(before), 0);
        size_t k = before;
        for (; k < added && !enough; ++k) {
            count += point[k];
            enough = !((count < p) | (count < p1) | (count < p2));
            point[k] &= enough;
        }
        for (; k < added; ++k)
            count += point[k];
        switch (kind) {
        case StochasticKind::Fast:
        case StochasticKind::Simple: {
            std::copy(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(added),
                      raws.begin() + static_cast<std::ptrdiff_t>(kept1));
            detail::NewestFirstSums<detail::Term::Value>({raws.data(), kept1 + added}, kept1,
                                                         dropped1, window1, d1);
            for (size_t k = 0; k < added; ++k)
                d1[k] /= p1;
            if (kind == StochasticKind::Fast) {
                std::copy(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(added),
                          k1.begin());
                break;
            }
            for (size_t k = 0; k < added; ++k) {
                k1[k] = d1[k];
                ks[kept2 + k] = point[k] ? d1[k] : raw[k];
            }
            detail::NewestFirstSums<detail::Term::Value>({ks.data(), kept2 + added}, kept2,
                                                         dropped2, window2, d1);
            for (size_t k = 0; k < added; ++k)
                d1[k] /= p2;
            break;
        }
        // The running values pass over a NaN raw stochastic, which would blank every later
        // value; its bar gets no point.
        case StochasticKind::Smoothed:
            for (size_t k = 0; k < added; ++k) {
                if (!point[k])
                    continue;
                if (std::isnan(raw[k])) {
                    k1[k] = d1[k] = NoPoint;
                    continue;
                }
                s1 = s1 - s1 / p1 + raw[k];
                k1[k] = s1 / p1;
                s2 = s2 - s2 / p2 + k1[k];
                d1[k] = s2 / p2;
            }
            break;
        case StochasticKind::Exponential:
            for (size_t k = 0; k < added; ++k) {
                if (!point[k])
                    continue;
                if (std::isnan(raw[k])) {
                    k1[k] = d1[k] = NoPoint;
                    continue;
                }
                s1 = s1 + 2 / (p1 + 1) * (raw[k] - s1);
                k1[k] = s1;
                s2 = s2 + 2 / (p2 + 1) * (k1[k] - s2);
                d1[k] = s2;
            }
            break;
        case StochasticKind::Raw:
            std::copy(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(added), k1.begin());
            std::fill(d1.begin(), d1.begin() + static_cast<std::ptrdiff_t>(added), 0.0);
            break;
        }
        // Each bar of the chunk: its point, or none.
        if (identity) {
            for (size_t k = 0; k < added; ++k) {
                outK[begin + k] = point[k] ? k1[k] : NoPoint;
                outD[begin + k] = point[k] ? d1[k] : NoPoint;
            }
        } else {
            std::fill(outK + begin, outK + end, NoPoint);
            std::fill(outD + begin, outD + end, NoPoint);
            for (size_t k = 0; k < added; ++k) {
                if (!point[k])
                    continue;
                outK[slotBars[k]] = k1[k];
                outD[slotBars[k]] = d1[k];
            }
        }
        // A point whose %K is NaN is none.
        for (size_t k = 0; k < added; ++k)
            points += point[k] && !std::isnan(k1[k]);
        // Keep what the windows of the next chunk reach back to.
        const auto keepLast = [](std::vector<double> &v, size_t filled, size_t keep) {
            keep = std::min(filled, keep);
            std::copy(v.begin() + static_cast<std::ptrdiff_t>(filled - keep),
                      v.begin() + static_cast<std::ptrdiff_t>(filled), v.begin());
            return keep;
        };
        if (!direct) {
            keepLast(lows, xl.size(), window);
            const size_t keep = keepLast(highs, xh.size(), window);
            dropped += xh.size() - keep;
            kept = keep;
        }
        if (averaged) {
            const size_t keep1 = keepLast(raws, kept1 + added, window1);
            dropped1 += kept1 + added - keep1;
            kept1 = keep1;
        }
        if (kind == StochasticKind::Simple) {
            const size_t keep2 = keepLast(ks, kept2 + added, window2);
            dropped2 += kept2 + added - keep2;
            kept2 = keep2;
        }
        begin = end;
    }
    return points;
}

INDICATORS_WIDE int Momentum(std::span<const double> close, int last, int period,
                             std::span<double> out)
{
    const size_t n = std::min(close.size(), out.size());
    last = std::min(last, static_cast<int>(n) - 1);
    period = std::max(period, 0);
    // `then` trails the bar by `period` bars with a close once that many have been seen (bar 0
    // before), each step moving it on to the next bar with a close: every bar is passed over
    // at most twice. Over a stretch without blank bars, from `then` to the bar, it trails by a
    // fixed distance, and such a stretch is done many bars at a time.
    const double *c = close.data();
    double *o = out.data();
    size_t then = 0;
    long seen = 0; // bars with a close before the bar
    int points = 0;
    const size_t bars = static_cast<size_t>(last + 1);
    for (size_t i = 0; i < bars;) {
        if (seen > period && static_cast<long>(i) > period) {
            // From here on every bar trails by the full period.
            points += static_cast<int>(Differences(c, o, i, bars, then));
            break;
        }
        if (c[i] == 0) {
            // A run of blank bars at once.
            while (i < bars && c[i] == 0)
                o[i++] = NoPoint;
            continue;
        }
        if (seen > period) {
            ++then;
            while (c[then] == 0)
                ++then;
        } else if (seen == period) {
            while (c[then] == 0)
                ++then;
        }
        ++seen;
        double diff = 0;
        if (static_cast<long>(i) > period && c[then] > 0)
            diff = c[i] - c[then];
        o[i] = diff;
        ++points;
        ++i;
    }
    std::fill(out.begin() + std::max(last + 1, 0),
              out.begin() + static_cast<std::ptrdiff_t>(std::min(close.size(), out.size())),
              NoPoint);
    return points;
}

INDICATORS_WIDE int MoneyFlow(std::span<const double> high, std::span<const double> low,
                              std::span<const double> close, std::span<const double> volume,
                              int last, double period, std::span<double> out)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), volume.size(), out.size()});
    last = std::min(last, static_cast<int>(n) - 1);
    const double p = AtLeastOne(period);
    int first = 0;
    while (first <= last && close[static_cast<size_t>(first)] == 0)
        ++first;
    if (first > last) {
        FillNoPoint(out, close.size());
        return 0;
    }
    // Every bar up to the last gets its index or NaN below; NaN after it.
    const size_t bars = static_cast<size_t>(last) + 1;
    const size_t head = static_cast<size_t>(std::max(first, 1));
    double *o = out.data();
    std::fill(o, o + head, NoPoint);
    std::fill(o + bars, o + std::min(close.size(), out.size()), NoPoint);
    // The window of a bar holds the flows of its last bars with a close after bar 0: a rising
    // bar's flow in `up`, a falling one's in `down`, 0 in the other. The first bar with a close
    // takes a place in the windows but has no typical price (0), like the bars without a close.
    // The bars are taken a chunk at a time, each step over the chunk in a loop of its own that
    // the compiler can run several bars to an instruction; each chunk keeps the flows of the
    // earlier bars its windows reach back to.
    const size_t window = detail::WindowLength(p, bars);
    constexpr size_t Chunk = 512;
    std::vector<double> up(Chunk + window), down(Chunk + window), upSums(Chunk), downSums(Chunk);
    std::vector<double> typical(Chunk + 1), ratio(Chunk);
    // A stretch of bars with a close: its first bar, the slot of its first flow, its length.
    struct Stretch {
        size_t bar, slot, length;
    };
    std::vector<Stretch> stretches(Chunk);
    size_t kept = 0, dropped = 0;
    // Before any falling flow the market has only risen: an unbounded ratio, an index of 100.
    double r = std::numeric_limits<double>::infinity();
    int points = 0;
    const double *h = high.data(), *l = low.data(), *c = close.data(), *v = volume.data();
    for (size_t begin = head; begin < bars;) {
        const size_t end = std::min(bars, begin + Chunk), count = end - begin;
        // typical[k + 1] is the typical price of bar begin + k, typical[0] that of the bar
        // before the chunk.
        {
            const double *hs = h + begin - 1, *ls = l + begin - 1, *cs = c + begin - 1;
            double *ts = typical.data();
            for (size_t k = 0; k <= count; ++k)
                ts[k] = detail::ZeroWhere(cs[k] == 0, (hs[k] + ls[k] + cs[k]) / 3);
        }
        for (size_t k = 0; k <= count && begin + k <= static_cast<size_t>(first) + 1; ++k)
            typical[k] = 0;
        // Without a bar whose close is 0 in the chunk, slot k is bar begin + k.
        size_t blanks = 0;
        for (size_t i = begin; i < end; ++i)
            blanks += c[i] == 0;
        const bool identity = blanks == 0;
        {
            double *u = up.data() + kept, *d = down.data() + kept;
            const double *vs = v + begin;
            for (size_t k = 0; k < count; ++k) {
                const double t = typical[k + 1], before = typical[k], flow = t * vs[k];
                u[k] = t > before ? flow : 0;
                d[k] = t < before ? flow : 0;
            }
        }
        size_t slots = kept + count, stretchCount = 0;
        if (!identity) {
            // The flows of the bars with a close closed up over the others, a stretch of bars
            // at a time.
            slots = kept;
            for (size_t i = begin; i < end;) {
                const size_t z = detail::FirstZero(c, i, end);
                if (z > i) {
                    const size_t at = kept + (i - begin);
                    detail::CopyValues(up.data() + slots, up.data() + at, z - i);
                    detail::CopyValues(down.data() + slots, down.data() + at, z - i);
                    stretches[stretchCount++] = {i, slots - kept, z - i};
                    slots += z - i;
                }
                i = z;
                while (i < end && c[i] == 0)
                    ++i;
            }
        }
        const size_t added = slots - kept;
        // The indexes go straight to the bars where slot k is bar begin + k.
        double *index = identity ? o + begin : ratio.data();
        // The windows near the first flow are shorter.
        size_t full = kept;
        while (full < slots && dropped + full + 1 < window)
            ++full;
        PlainIndexes(up.data(), down.data(), kept, full, dropped, window, index, r, upSums.data(),
                     downSums.data());
        size_t done = full;
#if INDICATORS_HAVE_AVX2
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            done = WideIndexes(up.data(), down.data(), done, slots, kept, window, index, r);
#endif
        PlainIndexes(up.data(), down.data(), done, slots, dropped, window, index + (done - kept), r,
                     upSums.data(), downSums.data());
        if (identity) {
            // The first bar with a close has no index.
            const size_t skip = begin <= static_cast<size_t>(first) ? 1 : 0;
            if (skip)
                o[begin] = NoPoint;
            points += static_cast<int>(added - skip);
        } else {
            // Each stretch's indexes but for the bars up to the first with a close, NaN on the
            // bars between the stretches.
            size_t bar = begin;
            for (size_t t = 0; t < stretchCount; ++t) {
                const Stretch &run = stretches[t];
                const size_t from = std::max(run.bar, static_cast<size_t>(first) + 1);
                const size_t upTo = run.bar + run.length;
                std::fill(o + bar, o + std::min(from, upTo), NoPoint);
                if (from < upTo) {
                    detail::CopyValues(o + from, ratio.data() + run.slot + (from - run.bar),
                                       upTo - from);
                    points += static_cast<int>(upTo - from);
                }
                bar = upTo;
            }
            std::fill(o + bar, o + end, NoPoint);
        }
        // Keep the last window flows at the front for the next chunk.
        const size_t keep = std::min(slots, window);
        detail::CopyValues(up.data(), up.data() + (slots - keep), keep);
        detail::CopyValues(down.data(), down.data() + (slots - keep), keep);
        dropped += slots - keep;
        kept = keep;
        begin = end;
    }
    return points;
}

} // namespace indicators
