#include "pane_indicators.h"

#include "window_sums.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace indicators
{
namespace
{
void Fill(std::span<double> out, size_t n, double v)
{
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, out.size())), v);
}

double AtLeastOne(double period)
{
    return period < 1 ? 1 : period;
}

// A lookback as an int: cut to a whole number of bars, and no larger than the largest int (a
// lookback that long is beyond every chart's bars anyway).
int Lookback(double bars)
{
    return bars < static_cast<double>(INT_MAX) ? static_cast<int>(bars) : INT_MAX;
}

// The bars a study may read: 0..last, inside every input.
int Bounded(int last, size_t n)
{
    return std::min(last, static_cast<int>(n) - 1);
}

double Capped(double v)
{
    return v > 75 ? 75 : v;
}
} // namespace

int LastBarWithClose(std::span<const double> close)
{
    int last = static_cast<int>(close.size()) - 1;
    while (last > 0 && !(close[static_cast<size_t>(last)] > 0))
        --last;
    return last;
}

// ---- RSI -----------------------------------------------------------------------------------

int RsiLookback(double period)
{
    return Lookback(std::trunc(AtLeastOne(period)) + 1);
}

int Rsi(std::span<const double> close, int last, double period, std::span<double> out)
{
    const size_t n = std::min(close.size(), out.size());
    last = Bounded(last, n);
    const double p = AtLeastOne(period);
    int start = 0;
    while (start <= last && close[static_cast<size_t>(start)] == 0)
        ++start;
    if (start > last) {
        Fill(out, close.size(), NoPoint);
        return 0;
    }
    // Each entry is written once: NaN up to the start, after the last and on a bar without a
    // close.
    Fill(out, static_cast<size_t>(start) + 1, NoPoint);
    std::fill(out.begin() + last + 1,
              out.begin() + static_cast<std::ptrdiff_t>(std::min(close.size(), out.size())),
              NoPoint);
    double prev = close[static_cast<size_t>(start)];
    double avgUp = 0, avgDown = 0; // the sums of the first changes, then the running averages
    int count = 0, points = 0;
    for (int b = start + 1; b <= last; ++b) {
        const double c = close[static_cast<size_t>(b)];
        if (c == 0) {
            out[static_cast<size_t>(b)] = NoPoint;
            continue;
        }
        ++count;
        const double up = c >= prev ? c - prev : 0;
        const double down = c >= prev ? 0 : prev - c;
        if (count < p) {
            avgUp += up;
            avgDown += down;
        } else if (count == p) {
            avgUp = (avgUp + up) / p;
            avgDown = (avgDown + down) / p;
        } else {
            avgUp = ((p - 1) * avgUp + up) / p;
            avgDown = ((p - 1) * avgDown + down) / p;
        }
        prev = c;
        // Without losses in the averages a market that gained shows 100; one that neither
        // gained nor lost shows 0.
        const double rsi = avgDown > 0 ? 100 - 100 / (avgUp / avgDown + 1) : avgUp > 0 ? 100 : 0;
        out[static_cast<size_t>(b)] = count > p ? rsi : 0;
        ++points;
    }
    return points;
}

// ---- Directional movement ------------------------------------------------------------------

int AdxLookback(double period)
{
    return Lookback(2 * std::trunc(AtLeastOne(period)));
}

INDICATORS_WIDE int Directional(std::span<const double> high, std::span<const double> low,
                                std::span<const double> close, int last, double period,
                                DirectionalOut out)
{
    const size_t n =
        std::min({high.size(), low.size(), close.size(), out.plusDI.size(), out.minusDI.size()});
    const bool withAdx = out.adx.size() >= n;
    const bool withAdxr = out.adxr.size() >= n;
    last = Bounded(last, n);
    const double p = AtLeastOne(period);

    int start = 0;
    while (start <= last && close[static_cast<size_t>(start)] == 0)
        ++start;
    // Every entry gets NaN but those of the bars with a point, each written once: the bars up
    // to the start and after the last here, the others as they are passed.
    const size_t head = start > last ? close.size() : static_cast<size_t>(start) + 1;
    const auto fill = [&](std::span<double> line, bool passed) {
        const size_t end = std::min(close.size(), line.size());
        std::fill(line.begin(),
                  line.begin() + static_cast<std::ptrdiff_t>(passed ? std::min(head, end) : end),
                  NoPoint);
        if (passed && static_cast<size_t>(last) + 1 < end)
            std::fill(line.begin() + last + 1, line.begin() + static_cast<std::ptrdiff_t>(end),
                      NoPoint);
    };
    fill(out.plusDI, true);
    fill(out.minusDI, true);
    fill(out.adx, withAdx);
    fill(out.adxr, withAdxr);
    if (start > last)
        return 0;
    // The ADX of each bar once it has settled (0 before, and on bars without a point); the
    // ADXR pairs a bar with one about `period` bars back: the bar `k` back, k the number of
    // such ADX values other than 0 before it (at most `period`), or one further when that one
    // is 0. So it needs the last ceil(period) + 1 of them, by bar, and their count.
    const size_t reach = static_cast<size_t>(std::ceil(std::min(p, static_cast<double>(n)))) + 2;
    const size_t mask = withAdxr ? detail::RingSize(reach) - 1 : 0;
    std::vector<double> work(mask + 1, 0.0);
    long settled = 0; // bars before this one whose ADX value is not 0
    double prevHigh = high[static_cast<size_t>(start)];
    double prevLow = low[static_cast<size_t>(start)];
    double prevClose = close[static_cast<size_t>(start)];
    // The totals of the true range and of the upward and downward movement.
    using Triple = double __attribute__((vector_size(32)));
    Triple totals = {};
    const Triple periods = {p, p, p, p};
    double adxT = 0;
    const double pm1 = p - 1;
    int count = 0, points = 0;
    double *plusDI = out.plusDI.data(), *minusDI = out.minusDI.data();
    for (int b = start + 1; b <= last; ++b) {
        const size_t i = static_cast<size_t>(b);
        const double h = high[i], l = low[i], c = close[i];
        work[i & mask] = 0;
        const auto noPoint = [&] {
            plusDI[i] = minusDI[i] = NoPoint;
            if (withAdx)
                out.adx[i] = NoPoint;
            if (withAdxr)
                out.adxr[i] = NoPoint;
        };
        if (c == 0) {
            noPoint();
            continue;
        }
        ++count;
        const double tr = std::max({h - l, std::abs(h - prevClose), std::abs(l - prevClose)});
        double up = 0, down = 0;
        if (h > prevHigh || l < prevLow) {
            up = h - prevHigh;
            down = prevLow - l;
        }
        if (up >= down)
            down = 0;
        else
            up = 0;
        // The three totals move side by side, each lane as its own total would alone.
        const Triple moves = {tr, up, down, 0};
        const Triple next = count <= p ? totals + moves : totals + moves - totals / periods;
        if (next[0] == 0) {
            // No range: the movement totals wait for the next bar.
            totals[0] = 0;
            noPoint();
            continue;
        }
        totals = next;
        const double trT = totals[0];
        const Triple shares = totals / Triple{trT, trT, trT, trT};
        const double plus = shares[1], minus = shares[2];
        if (count > p) {
            // Two movement totals of 0 carry no direction: DX 0.
            const double dx = plus + minus > 0 ? std::abs(plus - minus) / (plus + minus) * 100 : 0;
            if (count <= 2 * p) {
                adxT += dx;
                if (count == 2 * p)
                    adxT /= p;
            } else {
                adxT = (pm1 * adxT + dx) / p;
            }
        }
        plusDI[i] = Capped(plus * 100);
        minusDI[i] = Capped(minus * 100);
        // The ADX line shows 0 until the first average of DX is complete.
        if (withAdx)
            out.adx[i] = count >= 2 * p ? Capped(adxT) : 0;
        if (withAdxr) {
            const double settledAdx = count > 2 * p ? adxT : 0;
            work[i & mask] = settledAdx;
            double adxr = 0;
            if (count > 3 * p) {
                // The values before bar 0 never count: bar 0 has no ADX.
                long k = std::min<long>(settled, static_cast<long>(std::ceil(p)));
                if (k == p && work[(i - static_cast<size_t>(k)) & mask] == 0)
                    ++k;
                adxr = (settledAdx + work[(i - static_cast<size_t>(k)) & mask]) / 2;
            }
            out.adxr[i] = Capped(adxr);
            settled += settledAdx != 0;
        }
        prevHigh = h;
        prevLow = l;
        prevClose = c;
        ++points;
    }
    return points;
}

// ---- CCI -----------------------------------------------------------------------------------

int CciLookback(double period)
{
    return Lookback(std::trunc(AtLeastOne(period)) + 1);
}

int Cci(std::span<const double> high, std::span<const double> low, std::span<const double> close,
        int last, double period, int maPeriod, CciOut out)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), out.cci.size()});
    Fill(out.cci, close.size(), NoPoint);
    Fill(out.average, close.size(), NoPoint);
    last = Bounded(last, n);
    const double p = AtLeastOne(period);
    int first = 0;
    while (first <= last && !(close[static_cast<size_t>(first)] > 0))
        ++first;
    if (first > last)
        return 0;

    // The bars are taken a chunk at a time. `typical` holds the typical prices of the bars with
    // a close (other than 0) of the chunk after those of the earlier bars the chunk's windows
    // reach back to; `values` likewise the unclipped CCI values other than 0 the average adds
    // up (bar 0 and the bars up to `period` count as 0).
    constexpr size_t Chunk = 1024;
    const size_t bars = static_cast<size_t>(last) + 1;
    const size_t window = detail::WindowLength(p, bars);
    const bool withAverage = out.average.size() >= n && maPeriod > 0;
    const size_t maWindow = withAverage ? detail::WindowLength(maPeriod, bars) : 0;
    std::vector<double> typical, values;
    size_t typicalDropped = 0, valuesDropped = 0;
    std::vector<int> chunkBars;
    // How many typical prices in a row, up to each bar of the chunk, are equal to its own. The
    // mean of a window of equal prices may come out a rounding away from them, which would make
    // a deviation of rounding noise and a CCI of +-66.7 for a flat market; its deviation is 0.
    std::vector<size_t> equalRun;
    size_t run = 0;
    double previous = 0;
    std::vector<size_t> valuesUpTo; // values counted up to each bar of the chunk, from the start
    std::vector<double> mean(Chunk), deviation(Chunk), sums(Chunk);
    double lastSum = 0; // the sum of the last values of the chunks before
    int points = 0;
    for (int b = 0; b <= last;) {
        const size_t from = typical.size();
        chunkBars.clear();
        equalRun.clear();
        for (; b <= last && chunkBars.size() < Chunk; ++b) {
            const size_t i = static_cast<size_t>(b);
            if (close[i] == 0)
                continue;
            const double t = (high[i] + low[i] + close[i]) * (1.0 / 3);
            run = run > 0 && t == previous ? run + 1 : 1;
            previous = t;
            typical.push_back(t);
            chunkBars.push_back(b);
            equalRun.push_back(run);
        }
        const auto taken = [&](size_t j) {
            return static_cast<double>(std::min(window, typicalDropped + from + j + 1));
        };
        detail::NewestFirstSums<detail::Term::Value>(typical, from, typicalDropped, window, mean);
        for (size_t j = 0; j < chunkBars.size(); ++j)
            mean[j] /= taken(j);
        detail::NewestFirstSums<detail::Term::Distance>(typical, from, typicalDropped, window,
                                                        deviation, mean);

        const size_t valuesFrom = values.size();
        valuesUpTo.clear();
        for (size_t j = 0; j < chunkBars.size(); ++j) {
            const int bar = chunkBars[j];
            if (bar >= first) {
                const double dev =
                    static_cast<double>(equalRun[j]) >= taken(j) ? 0 : deviation[j] / taken(j);
                const double cci = dev == 0 ? 0 : (typical[from + j] - mean[j]) * 100 / (1.5 * dev);
                out.cci[static_cast<size_t>(bar)] = std::clamp(cci, -200.0, 200.0);
                if (bar > p && cci != 0 && withAverage)
                    values.push_back(cci);
                ++points;
            }
            valuesUpTo.push_back(values.size());
        }
        if (withAverage) {
            detail::NewestFirstSums<detail::Term::Value>(values, valuesFrom, valuesDropped,
                                                         maWindow, sums);
            for (size_t j = 0; j < chunkBars.size(); ++j) {
                const int bar = chunkBars[j];
                if (bar < first)
                    continue;
                const size_t k = valuesUpTo[j];
                const double sum = k > valuesFrom ? sums[k - 1 - valuesFrom] : lastSum;
                out.average[static_cast<size_t>(bar)] = sum / maPeriod;
            }
            if (values.size() > valuesFrom)
                lastSum = sums[values.size() - 1 - valuesFrom];
        }
        // Keep what the windows of the next chunk reach back to.
        const auto keepLast = [](std::vector<double> &v, size_t &dropped, size_t keep) {
            if (v.size() <= keep)
                return;
            const size_t cut = v.size() - keep;
            v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(cut));
            dropped += cut;
        };
        keepLast(typical, typicalDropped, window - 1);
        if (withAverage)
            keepLast(values, valuesDropped, maWindow - 1);
    }
    return points;
}

// ---- MACD ----------------------------------------------------------------------------------

int MacdLookback(int fastPeriod, int slowPeriod)
{
    return Lookback(2.0 * std::max({fastPeriod, slowPeriod, 1}));
}

int Macd(std::span<const double> close, int last, int fastPeriod, int slowPeriod, MacdOut out)
{
    const size_t n = std::min({close.size(), out.macd.size(), out.signal.size(), out.drawn.size()});
    Fill(out.macd, close.size(), 0);
    Fill(out.signal, close.size(), 0);
    Fill(out.drawn, close.size(), NoPoint);
    last = Bounded(last, n);
    const double p1 = std::max(fastPeriod, 1), p2 = std::max(slowPeriod, 1);
    double fast = 0, slow = 0, signal = 0;
    for (int b = 0; b <= last; ++b) {
        const size_t i = static_cast<size_t>(b);
        const double c = close[i];
        if (c == 0)
            continue;
        if (fast == 0 && slow == 0) {
            fast = slow = c;
        } else {
            fast += (c - fast) * 2 / (p1 + 1);
            slow += (c - slow) * 2 / (p2 + 1);
        }
        out.macd[i] = fast - slow;
        signal = signal == 0 ? out.macd[i] : signal + (out.macd[i] - signal) * 0.2;
        out.signal[i] = signal;
    }
    int count = 0, points = 0;
    for (int b = 0; b <= last; ++b) {
        const size_t i = static_cast<size_t>(b);
        if (close[i] == 0)
            continue;
        ++count;
        if (count > 2 * p1 && count > 2 * p2) {
            out.drawn[i] = 1;
            ++points;
        }
    }
    return points;
}

} // namespace indicators
