// The benchmark programs' runs through a console reporter that counts the benchmarks stopped
// with an error (SkipWithError), so that such a run ends with a failing exit status instead of
// a line of output that is easily missed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace bench
{

class ErrorCountingReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            errors_ += run.error_occurred ? 1 : 0;
        ConsoleReporter::ReportRuns(runs);
    }
    int Errors() const { return errors_; }

  private:
    int errors_ = 0;
};

// Runs the benchmarks the command line chose: 0, or 1 when any of them stopped with an error.
inline int RunBenchmarks()
{
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Errors() > 0) {
        std::fprintf(stderr, "%d benchmark run(s) stopped with an error\n", reporter.Errors());
        return 1;
    }
    return 0;
}

} // namespace bench

// BENCHMARK_MAIN with the failing exit status.
#define VARNAK_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                    \
            return 1;                                                                              \
        return bench::RunBenchmarks();                                                             \
    }
