// Reads 1,000,000 bars through each reader plug-in (loaded with dlopen, as the host does) and
// through a plain fread of the same file, record by record: a file of 31,250 rising dates read
// 32 times over by both. Each reader's x_plain is its speed as a share of the plain fread's in
// the same run.
#include "../support/error_status.h"
#include "plain_share.h"
#include "reader_plugin.h"
#include "rising_dates.h"
#include "varnak_reader.h"
#include "vendor_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace varnak::vendorfiles;

namespace
{

using bench::DateOf;
using bench::kFileBars;
using bench::kReads;

// A price of `ticks` 32nds in the CSI form of code -3: the whole part, then two digits of 32nds.
uint32_t ThirtySeconds(uint32_t ticks)
{
    return ticks / 32 * 100 + ticks % 32;
}

// Records of the file whose years repeat: the days of 2000 to 2026 over and over.
constexpr int kRepeatRecords = 1000000;

// The generated vendor folder, made once and removed at exit. Every record of each file is a
// bar the reader delivers, but for F003.DTA, whose dates run from 2000 to 2026 again and again:
// the reader delivers the first run and leaves the rest out.
struct Folder {
    std::filesystem::path path;
    Folder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnak-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = pattern;
        Qmaster2Entry dta, dt2;
        dta.vendor = 1;
        dta.contract = 202612;
        dta.code = -3;
        dta.name = "Treasury Bonds";
        dta.symbol = "US";
        dt2 = dta;
        dt2.vendor = 2;
        dt2.code = 2;
        dt2.name = "Crude Oil";
        dt2.symbol = "CL";
        Qmaster2Entry repeat = dta;
        repeat.vendor = 3;
        repeat.code = 2;
        repeat.name = "Wheat";
        repeat.symbol = "W";
        WriteFile(File("QMASTER2"),
                  Qmaster2Record(dta) + Qmaster2Record(dt2) + Qmaster2Record(repeat));

        std::string dtaFile = DtaHeader(true), dt2File = Dt2Header(), datFile;
        dtaFile.reserve(32u * (kFileBars + 1));
        dt2File.reserve(68u * (kFileBars + 1));
        datFile.reserve(28u * (kFileBars + 1));
        datFile = DatRecord({0, 0, 0, 0, 0, 0, 0}, 28);
        for (int k = 0; k < kFileBars; ++k) {
            const int32_t date = DateOf(k);
            const uint32_t price = 14500 + uint32_t(k % 400);
            // The DTA item counts 32nds: the same number of price levels on its own tick.
            const uint32_t ticks = 140 * 32 + uint32_t(k % 400);
            DtaBar a;
            a.date = date;
            a.open = ThirtySeconds(ticks);
            a.high = ThirtySeconds(ticks + 16);
            a.low = ThirtySeconds(ticks - 16);
            a.close = ThirtySeconds(ticks + 4);
            a.totalVolume = a.contractVolume = 1000 + k % 5000;
            a.totalOpenInterest = a.contractOpenInterest = 50000 + k % 999;
            dtaFile += DtaRecord(a, true);
            Dt2Bar b;
            b.date = date;
            b.open = int32_t(price);
            b.high = int32_t(price) + 16;
            b.low = int32_t(price) - 16;
            b.close = int32_t(price) + 4;
            b.contractVolume = b.totalVolume = 1000 + k % 5000;
            b.contractOpenInterest = b.totalOpenInterest = 50000 + k % 999;
            dt2File += Dt2Record(b);
            const float p = float(price) / 100.0f;
            datFile += DatRecord({float(date - 19000000), p, p + 0.16f, p - 0.16f, p + 0.04f,
                                  float(1000 + k % 5000), float(50000 + k % 999)},
                                 28);
        }
        WriteFile(File("F001.DTA"), dtaFile);
        std::string repeatFile = DtaHeader(false);
        repeatFile.reserve(32u * (kRepeatRecords + 1));
        const int64_t from = varnak::readers::DaysFromCivil(2000, 1, 1);
        const int64_t days = varnak::readers::DaysFromCivil(2027, 1, 1) - from;
        for (int k = 0; k < kRepeatRecords; ++k) {
            DtaBar a;
            a.date = varnak::readers::CivilFromDays(from + k % days);
            a.open = a.close = 14500 + uint32_t(k % 400);
            a.high = a.close + 16;
            a.low = a.close - 16;
            a.contractVolume = 1000;
            repeatFile += DtaRecord(a, false);
        }
        WriteFile(File("F003.DTA"), repeatFile);
        WriteFile(File("F002.DT2"), dt2File);

        MasterEntry m;
        m.fileNumber = 1;
        m.name = "T-BONDS";
        WriteFile(File("MASTER"), MasterFile({m}));
        WriteFile(File("F1.DOP"), DefaultDescription());
        WriteFile(File("F1.DAT"), datFile);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const char *name) const { return (path / name).string(); }
};

const Folder &TheFolder()
{
    static Folder folder;
    return folder;
}

// `item` of the listing, held in `file`; `csi` calls GetMenuLine as the host does for the CSI
// reader.
void ReadThroughPlugin(benchmark::State &state, const char *library, int item, bool csi,
                       const char *file)
{
    const Folder &folder = TheFolder();
    bench::ReaderPlugin &p = bench::ReaderPlugin::Get(library);
    const std::string dir = folder.path.string();
    if (p.ReadMaster(dir.c_str(), bench::IgnoreReport) <= item) {
        state.SkipWithError("listing failed");
        return;
    }
    int64_t bars = 0;
    const bench::BarRate rate;
    for (auto _ : state) {
        if (!bench::ReadFileOverAndOver(state, p, dir, item, csi, bars)) {
            return;
        }
    }
    state.SetItemsProcessed(bars);
    state.counters["bars_per_second"] =
        benchmark::Counter(double(bars), benchmark::Counter::kIsRate);
    bench::ShowShareOfPlain(state, file, rate.Of(bars));
}

// The file whose years repeat: the first run of dates is read, every later record is left out
// and counted, none of them stored; records_per_second counts every record of the file.
void ReadRepeatingYears(benchmark::State &state)
{
    const Folder &folder = TheFolder();
    bench::ReaderPlugin &p = bench::ReaderPlugin::Get("rdqmast");
    const std::string dir = folder.path.string();
    if (p.ReadMaster(dir.c_str(), bench::IgnoreReport) != 3) {
        state.SkipWithError("listing failed");
        return;
    }
    const int64_t firstRun =
        varnak::readers::DaysFromCivil(2027, 1, 1) - varnak::readers::DaysFromCivil(2000, 1, 1);
    int64_t records = 0;
    const bench::BarRate rate;
    for (auto _ : state) {
        if (p.OpenComm(dir.c_str(), 2) != 1) {
            state.SkipWithError("OpenComm failed");
            return;
        }
        p.GetMenuLine(0);
        double sum = 0;
        if (p.ReadToEnd(sum) != firstRun) {
            state.SkipWithError("wrong number of bars");
            return;
        }
        records += kRepeatRecords;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(records);
    state.counters["records_per_second"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    bench::ShowShareOfPlain(state, "F003.DTA", rate.Of(records));
}

// The file `name` read `reads` times over.
void PlainFread(benchmark::State &state, const char *name, std::size_t recordSize,
                int reads = kReads)
{
    const std::string path = TheFolder().File(name);
    int64_t records = 0;
    const bench::BarRate rate;
    for (auto _ : state) {
        for (int n = 0; n < reads; ++n) {
            std::FILE *file = std::fopen(path.c_str(), "rb");
            if (file == nullptr) {
                state.SkipWithError("cannot open");
                return;
            }
            unsigned char record[128];
            uint64_t sum = 0;
            std::fread(record, 1, recordSize, file); // header
            while (std::fread(record, 1, recordSize, file) == recordSize) {
                sum += record[12];
                ++records;
            }
            std::fclose(file);
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(records);
    state.counters["bars_per_second"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    bench::KeepPlainRate(name, rate.Of(records));
}

} // namespace

BENCHMARK_CAPTURE(PlainFread, dta_32_bytes, "F001.DTA", 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdqmast_dta, "rdqmast", 1, true, "F001.DTA")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainFread, dta_repeating_years, "F003.DTA", 32, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRepeatingYears)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainFread, dt2_68_bytes, "F002.DT2", 68)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdqmast_dt2, "rdqmast", 0, true, "F002.DT2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainFread, dat_28_bytes, "F1.DAT", 28)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdmaster_dat, "rdmaster", 0, false, "F1.DAT")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdmsexp_dat, "rdmsexp", 0, false, "F1.DAT")
    ->Unit(benchmark::kMillisecond);

VARNAK_BENCHMARK_MAIN()
