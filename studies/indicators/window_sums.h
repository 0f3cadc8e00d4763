#pragma once
// Sliding windows over the last entries of a series, for the indicators that work over the last
// `period` bars with a close: sums, the highest and lowest value, and the recent values.
//
// Sums are added the way a back-scan from each bar adds them: from 0, the newest entry first.
// Every position keeps its own order of additions, so the results are the same to the last bit
// as those of the back-scan; what makes it fast is that sixteen positions are summed side by
// side, two to a vector operation, their additions independent of each other, over entries
// that lie next to each other in a small buffer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

// A computation whose loops run several bars to an instruction is also compiled for the wider
// vector instructions of newer processors; the one the processor running it has is picked at
// load time. Only AVX2 is asked for, not FMA: fused multiply-adds would round differently.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define INDICATORS_WIDE __attribute__((target_clones("avx2", "default")))
#define INDICATORS_HAVE_AVX2 1
#else
#define INDICATORS_WIDE
#define INDICATORS_HAVE_AVX2 0
#endif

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

// What a window sum adds up for each entry v: v itself, or its distance |v - m| or squared
// distance (v - m)^2 from the position's own centre m.
enum class Term { Value, Distance, SquaredDistance };

// 0 where `zero` holds, else v, without a branch (so that a loop of it runs several entries
// to an instruction: a division that gives v is not left out where it is not needed).
inline double ZeroWhere(bool zero, double v)
{
    unsigned long long bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= static_cast<unsigned long long>(zero) - 1;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Two doubles side by side, one per position: each operation on them rounds as the same
// operation on each alone, so sums taken two positions at a time are the scalar sums.
using Pair = double __attribute__((vector_size(16)));

// Four doubles side by side, read and written in place at any double's address (the windows
// start at every entry). The alignment is declared on a typedef: on an alias declared with
// `using`, one compiler keeps the vector's own 32 bytes and then loads as if every address had
// them.
typedef double Quad __attribute__((vector_size(32), aligned(8), may_alias));
typedef long long QuadBits __attribute__((vector_size(32), aligned(8), may_alias));
static_assert(alignof(Quad) == alignof(double) && alignof(QuadBits) == alignof(double));

inline Pair LoadPair(const double *p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <Term T> inline double TermOf(double v, double m)
{
    if constexpr (T == Term::Value)
        return v;
    else if constexpr (T == Term::Distance)
        return std::abs(m - v);
    else
        return (v - m) * (v - m);
}

template <Term T> inline Pair TermOf(Pair v, Pair m)
{
    if constexpr (T == Term::Value) {
        return v;
    } else if constexpr (T == Term::Distance) {
        using Bits = long long __attribute__((vector_size(16)));
        const Bits magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
        return reinterpret_cast<Pair>(reinterpret_cast<Bits>(m - v) & magnitude);
    } else {
        return (v - m) * (v - m);
    }
}

#if INDICATORS_HAVE_AVX2
// ScaledRoots four entries to an instruction; returns the first entry not done.
__attribute__((target("avx2"))) inline size_t WideScaledRoots(double *v, size_t n, double factor)
{
    using Bits = QuadBits;
    const Quad zero = {}, one = {1, 1, 1, 1}, f = {factor, factor, factor, factor};
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        Quad *p = reinterpret_cast<Quad *>(v + k);
        const Quad x = *p;
        const Bits positive = x > zero;
        const Quad safe = reinterpret_cast<Quad>((reinterpret_cast<Bits>(x) & positive) |
                                                 (reinterpret_cast<Bits>(one) & ~positive));
        const Quad root = __builtin_ia32_sqrtpd256(safe) * f;
        *p = reinterpret_cast<Quad>(reinterpret_cast<Bits>(root) & positive);
    }
    return k;
}
#endif

// Each v[k] above 0 becomes sqrt(v[k]) * factor, every other (0, below 0, NaN) 0: several
// entries to an instruction where the processor has them (the roots are rounded as std::sqrt
// rounds).
inline void ScaledRoots(double *v, size_t n, double factor)
{
    size_t k = 0;
#if INDICATORS_HAVE_AVX2
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        k = WideScaledRoots(v, n, factor);
#endif
#if defined(__SSE2__) && defined(__GNUC__)
    using Bits = long long __attribute__((vector_size(16)));
    const Pair zero = {}, one = {1, 1}, f = {factor, factor};
    for (; k + 2 <= n; k += 2) {
        const Pair x = LoadPair(v + k);
        const Bits positive = x > zero;
        const Pair safe = reinterpret_cast<Pair>((reinterpret_cast<Bits>(x) & positive) |
                                                 (reinterpret_cast<Bits>(one) & ~positive));
        const Pair root = __builtin_ia32_sqrtpd(safe) * f;
        const Pair kept = reinterpret_cast<Pair>(reinterpret_cast<Bits>(root) & positive);
        std::memcpy(v + k, &kept, sizeof kept);
    }
#endif
    for (; k < n; ++k)
        v[k] = v[k] > 0 ? std::sqrt(v[k]) * factor : 0;
}

#if INDICATORS_HAVE_AVX2
// Thirty-two positions at a time, from c on, each taking `window` entries; returns the first
// position not done.
template <Term T>
__attribute__((target("avx2"))) size_t WideSums(const double *xs, const double *ms, size_t c,
                                                size_t n, size_t from, size_t window, double *out)
{
    using Bits = QuadBits;
    const Bits magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL,
                            0x7fffffffffffffffLL};
    for (; c + 32 <= n; c += 32) {
        const size_t j = c - from;
        Quad m0 = {}, m1 = {}, m2 = {}, m3 = {}, m4 = {}, m5 = {}, m6 = {}, m7 = {};
        if constexpr (T != Term::Value) {
            const Quad *m = reinterpret_cast<const Quad *>(ms + j);
            m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6];
            m7 = m[7];
        }
        Quad s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
        for (size_t k = 0; k < window; ++k) {
            const Quad *p = reinterpret_cast<const Quad *>(xs + c - k);
            if constexpr (T == Term::Value) {
                s0 += p[0], s1 += p[1], s2 += p[2], s3 += p[3];
                s4 += p[4], s5 += p[5], s6 += p[6], s7 += p[7];
            } else if constexpr (T == Term::Distance) {
                s0 += reinterpret_cast<Quad>(reinterpret_cast<Bits>(m0 - p[0]) & magnitude);
                s1 += reinterpret_cast<Quad>(reinterpret_cast<Bits>(m1 - p[1]) & magnitude);
                s2 += reinterpret_cast<Quad>(reinterpret_cast<Bits>(m2 - p[2]) & magnitude);
                s3 += reinterpret_cast<Quad>(reinterpret_cast<Bits>(m3 - p[3]) & magnitude);
                s4 += reinterpret_cast<Quad>(reinterpret_cast<Bits>(m4 - p[4]) & magnitude);
                s5 += reinterpret_cast<Quad>(reinterpret_cast<Bits>(m5 - p[5]) & magnitude);
                s6 += reinterpret_cast<Quad>(reinterpret_cast<Bits>(m6 - p[6]) & magnitude);
                s7 += reinterpret_cast<Quad>(reinterpret_cast<Bits>(m7 - p[7]) & magnitude);
            } else {
                const Quad d0 = p[0] - m0, d1 = p[1] - m1, d2 = p[2] - m2, d3 = p[3] - m3;
                const Quad d4 = p[4] - m4, d5 = p[5] - m5, d6 = p[6] - m6, d7 = p[7] - m7;
                s0 += d0 * d0, s1 += d1 * d1, s2 += d2 * d2, s3 += d3 * d3;
                s4 += d4 * d4, s5 += d5 * d5, s6 += d6 * d6, s7 += d7 * d7;
            }
        }
        Quad *o = reinterpret_cast<Quad *>(out + j);
        o[0] = s0, o[1] = s1, o[2] = s2, o[3] = s3, o[4] = s4, o[5] = s5, o[6] = s6, o[7] = s7;
    }
    return c;
}
#endif

// For every position c of x from `from` on: out[c - from] = t(x[c]) + t(x[c - 1]) + ... over
// min(window, dropped + c + 1) entries, added from 0 newest first, t the term of T with the
// centre centre[c - from] (read by the distances only). `dropped` entries came before x[0];
// x keeps at least window - 1 entries before `from` whenever any were dropped.
template <Term T>
void NewestFirstSums(std::span<const double> x, size_t from, size_t dropped, size_t window,
                     std::span<double> out, std::span<const double> centre = {})
{
    const size_t n = x.size();
    const auto taken = [&](size_t c) { return std::min(window, dropped + c + 1); };
    const double *xs = x.data();
    const double *ms = centre.data();
    const auto m = [&](size_t j) { return T == Term::Value ? 0.0 : ms[j]; };
    size_t c = from;
    // Near the start the windows are shorter: one position at a time.
    for (; c < n && taken(c) < window; ++c) {
        double s = 0;
        for (size_t k = 0; k < taken(c); ++k)
            s += TermOf<T>(xs[c - k], m(c - from));
        out[c - from] = s;
    }
#if INDICATORS_HAVE_AVX2
    // On a processor with AVX2, thirty-two positions at a time in eight vectors of four.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        c = WideSums<T>(xs, ms, c, n, from, window, out.data());
#endif
    // Sixteen positions at a time, in eight pairs whose additions are independent of each
    // other (each in a register of its own).
    constexpr size_t Lanes = 16;
    for (; c + Lanes <= n; c += Lanes) {
        const size_t j = c - from;
        Pair m0 = {}, m1 = {}, m2 = {}, m3 = {}, m4 = {}, m5 = {}, m6 = {}, m7 = {};
        if constexpr (T != Term::Value) {
            const double *m = ms + j;
            m0 = LoadPair(m), m1 = LoadPair(m + 2), m2 = LoadPair(m + 4), m3 = LoadPair(m + 6);
            m4 = LoadPair(m + 8), m5 = LoadPair(m + 10), m6 = LoadPair(m + 12);
            m7 = LoadPair(m + 14);
        }
        Pair s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
        for (size_t k = 0; k < window; ++k) {
            const double *p = xs + c - k;
            s0 += TermOf<T>(LoadPair(p), m0);
            s1 += TermOf<T>(LoadPair(p + 2), m1);
            s2 += TermOf<T>(LoadPair(p + 4), m2);
            s3 += TermOf<T>(LoadPair(p + 6), m3);
            s4 += TermOf<T>(LoadPair(p + 8), m4);
            s5 += TermOf<T>(LoadPair(p + 10), m5);
            s6 += TermOf<T>(LoadPair(p + 12), m6);
            s7 += TermOf<T>(LoadPair(p + 14), m7);
        }
        const Pair sums[] = {s0, s1, s2, s3, s4, s5, s6, s7};
        std::memcpy(&out[j], sums, sizeof sums);
    }
    for (; c < n; ++c) {
        double s = 0;
        for (size_t k = 0; k < window; ++k)
            s += TermOf<T>(xs[c - k], m(c - from));
        out[c - from] = s;
    }
}

// Whether any of the n values is NaN, two to an instruction.
inline bool AnyNan(const double *x, size_t n)
{
    using Bits = long long __attribute__((vector_size(16)));
    Bits nan = {};
    size_t k = 0;
    for (; k + 2 <= n; k += 2) {
        const Pair v = LoadPair(x + k);
        nan |= v != v;
    }
    bool any = nan[0] | nan[1];
    for (; k < n; ++k)
        any |= std::isnan(x[k]);
    return any;
}

// The first of x[k], x[k + 1], ... x[n - 1] that is 0, or n when none is; eight entries to an
// instruction where none is.
inline size_t FirstZero(const double *x, size_t k, size_t n)
{
    using Bits = long long __attribute__((vector_size(16)));
    const Pair none = {};
    for (; k + 8 <= n; k += 8) {
        const Bits zero = (LoadPair(x + k) == none) | (LoadPair(x + k + 2) == none) |
                          (LoadPair(x + k + 4) == none) | (LoadPair(x + k + 6) == none);
        if (zero[0] | zero[1])
            break;
    }
    while (k < n && x[k] != 0)
        ++k;
    return k;
}

// The largest magnitude among the n values, NaN passed over (0 when there are none), eight
// values to an iteration.
inline double LargestMagnitude(const double *x, size_t n)
{
    using Bits = long long __attribute__((vector_size(16)));
    const long long m = 0x7fffffffffffffffLL;
    const Bits magnitude = {m, m};
    const auto abs = [&](const double *p) {
        Bits b;
        std::memcpy(&b, p, sizeof b);
        return reinterpret_cast<Pair>(b & magnitude);
    };
    Pair t0 = {}, t1 = {}, t2 = {}, t3 = {};
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const Pair a0 = abs(x + k), a1 = abs(x + k + 2), a2 = abs(x + k + 4), a3 = abs(x + k + 6);
        t0 = a0 > t0 ? a0 : t0;
        t1 = a1 > t1 ? a1 : t1;
        t2 = a2 > t2 ? a2 : t2;
        t3 = a3 > t3 ? a3 : t3;
    }
    t0 = t1 > t0 ? t1 : t0;
    t2 = t3 > t2 ? t3 : t2;
    t0 = t2 > t0 ? t2 : t0;
    double top = std::max(t0[0], t0[1]);
    for (; k < n; ++k) {
        const double a = std::abs(x[k]);
        top = a > top ? a : top;
    }
    return top;
}

// The scale by which each of a set of values must be a whole number for every sum of at most
// `terms` of them to be exact (see SumsExact), from their largest magnitude `top` above 0; 0
// where there is none (far towards the ends of the range of doubles, an infinity, NaN). A value
// that is whole by one scale is whole by every larger one (the scales are powers of two).
inline double ExactScale(double top, size_t terms)
{
    if (!(top < 0x1p900 && top > 0x1p-900))
        return 0;
    int e = 0;
    std::frexp(top * static_cast<double>(std::max<size_t>(terms, 4)), &e);
    // The finest step allowed is 2^(e - 53).
    return std::ldexp(1.0, 53 - e);
}

// Whether each of the n values times `scale` is a whole number, which the rounding to a whole
// number by adding and taking away 1.5 x 2^52 leaves unchanged (for quotients of at most 2^51
// in magnitude; a NaN is not left unchanged).
inline bool WholeBy(const double *x, size_t n, double scale)
{
    const double round = 0x1.8p52;
    // Two pairs at a time (pairs, not wider vectors, so that a processor without them is not
    // given a slow way round).
    using Bits = long long __attribute__((vector_size(16)));
    const Pair scale2 = {scale, scale}, round2 = {round, round};
    Bits broken2 = {};
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const Pair y0 = LoadPair(x + k) * scale2, y1 = LoadPair(x + k + 2) * scale2;
        broken2 |= ((y0 + round2) - round2 != y0) | ((y1 + round2) - round2 != y1);
    }
    long long broken = broken2[0] | broken2[1];
    for (; k < n; ++k) {
        const double y = x[k] * scale;
        broken |= (y + round) - round != y;
    }
    return broken == 0;
}

// Whether any sum of at most `terms` of the values, added in any order, is exact: every value
// is a whole multiple of one power of two 2^q, and terms x (the largest magnitude, `top`) stays
// within 2^(53 + q), so that every partial sum is a whole multiple of 2^q that a double holds
// exactly. Prices as the readers deliver them (floats on a tick) and whole volumes pass;
// values with every bit of the mantissa in use, such as a third of a sum, do not. NaN and
// infinities fail.
inline bool SumsExact(const double *x, size_t n, size_t terms, double top)
{
    if (top == 0) {
        // Zeros, or NaN among them.
        return !AnyNan(x, n);
    }
    const double scale = ExactScale(top, terms);
    return scale != 0 && WholeBy(x, n, scale);
}

inline bool SumsExact(const double *x, size_t n, size_t terms)
{
    return SumsExact(x, n, terms, LargestMagnitude(x, n));
}

// Copies n values from `from` to `to`, which lies at or below `from` where the two overlap. A
// plain loop of four at a time: the library's copy takes a slow way on some processors for
// copies of a few kilobytes, and for ranges a few values apart.
inline void CopyValues(double *to, const double *from, size_t n)
{
    if (to == from)
        return;
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const Quad v = *reinterpret_cast<const Quad *>(from + k);
        *reinterpret_cast<Quad *>(to + k) = v;
    }
    for (; k < n; ++k)
        to[k] = from[k];
}

// The number of terms RunningSums adds in one sum at most, beyond the window.
inline constexpr size_t RunningTerms = 8;

// For every position c of x from `from` on: out[c - from] = the sum of the last min(window,
// dropped + c + 1) entries up to x[c] (over their number with Mean), by running sums: once the
// windows are full, each position adds to the sum four positions back the differences of its
// last four entries from those leaving the window, four positions side by side. To the last
// bit the sums of NewestFirstSums when SumsExact(x, window + RunningTerms) holds (every sum of
// at most that many terms is then exact, whatever the order). x keeps at least `window`
// entries before `from` whenever any were dropped. `before`, where given, is the sum of
// position from - 1, carried on instead of adding up the first window anew. Returns the sum
// of the last position.
template <bool Mean = false>
inline double RunningSums(std::span<const double> x, size_t from, size_t dropped, size_t window,
                          std::span<double> out, const double *before = nullptr)
{
    const size_t n = x.size();
    if (from >= n)
        return before ? *before : 0;
    const double *xs = x.data();
    double *o = out.data() - from;
    const auto taken = [&](size_t c) { return std::min(window, dropped + c + 1); };
    const auto put = [&](size_t c, double sum) {
        o[c] = Mean ? sum / static_cast<double>(taken(c)) : sum;
    };
    // Full: the window of position c has an entry leaving it.
    const auto full = [&](size_t c) { return dropped + c + 1 > window; };
    double sum = 0;
    if (before)
        sum = *before + (full(from) ? xs[from] - xs[from - window] : xs[from]);
    else
        for (size_t k = 0; k < taken(from); ++k)
            sum += xs[from - k];
    // The last four sums, newest last.
    double last[4] = {0, 0, 0, sum};
    put(from, sum);
    size_t c = from + 1;
    for (; c < n && (c < from + 4 || !full(c - 3)); ++c) {
        sum += full(c) ? xs[c] - xs[c - window] : xs[c];
        last[0] = last[1], last[1] = last[2], last[2] = last[3], last[3] = sum;
        put(c, sum);
    }
    if (c + 4 > n) {
        for (; c < n; ++c)
            put(c, sum += xs[c] - xs[c - window]);
        return sum;
    }
    const double *gone = xs - window;
    const double w = static_cast<double>(window);
    const Quad full4 = {w, w, w, w};
    Quad sums = {last[0], last[1], last[2], last[3]};
    for (; c + 4 <= n; c += 4) {
        const Quad *a = reinterpret_cast<const Quad *>(xs + c - 3);
        const Quad *b = reinterpret_cast<const Quad *>(gone + c - 3);
        const Quad *a1 = reinterpret_cast<const Quad *>(xs + c - 2);
        const Quad *b1 = reinterpret_cast<const Quad *>(gone + c - 2);
        const Quad *a2 = reinterpret_cast<const Quad *>(xs + c - 1);
        const Quad *b2 = reinterpret_cast<const Quad *>(gone + c - 1);
        const Quad *a3 = reinterpret_cast<const Quad *>(xs + c);
        const Quad *b3 = reinterpret_cast<const Quad *>(gone + c);
        sums += ((*a3 - *b3) + (*a2 - *b2)) + ((*a1 - *b1) + (*a - *b));
        const Quad v = Mean ? sums / full4 : sums;
        std::memcpy(o + c, &v, sizeof v);
    }
    sum = sums[3];
    for (; c < n; ++c)
        put(c, sum += xs[c] - gone[c]);
    return sum;
}

inline size_t RingSize(size_t atLeast)
{
    size_t n = 1;
    while (n < atLeast)
        n *= 2;
    return n;
}

#if INDICATORS_HAVE_AVX2
// The short windows of WindowExtremes sixteen positions at a time; returns the first position
// not done.
template <bool Higher>
__attribute__((target("avx2"))) size_t WideExtremes(const double *xs, size_t c, size_t n,
                                                    size_t window, double *out)
{
    for (; c + 16 <= n; c += 16) {
        const Quad *p = reinterpret_cast<const Quad *>(xs + c);
        Quad m0 = p[0], m1 = p[1], m2 = p[2], m3 = p[3];
        for (size_t k = 1; k < window; ++k) {
            const Quad *q = reinterpret_cast<const Quad *>(xs + c - k);
            // maxpd(a, b) is a > b ? a : b, minpd(a, b) a < b ? a : b: the newer on a tie.
            if constexpr (Higher) {
                m0 = __builtin_ia32_maxpd256(q[0], m0), m1 = __builtin_ia32_maxpd256(q[1], m1);
                m2 = __builtin_ia32_maxpd256(q[2], m2), m3 = __builtin_ia32_maxpd256(q[3], m3);
            } else {
                m0 = __builtin_ia32_minpd256(q[0], m0), m1 = __builtin_ia32_minpd256(q[1], m1);
                m2 = __builtin_ia32_minpd256(q[2], m2), m3 = __builtin_ia32_minpd256(q[3], m3);
            }
        }
        Quad *o = reinterpret_cast<Quad *>(out + c);
        o[0] = m0, o[1] = m1, o[2] = m2, o[3] = m3;
    }
    return c;
}
#endif

// For every position c of x from `from` on: out[c - from] = the highest (Higher) or lowest of
// the last min(window, dropped + c + 1) entries up to x[c], as a scan back from x[c] finds it:
// each older entry replaces the extreme found so far when it is higher (lower), so a NaN entry
// gives NaN where it is the newest and is passed over elsewhere, and on a tie the newer entry
// stays. A short window is scanned from
// each position, several positions to an instruction. A longer one without NaN entries:
// the entries are cut into blocks of `window` (counted from the first entry ever, dropped
// ones included), a window is the end of one block and the start of the next, whose extremes
// are running extremes from the block's end backwards (`back`) and from its start forwards
// (`ahead`): three comparisons an entry, whatever the window. x keeps at least window - 1
// entries before `from` whenever any were dropped; `ahead` and `back` are room for
// x.size() - from + window entries.
template <bool Higher>
void WindowExtremes(std::span<const double> x, size_t from, size_t dropped, size_t window,
                    std::span<double> out, std::span<double> ahead, std::span<double> back)
{
    const size_t n = x.size();
    if (from >= n)
        return;
    // The newer of two entries unless the older beats it.
    const auto pick = [](double older, double newer) {
        return Higher ? (older > newer ? older : newer) : (older < newer ? older : newer);
    };
    const double *xs = x.data();
    window = std::max<size_t>(window, 1);
    const auto taken = [&](size_t c) { return std::min(window, dropped + c + 1); };
    size_t c = from;
    if (window <= 16) {
        for (; c < n && taken(c) < window; ++c) {
            double m = xs[c];
            for (size_t k = 1; k < taken(c); ++k)
                m = pick(xs[c - k], m);
            out[c - from] = m;
        }
        double *o = out.data() - from;
#if INDICATORS_HAVE_AVX2
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            c = WideExtremes<Higher>(xs, c, n, window, o);
#endif
#if defined(__SSE2__) && defined(__GNUC__)
        for (; c + 8 <= n; c += 8) {
            Pair m[4];
            for (int q = 0; q < 4; ++q)
                m[q] = LoadPair(xs + c + 2 * q);
            for (size_t k = 1; k < window; ++k)
                for (int q = 0; q < 4; ++q)
                    m[q] = Higher ? __builtin_ia32_maxpd(LoadPair(xs + c + 2 * q - k), m[q])
                                  : __builtin_ia32_minpd(LoadPair(xs + c + 2 * q - k), m[q]);
            std::memcpy(o + c, m, sizeof m);
        }
#endif
        for (; c < n; ++c) {
            double m = xs[c];
            for (size_t k = 1; k < window; ++k)
                m = pick(xs[c - k], m);
            o[c] = m;
        }
        return;
    }
    // A NaN entry is the extreme of the window it is the newest of and is passed over by the
    // others, as a scan back from each position takes it; running extremes would carry it
    // into the windows after it (and lose the entries before it), so such windows are each
    // scanned back.
    const size_t reach = from + 1 - taken(from);
    if (AnyNan(xs + reach, n - reach)) {
        for (; c < n; ++c) {
            double m = xs[c];
            for (size_t k = 1; k < taken(c); ++k)
                m = pick(xs[c - k], m);
            out[c - from] = m;
        }
        return;
    }
    // The room holds entries from `base` on.
    const size_t base = from + 1 - std::min(window, from + 1);
    double *fwd = ahead.data() - base, *bwd = back.data() - base;
    const auto next = [window](size_t phase) { return phase + 1 == window ? 0 : phase + 1; };
    // Forwards from the start of the block of `from`; `phase` the place of entry j in its
    // block.
    size_t phase = 0;
    for (size_t j = from - (dropped + from) % window; j < n; ++j) {
        fwd[j] = phase == 0 ? xs[j] : pick(fwd[j - 1], xs[j]);
        phase = next(phase);
    }
    // Backwards from the last entry to the first a window from `from` on reaches.
    phase = (dropped + n - 1) % window;
    bwd[n - 1] = xs[n - 1];
    for (size_t j = n - 1; j-- > reach;) {
        phase = phase == 0 ? window - 1 : phase - 1;
        bwd[j] = phase == window - 1 ? xs[j] : pick(xs[j], bwd[j + 1]);
    }
    // The window of c starts at `first`; a window that starts a block lies in it.
    phase = (dropped + reach) % window;
    for (; c < n; ++c) {
        const size_t first = c + 1 - taken(c);
        out[c - from] = phase == 0 ? fwd[c] : pick(bwd[first], fwd[c]);
        if (dropped + c + 1 >= window)
            phase = next(phase);
    }
}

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
