// The ASCII text reader loaded from the program folder, over folders of text price files, with
// the settings handed to it through ASCIIparams before every listing as the host hands them.
#include "reader_fixture.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace readers_test;
using namespace varnak::vendorfiles;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace
{

struct Rdplain : Reader {
    ASCIIparamsProc ASCIIparams = nullptr;
    GetItemTextProc GetLongSymbol = nullptr;
    Rdplain() : Reader("rdplain")
    {
        Bind(ASCIIparams, "ASCIIparams");
        Bind(GetLongSymbol, "GetLongSymbol");
    }
};

Rdplain &Plain()
{
    static Rdplain reader;
    return reader;
}

struct Params {
    int format = 1, extension = 2, type = 3, sym = 0, time = 0, intraday = 0;
};

class RdplainTest : public ::testing::Test
{
  protected:
    void SetUp() override { Messages().clear(); }
    // The settings, then the listing, as the host lists a folder.
    int Use(const Params &p)
    {
        Plain().ASCIIparams(p.format, p.extension, p.type, p.sym, p.time, p.intraday);
        return Plain().ReadMaster(dir.Str().c_str(), CollectReport);
    }
    // The bars of a file holding `text`, read with the settings `p`.
    std::vector<ReaderBar> BarsOf(const std::string &text, const Params &p)
    {
        WriteFile(dir / "T.TXT", text);
        EXPECT_EQ(Use(p), 1);
        return Plain().ReadBars(dir.Str(), 0);
    }
    TempFolder dir;
};

ReaderBar At(int32_t date, int32_t time, float open, float high, float low, float close,
             int32_t volume = 0, int32_t openInterest = 0)
{
    ReaderBar bar = Bar(date, open, high, low, close, volume, openInterest);
    bar.time = time;
    return bar;
}

} // namespace

TEST_F(RdplainTest, ListsFilesOfTheChosenExtensionWithDerivedFields)
{
    for (const char *name :
         {"S-H04.TXT", "C1234.TXT", "wyz05.txt", "GOLD.TXT", "A.B.TXT", "OTHER.CSV", "NOEXT"}) {
        WriteFile(dir / name, "040312,1,2,0.5,1.5,10,20\r\n");
    }
    fs::create_directory(dir / "SUB.TXT");
    Rdplain &r = Plain();
    ASSERT_EQ(Use({}), 5);
    // Sorted by name: "A", "C1234", "GOLD", "S H04", "wyz05".
    EXPECT_THAT(r.List(dir.Str()),
                ElementsAre("A|A |D|        ", "C1234|C |D|1234    ", "GOLD|GO|D|LD      ",
                            "S H04|S |D| H04    ", "wyz05|WY|D|z05     "));
    EXPECT_STREQ(r.GetLongSymbol(0), "A               ");
    EXPECT_STREQ(r.GetLongSymbol(1), "C               ");
    EXPECT_STREQ(r.GetLongSymbol(3), "S-H04           ");
    EXPECT_STREQ(r.GetLongSymbol(4), "WYZ05           ");
    EXPECT_STREQ(r.GetKWSymbolA(4), "JY");
    EXPECT_STREQ(r.GetKWSymbolA(2), "GO");
    EXPECT_EQ(r.GetMenuLine(2), "GOLD" + std::string(17, ' '));
    EXPECT_EQ(r.GetFileName(3), dir / "S-H04.TXT");
    EXPECT_TRUE(Messages().empty());

    // The intraday setting gives every item the letter I; another extension another listing.
    ASSERT_EQ(Use({.extension = 4, .intraday = 1}), 1);
    EXPECT_THAT(r.List(dir.Str()), ElementsAre("OTHER|OT|I|HER     "));
    // An extension code outside 1 to 5 keeps the last extension.
    ASSERT_EQ(Use({.extension = 0}), 1);
    EXPECT_STREQ(r.GetName(0), "OTHER");
}

TEST_F(RdplainTest, DateFormatsAndCenturies)
{
    struct Case {
        int format;
        const char *text;
        int32_t date;
    } const cases[] = {
        {1, "040312", 20040312},   {1, "450312", 19450312},   {1, "1040312", 20040312},
        {2, "031204", 20040312},   {3, "3/12/04", 20040312},  {4, "03/12/2004", 20040312},
        {5, "20040312", 20040312}, {6, "03122004", 20040312}, {6, "03121944", 19440312},
        {6, "12312026", 20261231}, {3, "12/31/99", 19991231},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ExpectBars(BarsOf(std::string(c.text) + ",1,2,0.5,1.5,7,8\n", {.format = c.format}),
                   {At(c.date, 0, 1, 2, 0.5f, 1.5f, 7, 8)});
    }
}

TEST_F(RdplainTest, TimesNumbersAndOptionalFields)
{
    struct Case {
        const char *text;
        int32_t time;
    } const times[] = {{"10:30:00", 1030}, {"2:15:00 PM", 1415},
                       {"12:05:00 AM", 5}, {"10:30", 1030}, // no seconds
                       {"2:15 PM", 1415},  {"1545", 1545}};
    for (const Case &c : times) {
        SCOPED_TRACE(c.text);
        ExpectBars(BarsOf("ES,20040312," + std::string(c.text) + ",1,2,0.5,1.5,7,8\n",
                          {.format = 5, .sym = 1, .time = 1}),
                   {At(20040312, c.time, 1, 2, 0.5f, 1.5f, 7, 8)});
    }
    // Decimal texts; no open column; a missing number at the line's end is 0.
    ExpectBars(BarsOf("040312 1.2500 -0.5 .75\n040313,3,2,1\n", {.type = 4}),
               {At(20040312, 0, 0, 1.25f, -0.5f, 0.75f), At(20040313, 0, 0, 3, 2, 1)});
    // A character that is no number makes it and every later number of the line 0.
    ExpectBars(BarsOf("040312,5,x6,7,8\n", {}), {At(20040312, 0, 5, 0, 0, 0)});
}

TEST_F(RdplainTest, HeadingsCommentsAndTheEndOfTheData)
{
    const std::string text = "Date,Open,High,Low,Close\r\n"
                             "\"quoted line\r\n"
                             "<tag>\r\n"
                             "  indented\r\n"
                             "040312,1,2,0.5,1.5\r\n"
                             " 040313,2,3,1,2\r\n"
                             "040314,3,4,2," +
                             std::string(300, '9') + "\r\n" + // a close beyond reason
                             "040315,4,5,3,4";                // no line end at the last line
    const std::vector<ReaderBar> bars = BarsOf(text, {});
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_THAT(Messages(), ElementsAre(::testing::HasSubstr("1 record left out")));
    ExpectBars(bars, {At(20040312, 0, 1, 2, 0.5f, 1.5f), At(20040313, 0, 2, 3, 1, 2),
                      At(20040315, 0, 4, 5, 3, 4)});

    // Only the first line a call reads is taken for a heading: a second text line is a bar
    // line whose numbers are 0, without a calendar date: left out, and told.
    Messages().clear();
    const std::vector<ReaderBar> two = BarsOf("Head\nMore\n040312,1,2,0.5,1.5\n", {});
    ExpectBars(two, {At(20040312, 0, 1, 2, 0.5f, 1.5f)});
    EXPECT_THAT(Messages(), ElementsAre(::testing::HasSubstr("1 record left out")));

    // With the symbol field the heading is told by the field after the symbol (every bar line
    // begins with letters), and a line without a comma ends the data.
    ExpectBars(BarsOf("Sym,Date,Open\nES,040312,1,2,0.5,1.5\nES,040313,2,3,1,2\nEND\n"
                      "ES,040314,1,2,0.5,1.5\n",
                      {.sym = 1}),
               {At(20040312, 0, 1, 2, 0.5f, 1.5f), At(20040313, 0, 2, 3, 1, 2)});
}

TEST_F(RdplainTest, LinesWrittenByTheVendorFileWriterReadBack)
{
    AsciiBar bar;
    bar.symbol = "CL";
    bar.date = 20261211;
    bar.time = 1435;
    bar.open = 52.69;
    bar.high = 53.1;
    bar.low = 52.25;
    bar.close = 52.8;
    bar.volume = 650000;
    bar.openInterest = 1700000;
    for (int format = 1; format <= 6; ++format) {
        SCOPED_TRACE(format);
        const AsciiLayout layout{format, true, true, format % 2 == 0};
        const Params p{.format = format, .type = layout.open ? 3 : 4, .sym = 1, .time = 1};
        ExpectBars(BarsOf(AsciiLine(layout, bar), p), {At(20261211, 1435, layout.open ? 52.69f : 0,
                                                          53.1f, 52.25f, 52.8f, 650000, 1700000)});
    }
}

// Lines read across the reader's 64 KiB reads of the file, and lines longer than the 255
// characters it looks at (the rest of such a line is passed over), inside a read and across one.
TEST_F(RdplainTest, LinesAcrossTheFilesReads)
{
    const std::string pad(250, ' ');
    std::string text;
    std::vector<ReaderBar> expected;
    bool across = false;
    for (int k = 0; text.size() < 100000; ++k) {
        const int year = 4 + k / 336, month = k / 28 % 12 + 1, day = k % 28 + 1;
        char date[16];
        std::snprintf(date, sizeof date, "%02d%02d%02d", year, month, day);
        const int32_t yyyymmdd = 20000000 + year * 10000 + month * 100 + day;
        const float open = float(10 + k % 50);
        const std::string bar = "," + std::to_string(int(open)) + "," +
                                std::to_string(int(open) + 2) + "," +
                                std::to_string(int(open) - 1) + "," + std::to_string(int(open) + 1);
        // A long line first, and one that starts just before the first read ends.
        const bool longLine = k == 0 || (!across && text.size() + 300 > 65536);
        if (longLine) {
            across = k > 0;
            text += date + bar + pad + ",777\r\n";
            expected.push_back(At(yyyymmdd, 0, open, open + 2, open - 1, open + 1));
        } else {
            text += date + bar + "," + std::to_string(k) + "\n";
            expected.push_back(At(yyyymmdd, 0, open, open + 2, open - 1, open + 1, k));
        }
    }
    ASSERT_TRUE(across);
    ExpectBars(BarsOf(text, {}), expected);
    EXPECT_TRUE(Messages().empty());
}

// A CR alone ends a line as an LF and a CR LF do (old Mac line ends): a file gives the same
// bars and the same message whichever it uses, read oldest first or newest first from its end
// back, with its last line ended or not, and with a line end at the last byte of one of the
// reader's 64 KiB reads of the file (forward from the start, back from the end).
TEST_F(RdplainTest, EveryKindOfLineEndEndsALine)
{
    // `count` bar lines of rising days, oldest first or newest first, under a heading line;
    // `lf` ends every line. `pad` characters more in the heading of a file oldest first, and
    // blanks after the last line's numbers in one newest first, move its line ends.
    const auto file = [](int count, bool newestFirst, std::size_t pad, const std::string &lf,
                         bool lastEnded) {
        std::string text =
            "Date,Open,High,Low,Close" + std::string(newestFirst ? 0 : pad, 'x') + lf;
        for (int n = 0; n < count; ++n) {
            const int k = newestFirst ? count - 1 - n : n;
            const int date = (2001 + k / 336) * 10000 + (k / 28 % 12 + 1) * 100 + k % 28 + 1;
            text += std::to_string(date) + "," + std::to_string(10 + k % 50) + ".25," +
                    std::to_string(12 + k % 50) + "," + std::to_string(9 + k % 50) + ",11.5," +
                    std::to_string(k);
            if (n + 1 == count && newestFirst) {
                text += std::string(pad, ' ');
            }
            if (n + 1 < count || lastEnded) {
                text += lf;
            }
        }
        return text;
    };
    struct Case {
        const char *what;
        int count;
        bool newestFirst, lastEnded;
        // The line end put at this offset of the file by the length of the heading line
        // (counted from the end when negative); none when 0.
        long long endAt = 0;
    } const cases[] = {
        {"short, oldest first", 5, false, true},
        {"short, newest first", 5, true, true},
        {"last line unended, oldest first", 5, false, false},
        {"last line unended, newest first", 5, true, false},
        {"a line end ending the first read", 3000, false, true, 65535},
        {"a line end ending the second read back", 3000, true, true, -65537},
    };
    const Params layout{5, 2, 1, 0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Messages().clear();
        const std::vector<ReaderBar> expected =
            BarsOf(file(c.count, c.newestFirst, 0, "\n", c.lastEnded), layout);
        ASSERT_EQ(expected.size(), std::size_t(c.count));
        const std::vector<std::string> message = Messages();
        for (const std::string lf : {"\r", "\r\n"}) {
            SCOPED_TRACE(lf == "\r" ? "CR" : "CR LF");
            std::size_t pad = 0;
            std::string text = file(c.count, c.newestFirst, pad, lf, c.lastEnded);
            if (c.endAt != 0) {
                const auto at = [&] {
                    return c.endAt > 0 ? std::size_t(c.endAt)
                                       : std::size_t((long long)text.size() + c.endAt);
                };
                while (text[at()] != '\r' && pad < 60) {
                    text = file(c.count, c.newestFirst, ++pad, lf, c.lastEnded);
                }
                ASSERT_EQ(text[at()], '\r');
            }
            Messages().clear();
            const std::vector<ReaderBar> bars = BarsOf(text, layout);
            ExpectBars(bars, expected);
            EXPECT_EQ(Messages(), message);
        }
        // Every kind in one file, in turn: CR, LF, CR LF.
        SCOPED_TRACE("all three in turn");
        std::string mixed;
        int line = 0;
        for (const char ch : file(c.count, c.newestFirst, 0, "\n", c.lastEnded)) {
            if (ch != '\n') {
                mixed += ch;
            } else {
                mixed += line % 3 == 0 ? "\r" : line % 3 == 1 ? "\n" : "\r\n";
                ++line;
            }
        }
        Messages().clear();
        ExpectBars(BarsOf(mixed, layout), expected);
        EXPECT_EQ(Messages(), message);
    }
}

// A price of up to fifteen digits is the float of the double nearest its decimal value, with
// any number of zeros after its last decimal, a sign or none, and digits on either side of the
// point or only on one.
TEST_F(RdplainTest, PricesAreTheirDecimalValue)
{
    std::vector<std::string> prices = {"0",
                                       "-0",
                                       ".5",
                                       "5.",
                                       "+7.25",
                                       "007.2500",
                                       "0.1",
                                       "0.3",
                                       "-12.375",
                                       "99999.999",
                                       "123456789.012345",
                                       "0.00000000000001",
                                       "1.23456789012345",
                                       "900719925.4740991",
                                       "3.14159265358979000000"};
    AddPriceForms(prices, 25, 9);
    std::string text;
    for (std::size_t k = 0; k < prices.size(); ++k) {
        const int32_t date = (2000 + int32_t(k / 336)) * 10000 + int32_t(k / 28 % 12 + 1) * 100 +
                             int32_t(k % 28 + 1);
        const std::string &p = prices[k];
        text += std::to_string(date) + "," + p + "," + p + "," + p + "," + p + "\n";
    }
    const std::vector<ReaderBar> bars = BarsOf(text, {5, 2, 1, 0, 0, 0});
    ASSERT_EQ(bars.size(), prices.size());
    for (std::size_t k = 0; k < prices.size(); ++k) {
        const float nearest = float(std::strtod(prices[k].c_str(), nullptr));
        uint32_t got, expected;
        std::memcpy(&got, &bars[k].close, 4);
        std::memcpy(&expected, &nearest, 4);
        EXPECT_EQ(got, expected) << prices[k];
        EXPECT_EQ(bars[k].open, bars[k].close) << prices[k];
    }
}

TEST_F(RdplainTest, ConversionCodeBecomesHundredthsOnceOpened)
{
    WriteFile(dir / "A.TXT", "040312,1,2,0.5,1.5\n");
    Rdplain &r = Plain();
    ASSERT_EQ(Use({}), 1);
    EXPECT_EQ(r.Rconv(0, 12.987), 12);
    EXPECT_DOUBLE_EQ(r.Dconv(0, 1234), 1234.0);
    EXPECT_EQ(r.ReadBars(dir.Str(), 0).size(), 1u);
    EXPECT_EQ(r.Rconv(0, 12.34), 1234);
    EXPECT_DOUBLE_EQ(r.Dconv(0, 1234), 12.34);
    // A new listing keeps the units an opening found for a file listed before (its chart may
    // still be open), wherever the file now stands; a file new to the list starts at code 0.
    WriteFile(dir / "0.TXT", "040312,1,2,0.5,1.5\n");
    ASSERT_EQ(Use({}), 2);
    EXPECT_DOUBLE_EQ(r.Dconv(0, 1234), 1234.0);
    EXPECT_DOUBLE_EQ(r.Dconv(1, 1234), 12.34);
    EXPECT_EQ(r.Rconv(1, 12.34), 1234);
}

// Prices with as many decimals as a float holds, large against their tick, come back to the
// last unit through the reader's own conversions.
TEST_F(RdplainTest, LargePricesOnTheirTickComeBackToTheLastUnit)
{
    WriteFile(dir / "A.TXT", "260105,512.3456,512.5,511.1,512.3456\n");
    WriteFile(dir / "B.TXT", "260105,999.9999,999.9999,998.1,999.9999\n");
    WriteFile(dir / "C.TXT", "260105,1.000009,1.1,1,1.000009\n");
    Rdplain &r = Plain();
    ASSERT_EQ(Use({}), 3);
    const struct {
        float close;
        int raw;
    } cases[] = {{512.3456f, 5123456}, {999.9999f, 9999999}, {1.000009f, 1000009}};
    for (int item = 0; item < 3; ++item) {
        const std::vector<ReaderBar> bars = r.ReadBars(dir.Str(), item);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0].close, cases[item].close);
        EXPECT_EQ(r.Rconv(item, bars[0].close), cases[item].raw);
        EXPECT_EQ(float(r.Dconv(item, r.Rconv(item, bars[0].close))), bars[0].close);
    }
}

TEST_F(RdplainTest, PricesWithMoreDecimalsRaiseTheCode)
{
    WriteFile(dir / "JY.TXT", "260105,0.008368,0.0083705,0.0083,0.00835\n");
    WriteFile(dir / "US.TXT", "260105,144.0625,145.4063,144,145\n260106,-0.35,1,-1.25,0.5\n");
    Rdplain &r = Plain();
    ASSERT_EQ(Use({}), 2);
    const struct {
        int item;
        float price;
        int raw;
    } cases[] = {{0, 0.008368f, 83680},
                 {0, 0.0083705f, 83705},
                 {1, 144.0625f, 1440625},
                 {1, 145.4063f, 1454063},
                 {1, -1.25f, -12500}};
    for (int item = 0; item < 2; ++item) {
        for (const ReaderBar &b : r.ReadBars(dir.Str(), item))
            for (float p : {b.open, b.high, b.low, b.close})
                EXPECT_EQ(float(r.Dconv(item, r.Rconv(item, p))), p) << item << " " << p;
    }
    for (const auto &c : cases)
        EXPECT_EQ(r.Rconv(c.item, c.price), c.raw) << c.item << " " << c.price;
}

TEST_F(RdplainTest, DamagedInputs)
{
    Rdplain &r = Plain();
    EXPECT_EQ(Use({}), 0);
    EXPECT_EQ(r.ReadMaster((dir / "missing").c_str(), CollectReport), 0);
    EXPECT_THAT(Messages(), ElementsAre("No records found\n" + dir.Str(),
                                        "No records found\n" + dir / "missing"));
    Messages().clear();

    // A bar line makes a bar or is left out as damage; each opening says how many lines it left
    // out, once.
    struct Case {
        const char *name;
        std::string text;
        std::size_t lines;
    } const cases[] = {
        {"empty", "", 0},
        {"only a heading", "Date,Open", 0},
        {"binary", std::string("\0\x01\xff\n\x7f\x80", 6), 1},
        {"nul inside", std::string("040312,1,2\0,3,4\n", 16), 1},
        {"huge numbers",
         "99999999999999999999/99999999999999999999/9999999999999999999,1e40,"
         "-99999999999999999999999999999999999999999999.5\n",
         1},
        {"many separators", "1" + std::string(254, ',') + "\n", 1},
        {"lone CR", "\r", 0}, // taken for a heading
        // Every call takes its first empty line for a heading and the next for a bar of zeros.
        {"line ends only", std::string(1000, '\n'), 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int format = 1; format <= 7; ++format) {
            Messages().clear();
            const std::vector<ReaderBar> bars =
                BarsOf(c.text, {.format = format, .time = 1, .intraday = 0});
            ASSERT_LE(bars.size(), c.lines);
            const std::size_t bad = c.lines - bars.size();
            if (bad == 0) {
                EXPECT_TRUE(Messages().empty());
            } else {
                EXPECT_THAT(Messages(),
                            ElementsAre(::testing::HasSubstr(
                                std::to_string(bad) +
                                (bad == 1 ? " record left out" : " records left out"))));
            }
        }
    }
    Messages().clear();

    // A file that went away, and one the user may only read.
    WriteFile(dir / "T.TXT", "040312,1,2,0.5,1.5\n");
    ASSERT_EQ(Use({}), 1);
    ::chmod((dir / "T.TXT").c_str(), 0444);
    EXPECT_EQ(r.ReadBars(dir.Str(), 0).size(), 1u);
    fs::remove(dir / "T.TXT");
    bool opened = true;
    EXPECT_TRUE(r.ReadBars(dir.Str(), 0, -1, &opened).empty());
    EXPECT_FALSE(opened);
    EXPECT_THAT(Messages(), ElementsAre("Error opening file: " + dir / "T.TXT"));
    // An item number outside the listing.
    EXPECT_EQ(r.OpenComm(dir.Str().c_str(), 5), 0);
    EXPECT_STREQ(r.GetName(-1), "");
}

// A bar line cut short is no bar: a line without a field of its layout (here the date, the
// time, the open, high, low and close), and a last line cut inside, which lacks its line end
// and holds fewer numbers than the line before it. Either is left out and told. A last line
// without its line end that holds every field the lines before it hold is a whole line (many
// scripts end a file so): its bar is kept and nothing is told.
TEST_F(RdplainTest, ALineCutShortIsLeftOutAndTold)
{
    const std::string head = "Date,Time,Open,High,Low,Close,Vol,Oi\r\n"
                             "20260105,09:30,50,51,49,50,100,10\r\n"
                             "20260106,09:30,52,53,51,52,100,10\r\n";
    const std::string last = "20260107,09:30,54.25,55,53,54.5,1200,35";
    const Params layout{5, 2, 3, 0, 1, 0};
    const std::string cutTold = "Damaged data: the file's last line is cut short (it ends without "
                                "a line end before the fields the lines above it hold); it was "
                                "left out\n" +
                                (dir / "T.TXT");
    // The last line cut after every one of its characters: inside each of its fields.
    for (std::size_t length = 1; length <= last.size(); ++length) {
        const std::string cut = last.substr(0, length);
        SCOPED_TRACE(cut);
        Messages().clear();
        const std::vector<ReaderBar> bars = BarsOf(head + cut, layout);
        // Only a cut inside the last number leaves a line that no field tells from a whole one.
        const bool whole = length > last.rfind(',') + 1;
        ASSERT_EQ(bars.size(), whole ? 3u : 2u);
        EXPECT_EQ(bars[1].date, 20260106);
        if (whole) {
            EXPECT_EQ(bars[2].date, 20260107);
            EXPECT_FLOAT_EQ(bars[2].close, 54.5f);
            EXPECT_EQ(bars[2].openInterest, std::stoi(cut.substr(last.rfind(',') + 1)));
            EXPECT_THAT(Messages(), ::testing::IsEmpty());
        } else {
            EXPECT_THAT(Messages(), ElementsAre(cutTold));
        }
    }
    // The same cuts in a file newest first, read from its end back: its last line, the
    // oldest bar, comes first, and the bar line before it in the file tells a cut as before.
    const std::string newestFirst = "Date,Time,Open,High,Low,Close,Vol,Oi\r\n"
                                    "20260109,09:30,58,59,57,58,100,10\r\n"
                                    "20260108,09:30,56,57,55,56,100,10\r\n";
    for (std::size_t length = 1; length <= last.size(); ++length) {
        const std::string cut = last.substr(0, length);
        SCOPED_TRACE("newest first: " + cut);
        Messages().clear();
        const std::vector<ReaderBar> bars = BarsOf(newestFirst + cut, layout);
        const bool whole = length > last.rfind(',') + 1;
        ASSERT_EQ(bars.size(), whole ? 3u : 2u);
        EXPECT_EQ(bars.back().date, 20260109);
        if (whole) {
            EXPECT_EQ(bars[0].date, 20260107);
            EXPECT_FLOAT_EQ(bars[0].close, 54.5f);
            EXPECT_EQ(bars[0].openInterest, std::stoi(cut.substr(last.rfind(',') + 1)));
            EXPECT_THAT(Messages(), ::testing::IsEmpty());
        } else {
            EXPECT_EQ(bars[0].date, 20260108);
            EXPECT_THAT(Messages(), ElementsAre(cutTold));
        }
    }
    // A file whose every line lacks a line end (its one line) shows nothing to tell a cut by.
    Messages().clear();
    ASSERT_EQ(BarsOf(last, layout).size(), 1u);
    ASSERT_EQ(BarsOf(last.substr(0, last.size() - 1), layout).size(), 1u);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
    // A file newest first is read from its end back: its last line, the oldest bar, is told
    // the same way.
    Messages().clear();
    const std::vector<ReaderBar> back =
        BarsOf("20260109,09:30,58,59,57,58,100,10\r\n20260108,09:30,56,57,55,56,100,10\r\n" +
                   last.substr(0, last.size() - 1),
               layout);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].date, 20260107);
    EXPECT_EQ(back[0].openInterest, 3);
    EXPECT_EQ(back[2].date, 20260109);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
    // A cut is told once: the same file read again (a Refresh All, a change of period) tells
    // nothing, and its bars are the same. Changed (grown, or written again with other bytes
    // at the same size), it is told again. A file that has another damage besides tells that
    // at each reading, and the cut with it only the first time.
    const std::string cutFile = head + last.substr(0, last.rfind(',', last.rfind(',') - 1));
    const std::string otherCut = head + "20260107,09:30,54.75,56,53,54.5";
    ASSERT_EQ(otherCut.size(), cutFile.size());
    struct Reading {
        const char *what;
        std::string text; // empty: the file as it stands
        bool told;
    } const readings[] = {
        {"first", cutFile, true},          {"again", "", false},
        {"a third time", "", false},       {"grown", cutFile + "0", true},
        {"grown, again", "", false},       {"other bytes at the same size", otherCut, true},
        {"back as it was", cutFile, true},
    };
    for (const Reading &r : readings) {
        SCOPED_TRACE(r.what);
        Messages().clear();
        if (!r.text.empty()) {
            WriteFile(dir / "T.TXT", r.text);
        }
        ASSERT_EQ(Use(layout), 1);
        const std::vector<ReaderBar> again = Plain().ReadBars(dir.Str(), 0);
        ASSERT_EQ(again.size(), 2u);
        EXPECT_EQ(again[1].date, 20260106);
        if (r.told) {
            EXPECT_THAT(Messages(), ElementsAre(cutTold));
        } else {
            EXPECT_THAT(Messages(), ::testing::IsEmpty());
        }
    }
    const std::string damaged = head + "20260108,09:30,54,53,55,54,1,1\r\n" + "20260109,09:30";
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "another damage, first" : "another damage, again");
        Messages().clear();
        if (first) {
            WriteFile(dir / "T.TXT", damaged);
        }
        ASSERT_EQ(Use(layout), 1);
        EXPECT_EQ(Plain().ReadBars(dir.Str(), 0).size(), 2u);
        const std::string badRecord =
            "Damaged data: 1 record left out (no calendar date, a price that is no finite "
            "number, or a high below the low)";
        EXPECT_THAT(Messages(),
                    ElementsAre(first ? badRecord +
                                            ", and the file's last line is cut short (it ends "
                                            "without a line end before the fields the lines "
                                            "above it hold); it was left out\n" +
                                            (dir / "T.TXT")
                                      : badRecord + "\n" + (dir / "T.TXT")));
    }
    // A line without its close inside the file, and one without its time: left out wherever
    // they stand, and told once.
    Messages().clear();
    const std::vector<ReaderBar> bars =
        BarsOf(head + "20260107,09:30,54,55,53\r\n20260108\r\n" + last + "\r\n", layout);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[2].date, 20260107);
    EXPECT_FLOAT_EQ(bars[2].close, 54.5f);
    EXPECT_THAT(Messages(),
                ElementsAre("Damaged data: 2 records left out (no calendar date, a price that is "
                            "no finite number, or a high below the low)\n" +
                            (dir / "T.TXT")));
}

// The same rule in every layout and with every kind of line end, read from either end: a last
// line cut before its last number begins (inside the symbol, the date, the time or a price, or
// right after a comma) is left out and counted; one cut inside its last number keeps its bar;
// the message says the line may be cut. A last line cut inside the symbol or right after its
// comma holds nothing after the symbol's comma, which tells a bar line: it is taken for the end
// of the data, or for a heading, untold.
TEST_F(RdplainTest, ACutLastLineIsToldInEveryLayoutWithEveryLineEnd)
{
    struct Layout {
        const char *what;
        AsciiLayout layout;
        Params params;
    } const layouts[] = {
        {"YYMMDD with an open", {1, false, false, true, 2}, {.format = 1, .type = 3}},
        {"MM/DD/YY without an open", {3, false, false, false, 2}, {.format = 3, .type = 4}},
        {"MM/DD/YYYY with a time", {4, false, true, false, 4}, {.format = 4, .type = 4, .time = 1}},
        {"symbol, YYYYMMDD and time",
         {5, true, true, true, 2},
         {.format = 5, .type = 3, .sym = 1, .time = 1}},
    };
    const std::string cutTold = "Damaged data: the file's last line is cut short (it ends without "
                                "a line end before the fields the lines above it hold); it was "
                                "left out\n" +
                                (dir / "T.TXT");
    for (const Layout &l : layouts) {
        // Five days, oldest first; the lines without their line ends.
        std::vector<std::string> lines;
        for (int n = 0; n < 5; ++n) {
            std::string line = AsciiLine(l.layout, {"ES", 20260105 + n, 1435, 52.69, 53.1, 52.25,
                                                    52.8, 650000, 1700000 + n});
            line.erase(line.find_last_not_of("\r\n") + 1);
            lines.push_back(line);
        }
        for (const bool newestFirst : {false, true}) {
            std::vector<std::string> order = lines;
            if (newestFirst) {
                std::reverse(order.begin(), order.end());
            }
            const std::string last = order.back();
            const int32_t cutDate = newestFirst ? 20260105 : 20260109;
            for (const char *ends : {"\n", "\r", "\r\n", "in turn"}) {
                const auto lineEnd = [ends](int n) -> std::string {
                    return std::string(ends) != "in turn" ? ends
                           : n % 3 == 0                   ? "\r"
                           : n % 3 == 1                   ? "\n"
                                                          : "\r\n";
                };
                std::string head = "Sym,Date,Time,Open,High,Low,Close" + lineEnd(0);
                for (std::size_t n = 0; n + 1 < order.size(); ++n) {
                    head += order[n] + lineEnd(int(n) + 1);
                }
                for (std::size_t length = 1; length <= last.size(); ++length) {
                    const std::string cut = last.substr(0, length);
                    SCOPED_TRACE(std::string(l.what) + (newestFirst ? ", newest first" : "") +
                                 ", line ends " + (ends[0] == '\r' ? "CR" : "") +
                                 (std::string(ends).back() == '\n' ? " LF" : "") +
                                 (ends[0] == 'i' ? "in turn" : "") + ": " + cut);
                    Messages().clear();
                    const std::vector<ReaderBar> bars = BarsOf(head + cut, l.params);
                    const bool whole = length > last.rfind(',') + 1;
                    ASSERT_EQ(bars.size(), whole ? 5u : 4u);
                    for (std::size_t k = 1; k < bars.size(); ++k) {
                        EXPECT_GT(bars[k].date, bars[k - 1].date);
                    }
                    const auto kept = std::find_if(
                        bars.begin(), bars.end(), [&](const auto &b) { return b.date == cutDate; });
                    if (whole) {
                        ASSERT_NE(kept, bars.end());
                        EXPECT_FLOAT_EQ(kept->close, 52.8f);
                        EXPECT_EQ(kept->openInterest, std::stoi(cut.substr(last.rfind(',') + 1)));
                        EXPECT_THAT(Messages(), ::testing::IsEmpty());
                    } else if (l.layout.symbol && (cut.find(',') == std::string::npos ||
                                                   cut.find(',') + 1 == cut.size())) {
                        EXPECT_EQ(kept, bars.end());
                        EXPECT_THAT(Messages(), ::testing::IsEmpty());
                    } else {
                        EXPECT_EQ(kept, bars.end());
                        EXPECT_THAT(Messages(), ElementsAre(cutTold));
                    }
                }
            }
        }
    }
}
