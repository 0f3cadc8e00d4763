// The CSI reader loaded from the program folder, driven in the host's calling order over vendor
// folders built from the byte layouts.
#include "reader_fixture.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

using namespace readers_test;
using namespace varnak::vendorfiles;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace
{

// Fixture for the reader tests. GoogleTest builds a new object for each test, so each starts with
// its own temporary folder, while the reader and the message list outlive the object.
class RdqmastTest : public ::testing::Test
{
  protected:
    // Tests compare the whole message list, so reports left by an earlier test would make those
    // comparisons fail.
    void SetUp() override { Messages().clear(); }
    // The function-local static loads the reader on first use and keeps it for the whole run. What
    // it remembers, such as the item table and the last opened vendor, can carry over, so each
    // test lists its own folder before it uses item numbers.
    static Reader &R()
    {
        static Reader reader("rdqmast");
        return reader;
    }
    TempFolder dir;
};

// Builds one QMASTER2 entry. The defaults, period 'D' and status '0', make a record that gets
// listed; period 'W' or status '1' keeps it out. The contract is year and month together, so
// 202612 is listed as 12/26.
Qmaster2Entry Q2(uint32_t vendor, uint32_t contract, int16_t code, const char *name,
                 const char *symbol, char period = 'D', char status = '0')
{
    Qmaster2Entry e;
    e.vendor = vendor;
    e.contract = contract;
    e.code = code;
    e.name = name;
    e.symbol = symbol;
    e.period = period;
    e.status = status;
    return e;
}

// Builds a DT2 bar from integer prices whose scale comes from the item's code: 3050 under code 2
// reads back as 30.50. The contract pair 100/200 and the total pair 1000/2000 differ so that a
// test can tell which one was read.
Dt2Bar D2(int32_t date, int32_t o, int32_t h, int32_t l, int32_t c, uint8_t mark = 0)
{
    Dt2Bar b;
    b.date = date;
    b.open = o;
    b.high = h;
    b.low = l;
    b.close = c;
    b.contractVolume = 100;
    b.contractOpenInterest = 200;
    b.totalVolume = 1000;
    b.totalOpenInterest = 2000;
    b.mark = mark;
    return b;
}

// The DTA counterpart of D2, again with distinct contract (50/60) and total (5000/6000) figures.
// Prices are unsigned and may exceed 16 bits, which the price-extension cases below use.
DtaBar DA(int32_t date, uint32_t o, uint32_t h, uint32_t l, uint32_t c, uint8_t mark = 0)
{
    DtaBar b;
    b.date = date;
    b.open = o;
    b.high = h;
    b.low = l;
    b.close = c;
    b.totalVolume = 5000;
    b.totalOpenInterest = 6000;
    b.contractVolume = 50;
    b.contractOpenInterest = 60;
    b.mark = mark;
    return b;
}

// A QMASTER2 folder with DT2 and DTA bar files: listing, order, texts, and every bar.
void MakeMixedFolder(const TempFolder &dir)
{
    // A record's position in the file gives its bar file number, and unlisted records still use
    // one up. The fourth record is therefore F004 although the second and third are left out. The
    // two Crude Oil entries stand with CL before BR, so the listing has to reorder them.
    WriteFile(dir / "QMASTER2", Qmaster2Record(Q2(101, 200312, 2, "Crude Oil", "CL")) +
                                    Qmaster2Record(Q2(102, 3, -1, "Unlisted", "XX", 'D', '1')) +
                                    Qmaster2Record(Q2(103, 202703, -3, "Weekly", "WK", 'W')) +
                                    Qmaster2Record(Q2(1000, 202612, -4, "Treasury Bonds", "US")) +
                                    Qmaster2Record(Q2(105, 202703, 12, "corn", "C")) +
                                    Qmaster2Record(Q2(106, 202701, 2, "Crude Oil", "BR")));
    // F001: DT2 wins over the DTA beside it. Marked, zero-close and zero-date records are
    // skipped; a price under a date below zero is damage; the trailing partial record is no
    // bar.
    WriteFile(dir / "F001.DT2", Dt2Header() + Dt2Record(D2(20031201, 3050, 3100, 3000, 3075)) +
                                    Dt2Record(D2(20031202, 1, 1, 1, 1, 9)) +
                                    Dt2Record(D2(20031203, 1, 1, 1, 0)) +
                                    Dt2Record(D2(0, 1, 1, 1, 1)) + Dt2Record(D2(-5, 1, 1, 1, 1)) +
                                    Dt2Record(D2(20031204, 3075, 3090, 3060, 3080)) +
                                    Dt2Record(D2(20031205, 9, 9, 9, 9)).substr(0, 30));
    // Prices of 1 here would show up in the bars at once if this file were read instead of the
    // DT2.
    WriteFile(dir / "F001.DTA", DtaHeader(false) + DtaRecord(DA(20031201, 1, 1, 1, 1), false));
    // F004: DTA with the price-extension flag.
    DtaBar wide = DA(20261201, 0x11234, 14532, 14500, 14516);
    // A signed 24-bit reading would turn this into a negative number; the test expects 8388624.
    wide.totalVolume = 0x800010; // high byte 0x80: large, not negative
    wide.totalOpenInterest = 0xFF0020;
    wide.contractVolume = 0x800010;
    // The extension bit is set but the low 16 bits are zero, so the bit alone must not make the
    // close count as a price.
    DtaBar zeroClose = DA(20261202, 1, 1, 1, 0x10000); // 16-bit close 0: skipped
    // The lower-case name checks that the file is found without regard to case, while GetFileName
    // still reports F004.
    WriteFile(dir / "f004.dta", DtaHeader(true) + DtaRecord(wide, true) +
                                    DtaRecord(DA(20261203, 1, 1, 1, 1, 9), true) +
                                    DtaRecord(zeroClose, true) +
                                    DtaRecord(DA(20261204, 14516, 14520, 14508, 14512), true));
    // F005: extension bits in the records but not in the header: ignored.
    WriteFile(dir / "F005.DTA",
              DtaHeader(false) + DtaRecord(DA(20270301, 0x11234, 405, 400, 404), true));
}

// Follows one folder from listing to bars. Item numbers refer to the sorted list, not to the file:
// 0 is corn, 1 is Crude Oil BR, 2 is Crude Oil CL and 3 is Treasury Bonds.
TEST_F(RdqmastTest, ListsAndReadsAMixedFolderInTheHostsOrder)
{
    MakeMixedFolder(dir);
    Reader &r = R();
    // Sorting ignores case, since "corn" comes before "Crude Oil", and the equal names come out
    // with BR ahead of CL.
    EXPECT_THAT(r.List(dir.Str()),
                ElementsAre("corn|C       |D|03/27", "Crude Oil|BR      |D|01/27",
                            "Crude Oil|CL      |D|12/03", "Treasury Bonds|US      |D|12/26"));
    // Corn is first in the list but fifth in QMASTER2, hence F005. Sorting must carry the file
    // number along with the name.
    EXPECT_STREQ(r.GetFileName(0), "F005");
    EXPECT_STREQ(r.GetFileName(2), "F001");
    EXPECT_STREQ(r.GetFileName(3), "F004");
    EXPECT_STREQ(r.GetFileName(1), "F006");

    // DT2 with contract volume (GetMenuLine 0), then total volume (1).
    ExpectBars(r.ReadBars(dir.Str(), 2, 0), {Bar(20031201, 30.5f, 31.0f, 30.0f, 30.75f, 100, 200),
                                             Bar(20031204, 30.75f, 30.9f, 30.6f, 30.8f, 100, 200)});
    // After an opening, the menu line shows the conversion code of that item, here 2 for Crude
    // Oil.
    EXPECT_STREQ(r.GetMenuLine(1), "2");
    ExpectBars(r.ReadBars(dir.Str(), 2, 1),
               {Bar(20031201, 30.5f, 31.0f, 30.0f, 30.75f, 1000, 2000),
                Bar(20031204, 30.75f, 30.9f, 30.6f, 30.8f, 1000, 2000)});

    // DTA with extension bits, code -4 (64ths): 0x11234 = 70196 = 701 + 96/64.
    ExpectBars(r.ReadBars(dir.Str(), 3, 1),
               {Bar(20261201, 702.5f, 145.5f, 145.0f, 145.25f, 0x800010, 0xFF0020),
                Bar(20261204, 145.25f, 145.3125f, 145.125f, 145.1875f, 5000, 6000)});
    EXPECT_STREQ(r.GetMenuLine(0), "-4");
    // Choice 0 takes volume and open interest from the contract fields: 0x800010 and 60 for the
    // first bar, where choice 1 gave 0x800010 and 0xFF0020.
    ExpectBars(r.ReadBars(dir.Str(), 3, 0),
               {Bar(20261201, 702.5f, 145.5f, 145.0f, 145.25f, 0x800010, 60),
                Bar(20261204, 145.25f, 145.3125f, 145.125f, 145.1875f, 50, 60)});

    // Code 12 is out of range: 0 once the item is opened; no extension without the flag.
    ExpectBars(r.ReadBars(dir.Str(), 0, 0), {Bar(20270301, 0x1234, 405, 400, 404, 50, 60)});
    // With code 0 the stored integers are the prices: 405 stays 405, and the open 0x11234 loses
    // its extension bit and reads as 0x1234, or 4660.
    EXPECT_STREQ(r.GetMenuLine(0), "0");
    // F001.DT2 holds a record dated below zero and ends inside a record: each of its two
    // openings said so once.
    const std::string partial =
        "Damaged data: 1 record left out (no calendar date, a price that is no finite number, or "
        "a high below the low), and the file ends inside a record\n" +
        (dir / "F001.DT2");
    // The count is 1 because just the record dated -5 is damage. The marked, zero-close and
    // zero-date records are passed over without being counted.
    EXPECT_THAT(Messages(), ElementsAre(partial, partial));
    Messages().clear();

    // A listed item whose bar file is missing.
    bool opened = true;
    // Item 1 is the sixth record, for which neither a DT2 nor a DTA file exists. The report then
    // names the DTA path.
    r.ReadBars(dir.Str(), 1, 0, &opened);
    EXPECT_FALSE(opened);
    EXPECT_THAT(Messages(), ElementsAre("Error reading\n" + (dir / "F006.DTA")));
}

// Rconv turns a price into the stored integer form and Dconv turns it back. Rconv's result also
// depends on which vendor was opened last, so the order of the ReadBars calls here matters.
TEST_F(RdqmastTest, ConversionsFollowTheItemAndTheLastOpenedVendor)
{
    MakeMixedFolder(dir);
    Reader &r = R();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 4);
    r.ReadBars(dir.Str(), 2, 0); // vendor 101
    // 0.40625 is 26/64, and the stored form puts the 64ths after the whole part: 145 and 26 give
    // 14526.
    EXPECT_EQ(r.Rconv(3, 145.40625), 14526);
    r.ReadBars(dir.Str(), 3, 0); // vendor 1000: 64ths rounded to eighths
    // The same price gives another result once vendor 1000 is open: 26/64 is 3.25 eighths, rounded
    // to 3/8, which is 24/64.
    EXPECT_EQ(r.Rconv(3, 145.40625), 14524);
    // Dconv is not affected by that rounding and still returns the full 26/64.
    EXPECT_DOUBLE_EQ(r.Dconv(3, 14526), 145.40625);
    // Code 2 means two decimals, so 30.754 is rounded to 3075 and comes back as 30.75.
    EXPECT_EQ(r.Rconv(2, 30.754), 3075);
    EXPECT_DOUBLE_EQ(r.Dconv(2, 3075), 30.75);
    EXPECT_DOUBLE_EQ(r.Dconv(2, 0), 0.0);
    // Item numbers outside the table.
    EXPECT_EQ(r.Rconv(4, 1.0), 0);
    // Valid items are 0 to 3. Numbers on either side give zero or an empty name, and the message
    // count below shows that opening item 4 adds no report.
    EXPECT_EQ(r.Rconv(-1, 1.0), 0);
    EXPECT_DOUBLE_EQ(r.Dconv(99, 1.0), 0.0);
    EXPECT_STREQ(r.GetName(4), "");
    EXPECT_EQ(r.OpenComm(dir.Str().c_str(), 4), 0);
    // Only the partial last record of F001.DT2 was told.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages().front(), ::testing::HasSubstr("F001.DT2"));
}

// Two items with the same code -4 differ in symbol alone, which shows that TY changes the result
// of Rconv.
TEST_F(RdqmastTest, TenYearNoteSymbolsConvertSixtyFourthsAsThirtySeconds)
{
    // The names begin with A and B so that list order equals record order and items 0 and 1 are TY
    // and US.
    WriteFile(dir / "QMASTER2", Qmaster2Record(Q2(1, 202612, -4, "A Ten-Year Note", "TY")) +
                                    Qmaster2Record(Q2(2, 202612, -4, "B Bond", "US")));
    Reader &r = R();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 2);
    // Half a point is 16/32 for TY but 32/64 for US, hence 11016 against 11032.
    EXPECT_EQ(r.Rconv(0, 110.5), 11016);
    EXPECT_EQ(r.Rconv(1, 110.5), 11032);
    EXPECT_DOUBLE_EQ(r.Dconv(0, 11016), 110.25); // Dconv keeps 64ths
}

// Checks the symbol given for keywords: certain vendor symbols are replaced by a two-character
// one, while plain US comes back padded to eight characters.
TEST_F(RdqmastTest, KeywordSymbols)
{
    const char *symbols[] = {"WB", "WC", "TY", "TQ", "US2", "WY", "WF", "W2", "C2", "S2", "US"};
    std::string master;
    for (int k = 0; k < 11; ++k) {
        // Names from "A market" to "K market" keep the sorted list in array order, so keyword n
        // belongs to symbols[n].
        const std::string name = std::string(1, char('A' + k)) + " market";
        master += Qmaster2Record(Q2(k + 1, 202612, 2, name.c_str(), symbols[k]));
    }
    WriteFile(dir / "QMASTER2", master);
    Reader &r = R();
    // The loops count to 11 by hand. A symbol added to the array needs both loop limits, this
    // count and the expected list changed with it.
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 11);
    std::vector<std::string> keywords;
    for (int n = 0; n < 11; ++n) {
        keywords.push_back(r.GetKWSymbolA(n));
    }
    // TQ and US2 both become US, and W2, C2 and S2 become one letter and a space.
    EXPECT_THAT(keywords, ElementsAre("BP", "CD", "TT", "US", "US", "JY", "SF", "W ", "C ", "S ",
                                      "US      "));
}

// Covers the older text-field master file: which records are listed, which symbol is chosen, and
// where the list ends.
TEST_F(RdqmastTest, ListsAnOldQmasterFile)
{
    // Fills one record from text fields. The last argument, blank by default, hides the record
    // when it is '1'.
    auto rec = [](const char *vendor, const char *name, char period, const char *month,
                  const char *year, const char *code, const char *shortSymbol, const char *symbol,
                  char skip = ' ') {
        QmasterEntry e;
        e.vendor = vendor;
        e.name = name;
        e.period = period;
        e.month = month;
        e.year = year;
        e.code = code;
        e.shortSymbol = shortSymbol;
        e.symbol = symbol;
        e.skip = skip;
        return QmasterRecord(e);
    };
    // Soybeans has no long symbol and falls back to S; Gold prefers GC over XX; Ninety passes over
    // 9ABC and uses NN. Vendor 9999 ends the list, so neither it nor the record after it appears.
    WriteFile(dir / "Qmaster", rec("0101", "Soybeans", 'D', "01", "49", "-1", "S", "") +
                                   rec("0102", "Gold", 'D', "02", "50", "12", "XX", "GC") +
                                   rec("0103", "Skipped", 'D', "03", "27", " 2", "SK", "SK", '1') +
                                   rec("0104", "Weekly", 'W', "03", "27", " 2", "WK", "WK") +
                                   rec("0105", "Ninety", 'D', "03", "27", " 2", "NN", "9ABC") +
                                   rec("9999", "End", 'D', "03", "27", " 2", "EN", "EN") +
                                   rec("0107", "After End", 'D', "03", "27", " 2", "AE", "AE"));
    WriteFile(dir / "f001.dta",
              DtaHeader(false) + DtaRecord(DA(20490104, 1237, 1240, 1230, 1236), false));
    WriteFile(dir / "F002.DTA", DtaHeader(false));
    Reader &r = R();
    EXPECT_THAT(r.List(dir.Str()), ElementsAre("Gold|GC      |D|02/50", "Ninety|NN      |D|03/27",
                                               "Soybeans|S       |D|01/49"));
    EXPECT_STREQ(r.GetFileName(0), "F002");
    // Ninety is the fifth record, so its file is F005 although two records before it are left out.
    EXPECT_STREQ(r.GetFileName(1), "F005");
    EXPECT_STREQ(r.GetFileName(2), "F001");
    // Code -1 stores eighths in the last digit: 1237 is 123 and 7/8, or 123.875, and 1236 is
    // 123.75.
    ExpectBars(r.ReadBars(dir.Str(), 2, 1),
               {Bar(20490104, 123.875f, 124.0f, 123.0f, 123.75f, 5000, 6000)});
    // Checked before the next read so that the message expected below can come from the
    // header-only file alone.
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(r.ReadBars(dir.Str(), 0, 1).empty()); // header only
    EXPECT_THAT(Messages(), ElementsAre("No data bars found"));
}

// Record 7 gives a three-digit name and record 1000 a seven-digit one, which fills the eight
// characters after the F is counted.
TEST_F(RdqmastTest, BarFileNamesFollowTheRecordNumber)
{
    std::string master;
    for (int k = 1; k <= 1000; ++k) {
        const bool listed = k == 7 || k == 1000;
        // The other 998 records have status '1'. They stay out of the list but still move the
        // numbering forward.
        master += Qmaster2Record(
            Q2(k, 202612, 2, k == 7 ? "Seven" : "Thousand", "X", 'D', listed ? '0' : '1'));
    }
    WriteFile(dir / "QMASTER2", master);
    WriteFile(dir / "F0001000.DTA",
              DtaHeader(false) + DtaRecord(DA(20261201, 100, 100, 100, 100), false));
    Reader &r = R();
    EXPECT_THAT(r.List(dir.Str()),
                ElementsAre("Seven|X       |D|12/26", "Thousand|X       |D|12/26"));
    EXPECT_STREQ(r.GetFileName(0), "F007");
    EXPECT_STREQ(r.GetFileName(1), "F0001000");
    // Reading a bar proves that the long name is also the one used to open the file.
    EXPECT_EQ(r.ReadBars(dir.Str(), 1, 0).size(), 1u);
}

// Master files in nested folders are found, whatever the case of their names, while links and the
// dot folder add nothing.
TEST_F(RdqmastTest, WalksSubfoldersWithoutFollowingLinks)
{
    fs::create_directories(dir.Path() / "A");
    fs::create_directories(dir.Path() / "B" / "C");
    // Both folders hold the same market under the same file name. Their bars differ in date and
    // price, which tells later whose file was read.
    WriteFile(dir / "A/QMASTER2", Qmaster2Record(Q2(1, 202612, 2, "Gold", "GC")));
    WriteFile(dir / "A/F001.DT2", Dt2Header() + Dt2Record(D2(20260101, 100, 100, 100, 100)));
    WriteFile(dir / "B/C/qmaster2", Qmaster2Record(Q2(2, 202612, 2, "Gold", "GC")));
    WriteFile(dir / "B/C/F001.DT2", Dt2Header() + Dt2Record(D2(20260102, 200, 200, 200, 200)));
    // Following this link would lead back to the top folder again and again; following "alias"
    // would list folder A twice.
    fs::create_directory_symlink(dir.Path(), dir.Path() / "B" / "loop");
    fs::create_directory_symlink(dir.Path() / "A", dir.Path() / "alias");
    fs::create_directories(dir.Path() / ".hidden");
    WriteFile(dir / ".hidden/QMASTER2", Qmaster2Record(Q2(3, 202612, 2, "Hidden", "HH")));

    Reader &r = R();
    EXPECT_THAT(r.List(dir.Str()), ElementsAre("Gold|GC      |D|12/26", "Gold|GC      |D|12/26"));
    // Each item reads the bar file of the folder that listed it.
    std::vector<int32_t> dates;
    for (int n = 0; n < 2; ++n) {
        // The folder argument is deliberately wrong: the reader must use the folder it stored with
        // the item when listing.
        const auto bars = r.ReadBars("unused", n, 0);
        // Stops the test before bars[0] is touched if nothing was read.
        ASSERT_EQ(bars.size(), 1u);
        dates.push_back(bars[0].date);
    }
    // The two list lines are identical, so which comes first is left open and the dates are
    // compared sorted.
    std::sort(dates.begin(), dates.end());
    EXPECT_THAT(dates, ElementsAre(20260101, 20260102));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RdqmastTest, StopsAtTheFolderCapacityWithOneReport)
{
    // Makes 262 folders with one item each, three more than the 259 the reader is expected to
    // take.
    for (int k = 0; k < 262; ++k) {
        const fs::path sub = dir.Path() / ("m" + std::to_string(1000 + k));
        fs::create_directory(sub);
        WriteFile((sub / "QMASTER2").string(), Qmaster2Record(Q2(k, 202612, 2, "Market", "M")));
    }
    Reader &r = R();
    EXPECT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 259);
    // Three folders are over the limit, yet one message is expected, not one for each.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], ::testing::StartsWith("Too many data folders"));
}

// The bundled sample data the program opens at its first start.
TEST_F(RdqmastTest, ReadsTheBundledSampleData)
{
    // The folder is taken from a path set at build time, so the sample data must be in place there
    // before the test runs.
    const std::string folder = std::string(VARNAK_BIN_DIR) + "/Data";
    Reader &r = R();
    std::vector<std::string> lines = r.List(folder);
    EXPECT_THAT(lines,
                ElementsAre("Brightwater Energy|BWEN    |D|00/00", "Calder Mining|CALM    |D|00/00",
                            "Corn|C       |D|03/27", "Crude Oil|CL      |D|02/27",
                            "Gold|GC      |D|02/27", "Japanese Yen|JY      |D|03/27",
                            "Kestrel Software|KSFT    |D|00/00", "Northfield Rail|NFRL    |D|00/00",
                            "S&P 500 Index|SP      |D|03/27", "Soybeans|S       |D|01/27",
                            "Treasury Bonds|US      |D|03/27", "Wheat|W       |D|03/27"));
    for (int n = 0; n < int(lines.size()); ++n) {
        SCOPED_TRACE(lines[n]);
        // Opens item n, so the price conversions further down run with that item's vendor as the
        // last opened.
        const std::vector<ReaderBar> bars = r.ReadBars(folder, n, 1);
        // A fatal check, because front() and back() below need a bar to exist.
        ASSERT_EQ(bars.size(), 7030u); // the weekdays of 2000-01-03 to 2026-12-11
        EXPECT_EQ(bars.front().date, 20000103);
        EXPECT_EQ(bars.back().date, 20261211);
        for (std::size_t k = 0; k < bars.size(); ++k) {
            const ReaderBar &b = bars[k];
            ASSERT_TRUE(b.low > 0 && b.low <= b.open && b.low <= b.close && b.high >= b.open &&
                        b.high >= b.close)
                << "bar " << k;
            ASSERT_GT(b.volume, 0);
            // A contract month of 00/00 marks a stock, and stocks must have no open interest while
            // the other markets must have some on each bar.
            const bool stock = lines[n].find("|00/00") != std::string::npos;
            ASSERT_EQ(b.openInterest > 0, !stock);
            if (k > 0) {
                // Strictly greater, so a repeated date fails as well as one out of order.
                ASSERT_GT(b.date, bars[k - 1].date);
            }
            // Every price lies on the market's tick: rounding leaves it exactly as it is.
            for (const float p : {b.open, b.high, b.low, b.close})
                ASSERT_EQ(float(r.Dconv(n, r.Rconv(n, p))), p) << "bar " << k;
        }
    }
    EXPECT_TRUE(Messages().empty());
}

// Damaged, truncated and missing inputs: each gives its message, or none, and never a crash.
TEST_F(RdqmastTest, DamagedInputs)
{
    // One row of the table: how to build the folder, and the item count, bar count and messages it
    // must lead to.
    struct Case {
        const char *what;
        // Some of these functions capture oneItem and goodBar by reference, so both strings must
        // stay alive until the loop has finished.
        std::function<void(const TempFolder &)> make;
        int items;                         // ReadMaster's count
        int bars;                          // bars of item 0 (-1: OpenComm fails)
        std::vector<std::string> messages; // "@" stands for the folder
    };
    const std::string oneItem = Qmaster2Record(Q2(1, 202612, 2, "Gold", "GC"));
    const std::string goodBar = DtaRecord(DA(20261201, 100, 100, 100, 100), false);
    const std::vector<Case> cases = {
        {"empty folder", [](const TempFolder &) {}, 0, 0, {"No records found\n@"}},
        {"missing folder",
         [](const TempFolder &d) { fs::remove(d.Path()); },
         0,
         0,
         {"No records found\n@"}},
        {"QMASTER2 shorter than a record",
         [&](const TempFolder &d) { WriteFile(d / "QMASTER2", oneItem.substr(0, 100)); },
         0,
         0,
         {"No records found\n@"}},
        {"QMASTER2 with a partial second record",
         [&](const TempFolder &d) {
             // 127 bytes are one short of a whole record. The partial record is dropped without a
             // message, unlike a partial bar record, which is reported.
             WriteFile(d / "QMASTER2", oneItem + oneItem.substr(0, 127));
             WriteFile(d / "F001.DTA", DtaHeader(false) + goodBar);
         },
         1,
         1,
         {}},
        {"QMASTER2 of garbage",
         [](const TempFolder &d) { WriteFile(d / "QMASTER2", std::string(128 * 3, '\xFF')); },
         0,
         0,
         {"No records found\n@"}},
        {"QMASTER of garbage text",
         [](const TempFolder &d) {
             // With 'D' in each position the period reads as daily and the skip mark is not '1',
             // so the record is listed. The failure shows later, when its bar file is missing.
             std::string rec(64, 'D');
             WriteFile(d / "QMASTER", rec + rec.substr(0, 20));
         },
         1,
         -1,
         {"Error reading\n@/F001.DTA"}},
        {"empty QMASTER",
         [](const TempFolder &d) { WriteFile(d / "QMASTER", ""); },
         0,
         0,
         {"No records found\n@"}},
        {"bar file missing",
         [&](const TempFolder &d) { WriteFile(d / "QMASTER2", oneItem); },
         1,
         -1,
         {"Error reading\n@/F001.DTA"}},
        {"bar file is a folder",
         [&](const TempFolder &d) {
             WriteFile(d / "QMASTER2", oneItem);
             // Some systems let a directory be opened like a file and fail at the first read. The
             // result must match that of a missing file.
             fs::create_directory(d.Path() / "F001.DTA");
         },
         1,
         -1,
         {"Error reading\n@/F001.DTA"}},
        {"DTA header short",
         [&](const TempFolder &d) {
             WriteFile(d / "QMASTER2", oneItem);
             WriteFile(d / "F001.DTA", std::string(10, '\0'));
         },
         1,
         -1,
         {"Error reading\n@/F001.DTA"}},
        {"DT2 header short",
         [&](const TempFolder &d) {
             WriteFile(d / "QMASTER2", oneItem);
             WriteFile(d / "F001.DT2", std::string(67, '\0'));
         },
         1,
         -1,
         {"Error reading\n@/F001.DT2"}},
        {"DTA with a partial last record",
         [&](const TempFolder &d) {
             WriteFile(d / "QMASTER2", oneItem);
             // The last record has 31 of its 32 bytes. The good bar before it is still returned,
             // and the loss is reported.
             WriteFile(d / "F001.DTA", DtaHeader(false) + goodBar + goodBar.substr(0, 31));
         },
         1,
         1,
         {"Damaged data: the file ends inside a record; its last bytes were left out\n@/F001.DTA"}},
        {"DT2 with a partial last record",
         [&](const TempFolder &d) {
             WriteFile(d / "QMASTER2", oneItem);
             WriteFile(d / "F001.DT2", Dt2Header() + Dt2Record(D2(20260101, 1, 1, 1, 1)) +
                                           Dt2Record(D2(20260102, 1, 1, 1, 1)).substr(0, 67));
         },
         1,
         1,
         {"Damaged data: the file ends inside a record; its last bytes were left out\n@/F001.DT2"}},
        {"DTA header only",
         [&](const TempFolder &d) {
             WriteFile(d / "QMASTER2", oneItem);
             // A valid header without records opens normally, so the bar count is 0, not -1.
             WriteFile(d / "F001.DTA", DtaHeader(true));
         },
         1,
         0,
         {"No data bars found"}},
        {"DTA with damaged dates",
         [&](const TempFolder &d) {
             WriteFile(d / "QMASTER2", oneItem);
             // Each copy keeps the good prices and changes the date in the first four bytes, so
             // the outcome depends on the date alone.
             std::string huge = goodBar, negative = goodBar, tiny = goodBar;
             huge.replace(0, 4, Mbf(3.0e38f));
             negative.replace(0, 4, Mbf(-1030312.0f));
             tiny.replace(0, 4, Mbf(0.5f));
             WriteFile(d / "F001.DTA", DtaHeader(false) + huge + negative + tiny);
         },
         1,
         0,
         // The huge date does not fit the MBF form (written as 0) and the tiny one truncates
         // to 0: undated, passed over. The date below zero carries a price: damage.
         {"Damaged data: 1 record left out (no calendar date, a price that is no finite number, "
          "or a high below the low)\n@/F001.DTA"}},
        {"DTA of garbage",
         [&](const TempFolder &d) {
             WriteFile(d / "QMASTER2", oneItem);
             // The first 32 of these 1600 bytes are taken as the header, leaving 49 records to be
             // counted as damage.
             WriteFile(d / "F001.DTA", std::string(32 * 50, '\xEE'));
         },
         1,
         0,
         // Every date is an MBF number far below zero, under a price: damage, counted.
         {"Damaged data: 49 records left out (no calendar date, a price that is no finite "
          "number, or a high below the low)\n@/F001.DTA"}},
    };
    Reader &r = R();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so files from one cannot affect the next.
        TempFolder d;
        c.make(d);
        // Cleared before ReadMaster so that the comparison at the end covers messages from both
        // listing and reading.
        Messages().clear();
        const int items = r.ReadMaster(d.Str().c_str(), CollectReport);
        EXPECT_EQ(items, c.items);
        int bars = 0;
        if (items > 0) {
            bool opened = false;
            bars = int(r.ReadBars(d.Str(), 0, 0, &opened).size());
            // Separates a failed opening (-1) from a file that opened but held no bars (0).
            if (!opened) {
                bars = -1;
            }
            ReaderBar after;
            EXPECT_EQ(r.ReadComm(&after), 0); // nothing after the close
        }
        EXPECT_EQ(bars, c.bars);
        std::vector<std::string> expected;
        // Taken by value because the "@" is replaced in the copy; the table itself is const.
        for (std::string m : c.messages) {
            if (auto at = m.find('@'); at != std::string::npos) {
                m.replace(at, 1, d.Str());
            }
            expected.push_back(m);
        }
        // Compares the full list in order, so an extra, missing or repeated message fails the
        // case.
        EXPECT_EQ(Messages(), expected);
    }
}

} // namespace
