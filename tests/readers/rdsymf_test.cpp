// The per-symbol files reader loaded from the program folder, over folders of <symbol>.<period>
// files built from the byte layout.
#include "reader_fixture.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

using namespace readers_test;
using namespace varnak::vendorfiles;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace
{

Reader &Rdsymf()
{
    static Reader reader("rdsymf");
    return reader;
}

class RdsymfTest : public ::testing::Test
{
  protected:
    void SetUp() override { Messages().clear(); }
    TempFolder dir;
};

} // namespace

TEST_F(RdsymfTest, ListsPeriodAndIntradayFilesInNameOrder)
{
    const std::string day = SymfRecord(1140312, 1.5f, 2, 1, 1.75f, 900);
    for (const char *name : {"IBM.W", "IBM.D", "IBM.M", "AA.w", "AA.5", "MSFT.60", "X.TXT", "NODOT",
                             "ABCDEFGHIJKLMNOP.D", "ab.d"}) {
        WriteFile(dir / name, day);
    }
    fs::create_directory(dir / "SUB.D");
    Reader &r = Rdsymf();
    EXPECT_THAT(
        r.List(dir.Str()),
        // Period letters count in any case (AA.w is weekly, ab.d daily); the symbols are whole.
        ElementsAre("AA           |AA|I|    ", "AA           |AA|W|    ",
                    "ABCDEFGHIJKLM|ABCDEF|D|    ", "IBM          |IBM|D|    ",
                    "IBM          |IBM|M|    ", "IBM          |IBM|W|    ",
                    "MSFT         |MSFT|I|    ", "ab           |ab|D|    "));
    EXPECT_TRUE(Messages().empty());
    EXPECT_STREQ(r.GetSymbol(3), "IBM");
    EXPECT_STREQ(r.GetKWSymbolA(3), "IBM");
    EXPECT_STREQ(r.GetSymbol(2), "ABCDEF");
    const std::string menu =
        "IBM" + std::string(17, ' ') + "     D " + dir.Str().substr(0, 22) + "IBM.D";
    EXPECT_EQ(r.GetMenuLine(3), menu);
}

TEST_F(RdsymfTest, PriceUnitsAreTheDecimalsOfTheItemsOwnPrices)
{
    WriteFile(dir / "CL.D", SymfRecord(1260105, 51.27f, 52.0f, 50.91f, 51.5f, 10) +
                                SymfRecord(1260106, 51.5f, 51.5f, 51.5f, 51.5f, 10));
    WriteFile(dir / "JY.D", SymfRecord(1260105, 0.008368f, 0.0083705f, 0.0083f, 0.00835f, 10));
    WriteFile(dir / "IBM.D", SymfRecord(1260105, 140, 142, 139, 141, 10));
    Reader &r = Rdsymf();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 3); // CL, IBM, JY
    const struct {
        int item;
        float price;
        int raw;
    } cases[] = {
        {0, 51.27f, 5127}, {0, 72.70f, 7270},     {0, -1.25f, -125},
        {1, 141.0f, 141},  {2, 0.008368f, 83680}, {2, 0.0083705f, 83705},
    };
    // Asked before any bar was read: the reader reads the file for its decimals.
    for (const auto &c : cases) {
        EXPECT_EQ(r.Rconv(c.item, c.price), c.raw) << c.item << " " << c.price;
        EXPECT_EQ(float(r.Dconv(c.item, c.raw)), c.price) << c.item << " " << c.price;
    }
    // Every price read comes back through the item's units.
    for (int item = 0; item < 3; ++item) {
        for (const ReaderBar &b : r.ReadBars(dir.Str(), item)) {
            for (float p : {b.open, b.high, b.low, b.close})
                EXPECT_EQ(float(r.Dconv(item, r.Rconv(item, p))), p) << item << " " << p;
        }
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RdsymfTest, ReadsDailyAndIntradayRecords)
{
    // The stored date is the date less 19000000: 991231 is 1999, 1140312 is 2014.
    WriteFile(dir / "IBM.D", SymfRecord(991231, 3, 4, 2, 3.5f, 100) +
                                 SymfRecord(1140312, 1.5f, 2, 1, 1.75f, 900) +
                                 SymfRecord(2147483000, 9, 9, 9, 9, 9) + // no date: passed over
                                 SymfRecord(1140313, 5, 6, 4, 5.5f, 7).substr(0, 27));
    WriteFile(dir / "IBM.5",
              SymfRecord(86400 * 365 + 9 * 3600 + 30 * 60 + 59, 10, 11, 9, 10.5f, 42));
    // A lower-case d is a daily file like an upper-case one.
    WriteFile(dir / "lc.d", SymfRecord(1140313, 1, 1, 1, 1, 1));
    Reader &r = Rdsymf();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 3);
    ExpectBars(r.ReadBars(dir.Str(), 1),
               {Bar(19991231, 3, 4, 2, 3.5f, 100, 0), Bar(20140312, 1.5f, 2, 1, 1.75f, 900, 0)});
    ReaderBar intraday = Bar(19710101, 10, 11, 9, 10.5f, 42, 0);
    intraday.time = 930;
    ExpectBars(r.ReadBars(dir.Str(), 0), {intraday});
    ExpectBars(r.ReadBars(dir.Str() + "/", 2), {Bar(20140313, 1, 1, 1, 1, 1, 0)});
    // IBM.D: the undated record and the partial last one, told once.
    EXPECT_THAT(Messages(),
                ElementsAre("Damaged data: 1 record left out (no calendar date, a price that is "
                            "no finite number, or a high below the low), and the file ends "
                            "inside a record\n" +
                            (dir / "IBM.D")));
}

// An intraday record's seconds since 1970 are its UTC date and time, minutes kept and seconds
// dropped, over the whole range the field holds: before 1970, across leap days and the turns of
// the centuries, up to 2038.
TEST_F(RdsymfTest, IntradaySecondsAreTheirUtcDateAndTime)
{
    std::vector<int64_t> seconds = {INT32_MIN, -86401, -86400, -1, 0, 59, 86399, 86400,
                                    951782400, 951868799, 978307200, INT32_MAX};
    for (int64_t k = 0; k < 2000; ++k) {
        seconds.push_back(int64_t(INT32_MIN) + k * 2147483 + k * 61 % 86400);
    }
    std::sort(seconds.begin(), seconds.end());
    seconds.erase(std::unique(seconds.begin(), seconds.end(),
                              [](int64_t a, int64_t b) { return a / 60 == b / 60; }),
                  seconds.end());
    std::string file;
    std::vector<ReaderBar> expected;
    for (const int64_t t : seconds) {
        file += SymfRecord(int32_t(t), 10, 11, 9, 10.5f, 1);
        const std::time_t at = std::time_t(t);
        std::tm utc{};
        ASSERT_NE(::gmtime_r(&at, &utc), nullptr);
        ReaderBar bar = Bar((utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday,
                            10, 11, 9, 10.5f, 1, 0);
        bar.time = utc.tm_hour * 100 + utc.tm_min;
        // Within one minute, the record after the first is no later and is left out.
        if (expected.empty() || expected.back().date != bar.date ||
            expected.back().time != bar.time) {
            expected.push_back(bar);
        }
    }
    WriteFile(dir / "IBM.5", file);
    Reader &r = Rdsymf();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 1);
    ExpectBars(r.ReadBars(dir.Str(), 0), expected);
}

TEST_F(RdsymfTest, DamagedInputs)
{
    Reader &r = Rdsymf();
    EXPECT_EQ(r.ReadMaster((dir / "missing").c_str(), CollectReport), 0);
    EXPECT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 0); // empty: the host reports
    EXPECT_TRUE(Messages().empty());

    WriteFile(dir / "A.D", "");
    WriteFile(dir / "B.D", std::string(27, '\x7F'));
    WriteFile(dir / "C.D", SymfRecord(1140312, 1, 1, 1, 1, 1));
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 3);
    bool opened = false;
    EXPECT_TRUE(r.ReadBars(dir.Str(), 0, -1, &opened).empty());
    EXPECT_TRUE(opened);
    EXPECT_TRUE(r.ReadBars(dir.Str(), 1, -1, &opened).empty());
    EXPECT_TRUE(opened);
    fs::remove(dir / "C.D");
    EXPECT_TRUE(r.ReadBars(dir.Str(), 2, -1, &opened).empty());
    EXPECT_FALSE(opened);
    EXPECT_THAT(Messages(),
                ElementsAre("Damaged data: the file ends inside a record; its last bytes were "
                            "left out\n" +
                                (dir / "B.D"),
                            dir / "C.D" + ": No such file or directory\n"));
}
