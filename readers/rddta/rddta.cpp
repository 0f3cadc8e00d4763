// Reader of AIQ folders: one .DTA file per symbol, a 512-byte header naming it and saying how
// its prices are packed, and undated daily records in 512-byte blocks from byte 1024. A
// record's date is the header's start day moved on by the record's number in trading days.
#include "reader_common.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace varnak::readers;

namespace
{

constexpr std::size_t kCapacity = 5000;
constexpr std::size_t kHeader = 512;
constexpr long long kFirstBlock = 1024;
constexpr long long kBlock = 512;

struct DtaItem {
    char symbol[9] = {};
    char name[36] = {};
    char openInterestFlag = ' ';
    char priceType = ' ';
    char priceSubType = ' ';
    uint16_t startDay = 0;
    int code = 0;
};

std::vector<DtaItem> g_items;
InputFile g_file;
std::string g_path;
DamageReport g_damage;
int g_openItem = -1;
long long g_position = -1; // the file offset after the last record read; -1 before the first
// Where the next record lies: its block's offset and its place in the block, counted on record
// by record rather than divided out of the record's number.
long long g_blockAt = kFirstBlock;
long long g_slot = 0;
// The trading day of the next record, counted on from the start day record by record rather
// than divided out of the record's number: the day count, and the place of the day in its run
// of five.
int64_t g_nextDay = 0;
int g_nextInRun = 0;
// The calendar dates of those day counts, stepped on from one record to the next.
DayDates g_dates;
char g_text[120];

const DtaItem *ItemAt(int item)
{
    return item >= 0 && item < int(g_items.size()) ? &g_items[item] : nullptr;
}

int CodeOf(char type, char subType)
{
    switch (type) {
    case 'I':
        return 1;
    case 'F':
        return 2;
    case 'D':
        return subType == 'I' ? 3 : subType == 'F' ? 4 : 0;
    case '4':
        return 5;
    default:
        return 0;
    }
}

uint32_t Le16(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Le32(const unsigned char *p)
{
    return Le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// How the four prices of a record are packed, as the header's price type and subtype say.
enum class Packing { Int32, Fraction32nds, DecimalFraction, Decimal, Ten4, Plain16 };

template <Packing K>
constexpr int kPriceBytes = K == Packing::Int32 || K == Packing::Ten4 ? 4
                            : K == Packing::Plain16                   ? 2
                                                                      : 3;

template <Packing K> double Price(const unsigned char *p)
{
    switch (K) {
    case Packing::Int32:
        return double(Le32(p));
    case Packing::Fraction32nds:
        return double(Le16(p)) + double(int8_t(p[2])) * 3125 * 0.00001;
    case Packing::DecimalFraction: {
        const double hundredths = double(int8_t(p[2])) * 0.01;
        return double(Le16(p)) + double(TruncToInt64(hundredths * 32 + 0.5)) * 0.03125;
    }
    case Packing::Decimal:
        return double(Le16(p)) + double(int8_t(p[2])) * 0.01;
    case Packing::Ten4:
        return double(Le16(p)) + double(Le16(p + 2)) * 0.0001;
    case Packing::Plain16:
        return double(Le16(p));
    }
    return 0;
}

// 0 Sunday ... 6 Saturday.
int Weekday(int64_t days)
{
    const int64_t w = (days + 4) % 7; // 1970-01-01 was a Thursday
    return int(w < 0 ? w + 7 : w);
}

// The first record's trading day from the start day `days`: the n-th day after it is
// days + 7 * (x / 5) + x % 5 - c with x = n + c, c the start's weekday less one. Each record
// after the first moves x on by one: a day on, or three from the fifth of a run.
void StartTradingDays(int64_t days)
{
    const int c = Weekday(days) - 1;
    g_nextDay = days + 7 * (c / 5) + c % 5 - c;
    g_nextInRun = c % 5;
}

int64_t NextTradingDay()
{
    const int64_t day = g_nextDay;
    if (g_nextInRun == 4) {
        g_nextInRun = 0;
        g_nextDay += 3;
    } else {
        ++g_nextInRun;
        ++g_nextDay;
    }
    return day;
}

// Whether a file is one of the folder's own F0..F3 files rather than a symbol.
bool IsOwnFile(const std::string &name)
{
    return name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && name[1] >= '0' &&
           name[1] <= '3';
}

} // namespace

extern "C" {

int ReadMaster(const char *folder, ReportCallback report)
{
    try {
        SetReportCallback(report);
        g_items.clear();
        const std::string given = folder != nullptr ? folder : "";
        bool tooMany = false;
        for (const std::string &name : ListRegularFiles(given, SIZE_MAX)) {
            if (!HasExtension(name, "DTA") || IsOwnFile(name)) {
                continue;
            }
            const std::size_t dot = name.find('.');
            if (dot == 0 || dot > 8) {
                continue;
            }
            InputFile file;
            unsigned char header[kHeader];
            if (!file.Open(JoinPath(given, name)) || file.Read(header, kHeader) != kHeader) {
                continue;
            }
            if (g_items.size() == kCapacity) {
                tooMany = true;
                break;
            }
            DtaItem item;
            std::memcpy(item.symbol, name.data(), dot);
            std::memcpy(item.name, header + 8, 35);
            item.openInterestFlag = char(header[43]);
            item.priceType = char(header[44]);
            item.priceSubType = char(header[45]);
            item.startDay = uint16_t(Le16(header + 72));
            item.code = CodeOf(item.priceType, item.priceSubType);
            g_items.push_back(item);
        }
        if (tooMany) {
            ReportMessage("Too many files; the rest are not listed\n%s", given.c_str());
        }
        if (g_items.empty()) {
            ReportMessage("No records found\n%s", JoinPath(given, "*.DTA").c_str());
            return 0;
        }
        std::stable_sort(g_items.begin(), g_items.end(), [](const DtaItem &a, const DtaItem &b) {
            return std::strncmp(a.name, b.name, 36) < 0;
        });
        return int(g_items.size());
    } catch (...) {
        g_items.clear();
        return 0;
    }
}

const char *GetName(int item)
{
    const DtaItem *p = ItemAt(item);
    FormatText(g_text, sizeof g_text, "%-36.36s", p ? p->name : "");
    TrimTrailing(g_text, 36);
    return g_text;
}

const char *GetSymbol(int item)
{
    const DtaItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-6.6s", p ? p->symbol : "");
}

const char *GetSymbolA(int item)
{
    return GetSymbol(item);
}

const char *GetKWSymbolA(int item)
{
    static const char *const table[][2] = {{"WY", "JY"}, {"TY", "TT"}, {"WE", "ED"}, {"SA", "SP"},
                                           {"SV", "SI"}, {"CO", "KC"}, {"TR", "TQ"}, {"LI", "CL"},
                                           {"GR", "HG"}, {"EU", "ED"}};
    const char *symbol = GetSymbol(item);
    for (const auto &entry : table) {
        if (std::strncmp(symbol, entry[0], 2) == 0) {
            return FormatText(g_text, sizeof g_text, "%-2.2s", entry[1]);
        }
    }
    return symbol;
}

const char *GetContractMon(int /*item*/)
{
    return FormatText(g_text, sizeof g_text, "%s", "    ");
}

const char *GetFormat(int /*item*/)
{
    return FormatText(g_text, sizeof g_text, "%s", "D");
}

const char *GetMenuLine(int item)
{
    const DtaItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-35.35s %-8.8s  %c  ", p ? p->name : "",
                      p ? p->symbol : "", 'D');
}

// The opening once more, when the damage report reads a file rewritten meanwhile again.
static Opening g_opening;
static bool OpenAgain()
{
    return OpenComm(g_opening.folder.c_str(), g_opening.item) == 1;
}

int OpenComm(const char *folder, int item)
{
    try {
        g_opening.Keep(folder, item);
        g_file.Close();
        const DtaItem *p = ItemAt(item);
        if (p == nullptr) {
            return 0;
        }
        g_openItem = item;
        g_position = -1;
        g_blockAt = kFirstBlock;
        g_slot = 0;
        const std::string given = folder != nullptr ? folder : "";
        const std::string name = std::string(p->symbol) + ".DTA";
        g_path = FindFileNoCase(given, name);
        if (g_path.empty()) {
            g_path = JoinPath(given, name);
        }
        if (!g_file.Open(g_path)) {
            ReportMessage("On Open, File not found\n%s", g_path.c_str());
            return 0;
        }
        StartTradingDays(DaysFromCivil(1980, 1, 1) + int64_t(p->startDay) - 1);
        g_dates = DayDates();
        g_damage.Start(g_path, true, OpenAgain);
        g_damage.ReadsFrom(g_file);
        return 1;
    } catch (...) {
        g_file.Close();
        return 0;
    }
}

} // extern "C"

namespace
{

// The next plausible bar of the open file, in file order: 1, or 0 at the end of the data. One
// instance for each packing, with and without open interest, so that the record's layout is
// fixed in the code rather than looked up for each field.
template <Packing K, bool kWithOpenInterest> int ReadNextBar(ReaderBar *bar)
{
    if (bar == nullptr || !g_file.IsOpen()) {
        return 0;
    }
    constexpr int bytes = kPriceBytes<K>;
    constexpr int size = 4 * bytes + 4 + (kWithOpenInterest ? 4 : 0);
    constexpr long long perBlock = kBlock / size;
    unsigned char tail[32];
    for (int skipped = 0; skipped <= kMaxSkippedRecords; ++skipped) {
        const long long at = g_blockAt + g_slot * size;
        if (++g_slot == perBlock) {
            g_slot = 0;
            g_blockAt += kBlock;
        }
        // Records follow one another within a block, and the unused tail of a block (shorter
        // than a record) is read and dropped: a seek costs a system call, here one per block.
        bool there = at == g_position;
        if (!there && g_position >= 0 && at > g_position && at - g_position < size) {
            const std::size_t gap = std::size_t(at - g_position);
            there = g_file.Read(tail, gap) == gap;
        } else if (!there) {
            there = g_file.Seek(at);
        }
        std::size_t n = 0;
        const unsigned char *r = there ? g_file.Next(std::size_t(size), &n) : nullptr;
        if (r == nullptr) {
            if (n > 0) {
                g_damage.EndsInsideARecord();
            }
            g_file.Close();
            return 0;
        }
        g_position = at + size;
        int year, month, day;
        int32_t date = g_dates(NextTradingDay(), year, month, day);
        if (date <= 19000000) {
            continue;
        }
        // Past 19000000 the fields are the date's own yyyy, mm and dd.
        if (year - 1900 <= 40) {
            date += 1000000; // years 1900 to 1940 stand for 2000 to 2040
            year += 100;
        }
        ReaderBar out;
        out.date = date;
        out.year = year;
        out.month = month;
        out.day = day;
        out.time = 0;
        out.open = float(Price<K>(r));
        out.high = float(Price<K>(r + bytes));
        out.low = float(Price<K>(r + 2 * bytes));
        out.close = float(Price<K>(r + 3 * bytes));
        out.volume = TruncToInt32(double(Le32(r + 4 * bytes)) * 100.0);
        out.openInterest = kWithOpenInterest ? TruncToInt32(Le32(r + 4 * bytes + 4)) : 0;
        if (!g_damage.Check(out)) {
            continue;
        }
        std::memcpy(bar, &out, sizeof out);
        return 1;
    }
    g_file.Close();
    return 0;
}

template <Packing K> int ReadInOrder(ReaderBar *bar, const DtaItem &item)
{
    return item.openInterestFlag == 'F'
               ? g_damage.ReadInOrder(bar, [](ReaderBar *b) { return ReadNextBar<K, true>(b); })
               : g_damage.ReadInOrder(bar, [](ReaderBar *b) { return ReadNextBar<K, false>(b); });
}

} // namespace

extern "C" {

int ReadComm(ReaderBar *bar)
{
    if (bar == nullptr) {
        return 0;
    }
    const DtaItem *p = ItemAt(g_openItem);
    if (p == nullptr) {
        return g_damage.ReadInOrder(bar, [](ReaderBar *) { return 0; });
    }
    switch (p->priceType) {
    case 'I':
        return ReadInOrder<Packing::Int32>(bar, *p);
    case 'F':
        return ReadInOrder<Packing::Fraction32nds>(bar, *p);
    case 'D':
        return p->priceSubType == 'F' ? ReadInOrder<Packing::DecimalFraction>(bar, *p)
                                      : ReadInOrder<Packing::Decimal>(bar, *p);
    case '4':
        return ReadInOrder<Packing::Ten4>(bar, *p);
    default:
        return ReadInOrder<Packing::Plain16>(bar, *p);
    }
}

void CloseComm(void)
{
    g_file.Close();
    g_damage.Close();
}

int Rconv(int item, double price)
{
    const DtaItem *p = ItemAt(item);
    return DtaRconv(p ? p->code : 0, price);
}

double Dconv(int item, double raw)
{
    const DtaItem *p = ItemAt(item);
    return DtaDconv(p ? p->code : 0, raw);
}

} // extern "C"
