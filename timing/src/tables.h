// The rotation table formats: per-term constants, the date stamp, and writers of day tables and
// term tables (used by the encoder tool and by tests; the library only reads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo
{

enum Term { kImt = 0, kMdm = 1, kLng = 2, kSht = 3 };

struct TermInfo {
    const char *name; // "IMT" ...; also the extension of the term's files
    int baseDate;     // yyyymmdd the day offsets count from
    int rowSize;      // bytes per term-table row
    int fieldsPerRow; // 4-character fields per row
    char stockLetter; // first letter of the stock-group file names
};

const TermInfo &InfoOfTerm(int term); // term 0 to 3

constexpr int kDayHeaderSize = 12;
constexpr int kDayEntrySize = 12;
constexpr int kEndOffset = 9999;
constexpr int kStampBase = 20000101;

// Stamp number of a date: days from 2000-01-01 plus one (2000-01-01 is 1).
long StampNumberOfDate(int date);
int DateOfStampNumber(long number);

// Writes the number formatted "%04ld" with its terminating zero byte over the 8-character field
// (cut at the field's end); the bytes after it keep their content. Does not scramble.
void PutStampText(char *field8, long number);

// File names inside the rotation folder (folder prefix not included).
std::string DayTableName(int term, int fileNo);
std::string TermTableName(int term, int fileNo);

struct DayEntry {
    std::int32_t dayOffset;
    std::int32_t phase;
    std::int32_t runNumber;
};

// The bytes of a day table: header 1 with headerNumber in its 4-character field, header 2 with
// the stamp, the entries, and an end entry (offset 9999) when withEndEntry.
std::string DayTableBytes(int headerNumber, long stampNumber, const std::vector<DayEntry> &entries,
                          bool withEndEntry);

// The bytes of a term table: each row a list of field texts (at most 4 characters each; missing
// fields are written as "0"). Returns false and sets error when a text does not fit.
bool TermTableBytes(int term, const std::vector<std::vector<std::string>> &rows, std::string &bytes,
                    std::string &error);

// The end row: phase 9, the term's AR value and the long-term variant.
std::vector<std::string> EndRow(int ar, int variant);

bool WriteFileBytes(const std::string &path, const std::string &bytes, std::string &error);

} // namespace zarvo
