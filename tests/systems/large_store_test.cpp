// The systems' per-bar stores below and above the size from which their blocks are mapped on
// their own: values kept through growth, shrinking, copies and moves, and a Jolv run over a
// series long enough for mapped blocks that gives what it gives in a store an earlier, longer
// run grew.
#include "jolv_system.h"
#include "large_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using tradesys::StoreVector;
using tradesys::detail::kMappedStoreBytes;

bool HoldsItsIndexes(const StoreVector<std::int64_t> &v, size_t n)
{
    if (v.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (v[i] != static_cast<std::int64_t>(i))
            return false;
    return true;
}

TEST(LargeStore, KeepsItsValuesAcrossTheMappedSize)
{
    const size_t mapped = kMappedStoreBytes / sizeof(std::int64_t);
    for (const size_t n : {size_t{1000}, mapped - 1, mapped, mapped + 1, 3 * mapped + 17}) {
        SCOPED_TRACE(n);
        StoreVector<std::int64_t> v;
        for (size_t i = 0; i < n; ++i)
            v.push_back(static_cast<std::int64_t>(i));
        EXPECT_TRUE(HoldsItsIndexes(v, n));

        StoreVector<std::int64_t> copy = v;
        EXPECT_TRUE(HoldsItsIndexes(copy, n));
        // Cut down and grown again, the kept part stays and the new part starts from zero.
        copy.resize(n / 2);
        copy.resize(n + mapped, 0);
        EXPECT_EQ(copy[n / 2 - 1], static_cast<std::int64_t>(n / 2 - 1));
        EXPECT_EQ(copy[n], 0);
        EXPECT_EQ(copy.back(), 0);
        copy.shrink_to_fit();

        StoreVector<std::int64_t> moved = std::move(v);
        EXPECT_TRUE(HoldsItsIndexes(moved, n));
        moved = copy;
        EXPECT_EQ(moved.size(), n + mapped);
    }
}

// n daily bars of a random walk on weekdays from 1996.
std::vector<ReaderBar> WalkBars(int n, unsigned seed)
{
    using namespace std::chrono;
    std::vector<ReaderBar> v;
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    sys_days day = sys_days{year{1996} / January / 1};
    double price = 500;
    while (static_cast<int>(v.size()) < n) {
        const weekday wd{day};
        if (wd != Saturday && wd != Sunday) {
            const year_month_day ymd{day};
            const double open = price;
            price = std::max(10.0, price + step(rng));
            ReaderBar b{};
            b.year = int(ymd.year());
            b.month = int(unsigned(ymd.month()));
            b.day = int(unsigned(ymd.day()));
            b.date = b.year * 10000 + b.month * 100 + b.day;
            b.open = float(open);
            b.close = float(price);
            b.high = float(std::max(open, price) + 1);
            b.low = float(std::min(open, price) - 1);
            v.push_back(b);
        }
        day += days{1};
    }
    return v;
}

SystemSummary RunJolv(tradesys::JolvSystem &system, const std::vector<ReaderBar> &bars)
{
    EXPECT_TRUE(system.init("GOLD", "GC"));
    for (const ReaderBar &b : bars)
        EXPECT_EQ(system.run(b), TRADESYS_BAR_TAKEN);
    SystemSummary summary{};
    system.close(summary);
    return summary;
}

TEST(LargeStore, AJolvRunOverALongSeriesIsTheSameInAStoreALongerRunGrew)
{
    // 150,000 bars: the bar store takes a mapped block.
    const std::vector<ReaderBar> bars = WalkBars(150'000, 7);
    tradesys::JolvSystem fresh;
    const SystemSummary first = RunJolv(fresh, bars);
    EXPECT_NE(+first.StateLetter, 0);

    tradesys::JolvSystem reused;
    RunJolv(reused, WalkBars(220'000, 8));
    const SystemSummary again = RunJolv(reused, bars);
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
}

} // namespace
