// Opening and saving a chart INI that stores n drawing tools, each in its own section of a
// dozen keys: the opening reads every key through TIniFile, the save erases and rewrites every
// tool section in a TMemIniFile image and serialises it. Both should grow linearly with n.
#include "../support/error_status.h"
#include "core/files.h"
#include "core/ini.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <string>

namespace
{

// Both benchmarks share one layout: a count in section SP, then one section per tool holding each
// of these twelve keys. ChartFile writes it once, untimed, and the timed loops work on that file.
constexpr const char *kKeys[] = {"X1",
                                 "Y1",
                                 "X2",
                                 "Y2",
                                 "Color",
                                 "Style",
                                 "Width",
                                 "UseThisOne0",
                                 "UseThisValue0",
                                 "UseThisOne1",
                                 "UseThisValue1",
                                 "Snap"};

// Writer and reader both build names here, so k = 7 is "SP FIBPRICE7" on either side; a mismatch
// would make the reads fall back to their default of 0.
std::string ToolSection(int k)
{
    return "SP FIBPRICE" + std::to_string(k);
}

void WriteTools(TCustomIniFile &ini, int tools)
{
    ini.WriteInteger("SP", "FIBPRICECOUNT", tools);
    for (int k = 0; k < tools; ++k) {
        const std::string section = ToolSection(k);
        // Erases nothing while ChartFile fills a new image, but in the save benchmark the image
        // already holds these sections.
        ini.EraseSection(section);
        for (const char *key : kKeys)
            ini.WriteFloat(section, key, 1000.25 + k);
    }
}

struct ChartFile {
    // Declared before path, whose initialiser calls dir.path().
    QTemporaryDir dir;
    std::string path;
    explicit ChartFile(int tools) : path(dir.path().toStdString() + "/SP.INI")
    {
        TMemIniFile image(path);
        WriteTools(image, tools);
        image.UpdateFile();
    }
};

void BM_OpenChartIni(benchmark::State &state)
{
    const int tools = static_cast<int>(state.range(0));
    ChartFile file(tools);
    for (auto _ : state) {
        // Constructed inside the loop so that each iteration pays for opening the file again.
        TIniFile ini(file.path);
        const int count = ini.ReadInteger("SP", "FIBPRICECOUNT", 0);
        double sum = 0;
        for (int k = 0; k < count; ++k) {
            const std::string section = ToolSection(k);
            for (const char *key : kKeys)
                sum += ini.ReadFloat(section, key, 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(tools);
}

void BM_SaveChartIni(benchmark::State &state)
{
    const int tools = static_cast<int>(state.range(0));
    ChartFile file(tools);
    for (auto _ : state) {
        // Loading the image is timed too. UpdateFile is not called, so the disk file stays
        // unchanged between iterations.
        TMemIniFile image(file.path);
        WriteTools(image, tools);
        std::string text = image.Document().Serialize();
        benchmark::DoNotOptimize(text);
    }
    state.SetComplexityN(tools);
}

// The sizes run are 500, 512, 1024, 2048, 4096 and 8000: both ends, plus the powers of two between
// them.
BENCHMARK(BM_OpenChartIni)
    ->RangeMultiplier(2)
    ->Range(500, 8000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveChartIni)
    ->RangeMultiplier(2)
    ->Range(500, 8000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

VARNAK_BENCHMARK_MAIN()
