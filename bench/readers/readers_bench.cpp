// Reads 1,000,000 bars through each reader plug-in (loaded with dlopen, as the host does) and
// through a block read of the same file with its records' fields decoded (block_share.h): a file
// of 31,250 rising dates read 32 times over by both. Each reader's x_block is its speed as a
// share of the block read's in the same run.
#include "../support/error_status.h"
#include "block_share.h"
#include "reader_plugin.h"
#include "record_fields.h"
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
using varnak::readers::MbfToFloat;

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
    bench::ShowShareOfBlock(state, file, rate.Of(bars));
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
    bench::ShowShareOfBlock(state, "F003.DTA", rate.Of(records));
}

uint32_t Le16(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Le24(const unsigned char *p)
{
    return Le16(p) | uint32_t(p[2]) << 16;
}

uint32_t Le32(const unsigned char *p)
{
    return Le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The block reads of the three files, each decoding what its reader's bars carry.

// 32-byte DTA records with the 20-bit extension, prices in 32nds (whole * 100 + 32nds).
void BlockDta(benchmark::State &state)
{
    varnak::readers::DateSplit split;
    const auto price = [](uint32_t raw) { return float(raw / 100) + float(raw % 100) / 32.0f; };
    bench::BlockRun(state, "F001.DTA", TheFolder().File("F001.DTA"), 32, 32, kReads,
                    [&](const unsigned char *r, ReaderBar &bar) {
                        bench::SplitDate(split, bar, int32_t(MbfToFloat(r)) + 19000000);
                        const uint32_t e = r[29], f = r[31];
                        bar.open = price(Le16(r + 5) | (e >> 6 & 3) << 16 | (f >> 6 & 3) << 18);
                        bar.high = price(Le16(r + 7) | (e >> 4 & 3) << 16 | (f >> 4 & 3) << 18);
                        bar.low = price(Le16(r + 9) | (e >> 2 & 3) << 16 | (f >> 2 & 3) << 18);
                        bar.close = price(Le16(r + 11) | (e & 3) << 16 | (f & 3) << 18);
                        bar.volume = int32_t(Le24(r + 17));
                        bar.openInterest = int32_t(Le24(r + 20));
                    });
}

// The DTA file whose years repeat, read once a run as the reader reads it: 16-bit prices in
// hundredths.
void BlockDtaRepeatingYears(benchmark::State &state)
{
    varnak::readers::DateSplit split;
    bench::BlockRun(state, "F003.DTA", TheFolder().File("F003.DTA"), 32, 32, 1,
                    [&](const unsigned char *r, ReaderBar &bar) {
                        bench::SplitDate(split, bar, int32_t(MbfToFloat(r)) + 19000000);
                        bar.open = float(Le16(r + 5)) * 0.01f;
                        bar.high = float(Le16(r + 7)) * 0.01f;
                        bar.low = float(Le16(r + 9)) * 0.01f;
                        bar.close = float(Le16(r + 11)) * 0.01f;
                        bar.volume = int32_t(Le24(r + 17));
                        bar.openInterest = int32_t(Le24(r + 20));
                    });
}

// 68-byte DT2 records of 32-bit integers, prices in hundredths.
void BlockDt2(benchmark::State &state)
{
    varnak::readers::DateSplit split;
    bench::BlockRun(state, "F002.DT2", TheFolder().File("F002.DT2"), 68, 68, kReads,
                    [&](const unsigned char *r, ReaderBar &bar) {
                        bench::SplitDate(split, bar, int32_t(Le32(r)));
                        bar.open = float(int32_t(Le32(r + 8))) * 0.01f;
                        bar.high = float(int32_t(Le32(r + 12))) * 0.01f;
                        bar.low = float(int32_t(Le32(r + 16))) * 0.01f;
                        bar.close = float(int32_t(Le32(r + 20))) * 0.01f;
                        bar.volume = int32_t(Le32(r + 44));
                        bar.openInterest = int32_t(Le32(r + 48));
                    });
}

// 28-byte MetaStock records of seven MBF singles: date, open, high, low, close, volume, open
// interest, four of them decoded side by side as the readers decode them.
void BlockDat(benchmark::State &state)
{
    varnak::readers::DateSplit split;
    bench::BlockRun(state, "F1.DAT", TheFolder().File("F1.DAT"), 28, 28, kReads,
                    [&](const unsigned char *r, ReaderBar &bar) {
                        const varnak::readers::Floats4 a = varnak::readers::MbfToFloat4(r);
                        const varnak::readers::Floats4 b = varnak::readers::MbfToFloat4(r + 12);
                        bench::SplitDate(split, bar, int32_t(a[0]) + 19000000);
                        bar.open = a[1];
                        bar.high = a[2];
                        bar.low = b[0];
                        bar.close = b[1];
                        bar.volume = int32_t(b[2]);
                        bar.openInterest = int32_t(b[3]);
                    });
}

} // namespace

BENCHMARK(BlockDta)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdqmast_dta, "rdqmast", 1, true, "F001.DTA")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BlockDtaRepeatingYears)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRepeatingYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BlockDt2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdqmast_dt2, "rdqmast", 0, true, "F002.DT2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BlockDat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdmaster_dat, "rdmaster", 0, false, "F1.DAT")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdmsexp_dat, "rdmsexp", 0, false, "F1.DAT")
    ->Unit(benchmark::kMillisecond);

VARNAK_BENCHMARK_MAIN()
