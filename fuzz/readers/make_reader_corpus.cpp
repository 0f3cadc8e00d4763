// Writes the seed corpus of the reader fuzz targets: for every reader a few small vendor folders
// built from the byte layouts, each packed into one input (file_set.h).
//   make_reader_corpus <output folder>     writes <output folder>/<reader>/<seed>
#include "file_set.h"
#include "vendor_files.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace varnak::vendorfiles;
using varnak::fuzz::PackedFile;
using varnak::fuzz::PackFileSet;

namespace fs = std::filesystem;

namespace
{

// Set by main before the first Seed call, since the output path of a seed is built from it.
fs::path g_root;

// Writes one input, replacing a seed of the same reader and name. The prefix goes ahead of the
// packed files and must hold exactly the bytes the harness takes off before it unpacks the rest:
// six for rdplain, one for rdcomlist, none for the other readers.
void Seed(const char *reader, const char *name, const std::vector<PackedFile> &files,
          const std::string &prefix = "")
{
    const fs::path folder = g_root / reader;
    fs::create_directories(folder);
    // Binary mode keeps the packed bytes and the \r\n line ends inside them unchanged on any
    // platform.
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    const std::string bytes = prefix + PackFileSet(files);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Derives a whole bar from its close: 14516 gives open 14511, high 14526 and low 14506. The close
// is unsigned, so it must be at least 10 or the subtraction for the low wraps around.
DtaBar Dta(int32_t date, uint32_t close)
{
    DtaBar b;
    b.date = date;
    b.open = close - 5;
    b.high = close + 10;
    b.low = close - 10;
    b.close = close;
    b.totalVolume = 5000;
    b.totalOpenInterest = 6000;
    b.contractVolume = 50;
    b.contractOpenInterest = 60;
    return b;
}

// Same price pattern as Dta, but the close is signed, so a small close gives a negative low
// instead of wrapping.
Dt2Bar Dt2(int32_t date, int32_t close)
{
    Dt2Bar b;
    b.date = date;
    b.open = close - 5;
    b.high = close + 10;
    b.low = close - 10;
    b.close = close;
    b.contractVolume = 10;
    b.totalVolume = 100;
    return b;
}

// Two folders for one reader. The number in each data file's name follows the vendor of its index
// entry: 1 goes with F001.DT2, 1000 with F1000.DTA and "0101" with F101.DTA.
void CsiSeeds()
{
    Qmaster2Entry q2;
    q2.vendor = 1;
    q2.contract = 202612;
    q2.code = 2;
    q2.name = "Crude Oil";
    q2.symbol = "CL";
    // Copied from q2, so the contract 202612 carries over; the fields assigned below are the ones
    // that differ.
    Qmaster2Entry bonds = q2;
    bonds.vendor = 1000;
    bonds.code = -4;
    bonds.name = "Treasury Bonds";
    bonds.symbol = "US";
    Seed("rdqmast", "qmaster2",
         {{"QMASTER2", Qmaster2Record(q2) + Qmaster2Record(bonds)},
          {"F001.DT2",
           Dt2Header() + Dt2Record(Dt2(20261201, 3050)) + Dt2Record(Dt2(20261202, 3075))},
          {"F1000.DTA", DtaHeader(true) + DtaRecord(Dta(20261201, 14516), true)}});
    QmasterEntry q;
    q.vendor = "0101";
    q.name = "Soybeans";
    q.month = "01";
    q.year = "27";
    q.code = "-1";
    q.symbol = "S";
    // The second index, in SUB, reuses q2 but has its own F001.DT2 with another date and close.
    // The flag given to DtaHeader and DtaRecord must agree within one file: false here, true for
    // F1000.DTA above.
    Seed("rdqmast", "qmaster",
         {{"QMASTER", QmasterRecord(q)},
          {"F101.DTA", DtaHeader(false) + DtaRecord(Dta(20261201, 10202), false) +
                           DtaRecord(Dta(20261202, 10204), false)},
          {"SUB/QMASTER2", Qmaster2Record(q2)},
          {"SUB/F001.DT2", Dt2Header() + Dt2Record(Dt2(20261203, 3000))}});
}

MasterEntry Master(uint8_t file, const char *name, uint8_t length, uint8_t fields)
{
    MasterEntry e;
    e.fileNumber = file;
    e.name = name;
    e.recordLength = length;
    e.fieldCount = fields;
    e.firstDate = 1150102;
    e.lastDate = 1261211;
    e.symbol = "CN";
    return e;
}

void MasterSeeds()
{
    const std::string master = MasterFile(
        {Master(1, "CORN", 28, 7), Master(2, "LEAN HOGS", 24, 6), Master(3, "GOLD", 32, 8)});
    // The header takes up one whole 28-byte record, so the first bar starts at offset 28. Its
    // first byte, 3, equals the number of records appended below.
    std::string header(28, '\0');
    header[0] = 3;
    // The middle record has 32767 as its open and zeros after it, so the reader has to get past an
    // odd bar to reach the ordinary one behind it.
    const std::string f1 = header + DatRecord({1261210, 4.5f, 4.6f, 4.4f, 4.55f, 1500, 25000}, 28) +
                           DatRecord({1261211, 32767.0f, 0, 0, 0, 0, 0}, 28) +
                           DatRecord({1261212, 4.55f, 4.7f, 4.5f, 4.6f, 1700, 25100}, 28);
    const std::string f2 = DatRecord({1260105, 85.5f, 86.0f, 85.0f, 85.75f, 12000}, 24);
    const std::string f3 = DatRecord({401231, 1800, 1810, 1790, 1805, 300, 400, 0}, 32);
    // One line for each of the seven fields of an F1 record; CLOSE is the one with a nonzero
    // number.
    const std::string dop = "\"DATE\",0,0\r\n\"OPEN\",0,0\r\n\"HIGH\",0,0\r\n\"LOW\",0,0\r\n"
                            "\"CLOSE\",-3,0\r\n\"VOL\",0,0\r\n\"OI\",0,0\r\n";
    const std::vector<PackedFile> folder = {
        {"MASTER", master}, {"F1.DOP", dop}, {"ALLDATA.DOP", DefaultDescription()},
        {"F1.DAT", f1},     {"F2.DAT", f2},  {"F3.DAT", f3}};
    // Both readers get the same folder, so a change to it alters the seeds of both.
    Seed("rdmaster", "master", folder);
    Seed("rdmsexp", "master", folder);
}

void SymfSeeds()
{
    // The records of AA.5 are stamped in seconds, 365 days plus 9 hours or 31568400, while the .D
    // and .W files carry date numbers such as 1140312. X.TXT holds no record at all.
    Seed("rdsymf", "folder",
         {{"IBM.D",
           SymfRecord(1140312, 1.5f, 2, 1, 1.75f, 900) + SymfRecord(1140313, 2, 3, 1, 2, 5)},
          {"IBM.W", SymfRecord(1140314, 1.5f, 2, 1, 1.75f, 900)},
          {"AA.5", SymfRecord(86400 * 365 + 9 * 3600, 10, 11, 9, 10.5f, 42)},
          {"X.TXT", "text"}});
}

// The input of rdplain begins with the six ASCIIparams settings.
void PlainSeeds()
{
    // Declared outside the loop, so the date runs on from format to format: format 1 gets 20040312
    // to 20040314 and format 6 gets 20040327 to 20040329. The plain increment works because all 18
    // dates stay within March.
    AsciiBar bar;
    bar.symbol = "ES";
    bar.date = 20040312;
    bar.time = 1430;
    bar.open = 1.25;
    bar.high = 2;
    bar.low = 0.5;
    bar.close = 1.5;
    bar.volume = 100;
    bar.openInterest = 200;
    for (int format = 1; format <= 6; ++format) {
        const AsciiLayout layout{format, format > 3, format % 2 == 0, format != 4};
        std::string lines = "Date,Open,High,Low,Close\r\n";
        for (int k = 0; k < 3; ++k) {
            lines += AsciiLine(layout, bar);
            ++bar.date;
        }
        // The brace list makes a string of exactly six characters, zero bytes included. Each value
        // is already below the modulus FuzzReader applies to it (8, 7, 4, 2, 2, 2), so the reader
        // receives these settings unchanged.
        const std::string settings = {
            char(format),        char(format % 5 + 1), char(layout.open ? 3 : 0),
            char(layout.symbol), char(layout.time),    char(format == 2)};
        static const char *const kExtensions[] = {"AC9", "TXT", "PRN", "CSV", "CSF"};
        // The second setting above is this extension's index plus one: format 4 gives CSF and 5,
        // format 5 wraps to AC9 and 1, and format 6 shares TXT and 2 with format 1.
        const std::string name = std::string("ES-H04.") + kExtensions[format % 5];
        const std::string seed = "format" + std::to_string(format);
        Seed("rdplain", seed.c_str(), {{name, lines}, {"C1234.CSF", lines}, {"NOTE.DOC", "x"}},
             settings);
    }
}

void KrSeeds()
{
    // The last line ends in \n alone, so both kinds of line end are covered. The '^' in the file's
    // name below sends it to the program folder instead of the data folder.
    const std::string list = KrMasterLine("SP", "S&P 500", 2) + "\r\n" +
                             KrMasterLine("WB", "British Pound", 4) + "\r\n" +
                             KrMasterLine("TY", "Ten-Year Notes", -2) + "\n";
    Seed(
        "rdkrlst", "folder",
        {{"^KRMASTER.LST", list},
         {"SPH2014.PRO", KrRecord(1, 1.5f, 2, 1, 1.75f, 900, 1200) + KrRecord(2, 2, 3, 1, 2, 9, 9)},
         {"WBZ2014.PRO", KrRecord(100, 1.5f, 2, 1, 1.75f, 900, 1200)},
         {"TYH2014.PRO", KrRecord(32767, 105.4375f, 106, 105, 105.5f, 1, 2)}});
}

void NdxSeeds()
{
    // Builds eight values and cuts them to the wanted count: day(1040312, 80, 6) keeps 1040312,
    // 81, 79, 80, 1000 and 79.5. The count must equal the one given to NdxHeader for the same
    // file. Dates of this size are below 2^24, so a float holds them exactly.
    auto day = [](float date, float close, std::size_t fields) {
        std::vector<float> f = {date, close + 1, close - 1, close, 1000, close - 0.5f, 77, 0};
        f.resize(fields);
        return NdxRecord(f);
    };
    // BASENAME states the number of names and then lists them; each file lies in a subfolder named
    // after its first letter.
    Seed("rdndx", "basename",
         {{"BASENAME", "2\r\nIBM\r\nAAPL\r\n"},
          {"I/IBM.NDX",
           NdxHeader("INTL BUSINESS MACHINE", 'n', 6) + day(1040312, 80, 6) + day(401231, 81, 6)},
          {"A/AAPL.NDX", NdxHeader(" ", 'o', 7) + day(1040312, 20, 7) + day(1040315, 21, 7)}});
    // Without a BASENAME, the reader has only the files themselves to go by.
    Seed("rdndx", "scan",
         {{"MSFT.NDX", NdxHeader("MICROSOFT", 'o', 8) + day(1040312, 25, 8)},
          {"BLANK.NDX", NdxHeader(" ", 'o', 6) + day(990101, 3, 6)}});
}

void AiqSeeds()
{
    auto header = [](const char *name, char type, char sub, char oi, uint16_t start) {
        AiqHeader h;
        h.name = name;
        h.priceType = type;
        h.priceSubType = sub;
        h.openInterestFlag = oi;
        h.startDay = start;
        return h;
    };
    // The offsets are quarters and halves and the closes below step by eighths, so every price is
    // exact in binary.
    auto bar = [](double close, uint32_t volume, uint32_t oi) {
        AiqBar b;
        b.open = close - 0.25;
        b.high = close + 0.5;
        b.low = close - 0.5;
        b.close = close;
        b.volume = volume;
        b.openInterest = oi;
        return b;
    };
    // Thirty closes from 100 to 103.625, shared by all five files, which leaves the header as the
    // only difference between them.
    std::vector<AiqBar> bars;
    for (int k = 0; k < 30; ++k) {
        bars.push_back(bar(100 + k * 0.125, 10, 500));
    }
    Seed("rddta", "folder",
         {{"IBM.DTA", AiqFile(header("Intl Business Machines", 'I', ' ', ' ', 1), bars)},
          {"TYH4.DTA", AiqFile(header("Ten-Year Notes", 'F', ' ', 'F', 5), bars)},
          {"ED.DTA", AiqFile(header("Eurodollars", 'D', 'F', ' ', 6), bars)},
          {"EU.DTA", AiqFile(header("Euro", '4', ' ', 'F', 7000), bars)},
          {"XX.DTA", AiqFile(header("Other", 'Q', ' ', ' ', 9), bars)}});
}

void FlinkSeeds()
{
    // The wide flag must match the last argument of FsRecord: false for the .DCH and .PCH files,
    // true for the .WCH file.
    FsHeader decimal;
    decimal.exponent = -4;
    decimal.pviName = "  SP";
    FsHeader fraction;
    fraction.exponent = 0;
    fraction.wide = true;
    fraction.fractionIndex = 1;
    fraction.pviName = "US";
    // Used for the prices and the PVI entries alike, so that both kinds of file cover the same
    // days.
    const uint16_t d1 = FsDay(20140312), d2 = FsDay(20140313);
    Seed("rdflink", "folder",
         {{"^FS.INX", "SP  S&P 500 Index\r\nUS  Treasury Bonds\r\n"},
          {"FSDATA/SPH4.DCH", FsPriceHeader(decimal) +
                                  FsRecord(d1, 12300, 12400, 12200, 12345, false) +
                                  FsRecord(d2, 12345, 12400, 12300, 12350, false)},
          {"FSDATA/USM4.WCH",
           FsPriceHeader(fraction) + FsRecord(d1, 10516, 10600, 10500, 10516, true)},
          {"FSDATA/SPX.PCH", FsPriceHeader(decimal) + FsRecord(d2, 1, 2, 1, 2, false)},
          {"FSVOI/SP.PVI", PviFile({{d1, 100, 200}, {d2, 300, 400}})},
          {"FSDATA/US.PVI", PviFile({{d1, 5, 6}})},
          {"FSFRACS.FIL", FsFractions({8, 32, 4})}});
}

} // namespace

// The local TC2000 server's data folder; the first byte is the chart-list position.
void ComListSeeds()
{
    // The no-sorts seed picks files by index, so their order here matters.
    const std::vector<PackedFile> files = {
        {"ChartLists.txt", Tc2000ChartListsFile({{"Tech", {"MSFT", "IBM"}}, {"Empty", {}}})},
        {"Symbols.txt", Tc2000SymbolsFile({{11, "MSFT", 3, "Microsoft Corp"},
                                           {12, "IBM", 1, "Intl Business Machines"}})},
        {"Sorts.txt", Tc2000SortsFile({"Name", "Symbol", "Exchange"})},
        {"IBM.day", Tc2000PricesFile({{20261207, 101, 103, 100, 102, 5000},
                                      {20261208, 102, 104.5, 101, 104, 6000}})},
        {"MSFT.day", Tc2000PricesFile({{20261208, 40, 41, 39.5, 40.25, 900}})}};
    // The count-and-character constructor is needed: a "\0" literal would convert to an empty
    // string and the position byte would be lost.
    Seed("rdcomlist", "two-lists", files, std::string(1, '\0'));
    // Selects the list named Empty, which has no symbols.
    Seed("rdcomlist", "second-list", files, std::string(1, '\1'));
    // Leaves out Sorts.txt and MSFT.day, though the Tech list still names MSFT.
    Seed("rdcomlist", "no-sorts", {files[0], files[1], files[3]}, std::string(1, '\0'));
}

// Returns 2 for a wrong command line and 1 when an exception stops the run; seeds written before
// that stay on disk.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        g_root = argv[1];
        fs::create_directories(g_root);
        CsiSeeds();
        MasterSeeds();
        SymfSeeds();
        PlainSeeds();
        KrSeeds();
        NdxSeeds();
        AiqSeeds();
        FlinkSeeds();
        ComListSeeds();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_reader_corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}
