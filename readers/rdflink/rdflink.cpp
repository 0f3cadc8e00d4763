// Reader of FutureLink 3.00 folders: price files FSDATA/<name>.DCH, .WCH, .MCH and .PCH (daily,
// weekly, monthly, and daily series of the kind marked 'P'), a fraction table FSFRACS.FIL, and
// volume files <name>.PVI in FSDATA or FSVOI. FS.INX in the program folder names the markets.
#include "reader_common.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace varnak::readers;

namespace
{

// ReadMaster stops listing at this many items and reports it.
constexpr std::size_t kCapacity = 1500;
constexpr std::size_t kNameLines = 5000;
constexpr std::size_t kHeader = 144;

// One listed price file. ReadMaster fills in everything but the code, which stays 0 until
// ReadNextBar has read a record of the item.
struct FsItem {
    std::string fileName;
    char symbol[6] = {};
    char root[4] = {};
    // Up to 25 characters and the terminator: the name from FS.INX, or the padded market root
    // where no index line matches.
    char name[26] = {};
    char kind = ' ';
    char period = 'D';
    int code = 0;
};

// A line of FS.INX: its first three characters are the code, and the name starts at the fifth
// character.
struct NameLine {
    char code[4] = {};
    std::string name;
};

// An item number is an index into this list as sorted, so a new ReadMaster gives the numbers a new
// meaning.
std::vector<FsItem> g_items;
std::vector<NameLine> g_names;
InputFile g_price;
InputFile g_volume;
std::string g_pricePath;
DamageReport g_damage;
int g_openItem = -1;
bool g_wide = false;
int32_t g_volumeDate = 0; // (year - 1900) * 10000 + mmdd of the current volume record
int32_t g_volumeValue = 0;
int32_t g_openInterestValue = 0;
// Also true when the item has no usable volume file. While it is true, the three values above must
// not be used.
bool g_volumeAtEnd = true;
// Shared by the functions that return text: the next such call overwrites what an earlier one
// returned.
char g_text[121];

// Gives nullptr for a number outside the list, which callers turn into blank text, code 0 or a
// refused opening. The pointer holds only until g_items changes.
FsItem *ItemAt(int item)
{
    return item >= 0 && item < int(g_items.size()) ? &g_items[item] : nullptr;
}

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters.
uint32_t Le16(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Le32(const unsigned char *p)
{
    return Le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The month and day of each day of a year from its first (index 1 to 366), for a year of 365
// days and one of 366: what walking the month lengths gives, taken from a table.
struct MonthDay {
    unsigned char month, day;
};
struct MonthDays {
    MonthDay of[2][367];
};

constexpr MonthDays BuildMonthDays()
{
    // Index 0 stays zero and is not a day. Day 60 shows the difference between the rows: 60 - 31
    // leaves 29, which is February 29 in the leap row but goes on to March 1 in the other.
    MonthDays table{};
    for (int leap = 0; leap <= 1; ++leap) {
        const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int dayOfYear = 1; dayOfYear <= 366; ++dayOfYear) {
            int d = dayOfYear;
            int month = 0;
            // Stopping at month 11 keeps the walk inside lengths. Entry 366 of the 365-day row
            // therefore becomes December 32, an entry that FsDayToFields does not reach.
            while (month < 11 && d > lengths[month]) {
                d -= lengths[month];
                ++month;
            }
            table.of[leap][dayOfYear] = {static_cast<unsigned char>(month + 1),
                                         static_cast<unsigned char>(d)};
        }
    }
    return table;
}

constexpr MonthDays kMonthDays = BuildMonthDays();

// A day number's date: (year - 1900) * 10000 + month * 100 + day, and its three fields.
struct FsDate {
    int32_t date = 0;
    int years = 0; // since 1900
    int month = 0, day = 0;
};

// Day number 1 is 1961-01-01; every fourth year from 1964 has 366 days. Day number 0 is no
// date (all fields 0).
inline FsDate FsDayToFields(uint32_t n)
{
    if (n == 0) {
        return {};
    }
    // Four years have 1461 days, so this counts the full years before day n. Day 365 gives 1459 /
    // 1461 = 0, still 1961; day 366 gives 1463 / 1461 = 1, so 1962, and 366 - 365 = 1 makes it
    // January 1. Day 1461 gives 3 and 1461 - 1095 = 366, the last day of 1964. The case n = 0 must
    // be gone before this, as 4 * n - 1 would wrap around.
    const int32_t c = int32_t((4 * n - 1) / 1461);
    const int years = 61 + c;
    // 1 to 366: the day numbers before the year's first are c * 365.25 rounded down.
    const int32_t dayOfYear = int32_t(n) - (c * 1461) / 4;
    const MonthDay md = kMonthDays.of[years % 4 == 0 ? 1 : 0][dayOfYear];
    return {years * 10000 + md.month * 100 + md.day, years, md.month, md.day};
}

// Volume records use this form because ReadNextBar compares it directly with the date of a price
// record.
int32_t FsDayToDate(uint32_t n)
{
    return FsDayToFields(n).date;
}

// How the open file's prices decode: the raw number scaled by a power of ten, or split into a
// whole part (raw / 10 or raw / 100) and a fraction (the rest times a power of two), with the
// item's conversion code that goes with it. Worked out once at the opening rather than for
// each price.
enum class Decoding { Scaled, Tenths, Hundredths };

struct PriceLayout {
    Decoding decoding = Decoding::Scaled;
    // For Scaled this is the power of ten; for the other two it is the value of one fraction unit,
    // such as 0.125 for eighths.
    double factor = 1.0;
    int code = 0;
};

PriceLayout g_layout;

// A nonzero exponent decides alone, and fractionType counts only when it is 0. Exponents beyond 6
// either way and unlisted fraction types leave the raw number as it is, with code 0.
PriceLayout LayoutOf(int exponent, int fractionType)
{
    if (exponent != 0) {
        // An exponent of -4 is handled as -2 in both the factor and the code, so raw 12345 becomes
        // 123.45 for either.
        const int e = exponent == -4 ? -2 : exponent;
        if (e > 6 || e < -6) {
            return {Decoding::Scaled, 1.0, 0};
        }
        // As std::pow gives the power.
        return {Decoding::Scaled, std::pow(10.0, e), e};
    }
    // The fractions are halves to 64ths: a division by their number is a multiplication by
    // its inverse, exactly.
    switch (fractionType) {
    case 2:
        return {Decoding::Tenths, 0.5, 12};
    case 4:
        return {Decoding::Tenths, 0.25, 14};
    case 8:
        return {Decoding::Tenths, 1.0 / 8.0, 8};
    case 16:
    case 32:
    case 64:
        return {Decoding::Hundredths, 1.0 / double(fractionType), fractionType};
    default:
        return {Decoding::Scaled, 1.0, 0};
    }
}

// K is fixed at compile time, so the switch costs nothing per price. Raw 1234 as Tenths with
// factor 0.125 is 123 + 4 * 0.125 = 123.5; raw 12316 as Hundredths with factor 1/32 is 123 + 16 /
// 32 = 123.5.
template <Decoding K> double DecodeFsPrice(uint32_t raw, double factor)
{
    switch (K) {
    case Decoding::Scaled:
        return double(raw) * factor;
    case Decoding::Tenths:
        return double(raw / 10) + double(raw % 10) * factor;
    case Decoding::Hundredths:
        return double(raw / 100) + double(raw % 100) * factor;
    }
    return 0;
}

// The market root: the symbol's first four characters less the contract letters (two for a
// daily file, one for a 'P' file, a trailing 'Y' of weekly and monthly files but TY and JY).
void MarketRoot(const char *symbol, char kind, char period, char out[5])
{
    char four[5];
    std::snprintf(four, sizeof four, "%-4.4s", symbol);
    // The position, counted from 1, of the first blank from the third character on, or 5 if there
    // is none. It is at least 3, so a one-letter symbol counts as two characters wide.
    int p = 5;
    for (int k = 3; k <= 4; ++k) {
        if (four[k - 1] == ' ') {
            p = k;
            break;
        }
    }
    std::string root(four);
    int drop = 0;
    if (kind == 'P') {
        drop = 1;
    } else if (period == 'D') {
        drop = 2;
    } else if (p >= 2 && four[p - 2] == 'Y' && std::strncmp(four, "TY ", 3) != 0 &&
               std::strncmp(four, "JY ", 3) != 0) {
        drop = 1;
    }
    // Cuts the last drop characters before position p. Daily SPH9 has p = 5 and drop = 2, so two
    // characters go from index 2 and SP remains, padded to four. Weekly TY has p = 3 and drop = 0
    // and stays whole.
    const int from = std::max(0, p - 1 - drop);
    root.erase(std::size_t(from), std::size_t(p - 1 - from));
    std::snprintf(out, 5, "%-4.4s", root.c_str());
}

// A missing index is reported but does not stop ReadMaster: the list of names is then empty and
// the items show their roots.
void ReadNameIndex()
{
    g_names.clear();
    const std::string folder = ProgramFolder();
    std::string path = FindFileNoCase(folder, "FS.INX");
    if (path.empty()) {
        path = JoinPath(folder, "FS.INX");
    }
    InputFile file;
    std::string text;
    if (!file.Open(path) || !file.ReadAll(text, 1 << 22)) {
        ReportMessage("ERROR: %s not found", path.c_str());
        return;
    }
    std::size_t from = 0;
    while (from < text.size() && g_names.size() < kNameLines) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(from, std::min<std::size_t>(end - from, 49));
        // A line ending of two characters leaves an empty piece between them, which is passed over
        // here.
        if (!line.empty()) {
            NameLine entry;
            std::snprintf(entry.code, sizeof entry.code, "%.3s", line.c_str());
            // The fourth character is skipped: "ABC Wheat" gives code ABC and name Wheat. A line
            // of four characters or fewer gives an empty name.
            entry.name = line.size() > 4 ? line.substr(4, 25) : std::string();
            g_names.push_back(std::move(entry));
        }
        from = end + 1;
    }
}

// A blank kind sorts before 'P', so the ordinary series come first, in the order D, M, W, and by
// name within each. Items that compare equal keep the order of the folder listing, as the sort is
// stable.
bool CompareItems(const FsItem &a, const FsItem &b)
{
    if (a.kind != b.kind) {
        return static_cast<signed char>(a.kind) < static_cast<signed char>(b.kind);
    }
    if (a.period != b.period) {
        return static_cast<signed char>(a.period) < static_cast<signed char>(b.period);
    }
    return std::strncmp(a.name, b.name, 25) < 0;
}

// Loads the next 10-byte record: a 16-bit day number, then volume and open interest of 32 bits
// each. A short read sets the end flag and leaves the old values standing, so callers test the
// flag first.
void NextVolumeRecord()
{
    unsigned char r[10];
    if (g_volume.Read(r, sizeof r) != sizeof r) {
        g_volumeAtEnd = true;
        return;
    }
    g_volumeDate = FsDayToDate(Le16(r));
    g_volumeValue = int32_t(Le32(r + 2));
    g_openInterestValue = int32_t(Le32(r + 6));
}

} // namespace

extern "C" {

// Returns the number of items, or 0 when there are none or an exception was caught; none may leave
// through the C interface. The callback is set first so that messages about the name index can
// already use it.
int ReadMaster(const char *folder, ReportCallback report)
{
    try {
        SetReportCallback(report);
        g_items.clear();
        const std::string given = folder != nullptr ? folder : "";
        ReadNameIndex();
        const std::string dataFolder = FindFolderNoCase(given, "FSDATA");
        bool tooMany = false;
        for (const std::string &name : ListRegularFiles(dataFolder, SIZE_MAX)) {
            // The first dot counts and exactly three characters must follow it: SPH9.DCH fits,
            // A.B.DCH does not.
            const std::size_t dot = name.find('.');
            if (dot == std::string::npos || name.size() != dot + 4 ||
                (name[dot + 2] != 'C' && name[dot + 2] != 'c') ||
                (name[dot + 3] != 'H' && name[dot + 3] != 'h')) {
                continue;
            }
            const char letter = char(std::toupper(static_cast<unsigned char>(name[dot + 1])));
            if (letter != 'D' && letter != 'W' && letter != 'M' && letter != 'P') {
                continue;
            }
            // Tested only when one more fitting file turns up, so a folder with exactly kCapacity
            // of them gives no message.
            if (g_items.size() == kCapacity) {
                tooMany = true;
                break;
            }
            FsItem item;
            item.fileName = name;
            item.kind = letter == 'P' ? 'P' : ' ';
            // A 'P' file is daily as well; its kind is what tells it from a .DCH file.
            item.period = letter == 'P' ? 'D' : letter;
            // The symbol keeps five characters at most; the whole name stays in fileName for the
            // opening.
            std::snprintf(item.symbol, sizeof item.symbol, "%.5s", name.substr(0, dot).c_str());
            char root[5];
            MarketRoot(item.symbol, item.kind, item.period, root);
            std::snprintf(item.root, sizeof item.root, "%.3s", root);
            std::snprintf(item.name, sizeof item.name, "%s", root);
            for (const NameLine &line : g_names) {
                // The root is padded with blanks, so the index line of a two-letter market must
                // have a blank in its third place. The first matching line wins.
                if (std::strncmp(line.code, root, 3) == 0) {
                    std::snprintf(item.name, sizeof item.name, "%.25s", line.name.c_str());
                    break;
                }
            }
            g_items.push_back(std::move(item));
        }
        if (tooMany) {
            ReportMessage("Too many files; the rest are not listed\n%s", given.c_str());
        }
        if (g_items.empty()) {
            ReportMessage("No records found\n%s",
                          JoinPath(JoinPath(given, "FSDATA"), "*.?CH").c_str());
            return 0;
        }
        // Has to come after the last item is added, since the positions after the sort are the
        // item numbers.
        std::stable_sort(g_items.begin(), g_items.end(), CompareItems);
        return int(g_items.size());
    } catch (...) {
        g_items.clear();
        return 0;
    }
}

// The last column is 'P' or the period letter. An unknown item gives an empty text, not blank
// columns.
const char *GetMenuLine(int item)
{
    const FsItem *p = ItemAt(item);
    if (p == nullptr) {
        g_text[0] = '\0';
        return g_text;
    }
    return FormatText(g_text, sizeof g_text, "%-25.25s  %-5.5s    %c", p->name, p->symbol,
                      p->kind == 'P' ? 'P' : p->period);
}

// Cut or padded to exactly 20 characters, so an unknown item gives 20 blanks.
const char *GetName(int item)
{
    const FsItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-20.20s", p ? p->name : "");
}

const char *GetSymbol(int item)
{
    const FsItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-6.6s", p ? p->symbol : "");
}

const char *GetSymbolA(int item)
{
    return GetSymbol(item);
}

const char *GetKWSymbolA(int item)
{
    const FsItem *p = ItemAt(item);
    // The root goes into g_text first and is compared there. The replacements come from the static
    // table, so writing them over g_text is no overlap.
    FormatText(g_text, sizeof g_text, "%-2.2s", p ? p->root : "");
    static const char *const table[][2] = {{"WY", "JY"}, {"TY", "TT"}, {"WE", "ED"}};
    for (const auto &entry : table) {
        if (std::strncmp(g_text, entry[0], 2) == 0) {
            return FormatText(g_text, sizeof g_text, "%-2.2s", entry[1]);
        }
    }
    return g_text;
}

// Four blanks for every item; the contract letters remain visible in the symbol.
const char *GetContractMon(int /*item*/)
{
    return FormatText(g_text, sizeof g_text, "%s", "    ");
}

const char *GetFormat(int item)
{
    const FsItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%c", p ? (p->kind == 'P' ? 'P' : p->period) : ' ');
}

// The opening once more, when the damage report reads a file rewritten meanwhile again.
static Opening g_opening;
// Passed to g_damage in OpenComm, and repeats that call with the folder and item kept there.
static bool OpenAgain()
{
    return OpenComm(g_opening.folder.c_str(), g_opening.item) == 1;
}

// Returns 1 with both files standing at their first record, ready for ReadComm. Trouble with the
// volume file or the fraction table does not fail the opening; trouble with the price file does.
int OpenComm(const char *folder, int item)
{
    try {
        g_opening.Keep(folder, item);
        g_price.Close();
        g_volume.Close();
        FsItem *p = ItemAt(item);
        if (p == nullptr) {
            return 0;
        }
        g_openItem = item;
        const std::string given = folder != nullptr ? folder : "";
        g_pricePath = FindPathNoCase(given, "FSDATA/" + p->fileName);
        if (g_pricePath.empty()) {
            g_pricePath = JoinPath(JoinPath(given, "FSDATA"), p->fileName);
        }
        if (!g_price.Open(g_pricePath)) {
            ReportMessage("File not found\n%s", g_pricePath.c_str());
            return 0;
        }
        unsigned char header[kHeader];
        if (g_price.Read(header, kHeader) != kHeader) {
            // The damage report gets the first word on a file too short for its header; the
            // general message appears only if it reported no cut.
            if (!g_damage.ToldACut(g_pricePath, g_price)) {
                ReportMessage("%s No Header Information\n", g_pricePath.c_str());
            }
            g_price.Close();
            return 0;
        }
        if (Le16(header) != 0) {
            ReportMessage("%s not in FutureLink 3.00 format\n", g_pricePath.c_str());
            g_price.Close();
            return 0;
        }
        // Selects 32-bit prices in 18-byte records; otherwise prices have 16 bits and records 10
        // bytes. ReadComm relies on it for every record.
        g_wide = (Le16(header + 30) & 2) != 0;
        // The byte is signed: 0xFE means -2, two decimals.
        const int exponent = int8_t(header[71]);
        int fractionType = 0;
        // The header itself says where the records start, which need not be right behind the 144
        // bytes.
        if (!g_price.Seek(Le16(header + 2))) {
            ReportMessage("%s No Header Information\n", g_pricePath.c_str());
            g_price.Close();
            return 0;
        }
        // The fraction table matters only for prices without a power of ten. If it is missing or
        // too short, fractionType stays 0 and LayoutOf takes the prices as whole numbers.
        if (exponent == 0) {
            const std::string fractions = FindFileNoCase(given, "FSFRACS.FIL");
            InputFile file;
            unsigned char size[4];
            if (fractions.empty() || !file.Open(fractions)) {
                ReportMessage("ERROR: FSFRACS.FIL not found");
            } else if (file.Read(size, 4) == 4) {
                const int16_t recordSize = int16_t(Le16(size + 2));
                unsigned char record[58];
                // One record's length is skipped at the front of the table: index 3 with records
                // of 58 bytes lies at (3 + 1) * 58 = 232. A size of zero or less is refused before
                // it can give a wrong offset.
                if (recordSize > 0 && file.Seek((long long)(header[70] + 1) * recordSize) &&
                    file.Read(record, sizeof record) == sizeof record) {
                    fractionType = int(Le16(record + 40));
                }
            }
        }
        g_layout = LayoutOf(exponent, fractionType);
        // The volume file's base name: the part after the last blank of four header characters.
        std::string base(reinterpret_cast<const char *>(header + 56), 4);
        // Four characters of two blanks and SP give SP. Zero bytes are cut off next, so SP
        // followed by two of them gives the same.
        base.erase(0, base.find_last_of(' ') == std::string::npos ? 0 : base.find_last_of(' ') + 1);
        base.erase(std::find(base.begin(), base.end(), '\0'), base.end());
        g_volumeAtEnd = true;
        if (!base.empty()) {
            std::string volume = FindPathNoCase(given, "FSDATA/" + base + ".PVI");
            if (volume.empty()) {
                volume = FindPathNoCase(given, "FSVOI/" + base + ".PVI");
            }
            unsigned char head[4];
            if (!volume.empty() && g_volume.Open(volume) && g_volume.Read(head, 4) == 4 &&
                Le16(head) == 0 && g_volume.Seek(Le16(head + 2))) {
                // Cleared before the first record is loaded, because NextVolumeRecord sets it
                // again if the file has no records.
                g_volumeAtEnd = false;
                NextVolumeRecord();
            } else {
                g_volume.Close();
            }
        }
        g_damage.Start(g_pricePath, true, OpenAgain);
        g_damage.ReadsFrom(g_price);
        return 1;
    } catch (...) {
        g_price.Close();
        g_volume.Close();
        return 0;
    }
}

} // extern "C"

namespace
{

// The next plausible bar of the open file, in file order: 1, or 0 at the end of the data. One
// instance for each record width and way of decoding the prices.
template <bool kWide, Decoding K> int ReadNextBar(ReaderBar *bar)
{
    FsItem *p = ItemAt(g_openItem);
    if (bar == nullptr || p == nullptr || !g_price.IsOpen()) {
        return 0;
    }
    // Two bytes of day number and four prices of 4 or 2 bytes.
    constexpr std::size_t size = kWide ? 18 : 10;
    const double factor = g_layout.factor;
    const int code = g_layout.code;
    unsigned char r[18];
    // Limits how many unusable records one call passes over; beyond that the caller gets 0, as at
    // the end of the data.
    for (int skipped = 0; skipped <= kMaxSkippedRecords; ++skipped) {
        const std::size_t n = g_price.Read(r, size);
        if (n != size) {
            // Some bytes but not a whole record means that the file stops inside one; no bytes at
            // all is the ordinary end.
            if (n > 0) {
                g_damage.EndsInsideARecord();
            }
            break;
        }
        const FsDate when = FsDayToFields(Le16(r));
        const int32_t date = when.date;
        uint32_t raw[4];
        for (int k = 0; k < 4; ++k) {
            raw[k] = kWide ? Le32(r + 2 + 4 * k) : Le16(r + 2 + 2 * k);
        }
        // The item's conversion follows the prices it was last read with.
        p->code = code;
        const float open = float(DecodeFsPrice<K>(raw[0], factor));
        const float high = float(DecodeFsPrice<K>(raw[1], factor));
        const float low = float(DecodeFsPrice<K>(raw[2], factor));
        const double close = DecodeFsPrice<K>(raw[3], factor);
        int32_t volume = 0;
        int32_t openInterest = 0;
        if (g_volume.IsOpen()) {
            // Walks the volume file forward alongside the prices, which needs both in date order.
            // With a price of 990105 and a volume record of 990104 it moves on; if the next one is
            // 990106, this bar gets zeros and the record waits for a later price.
            while (!g_volumeAtEnd && g_volumeDate < date) {
                NextVolumeRecord();
            }
            if (!g_volumeAtEnd && g_volumeDate == date) {
                volume = g_volumeValue;
                openInterest = g_openInterestValue;
            }
        }
        // Day number 0 and a close of zero are passed over, but only after the volume file has
        // moved up.
        if (date <= 0 || !(close > 0)) {
            continue;
        }
        // Years 0 to 40 after 1900 stand for 2000 to 2040; the month and day are the date's.
        const int32_t century = when.years <= 40 ? 20000000 : 19000000;
        ReaderBar out;
        // Day numbers of 2000 have years = 100, so January 3 is 1000103, and adding 19000000 gives
        // 20000103.
        out.date = date + century;
        out.year = when.years + century / 10000;
        out.month = when.month;
        out.day = when.day;
        out.time = 0;
        out.open = open;
        out.high = high;
        out.low = low;
        out.close = float(close);
        out.volume = volume;
        out.openInterest = openInterest;
        if (!g_damage.Check(out)) {
            continue;
        }
        // The caller's bar is written only here, so it is untouched when the result is 0.
        std::memcpy(bar, &out, sizeof out);
        return 1;
    }
    return 0;
}

// Turns the layout chosen at the opening into a template instance, so that the loop over the
// records need not test it for each price.
template <bool kWide> int ReadInOrder(ReaderBar *bar)
{
    switch (g_layout.decoding) {
    case Decoding::Tenths:
        return g_damage.ReadInOrder(
            bar, [](ReaderBar *b) { return ReadNextBar<kWide, Decoding::Tenths>(b); });
    case Decoding::Hundredths:
        return g_damage.ReadInOrder(
            bar, [](ReaderBar *b) { return ReadNextBar<kWide, Decoding::Hundredths>(b); });
    case Decoding::Scaled:
        break;
    }
    return g_damage.ReadInOrder(
        bar, [](ReaderBar *b) { return ReadNextBar<kWide, Decoding::Scaled>(b); });
}

} // namespace

extern "C" {

// Uses the width and layout left by the last OpenComm. Without an open price file, ReadNextBar
// returns 0.
int ReadComm(ReaderBar *bar)
{
    if (bar == nullptr) {
        return 0;
    }
    return g_wide ? ReadInOrder<true>(bar) : ReadInOrder<false>(bar);
}

void CloseComm(void)
{
    g_price.Close();
    g_volume.Close();
    g_damage.Close();
}

// The code is known only after a bar of this item has been read; until then, and for an unknown
// item, it is 0.
int Rconv(int item, double price)
{
    const FsItem *p = ItemAt(item);
    return FlinkRconv(p ? p->code : 0, price);
}

double Dconv(int item, double raw)
{
    const FsItem *p = ItemAt(item);
    return FlinkDconv(p ? p->code : 0, raw);
}

} // extern "C"
