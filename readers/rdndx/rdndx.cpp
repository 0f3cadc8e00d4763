// Reader of older TC2000 folders: one .NDX file per symbol (a 48-byte header, then records of
// 6, 7 or 8 MBF singles), found through the symbol list BASENAME (files in a subfolder named by
// each symbol's first letter) or, without one, by scanning the folder.
#include "reader_common.h"
#include "record_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace varnak::readers;

namespace
{

constexpr std::size_t kCapacity = 10000;
constexpr std::size_t kHeader = 48;

struct NdxItem {
    char symbol[9] = {};
    std::string fileName; // scanned: the name the file has (its symbol may be cut)
    char name[24] = {};   // 22 name characters and the exchange code
};

std::vector<NdxItem> g_items;
std::string g_folder;
bool g_basenameMode = false;
InputFile g_file;
DamageReport g_damage;
DateSplit g_split;
int g_fields = 6;
char g_text[120];

const NdxItem *ItemAt(int item)
{
    return item >= 0 && item < int(g_items.size()) ? &g_items[item] : nullptr;
}

// The item's file: <first letter>/<symbol>.NDX in a BASENAME folder, <symbol>.NDX otherwise.
std::string ItemRelativePath(const NdxItem &item)
{
    const std::string file =
        item.fileName.empty() ? std::string(item.symbol) + ".NDX" : item.fileName;
    return g_basenameMode ? std::string(1, item.symbol[0]) + "/" + file : file;
}

std::string ItemPath(const NdxItem &item)
{
    const std::string relative = ItemRelativePath(item);
    const std::string found = FindPathNoCase(g_folder, relative);
    return found.empty() ? JoinPath(g_folder, relative) : found;
}

// The name from the first 23 header bytes; the symbol, padded to 10, when the name is blank
// (or, when scanning, empty or unreadable).
void ReadName(NdxItem &item, bool emptyToo)
{
    char padded[16];
    std::snprintf(padded, sizeof padded, "%-10.10s", item.symbol);
    std::snprintf(item.name, sizeof item.name, "%s", emptyToo ? padded : "");
    InputFile file;
    if (!file.Open(ItemPath(item))) {
        return;
    }
    char header[23] = {};
    const std::size_t n = file.Read(header, sizeof header);
    if (n > 0) {
        std::memcpy(item.name, header, n);
        item.name[n] = '\0';
    }
    if (item.name[0] == ' ' || (emptyToo && item.name[0] == '\0')) {
        std::snprintf(item.name, sizeof item.name, "%s", padded);
    }
}

// The symbol list: a count line, then one symbol per line. False when there is no list.
bool ListBasename()
{
    const std::string path = FindFileNoCase(g_folder, "BASENAME");
    InputFile file;
    std::string text;
    if (path.empty() || !file.Open(path) || !file.ReadAll(text, 1 << 24)) {
        return false;
    }
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        from = end + 1;
    }
    const long count = lines.empty() ? 0 : std::strtol(lines[0].c_str(), nullptr, 10);
    for (long k = 1; k <= count && k < long(lines.size()) && g_items.size() < kCapacity; ++k) {
        NdxItem item;
        std::snprintf(item.symbol, sizeof item.symbol, "%.8s", lines[std::size_t(k)].c_str());
        if (item.symbol[0] == '\0' || !IsRegularFile(ItemPath(item))) {
            continue;
        }
        ReadName(item, false);
        g_items.push_back(item);
    }
    return true;
}

void ScanFolder()
{
    for (const std::string &name : ListRegularFiles(g_folder, SIZE_MAX)) {
        if (!HasExtension(name, "NDX")) {
            continue;
        }
        if (g_items.size() == kCapacity) {
            ReportMessage("Too many files; the rest are not listed\n%s", g_folder.c_str());
            break;
        }
        NdxItem item;
        std::snprintf(item.symbol, sizeof item.symbol, "%.8s",
                      name.substr(0, name.find('.')).c_str());
        item.fileName = name;
        ReadName(item, true);
        g_items.push_back(item);
    }
}

// The next plausible bar of the open file, in file order: 1, or 0 at the end of the data. With
// kSix the records are the six fields of 24 bytes that most files have, and no open interest;
// else they have g_fields of at least 7. Only records of 7 or 8 fields (kInterest) hold the open
// interest, in the seventh: what a record of more holds there is not known.
template <bool kSix, bool kInterest> int ReadNextBar(ReaderBar *bar)
{
    if (bar == nullptr || !g_file.IsOpen()) {
        return 0;
    }
    const std::size_t size = kSix ? 24 : std::size_t(g_fields) * 4;
    // Built on the stack and copied whole once it passed.
    ReaderBar out{};
    for (int skipped = 0; skipped <= kMaxSkippedRecords; ++skipped) {
        std::size_t n = 0;
        const unsigned char *r = g_file.Next(size, &n);
        if (r == nullptr) {
            if (n > 0) {
                g_damage.EndsInsideARecord();
            }
            g_file.Close();
            return 0;
        }
        // The date, high, low and close, then the volume and open, decoded side by side.
        const Floats4 head = MbfToFloat4(r), tail = MbfToFloat2(r + 16);
        const float stored = head[0];
        // Undated records are passed over; a date beyond eight digits is damage, and so is a
        // date before 1900 (stored below zero) that carries a price.
        if (!(stored >= 1.0f)) {
            if (stored <= -1.0f && head[3] != 0.0f) {
                g_damage.Bad();
            }
            continue;
        }
        if (stored >= 1.0e8f) {
            g_damage.Bad();
            continue;
        }
        int32_t date = int32_t(stored);
        date += date < 401231 ? 20000000 : 19000000;
        out.date = date;
        g_split(date, out.year, out.month, out.day);
        out.time = 0;
        out.open = tail[1];
        out.high = head[1];
        out.low = head[2];
        out.close = head[3];
        out.volume = TruncFloatToInt32(tail[0]);
        out.openInterest = kInterest ? TruncFloatToInt32(MbfToFloat(r + 24)) : 0;
        if (!g_damage.Check(out)) {
            continue;
        }
        std::memcpy(bar, &out, sizeof out);
        return 1;
    }
    g_file.Close();
    return 0;
}

} // namespace

extern "C" {

int ReadMaster(const char *folder, ReportCallback report)
{
    try {
        SetReportCallback(report);
        g_items.clear();
        g_folder = folder != nullptr ? folder : "";
        g_basenameMode = true;
        if (!ListBasename()) {
            g_basenameMode = false;
            ScanFolder();
            if (g_items.empty()) {
                ReportMessage("No data found");
                return 0;
            }
        }
        std::stable_sort(g_items.begin(), g_items.end(), [](const NdxItem &a, const NdxItem &b) {
            return std::strncmp(a.symbol, b.symbol, sizeof a.symbol) <
                   0; // all 8 of the 10 compared
        });
        return int(g_items.size());
    } catch (...) {
        g_items.clear();
        return 0;
    }
}

const char *GetName(int item)
{
    const NdxItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-20.20s", p ? p->name : "");
}

const char *GetSymbol(int item)
{
    const NdxItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-6.6s", p ? p->symbol : "");
}

const char *GetSymbolA(int item)
{
    return GetSymbol(item);
}

const char *GetContractMon(int /*item*/)
{
    return FormatText(g_text, sizeof g_text, "%5s", "    ");
}

const char *GetFormat(int /*item*/)
{
    return FormatText(g_text, sizeof g_text, "%-1.1s", "D");
}

const char *GetMenuLine(int /*item: this reader has no menu lines*/)
{
    return g_text;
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
        // The folder is not read (the listed one is kept): it is kept for the opening once more.
        g_opening.Keep(folder, item);
        g_file.Close();
        const NdxItem *p = ItemAt(item);
        if (p == nullptr) {
            return 0;
        }
        const std::string path = ItemPath(*p);
        if (!g_file.Open(path)) {
            return 0;
        }
        unsigned char header[kHeader];
        // The size of the file that is open: another file may stand under its name by now.
        const long long size = g_file.Size();
        if (g_file.Read(header, kHeader) != kHeader || size < 0) {
            g_damage.ToldACut(path, g_file);
            g_file.Close();
            return 0;
        }
        const long long rest = size - static_cast<long long>(kHeader);
        g_fields = rest % 24 == 0 ? 6 : rest % 28 == 0 ? 7 : rest % 32 == 0 ? 8 : header[26];
        // A record without the open field is no record of this format.
        if (g_fields < 6) {
            g_file.Close();
            return 0;
        }
        g_damage.Start(path, true, OpenAgain);
        g_damage.ReadsFrom(g_file);
        return 1;
    } catch (...) {
        g_file.Close();
        return 0;
    }
}

int ReadComm(ReaderBar *bar)
{
    if (bar == nullptr) {
        return 0;
    }
    if (g_fields == 6) {
        return g_damage.ReadInOrder(bar, [](ReaderBar *b) { return ReadNextBar<true, false>(b); });
    }
    return g_fields <= 8
               ? g_damage.ReadInOrder(bar, [](ReaderBar *b) { return ReadNextBar<false, true>(b); })
               : g_damage.ReadInOrder(bar,
                                      [](ReaderBar *b) { return ReadNextBar<false, false>(b); });
}

void CloseComm(void)
{
    g_file.Close();
    g_damage.Close();
}

int Rconv(int /*item*/, double price)
{
    return DecimalRconv(2, price);
}

double Dconv(int /*item*/, double raw)
{
    return DecimalDconv(2, raw);
}

} // extern "C"
