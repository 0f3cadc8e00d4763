// Reads the daily prices of one symbol (25,000 bars, the most one reading takes) through the
// TC2000 server plug-in over the local server, as the host does (OpenComm, ReadComm to the end,
// CloseComm), and through a block read and parse of the same price file; x_block is the
// plug-in's speed as a share of the block read's in the same run.
#include "../support/error_status.h"
#include "block_share.h"
#include "reader_plugin.h"
#include "varnak_reader.h"
#include "vendor_files.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace varnak::vendorfiles;

namespace
{

constexpr int kBars = 25000;

// The server's folder and its registration, made once and removed at exit.
struct Server {
    std::filesystem::path path;
    Server()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnak-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = pattern;
        std::filesystem::create_directories(path / "data");
        WriteFile(File("TC2000Dev.ini"), Tc2000SettingsFile(File("data")));
        WriteFile(File("data/Symbols.txt"), Tc2000SymbolsFile({{1, "IBM", 1, "Intl Business"}}));
        WriteFile(File("data/ChartLists.txt"), Tc2000ChartListsFile({{"Bench", {"IBM"}}}));
        std::vector<Tc2000Bar> bars;
        for (int k = 0; k < kBars; ++k) {
            const double price = 100.0 + (k % 400) * 0.25;
            bars.push_back({19500101 + (k / 28 / 12 % 100) * 10000 + (k / 28 % 12) * 100 + k % 28,
                            price, price + 1.5, price - 1.25, price + 0.5, 100000 + k % 5000});
        }
        WriteFile(File("data/IBM.day"), Tc2000PricesFile(bars));
        // The plug-in finds the vendors' settings through the environment when no host names
        // them.
        setenv("VARNAK_VENDOR_SETTINGS", path.c_str(), 1);
    }
    ~Server()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const char *name) const { return (path / name).string(); }
};

const Server &TheServer()
{
    static Server server;
    return server;
}

void ReadThroughPlugin(benchmark::State &state)
{
    TheServer();
    static void *handle = [] {
        const std::string path = std::string(VARNAK_BIN_DIR) + "/rdcomlist.so";
        void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h != nullptr) {
            reinterpret_cast<DoStartUpProc>(dlsym(h, "DoStartUp"))();
        }
        return h;
    }();
    if (handle == nullptr) {
        state.SkipWithError("cannot load rdcomlist");
        return;
    }
    auto readMaster = reinterpret_cast<ReadMasterProc>(dlsym(handle, "ReadMaster"));
    auto openComm = reinterpret_cast<OpenCommProc>(dlsym(handle, "OpenComm"));
    auto readComm = reinterpret_cast<ReadCommProc>(dlsym(handle, "ReadComm"));
    auto closeComm = reinterpret_cast<CloseCommProc>(dlsym(handle, "CloseComm"));
    if (readMaster("0", bench::IgnoreReport) != 1) {
        state.SkipWithError("listing failed");
        return;
    }
    int64_t bars = 0;
    const bench::BarRate rate;
    for (auto _ : state) {
        if (openComm("", 0) != 1) {
            state.SkipWithError("OpenComm failed");
            return;
        }
        ReaderBar bar;
        double sum = 0;
        while (readComm(&bar) == 1) {
            sum += bar.close;
            ++bars;
        }
        closeComm();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(bars);
    state.counters["bars_per_second"] =
        benchmark::Counter(double(bars), benchmark::Counter::kIsRate);
    bench::ShowShareOfBlock(state, "IBM.day", rate.Of(bars));
}

// The least any reader of the file does: read it whole and turn every line into its six
// numbers.
void BlockReadAndParse(benchmark::State &state)
{
    const std::string path = TheServer().File("data/IBM.day");
    int64_t bars = 0;
    const bench::BarRate rate;
    for (auto _ : state) {
        std::FILE *file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("cannot open");
            return;
        }
        std::string text;
        char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            text.append(chunk, n);
        }
        std::fclose(file);
        double sum = 0;
        const char *p = text.data(), *end = p + text.size();
        while (p < end) {
            int32_t date = 0, volume = 0;
            float open = 0, high = 0, low = 0, close = 0;
            p = std::from_chars(p, end, date).ptr + 1;
            p = std::from_chars(p, end, open).ptr + 1;
            p = std::from_chars(p, end, high).ptr + 1;
            p = std::from_chars(p, end, low).ptr + 1;
            p = std::from_chars(p, end, close).ptr + 1;
            p = std::from_chars(p, end, volume).ptr;
            while (p < end && (*p == '\r' || *p == '\n')) {
                ++p;
            }
            sum += close + open + high + low + date + volume;
            ++bars;
        }
        benchmark::DoNotOptimize(sum);
    }
    bench::KeepBlockRate(state, "IBM.day", bars, rate);
}

} // namespace

BENCHMARK(BlockReadAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadThroughPlugin)->Unit(benchmark::kMillisecond);

VARNAK_BENCHMARK_MAIN()
