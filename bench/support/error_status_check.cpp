// A benchmark program of two benchmarks, one of which stops with an error, for the check that
// every benchmark program takes Google Benchmark's output flags and fails on an error.
#include "error_status.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_Passes(benchmark::State &state)
{
    int sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += 1);
}
BENCHMARK(BM_Passes)->Iterations(10);

void BM_StopsWithError(benchmark::State &state)
{
    state.SkipWithError("no data");
    for (auto _ : state) {
    }
}
BENCHMARK(BM_StopsWithError);

} // namespace

VARNAK_BENCHMARK_MAIN()
