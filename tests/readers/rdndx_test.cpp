// The TC2000 NDX reader loaded from the program folder, over BASENAME and scanned folders.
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

Reader &Rdndx()
{
    static Reader reader("rdndx");
    return reader;
}

class RdndxTest : public ::testing::Test
{
  protected:
    void SetUp() override { Messages().clear(); }
    TempFolder dir;
};

// date, high, low, close, volume, open[, open interest[, unused]]
std::string Day(float date, float close, std::size_t fields = 6)
{
    std::vector<float> f = {date, close + 1, close - 1, close, 1000, close - 0.5f, 77, 0};
    f.resize(fields);
    return NdxRecord(f);
}

} // namespace

TEST_F(RdndxTest, BasenameListsItsSymbolsFromLetterFolders)
{
    fs::create_directories(dir.Path() / "I");
    fs::create_directories(dir.Path() / "a");
    WriteFile(dir / "BASENAME", "3\r\nIBM\r\nAAPL\r\nMISSING\r\nXTRA\r\n");
    // Six digits below 401231 are the years 2000 to 2040, from it on the 1900s: the dates rise.
    WriteFile(dir / "I/IBM.NDX", NdxHeader("INTL BUSINESS MACHINE", 'n', 6) + Day(401231, 82) +
                                     Day(1040312, 80) + Day(0, 1) + Day(401230, 81));
    WriteFile(dir / "a/aapl.ndx", NdxHeader(" ", 'o', 6) + Day(1040312, 20, 7) +
                                      Day(1040315, 21, 7) + Day(1040316, 22, 7) +
                                      Day(1040317, 23, 7));
    fs::create_directories(dir.Path() / "X");
    WriteFile(dir / "X/XTRA.NDX", NdxHeader("EXTRA", 'n', 6));
    Reader &r = Rdndx();
    EXPECT_THAT(r.List(dir.Str()), ElementsAre("AAPL                |AAPL  |D|     ",
                                               "INTL BUSINESS MACHIN|IBM   |D|     "));
    EXPECT_EQ(r.GetKWSymbolA, nullptr);
    // 4 records of 28 bytes are also 7 of 16, 14 of 8 ... and not a multiple of 24: 7 fields.
    ExpectBars(r.ReadBars(dir.Str(), 0), {Bar(20040312, 19.5f, 21, 19, 20, 1000, 77),
                                          Bar(20040315, 20.5f, 22, 20, 21, 1000, 77),
                                          Bar(20040316, 21.5f, 23, 21, 22, 1000, 77),
                                          Bar(20040317, 22.5f, 24, 22, 23, 1000, 77)});
    ExpectBars(r.ReadBars(dir.Str(), 1), {Bar(19401231, 81.5f, 83, 81, 82, 1000, 0),
                                          Bar(20040312, 79.5f, 81, 79, 80, 1000, 0),
                                          Bar(20401230, 80.5f, 82, 80, 81, 1000, 0)});
    EXPECT_EQ(r.Rconv(0, 12.349), 1235); // the nearest hundredth
    EXPECT_EQ(r.Rconv(0, double(72.70f)), 7270);
    EXPECT_DOUBLE_EQ(r.Dconv(0, 1234), 12.34);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RdndxTest, ScanModeListsEveryNdxFile)
{
    WriteFile(dir / "MSFT.NDX", NdxHeader("MICROSOFT", 'o', 6) + Day(1040312, 25));
    WriteFile(dir / "BLANK.NDX", NdxHeader(" ", 'o', 6));
    WriteFile(dir / "NUL.NDX", NdxHeader("", 'o', 6));
    WriteFile(dir / "LONGSYMBOL.NDX", NdxHeader("LONG", 'n', 6));
    WriteFile(dir / "OTHER.TXT", "");
    Reader &r = Rdndx();
    EXPECT_THAT(r.List(dir.Str()), ElementsAre("BLANK               |BLANK |D|     ",
                                               "LONG                |LONGSY|D|     ",
                                               "MICROSOFT           |MSFT  |D|     ",
                                               "NUL                 |NUL   |D|     "));
    ExpectBars(r.ReadBars(dir.Str(), 2), {Bar(20040312, 24.5f, 26, 24, 25, 1000, 0)});
}

TEST_F(RdndxTest, DamagedInputs)
{
    Reader &r = Rdndx();
    EXPECT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 0);
    EXPECT_THAT(Messages(), ElementsAre("No data found"));
    Messages().clear();
    // Header too short; a length that fits no record size and a field count of 0 or 3; a huge
    // stored date; a BASENAME count beyond its lines.
    WriteFile(dir / "SHORT.NDX", std::string(20, 'x'));
    WriteFile(dir / "ZERO.NDX", NdxHeader("ZERO", 'n', 0) + std::string(5, '\x01'));
    WriteFile(dir / "THREE.NDX", NdxHeader("THREE", 'n', 3) + std::string(13, '\x01'));
    WriteFile(dir / "HUGE.NDX", NdxHeader("HUGE", 'n', 6) + Day(3e9f, 1) + Day(1040312, 5));
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 4);
    ExpectBars(r.ReadBars(dir.Str(), 0), {Bar(20040312, 4.5f, 6, 4, 5, 1000, 0)});
    EXPECT_THAT(Messages(), ElementsAre("Damaged data: 1 record left out (no calendar date, a "
                                        "price that is no finite number, or a high below the "
                                        "low)\n" +
                                        (dir / "HUGE.NDX")));
    Messages().clear();
    for (int item : {1, 2, 3}) {
        bool opened = true;
        EXPECT_TRUE(r.ReadBars(dir.Str(), item, -1, &opened).empty());
        EXPECT_FALSE(opened) << item;
    }
    WriteFile(dir / "BASENAME", "2147483647\nHUGE\n");
    fs::create_directories(dir.Path() / "H");
    fs::rename(dir / "HUGE.NDX", dir / "H/HUGE.NDX");
    EXPECT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 1);
    EXPECT_TRUE(Messages().empty());
}

// The field count follows from the file's length, else from its header: only records of 7 or 8
// fields hold the open interest, in their seventh field; records of more give none.
TEST_F(RdndxTest, OnlyRecordsOfSevenOrEightFieldsHoldTheOpenInterest)
{
    const struct {
        std::size_t fields;
        int records; // so that the length fits no smaller record size
        int32_t openInterest;
    } cases[] = {{6, 2, 0}, {7, 1, 77}, {8, 1, 77}, {9, 3, 0}, {10, 2, 0}};
    const float dates[] = {1040312, 1040315, 1040316};
    Reader &r = Rdndx();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fields);
        std::string file = NdxHeader("FIELDS", 'n', uint8_t(c.fields));
        std::vector<ReaderBar> want;
        for (int k = 0; k < c.records; ++k) {
            const float close = float(20 + k);
            file += Day(dates[k], close, c.fields);
            want.push_back(Bar(int32_t(dates[k]) + 19000000, close - 0.5f, close + 1, close - 1,
                               close, 1000, c.openInterest));
        }
        WriteFile(dir / "FIELDS.NDX", file);
        ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 1);
        ExpectBars(r.ReadBars(dir.Str(), 0), want);
    }
    EXPECT_TRUE(Messages().empty());
}
