/*
 * Builds the names and bytes of the rotation files in memory and writes them out in a separate
 * step. Day tables are two header records followed by binary entries; term tables are fixed-size
 * rows of scrambled 4-character fields. Row size, field count and name parts come from the one
 * kTerms list, so a format change there reaches both names and rows.
 */
#include "tables.h"

#include "calendar.h"
#include "fields.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zarvo
{

namespace
{

// Indexed by term number, so the order must stay that of ZARVO_TERM_IMT to ZARVO_TERM_SHT. A row
// must hold 4 bytes per field: 24 for 6 fields, 28 for 7.
const TermInfo kTerms[4] = {
    {"IMT", 19821231, 24, 6, 'I'},
    {"MDM", 19731231, 28, 7, 'M'},
    {"LNG", 19781231, 28, 7, 'S'},
    {"SHT", 0, 9, 0, 'F'},
};

std::string Printf(const char *format, int a, const char *b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

} // namespace

const TermInfo &InfoOfTerm(int term)
{
    // The mask keeps the index inside the table for any int: 4 gives IMT, -1 gives SHT.
    return kTerms[term & 3];
}

long StampNumberOfDate(int date)
{
    // The base date itself has number 1, hence the + 1 here and the - 1 in DateOfStampNumber.
    return static_cast<long>(DateToDayNumber(date)) - DateToDayNumber(kStampBase) + 1;
}

int DateOfStampNumber(long number)
{
    return AddDays(kStampBase, number - 1);
}

void PutStampText(char *field8, long number)
{
    char text[32];
    int len = std::snprintf(text, sizeof text, "%04ld", number);
    std::size_t count = static_cast<std::size_t>(len) + 1; // with the zero byte
    // 42 becomes "0042" plus its zero byte, leaving the last three characters of the field as they
    // were. Eight or more digits fill the field without a zero byte.
    if (count > 8)
        count = 8;
    std::memcpy(field8, text, count);
}

std::string DayTableName(int term, int fileNo)
{
    const TermInfo &info = InfoOfTerm(term);
    // All numbers below 100 share one day table and all stock groups another, while TermTableName
    // gives each its own file: for MDM, 103 yields M00.MDM here and M03.MDM there.
    if (fileNo < 100)
        return std::string("FILE0.") + info.name;
    return std::string(1, info.stockLetter) + "00." + info.name;
}

std::string TermTableName(int term, int fileNo)
{
    const TermInfo &info = InfoOfTerm(term);
    if (fileNo < 100)
        return Printf("FILE%d.%s", fileNo, info.name);
    return std::string(1, info.stockLetter) + Printf("%02d.%s", fileNo - 100, info.name);
}

std::string DayTableBytes(int headerNumber, long stampNumber, const std::vector<DayEntry> &entries,
                          bool withEndEntry)
{
    std::string bytes(2 * kDayHeaderSize, ' ');
    char number[16];
    // The remainder keeps a non-negative number within the 4-character field: 12345 is stored as
    // 2345.
    std::snprintf(number, sizeof number, "%4d", headerNumber % 10000);
    WriteNumberField(&bytes[4], 4, number);
    char *stamp = &bytes[kDayHeaderSize + 4];
    PutStampText(stamp, stampNumber);
    // Scrambled after the text is in place, so the zero byte is shifted too and decodes back to an
    // end of text. This pointer must not be used after the appends below, which may move the
    // buffer.
    EncodeNumberField8(stamp);
    auto append = [&bytes](const DayEntry &e) {
        unsigned char raw[kDayEntrySize];
        WriteInt32LE(raw, e.dayOffset);
        WriteInt32LE(raw + 4, e.phase);
        WriteInt32LE(raw + 8, e.runNumber);
        bytes.append(reinterpret_cast<const char *>(raw), sizeof raw);
    };
    for (const DayEntry &e : entries)
        append(e);
    if (withEndEntry)
        append({kEndOffset, 0, 0});
    return bytes;
}

bool TermTableBytes(int term, const std::vector<std::vector<std::string>> &rows, std::string &bytes,
                    std::string &error)
{
    const TermInfo &info = InfoOfTerm(term);
    bytes.clear();
    for (const auto &row : rows) {
        if (row.size() > static_cast<std::size_t>(info.fieldsPerRow)) {
            error = "too many fields in a row of a " + std::string(info.name) + " table";
            return false;
        }
        std::string raw(static_cast<std::size_t>(info.rowSize), ' ');
        for (int f = 0; f < info.fieldsPerRow; ++f) {
            // Short rows are filled up with "0", so the three values of EndRow make a complete row
            // in any term with at least three fields.
            std::string text = f < static_cast<int>(row.size()) ? row[f] : "0";
            // On failure bytes still holds the rows before this one, so it is usable only when
            // true is returned.
            if (!WriteNumberField(&raw[4 * f], 4, text)) {
                error = "field \"" + text + "\" is longer than 4 characters";
                return false;
            }
        }
        bytes += raw;
    }
    return true;
}

std::vector<std::string> EndRow(int ar, int variant)
{
    return {"9", std::to_string(ar), std::to_string(variant)};
}

bool WriteFileBytes(const std::string &path, const std::string &bytes, std::string &error)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write;
    // its result counts because buffered bytes may fail only then.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok)
        error = path + ": write failed";
    return ok;
}

} // namespace zarvo
