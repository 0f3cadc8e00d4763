#include "vendor_files.h"

#include "reader_common.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace varnak::vendorfiles
{

namespace
{

void Put32(std::string &s, std::size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k) {
        s[at + k] = char((v >> (8 * k)) & 0xFF);
    }
}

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
    return std::string(reinterpret_cast<char *>(b), 4);
}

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

std::string DtaHeader(bool extension)
{
    std::string r(32, '\0');
    r[24] = extension ? 1 : 0;
    return r;
}

std::string DtaRecord(const DtaBar &b, bool extension)
{
    std::string r(32, '\0');
    const int32_t stored = b.date - 19000000;
    std::memcpy(&r[0], Mbf(float(stored)).data(), 4);
    r[4] = char(b.mark);
    Put16(r, 5, b.open);
    Put16(r, 7, b.high);
    Put16(r, 9, b.low);
    Put16(r, 11, b.close);
    Put16(r, 17, uint32_t(b.totalVolume));
    r[19] = char((uint32_t(b.totalVolume) >> 16) & 0xFF);
    Put16(r, 20, uint32_t(b.totalOpenInterest));
    r[22] = char((uint32_t(b.totalOpenInterest) >> 16) & 0xFF);
    Put16(r, 23, b.contractVolume);
    r[25] = char((b.contractVolume >> 16) & 0xFF);
    Put16(r, 26, b.contractOpenInterest);
    r[28] = char((b.contractOpenInterest >> 16) & 0xFF);
    if (extension) {
        auto bits = [](uint32_t v, int shift) { return (v >> shift) & 3; };
        r[29] = char(bits(b.open, 16) << 6 | bits(b.high, 16) << 4 | bits(b.low, 16) << 2 |
                     bits(b.close, 16));
        r[31] = char(bits(b.open, 18) << 6 | bits(b.high, 18) << 4 | bits(b.low, 18) << 2 |
                     bits(b.close, 18));
    }
    return r;
}

std::string Dt2Header()
{
    return std::string(68, '\0');
}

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
    std::memcpy(&r[25], Mbf(e.firstDate).data(), 4);
    std::memcpy(&r[29], Mbf(e.lastDate).data(), 4);
    r[33] = e.period;
    r[35] = e.symbolFlag;
    PutText(r, 36, e.symbol, 2);
    return r;
}

std::string MasterFile(const std::vector<MasterEntry> &entries, uint8_t count)
{
    std::string file(53, '\0');
    file[0] = char(count);
    for (const MasterEntry &e : entries) {
        file += MasterRecord(e);
    }
    return file;
}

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
    r.resize(recordLength, '\0');
    return r;
}

std::string DefaultDescription()
{
    return "\"DATE\",0,0\r\n\"OPEN\",5,5\r\n\"HIGH\",5,5\r\n\"LOW\",5,5\r\n\"CLOSE\",5,5\r\n"
           "\"VOL\",0,0\r\n\"OI\",0,0\r\n";
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace varnak::vendorfiles
