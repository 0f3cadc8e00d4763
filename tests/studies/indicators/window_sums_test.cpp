// The building blocks of the sliding windows: the check that a window's sums are exact in any
// order, the running sums it allows against the newest-first sums, and the highest and lowest
// values of windows short and long against a scan back from each entry.
#include "studies/indicators/window_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace indicators::detail;

TEST(WindowSums, ExactOnlyWhereEveryPartialSumIsHeldExactly)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> ticks, volumes;
    for (int i = 0; i < 500; ++i) {
        ticks.push_back(static_cast<double>(static_cast<float>((95000 + i * 37 % 900) / 100.0)));
        volumes.push_back(static_cast<double>(1000000000 - i * 7919));
    }
    struct Case {
        std::string name;
        std::vector<double> values;
        size_t terms;
        bool exact;
    };
    const Case cases[] = {
        {"floats on a tick", ticks, 28, true},
        {"whole volumes", volumes, 22, true},
        {"nothing", {}, 20, true},
        {"zeros", {0, 0, -0.0}, 20, true},
        {"a third", {1, 1.0 / 3, 2}, 20, false},
        // 2^49 and a half need 51 bits: sums of 4 of them 53, of 16 of them 55.
        {"too wide for 16 terms", {0x1p49, 0.5}, 16, false},
        {"as wide as 4 terms allow", {0x1p49, 0.5}, 4, true},
        {"NaN", {1, std::nan(""), 2}, 20, false},
        {"infinity", {1, inf}, 20, false},
        {"tiny", {0x1p-1000, 1}, 20, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SumsExact(c.values.data(), c.values.size(), c.terms), c.exact) << c.name;
}

TEST(WindowSums, RunningSumsAreTheNewestFirstSumsOfExactValues)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cents(1, 500000);
    std::vector<double> x;
    for (int i = 0; i < 3000; ++i)
        x.push_back(static_cast<double>(static_cast<float>(cents(rng) / 100.0)));
    for (size_t window : {1, 2, 5, 14, 20, 333, 2999, 5000}) {
        ASSERT_TRUE(SumsExact(x.data(), x.size(), window + RunningTerms)) << window;
        // From the first entry, and from later ones with earlier entries dropped.
        for (size_t from : {size_t{0}, size_t{3}, window, window + 7}) {
            if (from >= x.size())
                continue;
            for (size_t dropped : {size_t{0}, size_t{1000}}) {
                if (dropped > 0 && from < window)
                    continue; // the entries the windows reach must be there
                std::vector<double> running(x.size() - from), newest(x.size() - from);
                RunningSums(x, from, dropped, window, running);
                NewestFirstSums<Term::Value>(x, from, dropped, window, newest);
                EXPECT_EQ(running, newest)
                    << "window " << window << " from " << from << " dropped " << dropped;
            }
        }
    }
}

// The extremes as a scan back from each entry finds them: each older entry replaces the one
// found when it is higher (lower), so a NaN is the extreme only where it is the newest entry.
TEST(WindowSums, ExtremesAreThoseOfTheBackScan)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> level(0, 40); // many ties
    for (bool withNan : {false, true}) {
        std::vector<double> x;
        for (int i = 0; i < 2500; ++i)
            x.push_back(withNan && i % 397 == 5 ? std::nan("") : level(rng) * 0.25 - 3);
        for (size_t window : {1, 2, 5, 16, 17, 100, 2400, 4000}) {
            for (size_t from : {size_t{0}, size_t{9}, window + 3}) {
                if (from >= x.size())
                    continue;
                for (size_t dropped : {size_t{0}, size_t{77}}) {
                    if (dropped > 0 && from + 1 < window)
                        continue;
                    const std::string what =
                        std::string(withNan ? "NaN " : "") + "window " + std::to_string(window) +
                        " from " + std::to_string(from) + " dropped " + std::to_string(dropped);
                    std::vector<double> hi(x.size() - from), lo(x.size() - from),
                        ahead(x.size() + window), back(x.size() + window);
                    WindowExtremes<true>(x, from, dropped, window, hi, ahead, back);
                    WindowExtremes<false>(x, from, dropped, window, lo, ahead, back);
                    for (size_t c = from; c < x.size(); ++c) {
                        // The dropped entries have left every window from `from` on.
                        const size_t taken = std::min(window, dropped + c + 1);
                        double high = x[c], low = x[c];
                        for (size_t k = 1; k < taken; ++k) {
                            high = x[c - k] > high ? x[c - k] : high;
                            low = x[c - k] < low ? x[c - k] : low;
                        }
                        const auto same = [](double a, double b) {
                            return std::isnan(a) ? std::isnan(b) : a == b;
                        };
                        ASSERT_TRUE(same(hi[c - from], high)) << what << " at " << c;
                        ASSERT_TRUE(same(lo[c - from], low)) << what << " at " << c;
                    }
                }
            }
        }
    }
}
