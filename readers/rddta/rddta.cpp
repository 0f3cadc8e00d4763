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
long long g_record = 0;    // the number of the last record read, from 1
long long g_position = -1; // the file offset after the last record read; -1 before the first
// Where the next record lies: its block's offset and its place in the block, counted on record
// by record rather than divided out of the record's number.
long long g_blockAt = kFirstBlock;
long long g_slot = 0;
int64_t g_origin = 0; // the day count of the open item's start day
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

int PriceBytes(char type)
{
    return type == 'I' || type == '4' ? 4 : type == 'F' || type == 'D' ? 3 : 2;
}

int RecordSize(const DtaItem &item)
{
    return 4 * PriceBytes(item.priceType) + 4 + (item.openInterestFlag == 'F' ? 4 : 0);
}

uint32_t Le16(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Le32(const unsigned char *p)
{
    return Le16(p) | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

double Price(const DtaItem &item, const unsigned char *p)
{
    switch (item.priceType) {
    case 'I':
        return double(Le32(p));
    case 'F':
        return double(Le16(p)) + double(int8_t(p[2])) * 3125 * 0.00001;
    case 'D':
        if (item.priceSubType == 'F') {
            const double hundredths = double(int8_t(p[2])) * 0.01;
            return double(Le16(p)) + double(TruncToInt64(hundredths * 32 + 0.5)) * 0.03125;
        }
        return double(Le16(p)) + double(int8_t(p[2])) * 0.01;
    case '4':
        return double(Le16(p)) + double(Le16(p + 2)) * 0.0001;
    default:
        return double(Le16(p));
    }
}

// 0 Sunday ... 6 Saturday.
int Weekday(int64_t days)
{
    const int64_t w = (days + 4) % 7; // 1970-01-01 was a Thursday
    return int(w < 0 ? w + 7 : w);
}

// Calendar days from `days` to the n-th trading day after it.
int64_t BusinessDaysSpan(int64_t days, int64_t n)
{
    const int w = Weekday(days);
    const int64_t c = n >= 0 ? w - 1 : w - 5;
    const int64_t x = n + c;
    return 7 * (x / 5) + (x % 5) - c;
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

int OpenComm(const char *folder, int item)
{
    try {
        g_file.Close();
        const DtaItem *p = ItemAt(item);
        if (p == nullptr) {
            return 0;
        }
        g_openItem = item;
        g_record = 0;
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
        g_origin = DaysFromCivil(1980, 1, 1) + int64_t(p->startDay) - 1;
        g_dates = DayDates();
        g_damage.Start(g_path);
        g_damage.ReadsFrom(g_file);
        return 1;
    } catch (...) {
        g_file.Close();
        return 0;
    }
}

// The next plausible bar of the open file, in file order: 1, or 0 at the end of the data.
static int ReadNextBar(ReaderBar *bar)
{
    const DtaItem *p = ItemAt(g_openItem);
    if (bar == nullptr || p == nullptr || !g_file.IsOpen()) {
        return 0;
    }
    const int size = RecordSize(*p);
    // Built on the stack and copied whole: a bar written field by field into a global and
    // read back as one block stalls the copy on every record.
    ReaderBar out{};
    const long long perBlock = kBlock / size;
    unsigned char tail[32];
    for (int skipped = 0; skipped <= kMaxSkippedRecords; ++skipped) {
        const long long k = ++g_record;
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
        const int bytes = PriceBytes(p->priceType);
        const int64_t day = g_origin + BusinessDaysSpan(g_origin, k - 1);
        int32_t date = g_dates(day);
        if (date <= 19000000) {
            continue;
        }
        if ((date - 19000000) / 10000 <= 40) {
            date += 1000000; // years 1900 to 1940 stand for 2000 to 2040
        }
        out.date = date;
        out.year = date / 10000;
        out.month = (date % 10000) / 100;
        out.day = date % 100;
        out.time = 0;
        out.open = float(Price(*p, r));
        out.high = float(Price(*p, r + bytes));
        out.low = float(Price(*p, r + 2 * bytes));
        out.close = float(Price(*p, r + 3 * bytes));
        out.volume = TruncToInt32(double(Le32(r + 4 * bytes)) * 100.0);
        out.openInterest = p->openInterestFlag == 'F' ? TruncToInt32(Le32(r + 4 * bytes + 4)) : 0;
        if (!g_damage.Check(out)) {
            continue;
        }
        std::memcpy(bar, &out, sizeof out);
        return 1;
    }
    g_file.Close();
    return 0;
}

int ReadComm(ReaderBar *bar)
{
    if (bar == nullptr) {
        return 0;
    }
    return g_damage.ReadInOrder(bar, ReadNextBar);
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
