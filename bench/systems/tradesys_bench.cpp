// Bars per second of the two trading systems over 1,000,000 daily bars of a random walk.
// The Jolv system takes them in one run; Zarvo Plus writes per-bar outputs into the chart's
// block, which holds 20,000 bars, so it takes them as 50 runs of 20,000 bars.
// The Jolv system also runs over two damaged series of 50,000 to 200,000 bars, whose cost per
// bar must not grow with the bars: one bar dated before the bar ahead of it, and a series with
// only six positive closes.
// The program keeps one Jolv system for all its charts, and the system keeps its store between
// runs: every run but the first finds it grown to the chart's bars. So the Jolv benchmarks time
// such runs after one untimed run; BM_JolvSystemFirstRun times the first run of a new system,
// which grows its store and touches its memory for the first time; both count the minor page
// faults per bar, so that a machine where faults are cheap cannot hide that cost.
#include "../support/error_status.h"
#include "jolv_system.h"
#include "zarvo_plus.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kBars = 1'000'000;

const std::vector<ReaderBar> &bars()
{
    static const std::vector<ReaderBar> data = [] {
        using namespace std::chrono;
        std::vector<ReaderBar> v;
        v.reserve(kBars);
        std::mt19937 rng(12345);
        std::normal_distribution<double> step(0.0, 1.0);
        std::uniform_real_distribution<double> range(0.2, 2.0);
        sys_days day = sys_days{year{1996} / January / 1};
        double price = 500;
        while (static_cast<int>(v.size()) < kBars) {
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
                b.high = float(std::max(open, price) + range(rng));
                b.low = float(std::min(open, price) - range(rng));
                v.push_back(b);
            }
            day += days{1};
        }
        return v;
    }();
    return data;
}

enum Damage { kOneDateOutOfOrder = 1, kSixPositiveCloses = 2 };

std::vector<ReaderBar> damagedBars(int damage, int count)
{
    std::vector<ReaderBar> v(bars().begin(), bars().begin() + count);
    if (damage == kOneDateOutOfOrder) {
        std::swap(v[100].date, v[101].date);
        std::swap(v[100].day, v[101].day);
    } else {
        for (size_t i = 6; i < v.size(); ++i)
            v[i].close = 0;
    }
    return v;
}

double roundToTick(double price)
{
    return static_cast<double>(static_cast<long long>(price * 100 + 0.5)) / 100;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void countFaults(benchmark::State &state, long before, size_t bars)
{
    state.counters["faults/bar"] = static_cast<double>(minorFaults() - before) /
                                   static_cast<double>(state.iterations() * bars);
}

// One run of the Jolv system over the bars, as a chart's recalculation makes it.
void runJolv(tradesys::JolvSystem &system, const std::vector<ReaderBar> &data)
{
    system.init("GOLD", "GC");
    for (const ReaderBar &b : data)
        benchmark::DoNotOptimize(system.run(b));
    SystemSummary summary{};
    system.close(summary);
    benchmark::DoNotOptimize(summary);
}

void BM_JolvSystem(benchmark::State &state)
{
    const std::vector<ReaderBar> &data = bars();
    auto system = std::make_unique<tradesys::JolvSystem>();
    // Untimed: without it a single first run outlasts the minimum time where page faults are
    // dear, and the figure becomes that of the first run alone.
    runJolv(*system, data);
    const long faults = minorFaults();
    for (auto _ : state)
        runJolv(*system, data);
    countFaults(state, faults, data.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.size()));
    state.counters["bars/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<int64_t>(data.size())),
        benchmark::Counter::kIsRate);
}

void BM_JolvSystemDamaged(benchmark::State &state)
{
    const std::vector<ReaderBar> data =
        damagedBars(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto system = std::make_unique<tradesys::JolvSystem>();
    runJolv(*system, data);
    for (auto _ : state)
        runJolv(*system, data);
    state.SetComplexityN(state.range(1));
    state.counters["bars/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<int64_t>(data.size())),
        benchmark::Counter::kIsRate);
}

void BM_JolvSystemFirstRun(benchmark::State &state)
{
    const std::vector<ReaderBar> &data = bars();
    const long faults = minorFaults();
    for (auto _ : state) {
        auto system = std::make_unique<tradesys::JolvSystem>();
        runJolv(*system, data);
        state.PauseTiming();
        system.reset(); // giving the store back is not part of the run
        state.ResumeTiming();
    }
    countFaults(state, faults, data.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.size()));
    state.counters["bars/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<int64_t>(data.size())),
        benchmark::Counter::kIsRate);
}

void BM_ZarvoPlus(benchmark::State &state)
{
    const std::vector<ReaderBar> &data = bars();
    auto system = std::make_unique<tradesys::ZarvoPlus>();
    auto block = std::make_unique<ZarvoPlusBlock>();
    block->Mode = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        for (size_t start = 0; start < data.size(); start += TRADESYS_BLOCK_BARS) {
            system->init("GOLD", "GC", block.get(), roundToTick);
            const size_t end = std::min(data.size(), start + TRADESYS_BLOCK_BARS);
            for (size_t i = start; i < end; ++i)
                benchmark::DoNotOptimize(system->run(data[i]));
            ZarvoPlusSummary summary{};
            system->close(summary);
            benchmark::DoNotOptimize(summary);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.size()));
    state.counters["bars/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<int64_t>(data.size())),
        benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_JolvSystem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JolvSystemFirstRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JolvSystemDamaged)
    ->ArgsProduct({{kOneDateOutOfOrder}, {50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JolvSystemDamaged)
    ->ArgsProduct({{kSixPositiveCloses}, {50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZarvoPlus)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

VARNAK_BENCHMARK_MAIN()
