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
    int32_t totalVolume = 0, totalOpenInterest = 0;        // 24 bits, signed high byte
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

// An MBF single of a float.
std::string Mbf(float value);

void WriteFile(const std::string &path, const std::string &bytes);

} // namespace varnak::vendorfiles
