// Reads 1,000,000 bars through each of the FutureLink, ASCII, KR, per-symbol, TC2000 NDX and AIQ
// reader plug-ins (loaded with dlopen and called in the host's order: ASCIIparams where the
// reader has it, ReadMaster, then OpenComm/ReadComm/CloseComm), and through a block read of the
// same file with its records' (or lines') fields decoded into bars, with none of the reader's
// checks (block_share.h). Each reader's x_block is its speed as a share of the block read's in
// the same run.
//
// A reader leaves out every bar out of date order, so each file holds
// 31,250 bars of rising dates, read 32 times over by the reader and by the block read alike.
// FutureLink and KR count a day number from their own origins (1961 and 1983) and take the
// day numbers 1 to 31,250; an AIQ file's dates count trading days from the header's start day,
// 1980-01-01, to 2099.
#include "../support/error_status.h"
#include "block_share.h"
#include "reader_common.h"
#include "reader_plugin.h"
#include "record_fields.h"
#include "rising_dates.h"
#include "varnak_reader.h"
#include "vendor_files.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace varnak::vendorfiles;
using varnak::readers::CivilFromDays;
using varnak::readers::DaysFromCivil;
using varnak::readers::MbfToFloat;
namespace fs = std::filesystem;

namespace
{

using bench::DateOf;
using bench::kFileBars;
using bench::kReads;
constexpr std::size_t kBuffer = 1 << 16; // the readers' file buffer

uint32_t PriceOf(int k)
{
    return 14500 + uint32_t(k % 400);
}

std::string MakeTemp()
{
    std::string pattern = (fs::temp_directory_path() / "varnak-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

// The program folder (FS.INX, KRMASTER.LST) and one vendor folder per format, made once and
// removed at exit.
struct Folders {
    fs::path program, flink, ascii, kr, symf, ndx, aiq;

    Folders()
    {
        program = MakeTemp();
        for (fs::path *p : {&flink, &ascii, &kr, &symf, &ndx, &aiq}) {
            *p = MakeTemp();
        }
        WriteFile((program / "FS.INX").string(), "US  Treasury Bonds\r\n");
        WriteFile((program / "KRMASTER.LST").string(),
                  KrMasterLine("US", "Treasury Bonds", 2) + "\r\n");

        std::string flinkFile, asciiFile, krFile, symfFile, ndxFile;
        FsHeader fsHeader;
        fsHeader.exponent = -2;
        flinkFile = FsPriceHeader(fsHeader);
        ndxFile = NdxHeader("TREASURY BONDS", 'n', 6);
        flinkFile.reserve(flinkFile.size() + 10u * kFileBars);
        asciiFile.reserve(64u * kFileBars);
        krFile.reserve(26u * kFileBars);
        symfFile.reserve(28u * kFileBars);
        ndxFile.reserve(ndxFile.size() + 24u * kFileBars);
        std::vector<AiqBar> aiqBars(kFileBars);
        AsciiLayout layout;
        for (int k = 0; k < kFileBars; ++k) {
            const int32_t date = DateOf(k);
            const uint32_t raw = PriceOf(k);
            const float p = float(raw) / 100.0f;
            const int32_t volume = 1000 + k % 5000, oi = 50000 + k % 999;
            flinkFile += FsRecord(uint16_t(k + 1), raw, raw + 16, raw - 16, raw + 4, false);
            AsciiBar a;
            a.date = date;
            a.open = p;
            a.high = p + 0.16;
            a.low = p - 0.16;
            a.close = p + 0.04;
            a.volume = volume;
            a.openInterest = oi;
            asciiFile += AsciiLine(layout, a);
            krFile += KrRecord(int16_t(k + 1), p, p + 0.16f, p - 0.16f, p + 0.04f, float(volume),
                               float(oi));
            symfFile += SymfRecord(date - 19000000, p, p + 0.16f, p - 0.16f, p + 0.04f, volume);
            ndxFile += NdxRecord(
                {float(date - 19000000), p + 0.16f, p - 0.16f, p + 0.04f, float(volume), p});
            AiqBar &b = aiqBars[std::size_t(k)];
            b.open = raw;
            b.high = raw + 16;
            b.low = raw - 16;
            b.close = raw + 4;
            b.volume = uint32_t(volume);
        }
        fs::create_directories(flink / "FSDATA");
        WriteFile((flink / "FSDATA" / "USZ6.DCH").string(), flinkFile);
        WriteFile((ascii / "US.TXT").string(), asciiFile);
        WriteFile((kr / "USZ2026.PRO").string(), krFile);
        WriteFile((symf / "US.D").string(), symfFile);
        fs::create_directories(ndx / "U");
        WriteFile((ndx / "BASENAME").string(), "1\r\nUS\r\n");
        WriteFile((ndx / "U" / "US.NDX").string(), ndxFile);
        AiqHeader aiqHeader;
        aiqHeader.name = "Treasury Bonds";
        aiqHeader.priceType = 'I';
        WriteFile((aiq / "US.DTA").string(), AiqFile(aiqHeader, aiqBars));
    }
    ~Folders()
    {
        std::error_code ignored;
        for (const fs::path &p : {program, flink, ascii, kr, symf, ndx, aiq}) {
            fs::remove_all(p, ignored);
        }
    }
};

const Folders &TheFolders()
{
    static Folders folders;
    return folders;
}

} // namespace

// The host names its program folder to the readers that keep their lists there.
extern "C" const char *VarnakProgramFolder()
{
    static const std::string folder = TheFolders().program.string();
    return folder.c_str();
}

namespace
{

// kReads openings of the folder's one item per iteration, kBars bars in all.
void ReadThroughPlugin(benchmark::State &state, const char *library, fs::path Folders::*folder)
{
    bench::ReaderPlugin &p = bench::ReaderPlugin::Get(library);
    const std::string dir = (TheFolders().*folder).string();
    if (p.ASCIIparams != nullptr) {
        // yymmdd dates, .TXT files, open high low close volume open interest; no symbol or
        // time field; daily.
        p.ASCIIparams(1, 2, 3, 0, 0, 0);
    }
    if (p.ReadMaster(dir.c_str(), bench::IgnoreReport) != 1) {
        state.SkipWithError("listing failed");
        return;
    }
    int64_t bars = 0;
    const bench::BarRate rate;
    for (auto _ : state) {
        if (!bench::ReadFileOverAndOver(state, p, dir, 0, false, bars)) {
            return;
        }
    }
    state.SetItemsProcessed(bars);
    state.counters["bars_per_second"] =
        benchmark::Counter(double(bars), benchmark::Counter::kIsRate);
    bench::ShowShareOfBlock(state, library, rate.Of(bars));
}

uint32_t Le16(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Le32(const unsigned char *p)
{
    return Le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float LeFloat(const unsigned char *p)
{
    const uint32_t bits = Le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

using bench::SplitDate;
using varnak::readers::DateSplit;
using varnak::readers::DayDates;

// The readers' own calendar helpers, fastest on dates as a file's records give them: yyyymmdd
// dates split in their month, day counts stepped on from the one before.
struct Calendar {
    DateSplit split;
    DayDates days;
    void FromDays(ReaderBar &bar, int64_t count)
    {
        bar.date = days(count, bar.year, bar.month, bar.day);
    }
};

// Records of `size` bytes after `header` bytes, each decoded into a bar by `parse`.
template <class Parse>
void BlockRecords(benchmark::State &state, const char *library, const fs::path &path,
                  std::size_t header, std::size_t size, Parse parse)
{
    Calendar calendar;
    bench::BlockRun(state, library, path.string(), header, size, kReads,
                    [&](const unsigned char *r, ReaderBar &bar) { parse(r, bar, calendar); });
}

void BlockFlink(benchmark::State &state)
{
    BlockRecords(state, "rdflink", TheFolders().flink / "FSDATA" / "USZ6.DCH", 144, 10,
                 [](const unsigned char *r, ReaderBar &bar, Calendar &calendar) {
                     // Day 1 is 1961-01-01.
                     static const int64_t origin = DaysFromCivil(1961, 1, 1) - 1;
                     calendar.FromDays(bar, origin + Le16(r));
                     bar.open = float(Le16(r + 2)) * 0.01f;
                     bar.high = float(Le16(r + 4)) * 0.01f;
                     bar.low = float(Le16(r + 6)) * 0.01f;
                     bar.close = float(Le16(r + 8)) * 0.01f;
                 });
}

void BlockKr(benchmark::State &state)
{
    BlockRecords(state, "rdkrlst", TheFolders().kr / "USZ2026.PRO", 0, 26,
                 [](const unsigned char *r, ReaderBar &bar, Calendar &calendar) {
                     // Day 1 is 1983-01-01.
                     static const int64_t origin = DaysFromCivil(1983, 1, 1) - 1;
                     calendar.FromDays(bar, origin + int16_t(Le16(r)));
                     bar.open = LeFloat(r + 2);
                     bar.high = LeFloat(r + 6);
                     bar.low = LeFloat(r + 10);
                     bar.close = LeFloat(r + 14);
                     bar.volume = int32_t(LeFloat(r + 18));
                     bar.openInterest = int32_t(LeFloat(r + 22));
                 });
}

void BlockSymf(benchmark::State &state)
{
    BlockRecords(state, "rdsymf", TheFolders().symf / "US.D", 0, 28,
                 [](const unsigned char *r, ReaderBar &bar, Calendar &calendar) {
                     SplitDate(calendar.split, bar, int32_t(Le32(r)) + 19000000);
                     bar.open = LeFloat(r + 4);
                     bar.high = LeFloat(r + 8);
                     bar.low = LeFloat(r + 12);
                     bar.close = LeFloat(r + 16);
                     bar.volume = int32_t(Le32(r + 20));
                 });
}

void BlockNdx(benchmark::State &state)
{
    BlockRecords(state, "rdndx", TheFolders().ndx / "U" / "US.NDX", 48, 24,
                 [](const unsigned char *r, ReaderBar &bar, Calendar &calendar) {
                     SplitDate(calendar.split, bar, int32_t(MbfToFloat(r)) + 19000000);
                     bar.high = MbfToFloat(r + 4);
                     bar.low = MbfToFloat(r + 8);
                     bar.close = MbfToFloat(r + 12);
                     bar.volume = int32_t(MbfToFloat(r + 16));
                     bar.open = MbfToFloat(r + 20);
                 });
}

// AIQ records fill 512-byte blocks after a 1024-byte header: each block's 25 records decoded,
// its tail passed over.
void BlockAiq(benchmark::State &state)
{
    constexpr std::size_t size = 20, perBlock = 512 / size;
    int64_t bars = 0;
    Calendar calendar;
    const bench::BarRate rate;
    for (auto _ : state) {
        // Trading days from the start day 1980-01-01, a Tuesday: weekends passed over.
        int64_t day = 0;
        int weekday = 0; // 0 Sunday
        double sum = 0;
        int64_t blocks = 0;
        for (int n = 0; n < kReads; ++n) {
            day = DaysFromCivil(1980, 1, 1);
            weekday = 2;
            if (!bench::ReadBlocks(state, (TheFolders().aiq / "US.DTA").string(), 1024, 512, 1,
                                   blocks, [&](const unsigned char *block, ReaderBar &bar) {
                                       for (std::size_t k = 0; k < perBlock; ++k) {
                                           const unsigned char *r = block + k * size;
                                           calendar.FromDays(bar, day);
                                           const int step = weekday == 5 ? 3 : 1;
                                           day += step;
                                           weekday = (weekday + step) % 7;
                                           bar.open = float(Le32(r));
                                           bar.high = float(Le32(r + 4));
                                           bar.low = float(Le32(r + 8));
                                           bar.close = float(Le32(r + 12));
                                           bar.volume = int32_t(Le32(r + 16) * 100);
                                           sum += bar.close;
                                           benchmark::DoNotOptimize(bar);
                                       }
                                   })) {
                return;
            }
        }
        benchmark::DoNotOptimize(sum);
        bars += blocks * int64_t(perBlock);
        blocks = 0;
    }
    bench::KeepBlockRate(state, "rddta", bars, rate);
}

// Lines split at LF in 64 KiB chunks, fields split at commas and parsed with from_chars.
void BlockAscii(benchmark::State &state)
{
    int64_t bars = 0;
    std::vector<char> chunk(kBuffer);
    DateSplit split;
    const bench::BarRate rate;
    for (auto _ : state) {
        for (int n = 0; n < kReads; ++n) {
            std::FILE *file = std::fopen((TheFolders().ascii / "US.TXT").c_str(), "rb");
            if (file == nullptr) {
                state.SkipWithError("cannot open");
                return;
            }
            double sum = 0;
            std::size_t kept = 0;
            ReaderBar bar{};
            while (true) {
                const std::size_t got =
                    std::fread(chunk.data() + kept, 1, chunk.size() - kept, file);
                const char *p = chunk.data(), *end = chunk.data() + kept + got;
                if (got == 0) {
                    break;
                }
                while (const char *lf = static_cast<const char *>(std::memchr(p, '\n', end - p))) {
                    double f[7] = {};
                    const char *q = p;
                    for (double &v : f) {
                        q = std::from_chars(q, lf, v).ptr;
                        if (q < lf && *q == ',') {
                            ++q;
                        }
                    }
                    const int32_t yymmdd = int32_t(f[0]);
                    SplitDate(split, bar, yymmdd + (yymmdd < 450000 ? 20000000 : 19000000));
                    bar.open = float(f[1]);
                    bar.high = float(f[2]);
                    bar.low = float(f[3]);
                    bar.close = float(f[4]);
                    bar.volume = int32_t(f[5]);
                    bar.openInterest = int32_t(f[6]);
                    sum += bar.close;
                    benchmark::DoNotOptimize(bar);
                    ++bars;
                    p = lf + 1;
                }
                kept = std::size_t(end - p);
                std::memmove(chunk.data(), p, kept);
            }
            std::fclose(file);
            benchmark::DoNotOptimize(sum);
        }
    }
    bench::KeepBlockRate(state, "rdplain", bars, rate);
}

} // namespace

BENCHMARK(BlockFlink)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdflink, "rdflink", &Folders::flink)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BlockAscii)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdplain, "rdplain", &Folders::ascii)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BlockKr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdkrlst, "rdkrlst", &Folders::kr)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BlockSymf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdsymf, "rdsymf", &Folders::symf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BlockNdx)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rdndx, "rdndx", &Folders::ndx)->Unit(benchmark::kMillisecond);
BENCHMARK(BlockAiq)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPlugin, rddta, "rddta", &Folders::aiq)->Unit(benchmark::kMillisecond);

VARNAK_BENCHMARK_MAIN()
