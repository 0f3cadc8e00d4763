// The AIQ DTA reader loaded from the program folder, over .DTA files built from the byte layout.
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

// The reader is constructed at the first call and then shared by the tests of this program, so
// each test lists its own folder before it reads by item number.
Reader &Rddta()
{
    static Reader reader("rddta");
    return reader;
}

class RddtaTest : public ::testing::Test
{
  protected:
    // The message list outlives a test and the tests compare it whole, so leftovers of an earlier
    // test would fail them.
    void SetUp() override { Messages().clear(); }
    TempFolder dir;
};

AiqHeader Header(const char *name, char type, char sub = ' ', char oi = ' ', uint16_t start = 1)
{
    AiqHeader h;
    h.name = name;
    h.priceType = type;
    h.priceSubType = sub;
    h.openInterestFlag = oi;
    h.startDay = start;
    return h;
}

// One value fills all four prices, so a bar can be recognised by its close alone. The volume is in
// hundreds: 1234 is read back as 123400.
AiqBar Prices(double close, uint32_t volume = 1234, uint32_t oi = 0)
{
    AiqBar b;
    b.open = b.high = b.low = b.close = close;
    b.volume = volume;
    b.openInterest = oi;
    return b;
}

} // namespace

TEST_F(RddtaTest, ListsSymbolsAndReadsTradingDays)
{
    WriteFile(dir / "IBM.DTA",
              AiqFile(Header("Intl Business Machines", 'I'), std::vector<AiqBar>(6, Prices(80))));
    WriteFile(dir / "TYH4.dta",
              AiqFile(Header("Ten-Year Notes", 'F', ' ', 'F'), {Prices(105.4375, 10, 500)}));
    // This file and the next two must stay out of the list: the name F0SYMBOL, a name of nine
    // characters, and a file of 511 bytes, one short of 512.
    WriteFile(dir / "F0SYMBOL.DTA", AiqFile(Header("Own file", 'I'), {}));
    WriteFile(dir / "NINECHARS.DTA", AiqFile(Header("Too long", 'I'), {}));
    WriteFile(dir / "SHORT.DTA", std::string(511, '\0'));
    Reader &r = Rddta();
    // The symbol is the file name without its extension, padded to six places; the extension
    // matches in either case.
    EXPECT_THAT(r.List(dir.Str()), ElementsAre("Intl Business Machines|IBM   |D|    ",
                                               "Ten-Year Notes|TYH4  |D|    "));
    EXPECT_STREQ(r.GetKWSymbolA(1), "TT");
    // Start day 1 is Tuesday 1980-01-01; the weekend is passed over, holidays are not.
    const int32_t days[] = {19800101, 19800102, 19800103, 19800104, 19800107, 19800108};
    std::vector<ReaderBar> want;
    for (int32_t d : days) {
        want.push_back(Bar(d, 80, 80, 80, 80, 123400, 0));
    }
    ExpectBars(r.ReadBars(dir.Str(), 0), want);
    // A trailing slash on the folder makes no difference. The volume 10 becomes 1000, while the
    // open interest 500 is passed on unscaled.
    ExpectBars(r.ReadBars(dir.Str() + "/", 1),
               {Bar(19800101, 105.4375f, 105.4375f, 105.4375f, 105.4375f, 1000, 500)});
    // 105.4375 is 105 and 14/32, packed as 105 * 100 + 14; Dconv unpacks it again.
    EXPECT_EQ(r.Rconv(1, 105.4375), 10514);
    EXPECT_DOUBLE_EQ(r.Dconv(1, 10514), 105.4375);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RddtaTest, RecordsLieInBlocksAndPricesFollowTheirType)
{
    // 20-byte records (type F with open interest): 25 to a block, record 26 starts the next.
    std::vector<AiqBar> bars;
    for (int k = 0; k < 26; ++k) {
        // Close and open interest both carry k, so the last record can be told from its
        // neighbours: 125 and 25.
        bars.push_back(Prices(100 + k, 1, uint32_t(k)));
    }
    const std::string file = AiqFile(Header("Blocks", 'F', ' ', 'F'), bars);
    // 1024 bytes of header, one 512-byte block whose 25 records fill only 500 bytes, and the 26th
    // record in the next block.
    EXPECT_EQ(file.size(), 1536u + 20u);
    WriteFile(dir / "BLK.DTA", file);
    // A Saturday start day (1980-01-05 is day 5) puts record 1 on the Monday; a Sunday keeps it.
    WriteFile(dir / "SAT.DTA",
              AiqFile(Header("Sat", 'D', 'F', ' ', 5), {Prices(105.5), Prices(1)}));
    WriteFile(dir / "SUN.DTA",
              AiqFile(Header("Sun", '4', ' ', ' ', 6), {Prices(1.2345), Prices(2)}));
    WriteFile(dir / "HUN.DTA", AiqFile(Header("Hun", 'D', ' '), {Prices(12.34, 30000000)}));
    Reader &r = Rddta();
    // Items are numbered in the order of their names, not of the writes above, so the item numbers
    // below hold only if all four are listed.
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 4); // Blocks, Hun, Sat, Sun
    const std::vector<ReaderBar> blocks = r.ReadBars(dir.Str(), 0);
    ASSERT_EQ(blocks.size(), 26u);
    EXPECT_EQ(blocks[25].close, 125.0f);
    EXPECT_EQ(blocks[25].openInterest, 25);
    EXPECT_EQ(blocks[25].date, 19800205); // the 26th trading day
    const std::vector<ReaderBar> hun = r.ReadBars(dir.Str(), 1);
    ASSERT_EQ(hun.size(), 1u);
    EXPECT_FLOAT_EQ(hun[0].close, 12.34f);
    EXPECT_EQ(hun[0].volume, INT32_MAX); // 3,000,000,000 shares do not fit
    const std::vector<ReaderBar> sat = r.ReadBars(dir.Str(), 2);
    ASSERT_EQ(sat.size(), 2u);
    EXPECT_EQ(sat[0].date, 19800107);
    EXPECT_EQ(sat[0].close, 105.5f);
    const std::vector<ReaderBar> sun = r.ReadBars(dir.Str(), 3);
    ASSERT_EQ(sun.size(), 2u);
    EXPECT_EQ(sun[0].date, 19800106);
    EXPECT_EQ(sun[1].date, 19800107);
    EXPECT_FLOAT_EQ(sun[0].close, 1.2345f);
    // Type 4 keeps four decimals, so 1.25 becomes 12500; type D with a blank subtype keeps two, so
    // 1234 is 12.34.
    EXPECT_EQ(r.Rconv(3, 1.25), 12500);
    EXPECT_DOUBLE_EQ(r.Dconv(1, 1234), 12.34);
}

TEST_F(RddtaTest, DamagedInputs)
{
    Reader &r = Rddta();
    EXPECT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 0);
    EXPECT_THAT(Messages(), ElementsAre("No records found\n" + (dir / "*.DTA")));
    Messages().clear();
    // A header only, and a last record cut short.
    WriteFile(dir / "A.DTA", AiqFile(Header("A", 'I'), {}));
    // The cut leaves the 1024 bytes of header and 30 bytes of records: the first record is whole,
    // the second is not.
    WriteFile(dir / "B.DTA",
              AiqFile(Header("B", 'I'), {Prices(1), Prices(2)}).substr(0, 1024 + 30));
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 2);
    EXPECT_TRUE(r.ReadBars(dir.Str(), 0).empty());
    EXPECT_EQ(r.ReadBars(dir.Str(), 1).size(), 1u);
    // Removing the file after the listing leaves item 0 in the reader's list, so the failure can
    // come only when it is opened.
    fs::remove(dir / "A.DTA");
    // Starting from true shows that the false comes from the failed open.
    bool opened = true;
    r.ReadBars(dir.Str(), 0, -1, &opened);
    EXPECT_FALSE(opened);
    EXPECT_THAT(Messages(), ElementsAre(EndsInsideARecord(dir / "B.DTA"),
                                        "On Open, File not found\n" + (dir / "A.DTA")));
}
