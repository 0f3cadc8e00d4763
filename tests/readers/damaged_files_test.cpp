// Damaged vendor files through every file reader: the good records still make bars, the
// implausible ones (no calendar date, a price that is no finite number or far beyond reason, a
// high below the low) are left out and counted, a file that ends inside a record is noticed,
// and the opening gives exactly one message, naming the file.
#include "date_order_cases.h"
#include "reader_common.h"
#include "reader_families.h"
#include "reader_fixture.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <unistd.h>

using namespace readers_test;
using namespace varnak::vendorfiles;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace
{
std::string g_programFolder;
// A cut made just after the next read of a file, given the offset it started at and the bytes
// it got.
std::function<void(long long offset, unsigned char *got, std::size_t size)> g_cutAfterRead;
} // namespace

// The name tables of rdflink and rdkrlst lie in the program folder.
extern "C" const char *VarnakProgramFolder()
{
    return g_programFolder.c_str();
}

// The host's look just after each read of a data file (readers/common).
extern "C" void VarnakReaderHasRead(int, long long offset, unsigned char *got, std::size_t size)
{
    if (g_cutAfterRead) {
        const auto cut = std::move(g_cutAfterRead);
        g_cutAfterRead = nullptr;
        cut(offset, got, size);
    }
}

namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kBelowLimit = std::nextafter(VARNAK_PRICE_LIMIT, 0.0f);
constexpr float kTiny = std::numeric_limits<float>::denorm_min();

struct Case {
    const char *reader;
    const char *file; // the data file, named in the message
    // Writes the folder: two good bars (dated 2026-01-05 and 2026-01-07, closes 50 and 52)
    // among the damaged records.
    std::function<void(const TempFolder &data, const TempFolder &program)> make;
    int bad;
    bool endsInsideARecord;
    std::function<void(Reader &)> setUp = nullptr;
};

const Case kCases[] = {
    {"rdqmast", "F001.DTA",
     [](const TempFolder &d, const TempFolder &) {
         WriteFile(d / "QMASTER", CsiMaster());
         WriteFile(d / "F001.DTA",
                   DtaHeader(false) + DtaRecord(Csi(20260105, 4900, 5100, 5000), false) +
                       DtaRecord(Csi(20261301, 4900, 5100, 5000), false) + // month 13
                       DtaRecord(Csi(20260230, 4900, 5100, 5000), false) + // 30 February
                       DtaRecord(Csi(20260106, 5100, 4900, 5000), false) + // high below low
                       DtaRecord(Csi(21140106, 4900, 5100, 5000), false) + // the year 2114
                       DtaRecord(Csi(20260107, 5100, 5300, 5200), false) +
                       DtaRecord(Csi(20260108, 1, 2, 1), false).substr(0, 20));
     },
     4, true},
    {"rdmaster", "F1.DAT",
     [](const TempFolder &d, const TempFolder &) {
         MasterEntry e;
         e.fileNumber = 1;
         e.name = "CRUDE OIL";
         WriteFile(d / "MASTER", MasterFile({e}));
         std::string header(28, '\0');
         header[0] = 5;
         WriteFile(d / "F1.DAT", header + Dat(1260105, 49, 51, 50) +
                                     Dat(1260106, 49, 51, 2.7e18f) + // price beyond reason
                                     Dat(1260106, 51, 49, 50) +      // high below low
                                     Dat(1261232, 49, 51, 50) +      // 32 December
                                     Dat(1260107, 51, 53, 52));
     },
     3, false},
    {"rdmsexp", "F1.DAT",
     [](const TempFolder &d, const TempFolder &) {
         MasterEntry e;
         e.fileNumber = 1;
         e.name = "CRUDE OIL";
         e.symbol = "CL";
         WriteFile(d / "MASTER", MasterFile({e}));
         WriteFile(d / "F1.DAT", std::string(28, '\x01') + Dat(1260105, 49, 51, 50) +
                                     Dat(1260106, 51, 49, 50) + Dat(1260107, 51, 53, 52) +
                                     Dat(1260108, 1, 1, 1).substr(0, 9));
     },
     1, true},
    {"rdflink", "CLH7.DCH",
     [](const TempFolder &d, const TempFolder &p) {
         WriteFile(p / "FS.INX", "CL  Crude Oil\r\n");
         fs::create_directories(d.Path() / "FSDATA");
         FsHeader h;
         WriteFile(d / "FSDATA/CLH7.DCH",
                   FsPriceHeader(h) + FsRecord(FsDay(20260105), 5000, 5100, 4900, 5000, false) +
                       FsRecord(FsDay(20260106), 5000, 4900, 5100, 5000, false) +
                       FsRecord(65535, 5000, 5100, 4900, 5000, false) + // the year 2140
                       FsRecord(FsDay(20260107), 5200, 5300, 5100, 5200, false) +
                       std::string(4, '\x01'));
     },
     2, true},
    {"rddta", "CL.DTA",
     [](const TempFolder &d, const TempFolder &) {
         AiqHeader h;
         h.name = "Crude Oil";
         h.priceType = 'I';
         h.startDay = uint16_t(DayNumber(2026, 1, 5, 1980));
         // The dates count trading days from the start day: Monday the 5th, then on.
         WriteFile(d / "CL.DTA", AiqFile(h, {{50, 51, 49, 50, 1, 0},
                                             {50, 49, 51, 50, 1, 0}, // high below low
                                             {52, 53, 51, 52, 1, 0},
                                             {50, 3.0e9, 49, 50, 1, 0}}) + // beyond reason
                                     std::string(7, '\x01'));
     },
     2, true},
    {"rdplain", "CL.TXT",
     [](const TempFolder &d, const TempFolder &) {
         WriteFile(d / "CL.TXT", "Date,Open,High,Low,Close\r\n260105,50,51,49,50\r\n"
                                 "261305,50,51,49,50\r\n" // month 13
                                 "260106,50,49,51,50\r\n" // high below low
                                 "000000,50,51,49,50\r\n" // no date at all
                                 "260107,52,53,51,52\r\n");
     },
     3, false,
     [](Reader &r) {
         reinterpret_cast<ASCIIparamsProc>(dlsym(r.handle, "ASCIIparams"))(1, 2, 3, 0, 0, 0);
     }},
    {"rdkrlst", "CLH2027.PRO",
     [](const TempFolder &d, const TempFolder &p) {
         WriteFile(p / "KRMASTER.LST", KrMasterLine("CL", "Crude Oil", 2) + "\r\n");
         const int16_t day = int16_t(DayNumber(2026, 1, 5, 1983));
         WriteFile(d / "CLH2027.PRO", Kr(day, 49, 51, 50) + Kr(day + 1, 49, 51, kNaN) +
                                          Kr(day + 1, 51, 49, 50) + Kr(day + 2, 51, 53, 52) +
                                          std::string(25, '\x01'));
     },
     2, true},
    {"rdndx", "CL.NDX",
     [](const TempFolder &d, const TempFolder &) {
         WriteFile(d / "CL.NDX", NdxHeader("CRUDE OIL", 'n', 6) + Ndx(1260105, 49, 51, 50) +
                                     Ndx(1261305, 49, 51, 50) +     // month 13
                                     Ndx(1260106, 49, 51, 2.1e9f) + // beyond reason
                                     Ndx(1260107, 51, 53, 52) + Ndx(1260108, 51, 49, 50));
     },
     3, false},
    {"rdsymf", "CL.D",
     [](const TempFolder &d, const TempFolder &) {
         WriteFile(d / "CL.D", Symf(1260105, 49, 51, 50) + Symf(1261305, 49, 51, 50) +
                                   Symf(1260106, 49, 51, kNaN) + Symf(1260106, 51, 49, 50) +
                                   Symf(1260107, 51, 53, 52) +
                                   Symf(1260108, 1, 1, 1).substr(0, 27));
     },
     3, true},
};

// The two good bars among the damaged records.
void ExpectTheGoodBars(const std::vector<ReaderBar> &bars)
{
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].date, 20260105);
    EXPECT_EQ(bars[1].date, 20260107);
    EXPECT_FLOAT_EQ(bars[0].close, 50);
    EXPECT_FLOAT_EQ(bars[1].close, 52);
}

} // namespace

TEST(DamagedFiles, GoodRecordsStayAndOneMessageNamesTheFile)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.reader);
        TempFolder data, program;
        g_programFolder = program.Str() + "/";
        c.make(data, program);
        Reader r(c.reader);
        if (c.setUp)
            c.setUp(r);
        Messages().clear();
        ASSERT_EQ(r.ReadMaster(data.Str().c_str(), CollectReport), 1);
        Messages().clear();
        ExpectTheGoodBars(r.ReadBars(data.Str(), 0));
        ASSERT_EQ(Messages().size(), 1u) << Messages().front();
        const std::string &m = Messages().front();
        EXPECT_THAT(m, HasSubstr(c.file));
        EXPECT_THAT(m, HasSubstr(std::to_string(c.bad) + (c.bad == 1 ? " record" : " records") +
                                 " left out"));
        EXPECT_EQ(m.find("ends inside a record") != std::string::npos, c.endsInsideARecord) << m;
        // The next opening tells it again, once.
        Messages().clear();
        EXPECT_EQ(r.ReadBars(data.Str(), 0).size(), 2u);
        EXPECT_EQ(Messages().size(), 1u);
    }
}

TEST(DamagedFiles, ASoundFileGivesNoMessageAndATruncatedOneSaysSoAlone)
{
    TempFolder data;
    WriteFile(data / "CL.D", Symf(1260105, 49, 51, 50) + Symf(1260107, 51, 53, 52));
    WriteFile(data / "JY.D", Symf(1260105, 49, 51, 50) + std::string(3, '\x01'));
    Reader r("rdsymf");
    ASSERT_EQ(r.ReadMaster(data.Str().c_str(), CollectReport), 2);
    Messages().clear();
    EXPECT_EQ(r.ReadBars(data.Str(), 0).size(), 2u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(r.ReadBars(data.Str(), 1).size(), 1u);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().front(), "Damaged data: the file ends inside a record; its last bytes "
                                  "were left out\n" +
                                      (data / "JY.D"));
}

TEST(DamagedFiles, PlausibleBars)
{
    const struct {
        int32_t date;
        float open, high, low, close;
        bool plausible;
    } cases[] = {
        {20260105, 50, 51, 49, 50, true},
        {20240229, 50, 51, 49, 50, true}, // a leap day
        {20230229, 50, 51, 49, 50, false},
        {19000229, 50, 51, 49, 50, false}, // 1900 was no leap year
        {20000229, 50, 51, 49, 50, true},
        {18491231, 50, 51, 49, 50, false},
        {21010101, 50, 51, 49, 50, false},
        {20261300, 50, 51, 49, 50, false},
        {20260100, 50, 51, 49, 50, false},
        {20260105, -1.5f, -1.25f, -1.75f, -1.5f, true}, // a spread below zero
        {20260105, 0, 0, 0, 50, true},                  // a close alone
        {20260105, 50, 49, 51, 50, false},
        {20260105, kNaN, 51, 49, 50, false},
        {20260105, 50, std::numeric_limits<float>::infinity(), 49, 50, false},
        {20260105, 50, 2.1e9f, 49, 50, false},
        // The price bound over the floats: a billion is out, the float below it in, on either
        // side of zero; a negative zero and the smallest floats are prices, an infinity and a
        // NaN of either sign are not.
        {20260105, 0, kBelowLimit, 0, 1, true},
        {20260105, 0, VARNAK_PRICE_LIMIT, 0, 1, false},
        {20260105, -kBelowLimit, 0, -kBelowLimit, 0, true},
        {20260105, 0, 0, -VARNAK_PRICE_LIMIT, 0, false},
        {20260105, -0.0f, 0.0f, -0.0f, -0.0f, true},
        {20260105, kTiny, kTiny, 0, -kTiny, true},
        {20260105, 0, 0, 0, -std::numeric_limits<float>::infinity(), false},
        {20260105, 0, 0, 0, -kNaN, false},
        {20260105, -kNaN, 0, 0, 0, false},
        {20260105, std::numeric_limits<float>::max(), 0, 0, 0, false},
    };
    for (const auto &c : cases) {
        ReaderBar b = Bar(c.date, c.open, c.high, c.low, c.close, 0, 0);
        EXPECT_EQ(varnak::readers::PlausibleBar(b), c.plausible) << c.date << " " << c.high;
    }
    // The parts of the date must agree with the whole.
    ReaderBar b = Bar(20260105, 50, 51, 49, 50, 0, 0);
    b.day = 6;
    EXPECT_FALSE(varnak::readers::PlausibleBar(b));
}

TEST(DamagedFiles, RecordsOutOfOrderLeaveOutOnlyThemselves)
{
    for (const OrderReader &family : kOrderReaders) {
        for (const OrderCase &c : OrderCases()) {
            if (c.intraday && !family.intraday) {
                continue;
            }
            SCOPED_TRACE(std::string(family.reader) + ": " + c.what);
            TempFolder data, program;
            g_programFolder = program.Str() + "/";
            const std::string file = family.make(data, program, c.moments, c.intraday);
            Reader r(family.reader);
            if (family.setUp) {
                family.setUp(r, c.intraday);
            }
            ASSERT_EQ(r.ReadMaster(data.Str().c_str(), CollectReport), 1);
            Messages().clear();
            const std::vector<ReaderBar> bars = r.ReadBars(data.Str(), 0);
            const std::vector<int> &kept = KeptBy(c, family.readsBack);
            ASSERT_EQ(bars.size(), kept.size());
            for (std::size_t n = 0; n < bars.size(); ++n) {
                const Moment &want = c.moments[std::size_t(kept[n])];
                EXPECT_EQ(bars[n].date, want.date) << n;
                EXPECT_EQ(bars[n].time, want.time) << n;
                EXPECT_FLOAT_EQ(bars[n].close, CloseOf(std::size_t(kept[n]))) << n;
            }
            const std::string message = OrderMessage(c, file, family.readsBack);
            if (message.empty()) {
                EXPECT_THAT(Messages(), ::testing::IsEmpty());
            } else {
                EXPECT_THAT(Messages(), ::testing::ElementsAre(message));
            }
        }
    }
}

// Far dates in the formats that store a date as the year less 1900 and then month and day:
// a date before 1900 is stored below zero. Every far-dated record that carries a price is
// counted, the one before 1900 too; a record dated below zero without a price stays a mark to
// pass over in silence.
TEST(DamagedFiles, EveryFarDatedRecordIsCounted)
{
    const int32_t farDates[] = {18500106, 21500107, 99991231};
    const struct {
        const char *reader;
        const char *file;
        std::function<std::string(int32_t date, float close)> record;
        std::string header;
    } formats[] = {
        {"rdqmast", "F001.DTA",
         [](int32_t date, float close) {
             return DtaRecord(
                 Csi(date, Hundredths(close - 0.5f), Hundredths(close + 0.5f), Hundredths(close)),
                 false);
         },
         DtaHeader(false)},
        {"rdndx", "CL.NDX",
         [](int32_t date, float close) {
             return Ndx(float(date - 19000000), close - 0.5f, close + 0.5f, close);
         },
         NdxHeader("CRUDE OIL", 'n', 6)},
        {"rdmaster", "F1.DAT",
         [](int32_t date, float close) {
             return Dat(float(date - 19000000), close - 0.5f, close + 0.5f, close);
         },
         std::string(28, '\0')},
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.reader);
        TempFolder data;
        WriteFile(data / "QMASTER", CsiMaster());
        MasterEntry e;
        e.name = "CRUDE OIL";
        WriteFile(data / "MASTER", MasterFile({e}));
        std::string file = f.header + f.record(20260105, 50);
        for (const int32_t date : farDates) {
            file += f.record(date, 51);
        }
        file += f.record(18500108, 0) + f.record(20260107, 52);
        WriteFile(data / f.file, file);
        Reader r(f.reader);
        ASSERT_EQ(r.ReadMaster(data.Str().c_str(), CollectReport), 1);
        Messages().clear();
        ExpectTheGoodBars(r.ReadBars(data.Str(), 0));
        EXPECT_THAT(Messages(),
                    ::testing::ElementsAre("Damaged data: 3 records left out (no calendar date, a "
                                           "price that is no finite number, or a high below the "
                                           "low)\n" +
                                           (data / f.file)));
    }
}

// Records left out for their date order are read past however many there are: a file whose
// years 2000 to 2026 repeat twelve times (more records out of order than a reader passes over
// in one call before it takes the data for unreadable) keeps its first run and is told once.
TEST(DamagedFiles, ALongRunOfBarsOutOfOrderIsReadToTheEnd)
{
    TempFolder data;
    WriteFile(data / "QMASTER", CsiMaster());
    const int64_t from = varnak::readers::DaysFromCivil(2000, 1, 1);
    const int days = int(varnak::readers::DaysFromCivil(2027, 1, 1) - from), runs = 12;
    ASSERT_GT((runs - 1) * days, varnak::readers::kMaxSkippedRecords);
    std::string file = DtaHeader(false);
    for (int k = 0; k < runs * days; ++k) {
        file += DtaRecord(Csi(varnak::readers::CivilFromDays(from + k % days), 4900, 5100, 5000),
                          false);
    }
    WriteFile(data / "F001.DTA", file);
    Reader r("rdqmast");
    ASSERT_EQ(r.ReadMaster(data.Str().c_str(), CollectReport), 1);
    Messages().clear();
    const std::vector<ReaderBar> bars = r.ReadBars(data.Str(), 0);
    ASSERT_EQ(bars.size(), std::size_t(days));
    EXPECT_EQ(bars.front().date, 20000101);
    EXPECT_EQ(bars.back().date, 20261231);
    EXPECT_THAT(Messages(), ::testing::ElementsAre(
                                "Damaged data: " + std::to_string((runs - 1) * days) +
                                " records left out (a date out of order)\n" + (data / "F001.DTA")));
}

// What a file of more bars than one hold holds filled is given back after it, however few bars
// its last hold held: a reading of exactly kHoldLimit bars, of kHoldLimit + 1 (the first hold
// filled to the last bar, the second with one) or of some more leaves the process hardly larger
// than before it.
TEST(DamagedFiles, TheHoldOfALongFileIsGivenBackAfterIt)
{
    const auto resident = [] {
        long pages = 0, size = 0;
        std::FILE *statm = std::fopen("/proc/self/statm", "r");
        EXPECT_NE(statm, nullptr);
        if (statm != nullptr) {
            EXPECT_EQ(std::fscanf(statm, "%ld %ld", &size, &pages), 2);
            std::fclose(statm);
        }
        return int64_t(pages) * ::sysconf(_SC_PAGESIZE);
    };
    using varnak::readers::DamageReport;
    DamageReport damage;
    const int64_t before = resident();
    for (const std::size_t count : {DamageReport::kHoldLimit, DamageReport::kHoldLimit + 1,
                                    std::size_t(4300000), std::size_t(1000)}) {
        SCOPED_TRACE(count);
        damage.Start("long", false);
        std::size_t made = 0;
        const auto next = [&](ReaderBar *bar) {
            if (made == count) {
                return 0;
            }
            *bar = Bar(20260105, 50, 51, 49, 50, 0, 0);
            bar->time = int32_t(made++);
            return 1;
        };
        ReaderBar bar;
        std::size_t read = 0;
        int32_t time = -1;
        bool rising = true;
        while (damage.ReadInOrder(&bar, next) == 1) {
            rising = rising && bar.time > time;
            time = bar.time;
            ++read;
        }
        EXPECT_EQ(read, count);
        EXPECT_TRUE(rising);
        EXPECT_EQ(damage.Finished(), "");
        EXPECT_LT(resident() - before, int64_t(32) << 20);
    }
}

// A long intraday file (more records than the hold keeps reserved between openings, which is
// looked at before it is read) keeps the same bars as a short one: every case of the date-order
// table after 140,000 one-minute bars of 1985, which all stay.
TEST(DamagedFiles, ALongIntradayFileKeepsTheBarsOfTheDateOrderTable)
{
    const OrderReader *symf = nullptr;
    for (const OrderReader &family : kOrderReaders) {
        if (std::string(family.reader) == "rdsymf") {
            symf = &family;
        }
    }
    ASSERT_NE(symf, nullptr);
    constexpr int kLead = 140000;
    std::vector<Moment> lead;
    const int64_t first = varnak::readers::DaysFromCivil(1985, 1, 1);
    for (int k = 0; k < kLead; ++k) {
        lead.push_back(
            {varnak::readers::CivilFromDays(first + k / 1440), k % 1440 / 60 * 100 + k % 60});
    }
    for (const OrderCase &c : OrderCases()) {
        SCOPED_TRACE(c.what);
        std::vector<Moment> moments = lead;
        moments.insert(moments.end(), c.moments.begin(), c.moments.end());
        std::vector<int> kept(kLead);
        for (int k = 0; k < kLead; ++k) {
            kept[std::size_t(k)] = k;
        }
        for (const int k : KeptBy(c, symf->readsBack)) {
            kept.push_back(kLead + k);
        }
        TempFolder data, program;
        g_programFolder = program.Str() + "/";
        const std::string file = symf->make(data, program, moments, true);
        Reader r(symf->reader);
        ASSERT_EQ(r.ReadMaster(data.Str().c_str(), CollectReport), 1);
        Messages().clear();
        const std::vector<ReaderBar> bars = r.ReadBars(data.Str(), 0);
        ASSERT_EQ(bars.size(), kept.size());
        std::size_t wrong = 0;
        for (std::size_t n = 0; n < bars.size(); ++n) {
            const std::size_t k = std::size_t(kept[n]);
            wrong += bars[n].date != moments[k].date || bars[n].time != moments[k].time ||
                     bars[n].close != CloseOf(k);
        }
        EXPECT_EQ(wrong, 0u);
        const std::string message = OrderMessage(c, file, symf->readsBack);
        if (message.empty()) {
            EXPECT_THAT(Messages(), ::testing::IsEmpty());
        } else {
            EXPECT_THAT(Messages(), ::testing::ElementsAre(message));
        }
    }
}

// Records that rose when the file was looked at, read as bars that do not (the file was written
// in between): each bar that does not rise is left out and counted, and the others stay.
TEST(DamagedFiles, ABarThatNoLongerRisesAfterTheLookIsLeftOut)
{
    using varnak::readers::DamageReport;
    using varnak::readers::InputFile;
    TempFolder data;
    constexpr int kRecords = 200000;
    std::string file(std::size_t(kRecords) * 4, '\0');
    for (int k = 0; k < kRecords; ++k) {
        std::memcpy(&file[std::size_t(k) * 4], &k, 4);
    }
    WriteFile(data / "minutes", file);
    InputFile input;
    ASSERT_TRUE(input.Open(data / "minutes"));
    DamageReport damage;
    damage.Start(data / "minutes", false);
    // The bars as `next` reads them: minute k of 2026-01-05 to 2026-02-23, but for record 1000,
    // which now holds minute 10 again.
    int k = 0;
    const auto next = [&](ReaderBar *bar) {
        int32_t minute;
        if (input.Read(&minute, 4) != 4) {
            return 0;
        }
        if (k++ == 1000) {
            minute = 10;
        }
        const int64_t day = varnak::readers::DaysFromCivil(2026, 1, 5) + minute / 1440;
        *bar = Bar(varnak::readers::CivilFromDays(day), 50, 51, 49, 50, 0, 0);
        bar->time = minute % 1440 / 60 * 100 + minute % 60;
        return 1;
    };
    const auto moment = [](const unsigned char *r) {
        int32_t minute;
        std::memcpy(&minute, r, 4);
        return int64_t(minute);
    };
    ReaderBar bar;
    int read = 0;
    int64_t last = -1;
    bool rising = true;
    while (damage.ReadInOrder(&bar, next, input, 4, moment) == 1) {
        const int64_t at = int64_t(bar.date) * 10000 + bar.time;
        rising = rising && at > last;
        last = at;
        ++read;
    }
    EXPECT_EQ(read, kRecords - 1);
    EXPECT_TRUE(rising);
    EXPECT_EQ(damage.Finished(),
              "Damaged data: 1 record left out (a date out of order)\n" + (data / "minutes"));
}

// The look at a long file's date order reads it in large blocks; another program's cut landing
// just after a read leaves that read holding the zeroed tail of the file's last page. The look
// takes no record of that read, and no more blocks: the file changed while it was looked at,
// and is to be read again from its start (the look ends as failed, the file is Changed).
TEST(DamagedFiles, TheLookAtALongFileTakesNoRecordBeyondACutMadeJustAfterItsRead)
{
    using varnak::readers::FileTail;
    using varnak::readers::InputFile;
    TempFolder data;
    constexpr std::size_t kRecord = 12;
    const std::size_t records = FileTail::kBlock / kRecord * 3 + 7;
    std::string file(records * kRecord, '\x5a');
    WriteFile(data / "minutes", file);
    // Inside a record of the second block: its bytes up to there are all that is left.
    const long long cutAt = (long long)(FileTail::kBlock / kRecord * kRecord * 3 / 2 + 5);
    for (const bool zeroed : {true, false}) {
        SCOPED_TRACE(zeroed ? "the read got zeroes beyond the cut" : "the read got the old bytes");
        WriteFile(data / "minutes", file);
        InputFile input;
        ASSERT_TRUE(input.Open(data / "minutes"));
        FileTail tail(input, kRecord);
        std::size_t n = 0;
        ASSERT_NE(tail.Next(&n), nullptr);
        EXPECT_EQ(n, FileTail::kBlock / kRecord);
        const std::string path = data / "minutes";
        g_cutAfterRead = [&](long long offset, unsigned char *got, std::size_t size) {
            ASSERT_EQ(::truncate(path.c_str(), off_t(cutAt)), 0);
            if (zeroed) {
                std::memset(got + (cutAt - offset), 0, size - std::size_t(cutAt - offset));
            }
        };
        std::size_t looked = n;
        while (const unsigned char *block = tail.Next(&n)) {
            for (std::size_t k = 0; k < n * kRecord; ++k) {
                ASSERT_EQ(block[k], 0x5a) << "byte " << k << " of a block after record " << looked;
            }
            looked += n;
        }
        EXPECT_FALSE(g_cutAfterRead) << "no read was cut";
        EXPECT_EQ(looked, FileTail::kBlock / kRecord);
        EXPECT_TRUE(tail.Failed());
        EXPECT_TRUE(input.Changed());
    }
}
