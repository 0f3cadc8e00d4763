/*
 * Builds vendor price and symbol files as byte strings in memory, and writes such a string to disk
 * when asked. The fixed-size binary builders begin with a string of zeros or blanks and set fields
 * at fixed offsets through Put16, Put32 and PutText, so a byte that no field covers keeps the
 * filler. Floats are stored either as MBF singles through Mbf or with their own bit pattern
 * through PutFloat, depending on the layout. File builders join a header and records into one
 * string. No state is kept between calls, and WriteFile alone touches the disk.
 */
#include "vendor_files.h"

#include "reader_common.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace varnak::vendorfiles
{

namespace
{

// Stores the least significant byte first whatever the host's byte order: 0x01020304 becomes 04 03
// 02 01. The string must already reach at + 4, since indexing does not grow it.
void Put32(std::string &s, std::size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k) {
        s[at + k] = char((v >> (8 * k)) & 0xFF);
    }
}

// Keeps the low 16 bits of v and drops the rest. DtaRecord counts on this and puts the higher bits
// of its wider values in other bytes.
void Put16(std::string &s, std::size_t at, uint32_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

// Text cut or blank-padded to its width.
void PutText(std::string &s, std::size_t at, const std::string &text, std::size_t width,
             char pad = ' ')
{
    for (std::size_t k = 0; k < width; ++k) {
        s[at + k] = k < text.size() ? text[k] : pad;
    }
}

} // namespace

std::string Mbf(float value)
{
    unsigned char b[4];
    varnak::readers::FloatToMbf(value, b);
    // The length is passed because one of the four bytes may be zero, which would end a C string
    // early.
    return std::string(reinterpret_cast<char *>(b), 4);
}

// The two texts are padded differently, the name with zero bytes and the symbol with blanks. A
// name of 40 characters leaves no zero inside its field, but offsets 60 to 79 stay zero.
std::string Qmaster2Record(const Qmaster2Entry &e)
{
    std::string r(128, '\0');
    Put32(r, 0, e.vendor);
    Put32(r, 4, e.contract);
    Put16(r, 12, uint16_t(e.code));
    r[16] = e.period;
    r[18] = e.status;
    PutText(r, 20, e.name, 40, '\0');
    PutText(r, 80, e.symbol, 8, ' ');
    return r;
}

std::string QmasterRecord(const QmasterEntry &e)
{
    // With a blank fill, gaps between the fields, such as offsets 31 to 35, hold text blanks and
    // not zero bytes.
    std::string r(64, ' ');
    PutText(r, 0, e.vendor, 4);
    PutText(r, 4, e.name, 20);
    r[24] = e.period;
    PutText(r, 25, e.month, 2);
    PutText(r, 27, e.year, 2);
    PutText(r, 29, e.code, 2);
    PutText(r, 36, e.shortSymbol, 2);
    PutText(r, 45, e.symbol, 6);
    r[51] = e.skip;
    return r;
}

// The header is as long as one record, so record n (from 0) starts at 32 * (n + 1). Its flag must
// match the extension argument given to DtaRecord, because the records carry no flag themselves.
std::string DtaHeader(bool extension)
{
    std::string r(32, '\0');
    r[24] = extension ? 1 : 0;
    return r;
}

std::string DtaRecord(const DtaBar &b, bool extension)
{
    std::string r(32, '\0');
    // 20240115 becomes 1240115, small enough for a float to hold exactly; the full yyyymmdd number
    // would exceed 2^24 and could be rounded.
    const int32_t stored = b.date - 19000000;
    std::memcpy(&r[0], Mbf(float(stored)).data(), 4);
    r[4] = char(b.mark);
    Put16(r, 5, b.open);
    Put16(r, 7, b.high);
    Put16(r, 9, b.low);
    Put16(r, 11, b.close);
    Put16(r, 17, uint32_t(b.totalVolume));
    // Third byte of a 24-bit value: a volume of 70000 is 0x011170, so offsets 17 and 18 get 70 11
    // and this byte gets 01.
    r[19] = char((uint32_t(b.totalVolume) >> 16) & 0xFF);
    Put16(r, 20, uint32_t(b.totalOpenInterest));
    r[22] = char((uint32_t(b.totalOpenInterest) >> 16) & 0xFF);
    Put16(r, 23, b.contractVolume);
    r[25] = char((b.contractVolume >> 16) & 0xFF);
    Put16(r, 26, b.contractOpenInterest);
    r[28] = char((b.contractOpenInterest >> 16) & 0xFF);
    if (extension) {
        auto bits = [](uint32_t v, int shift) { return (v >> shift) & 3; };
        // Bits 16 and 17 of the four prices share this byte, open in the top pair and close in the
        // lowest. An open of 70000 has 4464 in its 16-bit field and adds 1 << 6 here.
        r[29] = char(bits(b.open, 16) << 6 | bits(b.high, 16) << 4 | bits(b.low, 16) << 2 |
                     bits(b.close, 16));
        // Bits 18 and 19, packed in the same order, bring the range of a price to 20 bits, or
        // 1048575.
        r[31] = char(bits(b.open, 18) << 6 | bits(b.high, 18) << 4 | bits(b.low, 18) << 2 |
                     bits(b.close, 18));
    }
    return r;
}

std::string Dt2Header()
{
    return std::string(68, '\0');
}

// Contract figures come before the totals here, the reverse of DtaRecord, and the date is stored
// as the plain integer it was given.
std::string Dt2Record(const Dt2Bar &b)
{
    std::string r(68, '\0');
    Put32(r, 0, uint32_t(b.date));
    Put32(r, 8, uint32_t(b.open));
    Put32(r, 12, uint32_t(b.high));
    Put32(r, 16, uint32_t(b.low));
    Put32(r, 20, uint32_t(b.close));
    Put32(r, 36, uint32_t(b.contractVolume));
    Put32(r, 40, uint32_t(b.contractOpenInterest));
    Put32(r, 44, uint32_t(b.totalVolume));
    Put32(r, 48, uint32_t(b.totalOpenInterest));
    r[52] = char(b.mark);
    return r;
}

std::string MasterRecord(const MasterEntry &e)
{
    std::string r(53, '\0');
    r[0] = char(e.fileNumber);
    r[3] = char(e.recordLength);
    r[4] = char(e.fieldCount);
    PutText(r, 7, e.name, 16);
    // The dates are converted as given, with no 19000000 subtracted as in DtaRecord, so the caller
    // passes them in their stored form.
    std::memcpy(&r[25], Mbf(e.firstDate).data(), 4);
    std::memcpy(&r[29], Mbf(e.lastDate).data(), 4);
    r[33] = e.period;
    r[35] = e.symbolFlag;
    PutText(r, 36, e.symbol, 2);
    return r;
}

// The count is separate from the entries, so a caller can write a header that disagrees with the
// records after it. The header is as long as a record, which puts entry k at (k + 1) * 53.
std::string MasterFile(const std::vector<MasterEntry> &entries, uint8_t count)
{
    std::string file(53, '\0');
    file[0] = char(count);
    for (const MasterEntry &e : entries) {
        file += MasterRecord(e);
    }
    return file;
}

// The count goes into a single byte, so this form can express at most 255 entries.
std::string MasterFile(const std::vector<MasterEntry> &entries)
{
    return MasterFile(entries, uint8_t(entries.size()));
}

std::string DatRecord(const std::vector<float> &fields, std::size_t recordLength)
{
    std::string r;
    for (float f : fields) {
        r += Mbf(f);
    }
    // Resizing pads a short record and also cuts a long one: seven fields fill 28 bytes exactly,
    // while an eighth would be lost at that length.
    r.resize(recordLength, '\0');
    return r;
}

std::string DefaultDescription()
{
    return "\"DATE\",0,0\r\n\"OPEN\",5,5\r\n\"HIGH\",5,5\r\n\"LOW\",5,5\r\n\"CLOSE\",5,5\r\n"
           "\"VOL\",0,0\r\n\"OI\",0,0\r\n";
}

namespace
{
void PutFloat(std::string &s, std::size_t at, float value)
{
    uint32_t bits;
    // Copying the bytes keeps the float's bit pattern without breaking the aliasing rules; with
    // IEEE floats 1.0f is 0x3F800000, stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    Put32(s, at, bits);
}
} // namespace

// Prices are stored as plain floats here, not as MBF. The six fields take 24 bytes and the last
// four stay zero.
std::string SymfRecord(int32_t stored, float open, float high, float low, float close,
                       int32_t volume)
{
    std::string r(28, '\0');
    Put32(r, 0, uint32_t(stored));
    PutFloat(r, 4, open);
    PutFloat(r, 8, high);
    PutFloat(r, 12, low);
    PutFloat(r, 16, close);
    Put32(r, 20, uint32_t(volume));
    return r;
}

std::string AsciiLine(const AsciiLayout &layout, const AsciiBar &bar)
{
    // 20240115 splits into 2024, 1 and 15; format 2 then gives 011524 and format 5 gives 20240115.
    const int year = bar.date / 10000, month = bar.date / 100 % 100, day = bar.date % 100;
    char date[16];
    switch (layout.dateFormat) {
    case 2:
        std::snprintf(date, sizeof date, "%02d%02d%02d", month, day, year % 100);
        break;
    case 3:
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", month, day, year % 100);
        break;
    case 4:
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", month, day, year);
        break;
    case 5:
        std::snprintf(date, sizeof date, "%08d", bar.date);
        break;
    case 6:
        std::snprintf(date, sizeof date, "%02d%02d%04d", month, day, year);
        break;
    // Format 1, and any number outside 2 to 6, gives YYMMDD.
    default:
        std::snprintf(date, sizeof date, "%02d%02d%02d", year % 100, month, day);
        break;
    }
    std::string line;
    if (layout.symbol) {
        line += bar.symbol + ",";
    }
    line += date;
    char field[64];
    if (layout.time) {
        // The time is hhmm, so 930 gives 09:30:00; seconds are not kept in the bar.
        std::snprintf(field, sizeof field, ",%02d:%02d:00", bar.time / 100, bar.time % 100);
        line += field;
    }
    const int d = layout.decimals;
    if (layout.open) {
        std::snprintf(field, sizeof field, ",%.*f", d, bar.open);
        line += field;
    }
    // The casts make the 64-bit counts match %lld on platforms where int64_t is not long long.
    std::snprintf(field, sizeof field, ",%.*f,%.*f,%.*f,%lld,%lld\r\n", d, bar.high, d, bar.low,
                  d, bar.close, static_cast<long long>(bar.volume),
                  static_cast<long long>(bar.openInterest));
    return line + field;
}

std::string KrMasterLine(const std::string &symbol, const std::string &name, int code)
{
    // The name ends at offset 36 and blanks run to the fixed width, so the code always starts at
    // offset 48 however many digits it has.
    std::string line(48, ' ');
    PutText(line, 0, symbol, 2);
    PutText(line, 4, name, 33);
    return line + std::to_string(code);
}

std::string KrRecord(int16_t day, float open, float high, float low, float close, float volume,
                     float openInterest)
{
    std::string r(26, '\0');
    Put16(r, 0, uint16_t(day));
    const float values[] = {open, high, low, close, volume, openInterest};
    for (int k = 0; k < 6; ++k) {
        // The day takes the first two bytes, so the six floats start at 2, 6, 10, 14, 18 and 22
        // and end the record at 26.
        PutFloat(r, 2 + 4 * k, values[k]);
    }
    return r;
}

std::string NdxHeader(const std::string &name, char exchange, uint8_t fieldCount)
{
    std::string h(48, '\0');
    PutText(h, 0, name, 22);
    h[22] = exchange;
    h[26] = char(fieldCount);
    return h;
}

// Nothing is padded: the length is four bytes per field, so the number of fields has to match the
// count given to NdxHeader.
std::string NdxRecord(const std::vector<float> &fields)
{
    std::string r;
    for (float f : fields) {
        r += Mbf(f);
    }
    return r;
}

namespace
{
// AiqPrice sizes its result with this and AiqFile derives the record size from it, so a new price
// type must be added here as well as in the switch.
int AiqPriceBytes(char type)
{
    return type == 'I' || type == '4' ? 4 : type == 'F' || type == 'D' ? 3 : 2;
}
} // namespace

std::string AiqPrice(char type, char subType, double price)
{
    // The conversion cuts off the fraction, and the price must not be negative, since converting a
    // negative double to unsigned is undefined.
    const uint32_t whole = uint32_t(price);
    const double fraction = price - whole;
    std::string p(std::size_t(AiqPriceBytes(type)), '\0');
    switch (type) {
    case 'I':
        Put32(p, 0, whole);
        break;
    case 'F': // thirty-seconds, stored as 3125 hundred-thousandths each
        Put16(p, 0, whole);
        p[2] = char(int(fraction * 32.0 + 0.5));
        break;
    case 'D':
        Put16(p, 0, whole);
        p[2] = char(int(fraction * 100.0 + 0.5)); // hundredths
        (void)subType;
        break;
    case '4':
        Put16(p, 0, whole);
        // 12.3456 is stored as 12 and 3456; adding 0.5 rounds to the nearest unit, where the
        // conversion alone would cut.
        Put16(p, 2, uint32_t(fraction * 10000.0 + 0.5));
        break;
    default:
        // Other types hold the whole part alone in two bytes, and the fraction is dropped.
        Put16(p, 0, whole);
        break;
    }
    return p;
}

std::string AiqRecord(const AiqHeader &h, const AiqBar &b)
{
    std::string r;
    for (double price : {b.open, b.high, b.low, b.close}) {
        r += AiqPrice(h.priceType, h.priceSubType, price);
    }
    std::string tail(h.openInterestFlag == 'F' ? 8 : 4, '\0');
    Put32(tail, 0, b.volume);
    if (h.openInterestFlag == 'F') {
        Put32(tail, 4, b.openInterest);
    }
    return r + tail;
}

std::string AiqFile(const AiqHeader &h, const std::vector<AiqBar> &bars)
{
    std::string file(1024, '\0');
    PutText(file, 8, h.name, 35, '\0');
    file[43] = h.openInterestFlag;
    file[44] = h.priceType;
    file[45] = h.priceSubType;
    Put16(file, 72, h.startDay);
    const std::size_t size =
        4 * std::size_t(AiqPriceBytes(h.priceType)) + 4 + (h.openInterestFlag == 'F' ? 4 : 0);
    // A record never crosses a block boundary. Type 'I' without open interest takes 20 bytes, so
    // 25 records fill 500 bytes of a block and the other 12 stay unused.
    const std::size_t perBlock = 512 / size;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        // With those 20-byte records, k = 25 is the first of the second block and lands at 1024 +
        // 512 = 1536.
        const std::size_t at = 1024 + (k / perBlock) * 512 + (k % perBlock) * size;
        if (file.size() < at + size) {
            // Growing to the end of the record also fills the unused tail of the previous block
            // with zeros. The last block is not padded to 512 bytes.
            file.resize(at + size, '\0');
        }
        // The record must be exactly size bytes long, or replace would shift the file; AiqRecord
        // uses the same price widths and flag test.
        file.replace(at, size, AiqRecord(h, bars[k]));
    }
    return file;
}

std::string FsPriceHeader(const FsHeader &h)
{
    // The header is never shorter than 144 bytes, and a larger firstRecord stretches it so that
    // records appended to it start where the field says.
    std::string header(h.firstRecord > 144 ? h.firstRecord : 144, '\0');
    Put16(header, 0, h.first);
    Put16(header, 2, h.firstRecord);
    Put16(header, 30, h.wide ? 2 : 0);
    PutText(header, 56, h.pviName, 4);
    header[70] = char(h.fractionIndex);
    header[71] = char(h.exponent);
    return header;
}

std::string FsRecord(uint16_t day, uint32_t open, uint32_t high, uint32_t low, uint32_t close,
                     bool wide)
{
    // Two bytes for the day and four prices of four or two bytes: 2 + 16 = 18 or 2 + 8 = 10. The
    // choice must match the header's wide flag.
    std::string r(wide ? 18 : 10, '\0');
    Put16(r, 0, day);
    const uint32_t values[] = {open, high, low, close};
    for (int k = 0; k < 4; ++k) {
        if (wide) {
            Put32(r, 2 + 4 * k, values[k]);
        } else {
            Put16(r, 2 + 2 * k, values[k]);
        }
    }
    return r;
}

uint16_t FsDay(int32_t yyyymmdd)
{
    // Days from 1961-01-01 (day 1), by the civil calendar.
    auto days = [](int y, int m, int d) {
        // Years run from March here, so January and February count with the year before and a leap
        // day falls at the year's end.
        y -= m <= 2;
        const int era = y / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    // Both dates go through the same count, so its own starting point cancels out: 19610101 gives
    // 1 and 19610201 gives 32.
    return uint16_t(days(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100) -
                    days(1961, 1, 1) + 1);
}

std::string FsFractions(const std::vector<uint16_t> &types)
{
    constexpr std::size_t size = 58;
    std::string file((types.size() + 1) * size, '\0');
    Put16(file, 2, size);
    for (std::size_t k = 0; k < types.size(); ++k) {
        // Slot 0 is the header, so type 0 goes to offset 58 + 40 = 98.
        Put16(file, (k + 1) * size + 40, types[k]);
    }
    return file;
}

std::string PviFile(const std::vector<PviRecord> &records)
{
    std::string file(16, '\0');
    Put16(file, 2, 16);
    for (const PviRecord &r : records) {
        std::string rec(10, '\0');
        Put16(rec, 0, r.day);
        Put32(rec, 2, uint32_t(r.volume));
        Put32(rec, 6, uint32_t(r.openInterest));
        file += rec;
    }
    return file;
}

std::string Tc2000ChartListsFile(const std::vector<Tc2000ChartList> &lists)
{
    std::string file;
    for (const Tc2000ChartList &list : lists) {
        file += list.name + "=";
        for (std::size_t k = 0; k < list.symbols.size(); ++k) {
            // The separator goes before every symbol but the first, so a list without symbols
            // becomes its name and "=" alone.
            file += (k > 0 ? "," : "") + list.symbols[k];
        }
        file += "\r\n";
    }
    return file;
}

std::string Tc2000SymbolsFile(const std::vector<Tc2000Symbol> &symbols)
{
    std::string file;
    for (const Tc2000Symbol &s : symbols) {
        file += std::to_string(s.id) + "," + s.symbol + "," + std::to_string(s.exchange) + "," +
                s.company + "\r\n";
    }
    return file;
}

std::string Tc2000SortsFile(const std::vector<std::string> &names)
{
    std::string file;
    for (const std::string &name : names) {
        file += name + "\r\n";
    }
    return file;
}

std::string Tc2000PricesFile(const std::vector<Tc2000Bar> &bars)
{
    std::string file;
    char line[160];
    for (const Tc2000Bar &b : bars) {
        std::snprintf(line, sizeof line, "%d,%.4f,%.4f,%.4f,%.4f,%d\r\n", b.date, b.open, b.high,
                      b.low, b.close, b.volume);
        file += line;
    }
    return file;
}

std::string Tc2000SettingsFile(const std::string &folder, const std::string &failing)
{
    std::string file = "[Server]\r\nRegistered=1\r\nFolder=" + folder + "\r\n";
    // The Fail line is left out when no text is given, so the default argument yields only the
    // Registered and Folder settings.
    if (!failing.empty()) {
        file += "Fail=" + failing + "\r\n";
    }
    return file;
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    // Binary mode keeps the CR LF pairs and the record bytes as built, where text mode on Windows
    // would turn each LF into CR LF.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer before the test, so the one check covers a failed open, write or
    // flush.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace varnak::vendorfiles
