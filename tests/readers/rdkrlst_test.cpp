// The KRMASTER/PRO reader loaded from the program folder; the test program plays the host and
// names the program folder that holds KRMASTER.LST.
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
// Assigned anew in SetUp, because the program folder of the previous test is gone by then.
std::string g_programFolder;
}

extern "C" const char *VarnakProgramFolder()
{
    return g_programFolder.c_str();
}

namespace
{

// Loaded once for the whole program. Since KRMASTER.LST is looked up at each listing, a test can
// remove it between two calls.
Reader &Rdkrlst()
{
    static Reader reader("rdkrlst");
    return reader;
}

class RdkrlstTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Messages().clear();
        g_programFolder = program.Str();
        // The last number is the market's price code. The lines mix both kinds of line end, and
        // the one for Gold has no code, yet its market must still be listed.
        WriteFile(program / "KRMASTER.LST", KrMasterLine("SP", "S&P 500", 2) + "\r\n" +
                                                KrMasterLine("WB", "British Pound", 4) + "\r\n" +
                                                KrMasterLine("TY", "Ten-Year Notes", -2) + "\n" +
                                                KrMasterLine("C-", "Corn", -1) + "\n" +
                                                "GC  Gold\n" +
                                                KrMasterLine("ED", "Eurodollars", 5) + "\n");
    }
    TempFolder program;
    TempFolder dir;
};

} // namespace

TEST_F(RdkrlstTest, ListsContractFilesOfListedMarketsAndReadsThem)
{
    // Day 1 is 1983-01-01. The volume 900.9 has a fraction to show that it is cut to 900 and not
    // rounded to 901.
    const std::string day = KrRecord(1, 1.5f, 2, 1, 1.75f, 900.9f, 1200);
    // Three names must drop out: XX is no listed market, TXT is the wrong extension, and SPH20141
    // has eight characters before the dot.
    for (const char *name :
         {"SPH2014.PRO", "spm2014.pro", "WBZ2014.PRO", "TYH2014.PRO", "C-Z2014.PRO", "GCZ2014.PRO",
          "XXH2014.PRO", "SPH14.PRO", "SPH2014.TXT", "SPH20141.PRO"}) {
        WriteFile(dir / name, day);
    }
    Reader &r = Rdkrlst();
    // The first two letters select the market in either case, and the rest of the file name is
    // kept as spelled. Names from full lines are padded to 33 places; the short Gold line gives
    // its name bare.
    EXPECT_THAT(r.List(dir.Str() + "/"),
                ElementsAre("British Pound" + std::string(20, ' ') + "|WB|D|Z2014.PRO",
                            "Corn" + std::string(29, ' ') + "|C-|D|Z2014.PRO",
                            "Gold|GC|D|Z2014.PRO",
                            // "???????.PRO": one to seven characters before ".PRO"
                            "S&P 500" + std::string(26, ' ') + "|SP|D|H14.PRO",
                            "S&P 500" + std::string(26, ' ') + "|SP|D|H2014.PRO",
                            "S&P 500" + std::string(26, ' ') + "|SP|D|m2014.pro",
                            "Ten-Year Notes" + std::string(19, ' ') + "|TY|D|H2014.PRO"));
    EXPECT_STREQ(r.GetKWSymbolA(0), "BP");
    EXPECT_STREQ(r.GetKWSymbolA(1), "C ");
    EXPECT_STREQ(r.GetKWSymbolA(4), "SP");
    EXPECT_STREQ(r.GetMenuLine(2), "Gold   D ");
    // The folder comes from the last listing, so the argument given here has no effect.
    ExpectBars(r.ReadBars("ignored", 4), {Bar(19830101, 1.5f, 2, 1, 1.75f, 900, 1200)});
    // Code 4: stored in hundreds.
    ExpectBars(r.ReadBars("ignored", 0), {Bar(19830101, 150, 200, 100, 175, 900, 1200)});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RdkrlstTest, DayNumbersAndConversions)
{
    // Day numbers below zero, zero and the largest: the dates rise with them.
    WriteFile(dir / "TYH2014.PRO", KrRecord(-1, 3, 3, 3, 3, 1e20f, -1e20f) +
                                       KrRecord(0, 1, 1, 1, 1, 0, 0) +
                                       KrRecord(32767, 2, 2, 2, 2, 0, 0) +
                                       KrRecord(32767, 4, 4, 4, 4, 0, 0).substr(0, 25));
    // Empty files are enough for the conversion checks, since an item's code is known from the
    // listing and the item need not be opened.
    WriteFile(dir / "C-H2014.PRO", "");
    WriteFile(dir / "EDH2014.PRO", "");
    WriteFile(dir / "SPH2014.PRO", "");
    Reader &r = Rdkrlst();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 4); // Corn, Euro, S&P, Ten-Year
    // Values of 1e20 in either direction are held at the limits of a 32-bit integer. The fourth
    // record is cut at 25 bytes and adds no bar.
    ExpectBars(r.ReadBars(dir.Str(), 3),
               {Bar(19821230, 3, 3, 3, 3, INT32_MAX, INT32_MIN), Bar(19821231, 1, 1, 1, 1, 0, 0),
                Bar(20720916, 2, 2, 2, 2, 0, 0)});
    // Code -2 counts sixteenths in two digits: 0.4375 is 7/16, so the result is 105 * 100 + 7.
    EXPECT_EQ(r.Rconv(3, 105.4375), 10507);
    EXPECT_DOUBLE_EQ(r.Dconv(3, 10507), 105.4375);
    // Code -1 counts eighths in one digit: 1055 is 105 and 5/8.
    EXPECT_DOUBLE_EQ(r.Dconv(0, 1055), 105.625);
    // Code 5 moves in steps of 0.05: 12.37 lies nearer to 12.35 than to 12.40.
    EXPECT_EQ(r.Rconv(1, 12.37), 1235);
    EXPECT_EQ(r.Rconv(2, 12.34), 1234);
    EXPECT_DOUBLE_EQ(r.Dconv(2, 1234), 12.34);
}

TEST_F(RdkrlstTest, DamagedInputs)
{
    Reader &r = Rdkrlst();
    EXPECT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 0); // no files: the host reports
    EXPECT_TRUE(Messages().empty());
    WriteFile(dir / "SPH2014.PRO", "");
    // Only the file name is needed for the listing, so a file of zero bytes is an item.
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 1);
    fs::remove(dir / "SPH2014.PRO");
    bool opened = true;
    r.ReadBars(dir.Str(), 0, -1, &opened);
    EXPECT_FALSE(opened);
    EXPECT_THAT(Messages(), ElementsAre("Error opening file " + (dir / "SPH2014.PRO")));
    Messages().clear();
    // A missing market table is reported by the reader itself, unlike the folder without price
    // files above, which it leaves to the host.
    fs::remove(program / "KRMASTER.LST");
    EXPECT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 0);
    EXPECT_THAT(Messages(), ElementsAre("ERROR: " + (program / "KRMASTER.LST") + " not found"));
}
