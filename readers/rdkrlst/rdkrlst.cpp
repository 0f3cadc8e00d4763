// Reader of KR futures folders: one ???????.PRO file of 26-byte daily records per contract, and
// KRMASTER.LST in the program folder naming each two-letter market and its price code.
#include "reader_common.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

using namespace varnak::readers;

namespace
{

constexpr std::size_t kCapacity = 50000;
// A 16-bit day number and six 4-byte floats: four prices, volume and open interest.
constexpr std::size_t kRecord = 26;

struct Market {
    char symbol[3] = {};
    std::string name; // 33 characters as the list has them
    int code = 0;
};

// One contract file with the name, symbol and price code copied from its market.
struct KrItem {
    std::string name;
    char symbol[3] = {};
    std::string fileName;
    int code = 0;
};

std::vector<Market> g_markets;
std::vector<KrItem> g_items;
// Set by ReadMaster and used by OpenComm, so a folder has to be listed before its items can be
// opened.
std::string g_folder;
InputFile g_file;
std::string g_path;
DamageReport g_damage;
// Price code of the item opened last; code 4 makes ReadNextBar scale the prices.
int g_openCode = 0;
// Shared by the functions that return text: each call overwrites the text returned before.
char g_text[122];
// Day 1 of a file is 1983-01-01.
const int64_t g_origin = DaysFromCivil(1983, 1, 1) - 1;
DayDates g_dates;

const KrItem *ItemAt(int item)
{
    return item >= 0 && item < int(g_items.size()) ? &g_items[item] : nullptr;
}

// One market line: symbol in 0-1, name in 4-36, the code as decimal text from 48 on. Missing
// fields of a short line are blank (the name) or 0 (the code).
Market ParseMarket(const std::string &line)
{
    Market m;
    std::snprintf(m.symbol, sizeof m.symbol, "%.2s", line.c_str());
    m.name = line.size() > 4 ? line.substr(4, 33) : std::string();
    if (line.size() > 48) {
        // Leading blanks are skipped and reading stops at the first character that is no digit;
        // without digits the code is 0.
        m.code = int(std::strtol(line.c_str() + 48, nullptr, 10));
    }
    return m;
}

// "???????.PRO" as Windows matches it: a name of one to seven characters before ".PRO".
bool IsContractFile(const std::string &name)
{
    return name.size() >= 5 && name.size() <= 11 && HasExtension(name, "PRO");
}

// The bits are assembled from bytes and then copied into the float, so alignment and the machine's
// byte order do not matter.
float LeFloat(const unsigned char *p)
{
    const uint32_t bits =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

extern "C" {

// The market list must be read before the folder, because a file is listed only if its market is
// known. Without the list the result is 0 and the folder is not looked at.
int ReadMaster(const char *folder, ReportCallback report)
{
    try {
        SetReportCallback(report);
        g_markets.clear();
        g_items.clear();
        const std::string programFolder = ProgramFolder();
        std::string listPath = FindFileNoCase(programFolder, "KRMASTER.LST");
        if (listPath.empty()) {
            listPath = JoinPath(programFolder, "KRMASTER.LST");
        }
        InputFile list;
        std::string text;
        if (!list.Open(listPath) || !list.ReadAll(text, 1 << 24)) {
            ReportMessage("ERROR: %s not found", listPath.c_str());
            return 0;
        }
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t end = text.find_first_of("\r\n", from);
            if (end == std::string::npos) {
                end = text.size();
            }
            // Skips blank lines and the empty piece inside a line ending of two characters.
            if (end > from) {
                g_markets.push_back(ParseMarket(text.substr(from, end - from)));
            }
            from = end + 1;
        }
        g_folder = folder != nullptr ? folder : "";
        bool tooMany = false;
        for (const std::string &name : ListRegularFiles(g_folder, SIZE_MAX)) {
            if (!IsContractFile(name)) {
                continue;
            }
            const auto market =
                std::find_if(g_markets.begin(), g_markets.end(), [&name](const Market &m) {
                    // The first two characters of the file name select the market, in either case;
                    // the first match in the list wins.
                    return ::strncasecmp(m.symbol, name.c_str(), 2) == 0;
                });
            if (market == g_markets.end()) {
                continue;
            }
            // Files without a market have been passed over by now and do not count towards the
            // limit.
            if (g_items.size() == kCapacity) {
                tooMany = true;
                break;
            }
            KrItem item;
            item.name = market->name;
            std::memcpy(item.symbol, market->symbol, sizeof item.symbol);
            item.fileName = name;
            item.code = market->code;
            g_items.push_back(std::move(item));
        }
        if (tooMany) {
            ReportMessage("Too many files; the rest are not listed\n%s", g_folder.c_str());
        }
        std::stable_sort(g_items.begin(), g_items.end(), [](const KrItem &a, const KrItem &b) {
            // Only 13 characters of the name are compared. The contracts of one market are
            // therefore equal here, and the stable sort keeps them in the order of the folder
            // listing.
            return std::strncmp(a.name.c_str(), b.name.c_str(), 13) < 0;
        });
        return int(g_items.size());
    } catch (...) {
        g_items.clear();
        return 0;
    }
}

// An unknown item gives an empty text.
const char *GetName(int item)
{
    const KrItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%s", p ? p->name.c_str() : "");
}

const char *GetSymbol(int item)
{
    const KrItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%s", p ? p->symbol : "");
}

const char *GetSymbolA(int item)
{
    return GetSymbol(item);
}

// Symbols outside the table come back unchanged through GetSymbol, which also covers an unknown
// item with an empty text.
const char *GetKWSymbolA(int item)
{
    static const char *const table[][2] = {{"C-", "C "}, {"W-", "W "}, {"O-", "O "},
                                           {"WB", "BP"}, {"WC", "CD"}, {"TY", "TT"},
                                           {"TQ", "US"}, {"WY", "JY"}, {"WF", "SF"}};
    const KrItem *p = ItemAt(item);
    if (p != nullptr) {
        for (const auto &entry : table) {
            if (std::strncmp(p->symbol, entry[0], 2) == 0) {
                return FormatText(g_text, sizeof g_text, "%-2.2s", entry[1]);
            }
        }
    }
    return GetSymbol(item);
}

// What follows the two market letters in the file name, extension included: SPH99.PRO gives
// H99.PRO.
const char *GetContractMon(int item)
{
    const KrItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%s",
                      p && p->fileName.size() > 2 ? p->fileName.c_str() + 2 : "");
}

const char *GetFormat(int item)
{
    return FormatText(g_text, sizeof g_text, "%s", ItemAt(item) ? "D" : "");
}

// The name is not padded here, so the column of the 'D' depends on its length.
const char *GetMenuLine(int item)
{
    const KrItem *p = ItemAt(item);
    if (p == nullptr) {
        g_text[0] = '\0';
        return g_text;
    }
    return FormatText(g_text, sizeof g_text, "%s   %c ", p->name.c_str(), 'D');
}

// The opening once more, when the damage report reads a file rewritten meanwhile again.
static Opening g_opening;
// Given to g_damage in OpenComm; it repeats the opening with the item kept there.
static bool OpenAgain()
{
    return OpenComm(g_opening.folder.c_str(), g_opening.item) == 1;
}

// Returns 1 when ReadComm can start, else 0. The previous file is closed first, so a failed
// opening leaves none open.
int OpenComm(const char *folder, int item)
{
    try {
        // The folder is not read (the listed one is kept): it is kept for the opening once more.
        g_opening.Keep(folder, item);
        g_file.Close();
        const KrItem *p = ItemAt(item);
        if (p == nullptr) {
            return 0;
        }
        // Copied so that ReadNextBar needs no look at the item list.
        g_openCode = p->code;
        g_path = FindFileNoCase(g_folder, p->fileName);
        if (g_path.empty()) {
            g_path = JoinPath(g_folder, p->fileName);
        }
        if (!g_file.Open(g_path)) {
            ReportMessage("Error opening file %s", g_path.c_str());
            return 0;
        }
        g_damage.Start(g_path, true, OpenAgain);
        g_damage.ReadsFrom(g_file);
        // Each opening starts with a fresh date converter.
        g_dates = DayDates();
        return 1;
    } catch (...) {
        g_file.Close();
        return 0;
    }
}

// The next plausible bar of the open file, in file order: 1, or 0 at the end of the data.
static int ReadNextBar(ReaderBar *bar)
{
    if (bar == nullptr || !g_file.IsOpen()) {
        return 0;
    }
    // Built on the stack and copied whole once it passed.
    ReaderBar out{};
    for (int skipped = 0;; ++skipped) {
        std::size_t n = 0;
        // Past the limit no further record is fetched; the null pointer leads to the same exit as
        // a failed read, with the same message.
        const unsigned char *r = skipped <= kMaxSkippedRecords ? g_file.Next(kRecord, &n) : nullptr;
        if (r == nullptr) {
            if (skipped > kMaxSkippedRecords || g_file.Failed()) {
                ReportMessage("Error reading file %s", g_path.c_str());
            } else if (n > 0) {
                // Bytes were left over, but too few for a whole record.
                g_damage.EndsInsideARecord();
            }
            // Closing here makes later calls return 0 at the first test, without a second message.
            g_file.Close();
            return 0;
        }
        // The day number is signed: 0 is 1982-12-31 and 0xFFFF, read as -1, is the day before
        // that.
        const int16_t day = int16_t(uint16_t(r[0] | r[1] << 8));
        const int32_t date = g_dates(g_origin + day);
        out.date = date;
        // 19990315 splits into 1999, then 315 / 100 = 3, then 15.
        out.year = date / 10000;
        out.month = (date % 10000) / 100;
        out.day = date % 100;
        out.time = 0;
        float prices[4];
        for (int k = 0; k < 4; ++k) {
            prices[k] = LeFloat(r + 2 + 4 * k);
            // With code 4 a stored 0.625 becomes 62.5. This comes before the check, which
            // therefore sees the prices as the caller will.
            if (g_openCode == 4) {
                prices[k] *= 100.0f; // stored in hundreds
            }
        }
        out.open = prices[0];
        out.high = prices[1];
        out.low = prices[2];
        out.close = prices[3];
        // Volume and open interest are stored as floats too and lose any fraction here.
        out.volume = TruncToInt32(LeFloat(r + 18));
        out.openInterest = TruncToInt32(LeFloat(r + 22));
        // A rejected record counts as skipped and the loop goes on; the caller's bar is not
        // touched.
        if (!g_damage.Check(out)) {
            continue;
        }
        std::memcpy(bar, &out, sizeof out);
        return 1;
    }
}

int ReadComm(ReaderBar *bar)
{
    if (bar == nullptr) {
        return 0;
    }
    // Bars go through g_damage, which gets ReadNextBar as the source to draw them from.
    return g_damage.ReadInOrder(bar, [](ReaderBar *b) { return ReadNextBar(b); });
}

void CloseComm(void)
{
    g_file.Close();
    g_damage.Close();
}

// The code comes from the market list, so this works right after ReadMaster, without an opening.
// An unknown item is converted with code 0.
int Rconv(int item, double price)
{
    const KrItem *p = ItemAt(item);
    return KrRconv(p ? p->code : 0, price);
}

double Dconv(int item, double raw)
{
    const KrItem *p = ItemAt(item);
    return KrDconv(p ? p->code : 0, raw);
}

} // extern "C"
