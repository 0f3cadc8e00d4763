#pragma once
// A reader's speed as a share of a block read of the same file in the same run: the least any
// reader of the file can do. The block read takes the file in large blocks with read(2) and
// decodes every record's fields into a bar as the reader gives them (the date split into its
// parts, the prices in their units, volume and open interest), with none of the reader's checks,
// its damage rules or its call per bar. The block read's benchmark, registered just before the
// reader's, keeps the rate of every one of its runs under the file's name, and the reader's
// benchmark shows its own rate over the median of them as the counter x_block (1 is as fast as
// the block read).
#include "varnak_reader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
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

inline std::map<std::string, std::vector<double>> &BlockRates()
{
    static std::map<std::string, std::vector<double>> rates;
    return rates;
}

// At the end of a block read's run over `file`: its rate kept, and the state's rate counter.
inline void KeepBlockRate(benchmark::State &state, const std::string &file, int64_t bars,
                          const BarRate &rate)
{
    state.SetItemsProcessed(bars);
    state.counters["bars_per_second"] =
        benchmark::Counter(double(bars), benchmark::Counter::kIsRate);
    BlockRates()[file].push_back(rate.Of(bars));
}

// At the end of a reader's run over `file`: x_block, when the block read of it ran before.
inline void ShowShareOfBlock(benchmark::State &state, const std::string &file, double rate)
{
    const auto found = BlockRates().find(file);
    if (found == BlockRates().end() || found->second.empty()) {
        return;
    }
    std::vector<double> rates = found->second;
    const auto middle = rates.begin() + std::ptrdiff_t(rates.size() / 2);
    std::nth_element(rates.begin(), middle, rates.end());
    if (*middle > 0) {
        state.counters["x_block"] = rate / *middle;
    }
}

// The file at `path` read `reads` times over in blocks of 256 KiB, its records of `size` bytes
// after `header` bytes each handed to `decode(record, bar)`; every bar is stored whole, as a
// reader stores it for its caller, so that no field's decode can be left out. The bars decoded are
// added to `bars`; false, with the state's error set, when the file cannot be opened.
template <class Decode>
bool ReadBlocks(benchmark::State &state, const std::string &path, std::size_t header,
                std::size_t size, int reads, int64_t &bars, Decode decode)
{
    constexpr std::size_t kBlock = 1 << 18;
    static std::vector<unsigned char> block;
    block.resize(kBlock + size);
    ReaderBar bar{};
    for (int n = 0; n < reads; ++n) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::lseek(fd, off_t(header), SEEK_SET) != off_t(header)) {
            if (fd >= 0) {
                ::close(fd);
            }
            state.SkipWithError("cannot open");
            return false;
        }
        double sum = 0;
        std::size_t kept = 0;
        ssize_t got;
        while ((got = ::read(fd, block.data() + kept, kBlock)) > 0) {
            const unsigned char *r = block.data();
            const unsigned char *const end = r + kept + std::size_t(got);
            for (; std::size_t(end - r) >= size; r += size) {
                decode(r, bar);
                sum += bar.close;
                // The whole bar is handed on, as a reader hands it to its caller.
                benchmark::DoNotOptimize(bar);
                ++bars;
            }
            kept = std::size_t(end - r);
            std::memmove(block.data(), r, kept);
        }
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    return true;
}

// A block read's benchmark: the file read `reads` times a run (as ReadBlocks), its rate kept
// under `name` for the readers' x_block.
template <class Decode>
void BlockRun(benchmark::State &state, const std::string &name, const std::string &path,
              std::size_t header, std::size_t size, int reads, Decode decode)
{
    int64_t bars = 0;
    const BarRate rate;
    for (auto _ : state) {
        if (!ReadBlocks(state, path, header, size, reads, bars, decode)) {
            return;
        }
    }
    KeepBlockRate(state, name, bars, rate);
}

// yyyymmdd split as a bar carries it, through the readers' own month-cached split (DateSplit).
template <class Split> inline void SplitDate(Split &split, ReaderBar &bar, int32_t date)
{
    bar.date = date;
    split(date, bar.year, bar.month, bar.day);
}

} // namespace bench
