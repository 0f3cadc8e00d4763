// The benchmark programs' runs end with a failing exit status when a benchmark stopped with an
// error (SkipWithError), instead of a line of output that is easily missed. The errors are
// counted by a reporter that passes every call on to the display reporter the command line
// chose (--benchmark_format, --benchmark_color, --benchmark_counters_tabular), so every
// standard flag, --benchmark_out with it, works as in any Google Benchmark program.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace bench
{

class ErrorCountingReporter : public benchmark::BenchmarkReporter
{
  public:
    explicit ErrorCountingReporter(benchmark::BenchmarkReporter &shown) : shown_(shown) {}

    bool ReportContext(const Context &context) override { return shown_.ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            errors_ += run.error_occurred ? 1 : 0;
        shown_.ReportRuns(runs);
    }
    void Finalize() override { shown_.Finalize(); }
    int Errors() const { return errors_; }

  private:
    benchmark::BenchmarkReporter &shown_;
    int errors_ = 0;
};

// Runs the benchmarks the command line chose: 0, or 1 when any of them stopped with an error.
inline int RunBenchmarks()
{
    // The library makes this reporter once and leaves it to the caller that asked for it.
    const std::unique_ptr<benchmark::BenchmarkReporter> shown(
        benchmark::CreateDefaultDisplayReporter());
    ErrorCountingReporter reporter(*shown);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Errors() > 0) {
        std::fprintf(stderr, "%d benchmark run(s) stopped with an error\n", reporter.Errors());
        return 1;
    }
    return 0;
}

// Initialize, the check for unknown arguments and the run with the failing exit status, as
// the main of a benchmark program that sets nothing up of its own.
inline int Main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return RunBenchmarks();
}

} // namespace bench

// BENCHMARK_MAIN with the failing exit status.
#define VARNAK_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        return bench::Main(argc, argv);                                                            \
    }
