// Reader of CSI daily data: a QMASTER2 (128-byte records) or QMASTER (64-byte text records)
// master file per folder of a tree, and one DT2 or DTA bar file per market.
#include "reader_common.h"
#include "record_fields.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace varnak::readers;

namespace
{

struct CsiItem {
    uint32_t vendor = 0;
    uint32_t contract = 0; // yyyy * 100 + mm
    char period = 'D';
    std::string name;   // up to 40 characters
    std::string symbol; // up to 8 characters, as the master file gives it
    int folderSlot = 0;
    int record = 0; // 1-based position in its master file; names the bar file
    int code = 0;   // ConversionCode
};

constexpr int kMaxFolders = 259;
constexpr std::size_t kDtaRecord = 32;
constexpr std::size_t kDt2Record = 68;
constexpr std::size_t kQmaster2Record = 128;
constexpr std::size_t kQmasterRecord = 64;

std::vector<std::unique_ptr<CsiItem>> g_items;
std::vector<std::string> g_folders; // slot 0 unused
bool g_folderLimitReported = false;
std::set<std::pair<dev_t, ino_t>> g_visitedFolders;

int g_openItem = -1;
uint32_t g_openVendor = 0;
int g_openCode = 0;
InputFile g_barFile;
std::string g_barPath;
DamageReport g_damage;
bool g_dt2 = false;
bool g_extension = false;
bool g_barsEnded = false;
int g_barCount = 0;
int g_volumeMode = 1; // 1 contract, 2 total volume and open interest
char g_text[124];
PriceMemo g_prices;

const CsiItem *ItemAt(int item)
{
    if (item < 0 || item >= int(g_items.size())) {
        return nullptr;
    }
    return g_items[item].get();
}

uint32_t Le32(const unsigned char *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// A fixed-width text field up to its first NUL.
std::string Field(const unsigned char *p, std::size_t width)
{
    const void *nul = std::memchr(p, 0, width);
    const std::size_t n = nul ? std::size_t(static_cast<const unsigned char *>(nul) - p) : width;
    return std::string(reinterpret_cast<const char *>(p), n);
}

// A decimal number of at most `width` characters (leading blanks and a sign allowed).
long FieldInt(const unsigned char *p, std::size_t width)
{
    const std::string text = Field(p, width);
    return std::strtol(text.c_str(), nullptr, 10);
}

struct BaseName {
    char text[16];
};

BaseName FileBaseName(int record)
{
    BaseName name;
    std::snprintf(name.text, sizeof name.text, record < 1000 ? "F%03d" : "F%07d", record);
    return name;
}

void AddItem(CsiItem item)
{
    g_items.push_back(std::make_unique<CsiItem>(std::move(item)));
}

void ReadQmaster2Record(const unsigned char *r, int slot, int record)
{
    if (r[16] != 'D' || r[18] != '0') {
        return;
    }
    CsiItem item;
    item.vendor = Le32(r);
    item.contract = Le32(r + 4);
    if (item.contract < 100) {
        item.contract += 200000; // a bare month of the year 2000
    }
    item.code = int16_t(Le16(r + 12));
    item.period = char(r[16]);
    item.name = Field(r + 20, 40);
    item.symbol = Field(r + 80, 8);
    item.folderSlot = slot;
    item.record = record;
    AddItem(std::move(item));
}

// False at the record that ends the list.
bool ReadQmasterRecord(const unsigned char *r, int slot, int record)
{
    if (r[0] == 0 || std::memcmp(r, "9999", 4) == 0) {
        return false;
    }
    if (r[24] != 'D' || r[51] == '1') {
        return true;
    }
    CsiItem item;
    item.vendor = uint32_t(FieldInt(r, 4));
    item.name = Field(r + 4, 20);
    item.period = char(r[24]);
    const long month = FieldInt(r + 25, 2);
    const long yy = FieldInt(r + 27, 2);
    item.contract = uint32_t((yy < 50 ? 2000 + yy : 1900 + yy) * 100 + month);
    const long code = FieldInt(r + 29, 2);
    item.code = code > 7 || code < -9 ? 0 : int(code);
    char symbol[16];
    const unsigned char flag = r[45];
    if (flag == ' ' || flag == '9' || flag == '@') {
        std::snprintf(symbol, sizeof symbol, "%-2.2s", Field(r + 36, 2).c_str());
    } else {
        std::snprintf(symbol, sizeof symbol, "%-6.6s", Field(r + 45, 6).c_str());
    }
    item.symbol = symbol;
    item.folderSlot = slot;
    item.record = record;
    AddItem(std::move(item));
    return true;
}

void ReadQmasterFile(const std::string &folder)
{
    InputFile file;
    bool wide = true;
    std::string path = FindFileNoCase(folder, "QMASTER2");
    if (path.empty() || !file.Open(path)) {
        wide = false;
        path = FindFileNoCase(folder, "QMASTER");
        if (path.empty() || !file.Open(path)) {
            return; // no master file: the folder adds no items
        }
    }
    if (int(g_folders.size()) - 1 >= kMaxFolders) {
        if (!g_folderLimitReported) {
            g_folderLimitReported = true;
            ReportMessage("Too many data folders; not listed:\n%s", folder.c_str());
        }
        return;
    }
    g_folders.push_back(folder);
    const int slot = int(g_folders.size()) - 1;
    const std::size_t size = wide ? kQmaster2Record : kQmasterRecord;
    unsigned char record[kQmaster2Record];
    // A partial last record is not a record: it ends the list.
    for (int number = 1; file.Read(record, size) == size; ++number) {
        if (wide) {
            ReadQmaster2Record(record, slot, number);
        } else if (!ReadQmasterRecord(record, slot, number)) {
            break;
        }
    }
}

void WalkDataFolders(const std::string &given)
{
    std::string folder = given;
    while (!folder.empty() && folder.back() == ' ') {
        folder.pop_back();
    }
    ReadQmasterFile(given);

    DIR *dir = ::opendir(FolderPath(folder).c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> subfolders;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string path = JoinPath(folder, entry->d_name);
        struct stat info;
        // Symbolic links are not followed, and a folder seen before is not entered again, so
        // the walk cannot loop.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            continue;
        }
        if (!g_visitedFolders.insert({info.st_dev, info.st_ino}).second) {
            continue;
        }
        subfolders.push_back(path);
    }
    ::closedir(dir);
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string &sub : subfolders) {
        WalkDataFolders(sub);
    }
}

bool CompareCsiItems(const std::unique_ptr<CsiItem> &a, const std::unique_ptr<CsiItem> &b)
{
    if (a->period != b->period) {
        return static_cast<signed char>(a->period) < static_cast<signed char>(b->period);
    }
    if (int c = ::strncasecmp(a->name.c_str(), b->name.c_str(), 20); c != 0) {
        return c < 0;
    }
    if (int c = ::strncasecmp(a->symbol.c_str(), b->symbol.c_str(), 6); c != 0) {
        return c < 0;
    }
    if (a->contract / 100 != b->contract / 100) {
        return a->contract / 100 < b->contract / 100;
    }
    return a->contract % 100 < b->contract % 100;
}

void EndBars(const char *reportFormat)
{
    if (reportFormat != nullptr) {
        ReportMessage(reportFormat, g_barPath.c_str());
    }
    g_barsEnded = true;
}

// The end of the file: a read error is told as such, a partial last record with the damage.
int EndOfFile(std::size_t partialBytes)
{
    if (g_barFile.Failed()) {
        EndBars("error reading %s");
        return 0;
    }
    if (partialBytes > 0) {
        g_damage.EndsInsideARecord();
    }
    EndBars(nullptr);
    return 0;
}

// Hands the assembled bar on, unless it is implausible (then counted, and false). The bar is
// built on the stack and copied whole only once it passed. These helpers are inlined into the
// record loop so that the bar's fields stay in registers: a bar written field by field in
// memory and copied on as whole blocks waits for every write.
[[gnu::always_inline]] inline bool Deliver(const ReaderBar &bar, ReaderBar *out)
{
    if (!g_damage.Check(bar)) {
        return false;
    }
    std::memcpy(out, &bar, sizeof bar);
    ++g_barCount;
    return true;
}

DateSplit g_split;

[[gnu::always_inline]] inline void SetDate(ReaderBar &bar, int32_t date)
{
    g_split(date, bar.year, bar.month, bar.day);
    bar.date = date;
}

[[gnu::always_inline]] inline void SetPrices(ReaderBar &bar, uint32_t open, uint32_t high,
                                             uint32_t low, uint32_t close)
{
    bar.open = g_prices(open);
    bar.high = g_prices(high);
    bar.low = g_prices(low);
    bar.close = g_prices(close);
}

// A DTA extension byte holds two bits of each price, open in its top two bits down to close in
// its lowest: here they stand at bits 16 and 17 of the price they belong to, open and low in
// the low word, high and close in the high word, a look-up a price pair instead of shifts and
// masks a price.
constexpr std::array<uint64_t, 256> ExtensionBits(int firstShift)
{
    std::array<uint64_t, 256> bits{};
    for (uint32_t e = 0; e < 256; ++e) {
        bits[e] = uint64_t((e >> firstShift) & 3) << 16 | uint64_t((e >> (firstShift - 2)) & 3)
                                                              << 48;
    }
    return bits;
}
constexpr std::array<uint64_t, 256> kOpenHighBits = ExtensionBits(6);
constexpr std::array<uint64_t, 256> kLowCloseBits = ExtensionBits(2);

int ReadDtaBar(ReaderBar *out)
{
    ReaderBar bar{};
    for (int skipped = 0;; ++skipped) {
        if (skipped > kMaxSkippedRecords) {
            EndBars("error reading %s");
            return 0;
        }
        std::size_t left = 0;
        const unsigned char *r = g_barFile.Next(kDtaRecord, &left);
        if (r == nullptr) {
            return EndOfFile(left);
        }
        const float stored = MbfToFloat(r);
        if (r[4] == 9 || Le16(r + 11) == 0) {
            continue; // marked or empty
        }
        if (!(stored >= 1.0f)) {
            // Undated; a date before 1900 is stored below zero, and with its price it is a
            // damaged record, not a mark.
            if (stored <= -1.0f) {
                g_damage.Bad();
            }
            continue;
        }
        if (stored >= 1.0e8f) {
            g_damage.Bad(); // a date beyond eight digits
            continue;
        }
        SetDate(bar, int32_t(stored) + 19000000);
        uint32_t open = Le16(r + 5), high = Le16(r + 7), low = Le16(r + 9), close = Le16(r + 11);
        if (g_extension) {
            // Bits 16 and 17 of each price from byte 29, bits 18 and 19 from byte 31.
            const uint64_t openHigh = kOpenHighBits[r[29]] | kOpenHighBits[r[31]] << 2;
            const uint64_t lowClose = kLowCloseBits[r[29]] | kLowCloseBits[r[31]] << 2;
            open |= uint32_t(openHigh);
            high |= uint32_t(openHigh >> 32);
            low |= uint32_t(lowClose);
            close |= uint32_t(lowClose >> 32);
        }
        SetPrices(bar, open, high, low, close);
        if (g_volumeMode == 1) {
            bar.volume = int32_t(Le16(r + 23) | uint32_t(r[25]) << 16);
            bar.openInterest = int32_t(Le16(r + 26) | uint32_t(r[28]) << 16);
        } else {
            // 24-bit counts like the contract pair: a high byte of 0x80 and up is a large
            // volume, never a negative one.
            bar.volume = int32_t(Le16(r + 17) | uint32_t(r[19]) << 16);
            bar.openInterest = int32_t(Le16(r + 20) | uint32_t(r[22]) << 16);
        }
        if (!Deliver(bar, out)) {
            continue;
        }
        return 1;
    }
}

int ReadDt2Bar(ReaderBar *out)
{
    ReaderBar bar{};
    for (int skipped = 0;; ++skipped) {
        if (skipped > kMaxSkippedRecords) {
            EndBars("error reading %s");
            return 0;
        }
        std::size_t left = 0;
        const unsigned char *r = g_barFile.Next(kDt2Record, &left);
        if (r == nullptr) {
            return EndOfFile(left);
        }
        const int32_t date = int32_t(Le32(r));
        const uint32_t close = Le32(r + 20);
        if (r[52] == 9 || close == 0) {
            continue; // marked or empty
        }
        if (date <= 0) {
            if (date < 0) {
                g_damage.Bad(); // a price under a date below zero: damage, not a mark
            }
            continue;
        }
        SetDate(bar, date);
        SetPrices(bar, Le32(r + 8), Le32(r + 12), Le32(r + 16), close);
        const int volumeAt = g_volumeMode == 1 ? 36 : 44;
        bar.volume = int32_t(Le32(r + volumeAt));
        bar.openInterest = int32_t(Le32(r + volumeAt + 4));
        if (!Deliver(bar, out)) {
            continue;
        }
        return 1;
    }
}

// Text exports allocate nothing, so nothing can be thrown across the border.
const char *ItemText(int item, const char *format, const char *text)
{
    if (ItemAt(item) == nullptr) {
        g_text[0] = '\0';
        return g_text;
    }
    return FormatText(g_text, sizeof g_text, format, text);
}

} // namespace

extern "C" {

int ReadMaster(const char *folder, ReportCallback report)
{
    try {
        SetReportCallback(report);
        const std::string given = folder != nullptr ? folder : "";
        g_items.clear();
        g_folders.assign(1, std::string());
        g_folderLimitReported = false;
        g_visitedFolders.clear();
        struct stat info;
        if (::stat(FolderPath(given).c_str(), &info) == 0) {
            g_visitedFolders.insert({info.st_dev, info.st_ino});
        }
        WalkDataFolders(given);
        if (g_items.empty()) {
            ReportMessage("No records found\n%s", given.c_str());
            return 0;
        }
        std::stable_sort(g_items.begin(), g_items.end(), CompareCsiItems);
        return int(g_items.size());
    } catch (...) {
        return 0;
    }
}

const char *GetMenuLine(int flag)
{
    g_volumeMode = flag == 0 ? 1 : 2;
    return FormatText(g_text, sizeof g_text, "%d", g_openCode);
}

const char *GetName(int item)
{
    const CsiItem *p = ItemAt(item);
    ItemText(item, "%-40.40s", p ? p->name.c_str() : "");
    if (p != nullptr) {
        TrimTrailing(g_text, 40);
    }
    return g_text;
}

const char *GetSymbol(int item)
{
    const CsiItem *p = ItemAt(item);
    return ItemText(item, "%-8.8s", p ? p->symbol.c_str() : "");
}

const char *GetSymbolA(int item)
{
    return GetSymbol(item);
}

const char *GetKWSymbolA(int item)
{
    static const struct {
        const char *prefix;
        const char *keyword;
    } remap[] = {{"WB", "BP"}, {"WC", "CD"}, {"TY", "TT"}, {"TQ", "US"}, {"US2", "US"},
                 {"WY", "JY"}, {"WF", "SF"}, {"W2", "W"},  {"C2", "C"},  {"S2", "S"}};
    const CsiItem *p = ItemAt(item);
    if (p == nullptr) {
        g_text[0] = '\0';
        return g_text;
    }
    const char *keyword = nullptr;
    for (const auto &entry : remap) {
        if (p->symbol.compare(0, std::strlen(entry.prefix), entry.prefix) == 0) {
            keyword = entry.keyword;
        }
    }
    if (keyword != nullptr) {
        return FormatText(g_text, sizeof g_text, "%-2.2s", keyword);
    }
    return GetSymbol(item);
}

const char *GetContractMon(int item)
{
    const CsiItem *p = ItemAt(item);
    if (p == nullptr) {
        g_text[0] = '\0';
        return g_text;
    }
    const uint32_t v = p->contract % 10000;
    return FormatText(g_text, sizeof g_text, "%02u/%02u", v % 100, v / 100);
}

const char *GetFormat(int item)
{
    const CsiItem *p = ItemAt(item);
    const char letter[2] = {p ? p->period : '\0', '\0'};
    return ItemText(item, "%-1.1s", letter);
}

const char *GetFileName(int item)
{
    const CsiItem *p = ItemAt(item);
    return ItemText(item, "%s", FileBaseName(p ? p->record : 0).text);
}

// The opening once more, when the damage report reads a file rewritten meanwhile again.
static Opening g_opening;
// An opening made (until its CloseComm): the file may have been closed meanwhile, at the end of
// its data or by an opening once more that failed, and the bars held are still to come.
static bool g_opened = false;
static bool OpenAgain()
{
    return OpenComm(g_opening.folder.c_str(), g_opening.item) == 1;
}

int OpenComm(const char *folder, int item)
{
    try {
        // The folder is not read (each item knows its own): it is kept for the opening once more.
        g_opening.Keep(folder, item);
        g_barFile.Close();
        CsiItem *p = item >= 0 && item < int(g_items.size()) ? g_items[item].get() : nullptr;
        if (p == nullptr) {
            return 0;
        }
        g_openItem = item;
        const std::string &folder = g_folders.at(p->folderSlot);
        const std::string base = FileBaseName(p->record).text;
        g_barPath = FindFileNoCase(folder, base + ".DT2");
        g_dt2 = !g_barPath.empty();
        if (!g_dt2) {
            g_barPath = FindFileNoCase(folder, base + ".DTA");
            if (g_barPath.empty()) {
                g_barPath = JoinPath(folder, base + ".DTA");
            }
        }
        if (!g_barFile.Open(g_barPath)) {
            ReportMessage("Error reading\n%s", g_barPath.c_str());
            return 0;
        }
        g_extension = false;
        unsigned char header[kDt2Record];
        const std::size_t size = g_dt2 ? kDt2Record : kDtaRecord;
        if (g_barFile.Read(header, size) != size) {
            if (!g_damage.ToldACut(g_barPath, g_barFile)) {
                ReportMessage("Error reading\n%s", g_barPath.c_str());
            }
            g_barFile.Close();
            return 0;
        }
        if (!g_dt2) {
            g_extension = header[24] != 0;
        }
        if (p->code > 7 || p->code < -9) {
            p->code = 0;
        }
        g_openCode = p->code;
        g_prices.Start(CsiDconv, g_openCode);
        g_openVendor = p->vendor;
        g_barCount = 0;
        g_barsEnded = false;
        g_damage.Start(g_barPath, true, OpenAgain);
        g_damage.ReadsFrom(g_barFile);
        g_opened = true;
        return 1;
    } catch (...) {
        g_barFile.Close();
        return 0;
    }
}

int ReadComm(ReaderBar *bar)
{
    if (bar == nullptr || !g_opened) {
        return 0;
    }
    // One date-order loop per format, so that neither record loop carries the other's.
    if (g_dt2) {
        return g_damage.ReadInOrder(
            bar, [](ReaderBar *next) { return g_barsEnded ? 0 : ReadDt2Bar(next); });
    }
    return g_damage.ReadInOrder(bar,
                                [](ReaderBar *next) { return g_barsEnded ? 0 : ReadDtaBar(next); });
}

void CloseComm(void)
{
    if (!g_opened) {
        return;
    }
    g_opened = false;
    g_barFile.Close();
    g_damage.Close();
    // A file whose every record was damage has been told so already.
    if (g_barCount == 0 && !g_damage.Told()) {
        ReportMessage("No data bars found");
    }
}

int Rconv(int item, double price)
{
    const CsiItem *p = ItemAt(item);
    return p ? CsiRconv(p->code, price, p->symbol.c_str(), g_openVendor) : 0;
}

double Dconv(int item, double raw)
{
    const CsiItem *p = ItemAt(item);
    return p ? CsiDconv(p->code, raw) : 0.0;
}

} // extern "C"
