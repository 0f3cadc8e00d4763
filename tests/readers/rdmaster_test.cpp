// The MASTER/DOP/DAT readers (rdmaster and its export variant rdmsexp) loaded from the program
// folder, driven in the host's calling order over folders built from the byte layouts.
#include "reader_fixture.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace readers_test;
using namespace varnak::vendorfiles;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace
{

// Kept apart from the export variant, so each of the two modules holds its own list and its own
// opened item.
Reader &Rdmaster()
{
    static Reader reader("rdmaster");
    return reader;
}

Reader &Rdmsexp()
{
    static Reader reader("rdmsexp");
    return reader;
}

// Binary mode keeps the CR LF pairs as they are on disk; a text-mode read could change them and
// spoil the comparison with the default description.
std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Length and field count belong together at four bytes a field: 28 with 7, or 24 with 6. The
// damaged cases break this on purpose.
MasterEntry M(uint8_t file, const char *name, uint8_t length = 28, uint8_t fields = 7,
              char period = 'D', const char *symbol = "", char flag = ' ')
{
    MasterEntry e;
    e.fileNumber = file;
    e.name = name;
    e.recordLength = length;
    e.fieldCount = fields;
    e.period = period;
    // Dates are the years since 1900 followed by month and day: 1150102 is 2015-01-02 and 1261211
    // is 2026-12-11.
    e.firstDate = 1150102;
    e.lastDate = 1261211;
    e.symbol = symbol;
    e.symbolFlag = flag;
    return e;
}

// Each entry becomes one line with CR LF, and an empty string gives a blank line.
std::string Dop(std::initializer_list<const char *> lines)
{
    std::string text;
    for (const char *line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The seven usual fields: date, open, high, low, close, volume, open interest.
std::string Day(float date, float o, float h, float l, float c, float v, float oi)
{
    return DatRecord({date, o, h, l, c, v, oi}, 28);
}

// A CompuTrac folder: a skipped <DIR> record, own and shared descriptions, a missing price file.
void MakeMasterFolder(const TempFolder &dir)
{
    // The count says 5 for six records. The <DIR> record is passed over without using up the
    // count, so the sixth, S&P 500 INDEX, is still listed.
    WriteFile(dir / "MASTER",
              MasterFile({M(1, "CORN"), M(2, "LEAN HOGS", 24, 6), M(9, "SUBDIR     <DIR>"),
                          M(3, "SOYBEAN OIL", 28, 7, 'W'), M(4, "EURO FX"), M(5, "S&P 500 INDEX")},
                         5));
    // The blank line before VOL must not shift the fields: volume and open interest still have to
    // come from the sixth and seventh columns.
    WriteFile(dir / "F1.DOP", Dop({"\"DATE\",0,0", "\"OPEN\",0,0", "\"HIGH\",0,0", "\"LOW\",0,0",
                                   "\"CLOSE\",-3,0", "", "\"VOL\",0,0", "\"OI\",0,0"}));
    // The lower-case name has to be found for file number 2, and the description has six fields to
    // match the 24-byte records.
    WriteFile(dir / "f2.dop", Dop({"\"DATE\",0,0", "\"OPEN\",0,0", "\"HIGH\",0,0", "\"LOW\",0,0",
                                   "\"CLOSE\",2,4", "\"VOL\",0,0"}));
    std::string header = "\x05\x00\x04\x00"; // record counts, not a date
    // The header takes the room of exactly one record, so the first day starts at byte 28.
    header.resize(28, '\0');
    // Two-digit years: 41 is 1941, 40 is 2040 (the dates rise through the century window).
    WriteFile(dir / "F1.DAT", header + Day(411231, 4, 4, 4, 4, 4, 4) +
                                  Day(1030312, 2.5f, 2.75f, 2.25f, 2.5f, 1500, 25000) +
                                  Day(30313, 32767.0f, 9, 9, 9, 9, 9) + Day(0, 1, 1, 1, 1, 1, 1) +
                                  Day(401231, 3, 3, 3, 3, 3, 3) +
                                  Day(1030314, 5, 5, 5, 5, 5, 5).substr(0, 10));
    // This file and F3.DAT have no header: their first record already carries a valid date and has
    // to be read as a day.
    WriteFile(dir / "F2.DAT", DatRecord({1260105, 85.5f, 86.0f, 85.0f, 85.75f, 12000}, 24));
    WriteFile(dir / "F3.DAT", Day(1261211, 40.1f, 40.2f, 40.0f, 40.15f, 100, 200));
    // F5.DAT is never written, so the S&P item is listed but cannot be opened.
    WriteFile(dir / "F4.DAT", "");
}

// Serves both readers; a test chooses one by calling Rdmaster or Rdmsexp.
class RdmasterTest : public ::testing::Test
{
  protected:
    void SetUp() override { Messages().clear(); }
    TempFolder dir;
};

TEST_F(RdmasterTest, ListsAndReadsAFolderInTheHostsOrder)
{
    MakeMasterFolder(dir);
    Reader &r = Rdmaster();
    // Items are sorted by name, so their numbers differ from the file numbers: item 2 is LEAN HOGS
    // in F2, item 4 is SOYBEAN OIL in F3.
    EXPECT_THAT(r.List(dir.Str()),
                ElementsAre("CORN|C |D|    ", "EURO FX|  |D|    ", "LEAN HOGS|LH|D|    ",
                            "S&P 500 INDEX|SP|D|    ", "SOYBEAN OIL|SO|W|    "));
    // Listing writes the default description into the folder, once.
    EXPECT_EQ(ReadText(dir / "ALLDATA.DOP"), DefaultDescription());
    EXPECT_EQ(DefaultDescription().size(), 81u);
    EXPECT_STREQ(r.GetMenuLine(0), "CORN              D  1150102  1261211 ");
    EXPECT_STREQ(r.GetKWSymbolA(2), "LH");
    EXPECT_EQ(r.GetFileName, nullptr);

    EXPECT_EQ(r.Rconv(0, 123.5), 124); // code 0 until the item is opened
    // The two-digit year 41 becomes 1941, 3 becomes 2003 and 40 becomes 2040. An open of 32767
    // turns the whole day 2003-03-13 into zeros, a date of 0 drops its record, and the 10 bytes at
    // the end are only reported.
    ExpectBars(r.ReadBars(dir.Str(), 0),
               {Bar(19411231, 4, 4, 4, 4, 4, 4),
                Bar(20030312, 2.5f, 2.75f, 2.25f, 2.5f, 1500, 25000),
                Bar(20030313, 0, 0, 0, 0, 0, 0), Bar(20401231, 3, 3, 3, 3, 3, 3)});
    // Halves take one digit: 123.5 is 123 * 10 + 1.
    EXPECT_EQ(r.Rconv(0, 123.5), 1231); // the description's -3 is the item's -1: halves
    EXPECT_DOUBLE_EQ(r.Dconv(0, 1231), 123.5);

    // The six-field description has no open interest, so the bar gets 0 for it.
    ExpectBars(r.ReadBars(dir.Str(), 2), {Bar(20260105, 85.5f, 86.0f, 85.0f, 85.75f, 12000, 0)});
    EXPECT_EQ(r.Rconv(2, 85.755), 857550); // CLOSE 2,4: code 4
    ExpectBars(r.ReadBars(dir.Str(), 4), {Bar(20261211, 40.1f, 40.2f, 40.0f, 40.15f, 100, 200)});
    // F3 has no description of its own and falls back on ALLDATA.DOP; with five decimals 4015 is
    // 0.04015.
    EXPECT_DOUBLE_EQ(r.Dconv(4, 4015), 0.04015); // the default description: code 5

    // Starts as false here and is true when the next item is read, so both results have to be set
    // by the read.
    bool opened = false;
    EXPECT_TRUE(r.ReadBars(dir.Str(), 1, -1, &opened).empty()); // an empty price file
    EXPECT_TRUE(opened);
    r.ReadBars(dir.Str(), 3, -1, &opened);
    EXPECT_FALSE(opened);
    // F1.DAT ends inside a record.
    EXPECT_THAT(Messages(), ElementsAre(EndsInsideARecord(dir / "F1.DAT"),
                                        "File not found\n" + (dir / "F5.DAT")));
}

TEST_F(RdmasterTest, ExportVariantListsSymbolsAndWritesTheDescriptionWhenOpening)
{
    // MASTER is found in lower case too. A blank or a NUL symbol flag lets the stored symbol
    // through, while X withholds it.
    WriteFile(dir / "master", MasterFile({M(1, "CORN", 28, 7, 'D', "C-", ' '),
                                          M(2, "LEAN HOGS", 28, 7, 'D', "LH", '\0'),
                                          M(3, "GOLD", 28, 7, 'D', "GC", 'X'),
                                          M(4, "WEEKLY CORN", 28, 7, 'W', "WY", ' ')}));
    WriteFile(dir / "F1.DOP", Dop({"\"DATE\",0,0", "\"OPEN\",0,0", "\"HIGH\",0,0", "\"LOW\",0,0",
                                   "\"CLOSE\",2,0", "\"VOL\",0,0", "\"OI\",0,0"}));
    // No CLOSE line: the default code 0, whatever item was opened before.
    WriteFile(dir / "F2.DOP", Dop({"\"DATE\",0,0", "\"OPEN\",0,0", "\"HIGH\",0,0", "\"LOW\",0,0",
                                   "\"SETTLE\",0,0", "\"VOL\",0,0", "\"OI\",0,0"}));
    const std::string header(28, '\x01'); // read and discarded
    // Two-digit years: 21 is 1921, 20 is 2020.
    WriteFile(dir / "F1.DAT", header + Day(211231, 3, 3, 3, 3, 3, 3) +
                                  Day(1030312, 4, 4, 4, 4, 4, 4) +
                                  Day(201231, 1, 2, 0.5f, 1.5f, 10, 20));
    WriteFile(dir / "F2.DAT", header + Day(1260105, 80, 81, 79, 0, 5, 6));
    // GOLD has no description file of its own, so opening it needs the shared one, which does not
    // exist yet.
    WriteFile(dir / "F3.DAT", header + Day(1261211, 4000.5f, 4010, 3990, 4005, 7, 8));
    WriteFile(dir / "F4.DAT", header.substr(0, 27)); // not even a header

    Reader &r = Rdmsexp();
    // GOLD's symbol flag is not blank: its symbol export leaves the last text (the name).
    EXPECT_THAT(r.List(dir.Str()),
                ElementsAre("CORN            |C |D|     ",
                            "GOLD            |GOLD            |D|     ",
                            "LEAN HOGS       |LH|D|     ", "WEEKLY CORN     |WY|W|     "));
    // Unlike rdmaster, this variant leaves the folder untouched while listing; the file appears
    // only after GOLD is opened below.
    EXPECT_FALSE(fs::exists(dir / "ALLDATA.DOP"));
    EXPECT_STREQ(r.GetMenuLine(0), "menu");
    EXPECT_STREQ(r.GetKWSymbolA(3), "JY");
    EXPECT_EQ(r.GetFileName, nullptr);

    // The century turns at another year than in rdmaster: 21 is 1921 here and 20 is 2020.
    ExpectBars(r.ReadBars(dir.Str(), 0),
               {Bar(19211231, 3, 3, 3, 3, 3, 3), Bar(20030312, 4, 4, 4, 4, 4, 4),
                Bar(20201231, 1, 2, 0.5f, 1.5f, 10, 20)});
    EXPECT_EQ(r.Rconv(0, 1.239), 124); // code 2, the nearest unit
    // As a float 72.70 lies just below its decimal value, so cutting off after scaling would give
    // 7269; rounding is needed.
    EXPECT_EQ(r.Rconv(0, double(72.70f)), 7270);
    // A close of zero does not drop the day, although it lies below the low of 79.
    ExpectBars(r.ReadBars(dir.Str(), 2), {Bar(20260105, 80, 81, 79, 0, 5, 6)});
    EXPECT_EQ(r.Rconv(2, 1.239), 1); // code 0: not the 2 of the item opened before
    EXPECT_DOUBLE_EQ(r.Dconv(2, 80), 80.0);
    // Opening this item creates ALLDATA.DOP, which the next line compares byte for byte.
    ExpectBars(r.ReadBars(dir.Str(), 1), {Bar(20261211, 4000.5f, 4010, 3990, 4005, 7, 8)});
    EXPECT_EQ(ReadText(dir / "ALLDATA.DOP"), DefaultDescription());
    EXPECT_DOUBLE_EQ(r.Dconv(1, 400050), 4.0005); // code 5
    bool opened = true;
    r.ReadBars(dir.Str(), 3, -1, &opened);
    EXPECT_FALSE(opened); // a price file without a record: no message
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(RdmasterTest, KeepsAnExistingSharedDescription)
{
    WriteFile(dir / "MASTER", MasterFile({M(1, "GOLD")}));
    // Only two columns are described, so the close is the second value of the record and not the
    // fifth.
    const std::string own = Dop({"\"DATE\",0,0", "\"CLOSE\",2,0"});
    WriteFile(dir / "alldata.dop", own);
    WriteFile(dir / "F1.DAT", DatRecord({1261211, 4005.5f}, 28));
    Reader &r = Rdmaster();
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 1);
    EXPECT_EQ(ReadText(dir / "alldata.dop"), own);
    // A second file in upper case would mean that the lower-case one was not recognised. The check
    // needs a file system that tells the two spellings apart.
    EXPECT_FALSE(fs::exists(dir / "ALLDATA.DOP"));
    // Fields that the description does not name become 0, and such a bar is still delivered.
    ExpectBars(r.ReadBars(dir.Str(), 0), {Bar(20261211, 0, 0, 0, 4005.5f, 0, 0)});
    // 40.056 scaled by 100 is 4005.6, which rounds up to 4006.
    EXPECT_EQ(r.Rconv(0, 40.056), 4006); // CLOSE 2,0: code 2, rounded
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RdmasterTest, ListsSilentlyWhereTheSharedDescriptionCannotBeWritten)
{
    // ALLDATA.DOP cannot be created (its name is taken by a folder), as in a read-only folder;
    // every item with its own description still opens, and the listing says nothing.
    WriteFile(dir / "MASTER", MasterFile({M(1, "GOLD"), M(2, "CORN")}));
    // A folder of that name makes the creation fail whatever rights the test runs with, which a
    // read-only attribute might not.
    fs::create_directory(dir / "ALLDATA.DOP");
    // File 1 is GOLD, which becomes item 1 because CORN sorts before it; CORN is left without a
    // description.
    WriteFile(dir / "F1.DOP", DefaultDescription());
    WriteFile(dir / "F1.DAT", Day(1261211, 1, 2, 0.5f, 1.5f, 10, 20));
    Reader &r = Rdmaster();
    EXPECT_THAT(r.List(dir.Str()), ElementsAre("CORN|C |D|    ", "GOLD|GC|D|    "));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    ExpectBars(r.ReadBars(dir.Str(), 1), {Bar(20261211, 1, 2, 0.5f, 1.5f, 10, 20)});
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    // The item without a description of its own reports that when it is opened.
    bool opened = true;
    r.ReadBars(dir.Str(), 0, -1, &opened);
    // The message belongs to this open: the checks above have shown that the listing and the read
    // of GOLD left none.
    EXPECT_FALSE(opened);
    EXPECT_THAT(Messages(), ElementsAre("No DOP file found\n" + (dir / "ALLDATA.DOP")));
}

TEST_F(RdmasterTest, CommodityCodesOfNames)
{
    // The names probe the matching: mixed case in Corn No.2, a market inside a longer name in
    // MINI-S&P 500, and T-BONDS, which has a code while US T-BOND has none.
    const char *names[] = {"LEAN HOGS",    "Corn No.2",   "SOYBEAN OIL",   "EURO FX", "US T-BOND",
                           "MINI-S&P 500", "GOLD 100 OZ", "BRITISH POUND", "T-BONDS"};
    std::vector<MasterEntry> entries;
    for (int k = 0; k < 9; ++k) {
        entries.push_back(M(uint8_t(k + 1), names[k]));
    }
    WriteFile(dir / "MASTER", MasterFile(entries));
    Reader &r = Rdmaster();
    // No price files exist in this folder, so the listing and the codes rest on MASTER alone.
    ASSERT_EQ(r.ReadMaster(dir.Str().c_str(), CollectReport), 9);
    std::vector<std::string> codes;
    for (int n = 0; n < 9; ++n) {
        std::string line = r.GetName(n); // copied before the next text export
        codes.push_back(line + "=" + r.GetSymbol(n));
    }
    // A name without a known market gives two blanks, not an empty text.
    EXPECT_THAT(codes, ElementsAre("BRITISH POUND=BP", "Corn No.2=C ", "EURO FX=  ",
                                   "GOLD 100 OZ=GC", "LEAN HOGS=LH", "MINI-S&P 500=SP",
                                   "SOYBEAN OIL=SO", "T-BONDS=TQ", "US T-BOND=  "));
}

// Damaged, truncated and missing inputs, per reader: the message each gives, and no crash.
TEST_F(RdmasterTest, DamagedInputs)
{
    // One row of the table: how to build the folder, which reader to use, and what listing it and
    // reading item 0 must give.
    struct Case {
        const char *what;
        bool exportVariant;
        // Runs on a fresh, empty folder; it may also remove that folder.
        std::function<void(const TempFolder &)> make;
        int items;
        int bars;                          // of item 0; -1 when OpenComm fails
        std::vector<std::string> messages; // "@" stands for the folder
    };
    const std::string stdDop = DefaultDescription();
    // One record of zero bytes in the place of the header, then a single day, so a reader that
    // gets this far delivers one bar.
    auto oneDay = [](const TempFolder &d) {
        WriteFile(d / "F1.DAT", std::string(28, '\0') + Day(1260105, 1, 1, 1, 1, 1, 1));
    };
    const std::vector<Case> cases = {
        {"missing MASTER", false, [](const TempFolder &) {}, 0, 0, {"File not found\n@/MASTER"}},
        {"missing MASTER", true, [](const TempFolder &) {}, 0, 0, {"no data on \n@/MASTER"}},
        {"missing folder",
         false,
         [](const TempFolder &d) { fs::remove(d.Path()); },
         0,
         0,
         {"File not found\n@/MASTER"}},
        {"empty MASTER",
         false,
         [](const TempFolder &d) { WriteFile(d / "MASTER", ""); },
         0,
         0,
         {"No records found\n@/MASTER"}},
        {"empty MASTER",
         true,
         [](const TempFolder &d) { WriteFile(d / "MASTER", ""); },
         0,
         0,
         {"no data found in MASTER"}},
        {"count beyond the records",
         true,
         [&](const TempFolder &d) {
             // The count claims 200 records, but the file holds one and 20 stray bytes. Reading
             // has to stop at the end of the file, without a message.
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN")}, 200) + std::string(20, 'x'));
             WriteFile(d / "ALLDATA.DOP", stdDop);
             oneDay(d);
         },
         1,
         1,
         {}},
        {"a NUL name ends the list",
         false,
         [&](const TempFolder &d) {
             std::string master = MasterFile({M(1, "CORN"), M(2, "X"), M(3, "GOLD")});
             // Records are 53 bytes and the first is the header, so entry 2 starts at byte 106 and
             // its name 7 bytes later. The NUL ends the list there, and GOLD behind it is not
             // reached.
             master[2 * 53 + 7] = '\0';
             WriteFile(d / "MASTER", master);
             oneDay(d);
         },
         1,
         1,
         {}},
        {"record length 0",
         false,
         [&](const TempFolder &d) {
             // The entry is still listed; the zero length is refused only on opening, before it
             // can be used to step through the price file.
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN", 0, 7)}));
             oneDay(d);
         },
         1,
         -1,
         {"Bad record length in MASTER\n@/F1.DAT"}},
        {"more fields than the record holds",
         true,
         [&](const TempFolder &d) {
             // Eight bytes hold two fields, though 60 are claimed and the default description
             // applies. Fields past the record must not be taken from beyond its end.
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN", 8, 60)}));
             WriteFile(d / "F1.DAT", std::string(8, '\0') + DatRecord({1260105, 7}, 8));
         },
         1,
         1,
         {}},
        {"DOP of garbage",
         false,
         [&](const TempFolder &d) {
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN")}));
             // A long line without any comma, then lines of bare commas and a lone quote. No DATE
             // column results, so the item opens but gives no bars.
             WriteFile(d / "F1.DOP", std::string(300, '\x9C') + "\n,,,,\n\"\n,");
             oneDay(d);
         },
         1,
         0,
         {}},
        {"DATE without quotes",
         true,
         [&](const TempFolder &d) {
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN")}));
             // Field names count only in quotes; without a recognised DATE the day cannot be
             // placed, and no bar is delivered.
             WriteFile(d / "F1.DOP", Dop({"DATE,0,0", "\"OPEN\",0,0", "\"HIGH\",0,0", "\"LOW\",0,0",
                                          "\"CLOSE\",0,0"}));
             oneDay(d);
         },
         1,
         0,
         {}},
        {"price file missing",
         true,
         [&](const TempFolder &d) {
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN")}));
             // With the description in place, the missing price file is the only reason left for
             // the open to fail.
             WriteFile(d / "ALLDATA.DOP", stdDop);
         },
         1,
         -1,
         {"File not found\n@/F1.DAT"}},
        {"partial last price record",
         false,
         [&](const TempFolder &d) {
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN")}));
             // The second day lacks a single byte, so it is left out and reported while the first
             // one is kept.
             WriteFile(d / "F1.DAT", Day(1260105, 1, 1, 1, 1, 1, 1) +
                                         Day(1260106, 2, 2, 2, 2, 2, 2).substr(0, 27));
         },
         1,
         1,
         {"Damaged data: the file ends inside a record; its last bytes were left out\n@/F1.DAT"}},
        {"price file of garbage",
         false,
         [&](const TempFolder &d) {
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN")}));
             // The size is a whole number of records, so the only message is the one that counts
             // 40 bad records, not one about a cut record.
             WriteFile(d / "F1.DAT", std::string(28 * 40, '\xC7'));
         },
         1,
         0,
         // Every date is an MBF number below zero, under a close: damage, counted.
         {"Damaged data: 40 records left out (no calendar date, a price that is no finite "
          "number, or a high below the low)\n@/F1.DAT"}},
        {"description cannot be written",
         false,
         [&](const TempFolder &d) {
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN")}));
             // Here CORN has no description of its own either, so it is listed but cannot be
             // opened.
             fs::create_directory(d.Path() / "ALLDATA.DOP");
             oneDay(d);
         },
         1,
         -1,
         {"No DOP file found\n@/ALLDATA.DOP"}}, // the listing itself stays silent
        {"description cannot be written",
         true,
         [&](const TempFolder &d) {
             WriteFile(d / "MASTER", MasterFile({M(1, "CORN")}));
             // The export variant fails at the same point with its own wording, hence the separate
             // row.
             fs::create_directory(d.Path() / "ALLDATA.DOP");
             oneDay(d);
         },
         1,
         -1,
         {"no DOP files found on \n@/ALLDATA.DOP"}},
    };
    for (const Case &c : cases) {
        // Several rows share a title and differ only in the reader, so the trace names both.
        SCOPED_TRACE(std::string(c.what) + (c.exportVariant ? " (rdmsexp)" : " (rdmaster)"));
        Reader &r = c.exportVariant ? Rdmsexp() : Rdmaster();
        // Each row gets its own folder, so files of one case cannot leak into the next; the
        // readers themselves are reused.
        TempFolder d;
        c.make(d);
        Messages().clear();
        const int items = r.ReadMaster(d.Str().c_str(), CollectReport);
        EXPECT_EQ(items, c.items);
        int bars = 0;
        // Item 0 exists only if something was listed; otherwise the bar count stays 0, as the rows
        // with no items expect.
        if (items > 0) {
            bool opened = false;
            bars = int(r.ReadBars(d.Str(), 0, -1, &opened).size());
            if (!opened) {
                // Keeps a failed open apart from an item that opens and has no bars.
                bars = -1;
            }
        }
        EXPECT_EQ(bars, c.bars);
        std::vector<std::string> expected;
        // Taken by value, because the table is const and the folder path is filled in here.
        for (std::string m : c.messages) {
            // One replacement is enough, since no expected message holds more than one
            // placeholder.
            if (auto at = m.find('@'); at != std::string::npos) {
                m.replace(at, 1, d.Str());
            }
            expected.push_back(m);
        }
        // Compares the messages of listing and reading together and in order, so an extra message
        // fails the row as well as a missing one.
        EXPECT_EQ(Messages(), expected);
    }
}

} // namespace
