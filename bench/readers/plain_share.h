#pragma once
// A reader's speed as a share of a plain read and parse of the same file in the same run: the
// plain read's benchmark, registered just before the reader's, keeps the rate of every one of
// its runs under the file's name, and the reader's benchmark shows its own rate over the median
// of them as the counter x_plain (1 is as fast as the plain read).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace bench
{

// Bars per CPU second of the calling thread from the meter's making on: the time the
// benchmarks' bars_per_second rates divide by.
class BarRate
{
  public:
    BarRate() : start_(Now()) {}
    double Of(int64_t bars) const
    {
        const double seconds = Now() - start_;
        return seconds > 0 ? double(bars) / seconds : 0.0;
    }

  private:
    static double Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    double start_;
};

inline std::map<std::string, std::vector<double>> &PlainRates()
{
    static std::map<std::string, std::vector<double>> rates;
    return rates;
}

// At the end of a plain read's run over `file`.
inline void KeepPlainRate(const std::string &file, double rate)
{
    PlainRates()[file].push_back(rate);
}

// At the end of a reader's run over `file`: x_plain, when the plain read of it ran before.
inline void ShowShareOfPlain(benchmark::State &state, const std::string &file, double rate)
{
    const auto found = PlainRates().find(file);
    if (found == PlainRates().end() || found->second.empty()) {
        return;
    }
    std::vector<double> rates = found->second;
    const auto middle = rates.begin() + std::ptrdiff_t(rates.size() / 2);
    std::nth_element(rates.begin(), middle, rates.end());
    if (*middle > 0) {
        state.counters["x_plain"] = rate / *middle;
    }
}

} // namespace bench
