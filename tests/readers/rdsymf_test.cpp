// The per-symbol files reader loaded from the program folder, over folders of <symbol>.<period>
// files built from the byte layout.
#include "reader_fixture.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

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
        // A weekly file's period letter counts in upper case only: AA.w is listed, as intraday.
        ElementsAre("AA           |A|I|    ", "AA           |A|I|    ",
                    "ABCDEFGHIJKLM|ABCDE|D|    ", "IBM          |IB|D|    ",
                    "IBM          |IB|M|    ", "IBM          |IB|W|    ",
                    "MSFT         |MSF|I|    ", "ab           |a|I|    "));
    EXPECT_TRUE(Messages().empty());
    EXPECT_STREQ(r.GetSymbol(3), "IBM");
    EXPECT_STREQ(r.GetKWSymbolA(3), "IBM");
    EXPECT_STREQ(r.GetSymbol(2), "ABCDEF");
    const std::string menu =
        "IBM" + std::string(17, ' ') + "     D " + dir.Str().substr(0, 22) + "IBM.D";
    EXPECT_EQ(r.GetMenuLine(3), menu);
    EXPECT_EQ(r.Rconv(0, 12.9), 12);
    EXPECT_DOUBLE_EQ(r.Dconv(0, 12), 12.0);
}

TEST_F(RdsymfTest, ReadsDailyAndIntradayRecords)
{
    WriteFile(dir / "IBM.D", SymfRecord(1140312, 1.5f, 2, 1, 1.75f, 900) +
                                 SymfRecord(991231, 3, 4, 2, 3.5f, 100) +
                                 SymfRecord(2147483000, 9, 9, 9, 9, 9) + // no date: passed over
                                 SymfRecord(1140313, 5, 6, 4, 5.5f, 7).substr(0, 27));
    WriteFile(dir / "IBM.5",
              SymfRecord(86400 * 365 + 9 * 3600 + 30 * 60 + 59, 10, 11, 9, 10.5f, 42));
    // A lower-case d is no daily file: its values are seconds.
    WriteFile(dir / "lc.d", SymfRecord(0, 1, 1, 1, 1, 1));
    Reader &r = Rdsymf();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 3);
    ExpectBars(r.ReadBars(dir.Str(), 1),
               {Bar(20140312, 1.5f, 2, 1, 1.75f, 900, 0), Bar(19991231, 3, 4, 2, 3.5f, 100, 0)});
    ReaderBar intraday = Bar(19710101, 10, 11, 9, 10.5f, 42, 0);
    intraday.time = 930;
    ExpectBars(r.ReadBars(dir.Str(), 0), {intraday});
    ExpectBars(r.ReadBars(dir.Str() + "/", 2), {Bar(19700101, 1, 1, 1, 1, 1, 0)});
    EXPECT_TRUE(Messages().empty()) << Messages().front();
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
    EXPECT_THAT(Messages(), ElementsAre(dir / "C.D" + ": No such file or directory\n"));
}
