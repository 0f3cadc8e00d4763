// Writers of the vendor byte layouts the readers take: the sample-data generator, the tests and
// the benchmark all build their vendor folders with these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnak::vendorfiles
{

// QMASTER2: 128-byte binary records.
struct Qmaster2Entry {
    uint32_t vendor = 0;
    uint32_t contract = 0; // yyyy * 100 + mm
    int16_t code = 0;
    char period = 'D';
    char status = '0';  // listed only when '0'
    std::string name;   // up to 40 characters
    std::string symbol; // up to 8 characters
};
std::string Qmaster2Record(const Qmaster2Entry &entry);

// QMASTER: 64-byte text records; every field is given as its text, cut or blank-padded to its
// width.
struct QmasterEntry {
    std::string vendor;      // 4: decimal digits ("9999" ends the list)
    std::string name;        // 20
    char period = 'D';       // 1
    std::string month;       // 2
    std::string year;        // 2: below 50 is 20yy
    std::string code;        // 2: "-4", " 2"
    std::string shortSymbol; // 2: used when symbol begins with ' ', '9' or '@'
    std::string symbol;      // 6
    char skip = ' ';         // '1' marks a record to skip
};
std::string QmasterRecord(const QmasterEntry &entry);

// DTA: 32-byte records with 16-bit prices, 20-bit when the header's extension flag is set.
struct DtaBar {
    int32_t date = 0; // yyyymmdd
    uint32_t open = 0, high = 0, low = 0, close = 0;
    int32_t totalVolume = 0, totalOpenInterest = 0;        // 24 bits
    uint32_t contractVolume = 0, contractOpenInterest = 0; // 24 bits
    uint8_t mark = 0;                                      // 9 marks a record to skip
};
std::string DtaHeader(bool extension);
std::string DtaRecord(const DtaBar &bar, bool extension);

// DT2: 68-byte records of 32-bit integers.
struct Dt2Bar {
    int32_t date = 0;
    int32_t open = 0, high = 0, low = 0, close = 0;
    int32_t contractVolume = 0, contractOpenInterest = 0, totalVolume = 0, totalOpenInterest = 0;
    uint8_t mark = 0;
};
std::string Dt2Header();
std::string Dt2Record(const Dt2Bar &bar);

// MASTER: a header of which the first byte counts the records, then 53-byte records.
struct MasterEntry {
    uint8_t fileNumber = 1;
    uint8_t recordLength = 28;
    uint8_t fieldCount = 7;
    std::string name; // 16, blank-padded
    char period = 'D';
    float firstDate = 0, lastDate = 0;
    char symbolFlag = ' ';
    std::string symbol; // 2 (export variant)
};
std::string MasterRecord(const MasterEntry &entry);
std::string MasterFile(const std::vector<MasterEntry> &entries);
std::string MasterFile(const std::vector<MasterEntry> &entries, uint8_t count);

// A price record of F<n>.DAT: the fields as MBF singles, zero-padded to the record length.
std::string DatRecord(const std::vector<float> &fields, std::size_t recordLength);
// The description of the usual seven fields.
std::string DefaultDescription();

// Per-symbol files: 28-byte records. `stored` is yyyymmdd - 19000000, or seconds since 1970 in
// an intraday file.
std::string SymfRecord(int32_t stored, float open, float high, float low, float close,
                       int32_t volume);

// KRMASTER.LST line (without its line end) and a 26-byte .PRO record (day 1 is 1983-01-01).
std::string KrMasterLine(const std::string &symbol, const std::string &name, int code);
std::string KrRecord(int16_t day, float open, float high, float low, float close, float volume,
                     float openInterest);

// TC2000 .NDX: the 48-byte header and a record of MBF fields (date, high, low, close, volume,
// open[, open interest[, unused]]).
std::string NdxHeader(const std::string &name, char exchange, uint8_t fieldCount);
std::string NdxRecord(const std::vector<float> &fields);

// AIQ .DTA: a 1024-byte header, then records packed into 512-byte blocks.
struct AiqHeader {
    std::string name; // up to 35 characters
    char openInterestFlag = ' ';
    char priceType = 'I';
    char priceSubType = ' ';
    uint16_t startDay = 1; // 1 is 1980-01-01
};
struct AiqBar {
    double open = 0, high = 0, low = 0, close = 0; // packed by the price type
    uint32_t volume = 0;                           // in hundreds
    uint32_t openInterest = 0;
};
// The packed form of one price; `raw` fields for types whose parts are given directly are
// taken from the price: whole part and the type's fraction units.
std::string AiqPrice(char type, char subType, double price);
std::string AiqFile(const AiqHeader &header, const std::vector<AiqBar> &bars);
// The bytes of a record as the reader finds them (no block layout).
std::string AiqRecord(const AiqHeader &header, const AiqBar &bar);

// FutureLink price file: a 144-byte header and 10- or 18-byte records; FSFRACS.FIL; PVI files.
struct FsHeader {
    uint16_t first = 0; // must be 0
    uint16_t firstRecord = 144;
    bool wide = false; // 18-byte records with 32-bit prices
    std::string pviName = "    ";
    uint8_t fractionIndex = 0;
    int8_t exponent = -2;
};
std::string FsPriceHeader(const FsHeader &header);
std::string FsRecord(uint16_t day, uint32_t open, uint32_t high, uint32_t low, uint32_t close,
                     bool wide);
// Day numbers count from 1 = 1961-01-01.
uint16_t FsDay(int32_t yyyymmdd);
// FSFRACS.FIL with the given fraction types at indexes 0, 1, ... (record size 58).
std::string FsFractions(const std::vector<uint16_t> &types);
struct PviRecord {
    uint16_t day = 0;
    int32_t volume = 0;
    int32_t openInterest = 0;
};
std::string PviFile(const std::vector<PviRecord> &records);

// ASCII price files: one comma-separated bar line per call, laid out as the reader's settings
// describe (date format 1 to 6, optional symbol, time and open fields), ended by CR LF.
struct AsciiLayout {
    int dateFormat = 1;
    bool symbol = false;
    bool time = false;
    bool open = true;
    int decimals = 4; // of every price
};
struct AsciiBar {
    std::string symbol;
    int32_t date = 0; // yyyymmdd
    int32_t time = 0; // hhmm
    double open = 0, high = 0, low = 0, close = 0;
    int64_t volume = 0, openInterest = 0;
};
std::string AsciiLine(const AsciiLayout &layout, const AsciiBar &bar);

// The local TC2000 automation server's data folder (services/tc2000_server.h): chart lists,
// symbols, sort names and one daily price file per symbol.
struct Tc2000Symbol {
    int32_t id = 0;
    std::string symbol;
    int32_t exchange = 0;
    std::string company;
};
struct Tc2000ChartList {
    std::string name;
    std::vector<std::string> symbols;
};
struct Tc2000Bar {
    int32_t date = 0; // yyyymmdd
    double open = 0, high = 0, low = 0, close = 0;
    int32_t volume = 0;
};
std::string Tc2000ChartListsFile(const std::vector<Tc2000ChartList> &lists);
std::string Tc2000SymbolsFile(const std::vector<Tc2000Symbol> &symbols);
std::string Tc2000SortsFile(const std::vector<std::string> &names);
// Oldest bar first.
std::string Tc2000PricesFile(const std::vector<Tc2000Bar> &bars);
// The settings file of the vendor-settings folder that registers the server over `folder`.
std::string Tc2000SettingsFile(const std::string &folder, const std::string &failing = "");

// An MBF single of a float.
std::string Mbf(float value);

void WriteFile(const std::string &path, const std::string &bytes);

} // namespace varnak::vendorfiles
