// The FutureLink reader loaded from the program folder; the test program plays the host and
// names the program folder that holds FS.INX.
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
// Holds the text behind the pointer that VarnakProgramFolder hands out, so that pointer is good
// only until the next assignment here.
std::string g_programFolder;
}

// C linkage keeps the name unmangled, so that a separately loaded module can find it by its plain
// name.
extern "C" const char *VarnakProgramFolder()
{
    return g_programFolder.c_str();
}

namespace
{

Reader &Rdflink()
{
    static Reader reader("rdflink");
    return reader;
}

class RdflinkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Messages().clear();
        // The fixture and its folders are new for each test, so the path has to be set again
        // before the reader asks for it.
        g_programFolder = program.Str();
        // TY is left out on purpose of the name table here, so its file has to be listed under its
        // own letters.
        WriteFile(program / "FS.INX", "SP  S&P 500 Index\r\nUS  Treasury Bonds\r\n");
        fs::create_directories(dir.Path() / "FSDATA");
        fs::create_directories(dir.Path() / "FSVOI");
    }
    // The name table and the data lie in separate folders, so a reader that looked for FS.INX
    // beside the prices would not find it.
    TempFolder program;
    TempFolder dir;
};

// The wide flag has to agree with the last argument of FsRecord for the same file, since it goes
// with the 18-byte records. The index picks an entry of FSFRACS.FIL, counted from 0.
FsHeader Header(int8_t exponent, const char *pvi = "    ", bool wide = false, uint8_t index = 0)
{
    FsHeader h;
    h.exponent = exponent;
    h.pviName = pvi;
    h.wide = wide;
    h.fractionIndex = index;
    return h;
}

} // namespace

TEST_F(RdflinkTest, ListsMarketsByKindPeriodAndName)
{
    // The first letter of the extension gives the period. QCH and a name without a dot are no
    // price files and must not be listed.
    for (const char *name :
         {"SPH4.DCH", "SPX.PCH", "SPY.WCH", "TY.WCH", "USM4.MCH", "QQ.QCH", "NODOT"}) {
        WriteFile(dir / (std::string("FSDATA/") + name), FsPriceHeader(Header(-2)));
    }
    Reader &r = Rdflink();
    // The order is D, M, W, P and then the name, so SPX comes last although it shares its name
    // with the first item.
    EXPECT_THAT(
        r.List(dir.Str()),
        ElementsAre("S&P 500 Index       |SPH4  |D|    ",
                    "USM4                |USM4  |M|    ", // a monthly root keeps its letters
                    "S&P 500 Index       |SPY   |W|    ", "TY                  |TY    |W|    ",
                    "S&P 500 Index       |SPX   |P|    "));
    EXPECT_STREQ(r.GetKWSymbolA(3), "TT");
    EXPECT_STREQ(r.GetMenuLine(4), "S&P 500 Index              SPX      P");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RdflinkTest, DecodesPricesAndMatchesVolumes)
{
    const uint16_t d1 = FsDay(20140312), d2 = FsDay(20140313), d3 = FsDay(20140314);
    EXPECT_EQ(FsDay(19610101), 1);
    // 1961 to 1963 have 1095 days, and January and February of the leap year 1964 add 60; counting
    // from 1, that makes 1156.
    EXPECT_EQ(FsDay(19640301), 1156);
    // The exponent -4 is reported as code -2, so the stored 12345 is 123.45. The final piece is
    // only 9 bytes of a record.
    WriteFile(dir / "FSDATA/SPH4.DCH", FsPriceHeader(Header(-4, "  SP")) +
                                           FsRecord(d1, 12300, 12400, 12200, 12345, false) +
                                           FsRecord(d2, 1, 1, 1, 0, false) + // close 0: skipped
                                           FsRecord(d3, 12345, 12400, 12300, 12350, false) +
                                           FsRecord(d3, 1, 1, 1, 1, false).substr(0, 9));
    // Volumes are joined by day, not by position: the entry for d2 has no bar, and d3 must still
    // get 300 and 400.
    WriteFile(dir / "FSVOI/SP.PVI", PviFile({{d1, 100, 200}, {d2, 7, 7}, {d3, 300, 400}}));
    // Fraction type 32 from FSFRACS.FIL record 1; 18-byte records.
    WriteFile(dir / "FSFRACS.FIL", FsFractions({8, 32}));
    // Exponent 0 sends the reader to the fraction table, where index 1 is 32. So 10516 is 105 and
    // 16/32, or 105.5. No XXXX volume file exists, which gives zero volumes and no message.
    WriteFile(dir / "FSDATA/USM4.DCH", FsPriceHeader(Header(0, "XXXX", true, 1)) +
                                           FsRecord(d1, 10516, 10600, 10500, 10516, true));
    Reader &r = Rdflink();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 2);
    ExpectBars(r.ReadBars(dir.Str(), 0), {Bar(20140312, 123, 124, 122, 123.45f, 100, 200),
                                          Bar(20140314, 123.45f, 124, 123, 123.5f, 300, 400)});
    EXPECT_EQ(r.Rconv(0, 123.45), 12345); // code -2
    EXPECT_DOUBLE_EQ(r.Dconv(0, 12345), 123.45);
    ExpectBars(r.ReadBars(dir.Str(), 1), {Bar(20140312, 105.5f, 106, 105, 105.5f, 0, 0)});
    EXPECT_EQ(r.Rconv(1, 105.5), 10516); // code 32
    EXPECT_DOUBLE_EQ(r.Dconv(1, 10516), 105.5);
    EXPECT_THAT(Messages(), ElementsAre(EndsInsideARecord(dir / "FSDATA/SPH4.DCH")));
}

TEST_F(RdflinkTest, DamagedInputs)
{
    Reader &r = Rdflink();
    EXPECT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 0);
    EXPECT_THAT(Messages(), ElementsAre("No records found\n" + (dir / "FSDATA/*.?CH")));
    Messages().clear();
    FsHeader notZero = Header(-2);
    // A first field other than zero is what makes the reader refuse the file as a foreign format.
    notZero.first = 1;
    FsHeader pastEnd = Header(-2);
    // The first record would lie far past the 200 bytes kept of this file; it still opens, gives
    // no bars and reports nothing.
    pastEnd.firstRecord = 60000;
    WriteFile(dir / "FSDATA/A.DCH", std::string(100, '\0'));
    WriteFile(dir / "FSDATA/B.DCH", FsPriceHeader(notZero));
    WriteFile(dir / "FSDATA/C.DCH",
              FsPriceHeader(Header(0)) + FsRecord(FsDay(20140312), 5, 5, 5, 5, false));
    WriteFile(dir / "FSDATA/D.DCH", FsPriceHeader(pastEnd).substr(0, 200));
    fs::remove(program / "FS.INX");
    // Without FS.INX the files are still listed, and damaged ones count too, because their headers
    // are judged only on opening.
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 4);
    EXPECT_THAT(Messages(), ElementsAre("ERROR: " + (program / "FS.INX") + " not found"));
    Messages().clear();
    bool opened = true;
    r.ReadBars(dir.Str(), 0, -1, &opened);
    EXPECT_FALSE(opened);
    r.ReadBars(dir.Str(), 1, -1, &opened);
    EXPECT_FALSE(opened);
    // No fraction table: the raw values, code 0.
    ExpectBars(r.ReadBars(dir.Str(), 2), {Bar(20140312, 5, 5, 5, 5, 0, 0)});
    // The flag is false from the read of item 1, so the true checked next shows that this file did
    // open.
    EXPECT_TRUE(r.ReadBars(dir.Str(), 3, -1, &opened).empty());
    EXPECT_TRUE(opened);
    EXPECT_THAT(Messages(), ElementsAre(dir / "FSDATA/A.DCH" + " No Header Information\n",
                                        dir / "FSDATA/B.DCH" + " not in FutureLink 3.00 format\n",
                                        "ERROR: FSFRACS.FIL not found"));
}
