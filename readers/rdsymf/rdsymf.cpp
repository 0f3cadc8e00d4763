// Reader of per-symbol folders: one file of 28-byte bar records per symbol and period, named
// <symbol>.<period>: D, W or M (any letter case) for daily, weekly and monthly bars, a number
// for intraday bars, whose dates are seconds since 1970. The files hold float prices and no
// price code: an item's price units are the decimal places its own prices carry.
#include "reader_common.h"
#include "record_fields.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace varnak::readers;

namespace
{

constexpr std::size_t kCapacity = 5000;
constexpr std::size_t kRecord = 28;

struct SymfItem {
    std::string fileName; // the name the file has, for opening
    char base[14] = {};   // the name before its first '.', first 13 characters
    char extension[4] = {};
    int places = -1; // decimal places of the item's prices; -1 until its file was read
};

std::vector<SymfItem> g_items;
int g_openItem = -1;
DecimalPlaces g_places;
std::string g_folder;
InputFile g_file;
std::string g_path;
DamageReport g_damage;
DayDates g_days;   // the dates of the intraday records' days
DateSplit g_split; // the daily records' dates
bool g_intraday = false;
char g_text[120];   // GetName, GetSymbolA
char g_symbol[120]; // GetSymbol, GetKWSymbolA, GetContractMon, GetMenuLine

const SymfItem *ItemAt(int item)
{
    return item >= 0 && item < int(g_items.size()) ? &g_items[item] : nullptr;
}

bool Listed(const SymfItem &item)
{
    const char *e = item.extension;
    const bool period = e[0] != '\0' && e[1] == '\0' && std::strchr("DMWdmw", e[0]) != nullptr;
    return period || std::isdigit(static_cast<unsigned char>(e[0]));
}

char FormatLetter(const SymfItem &item)
{
    // Files copied from Windows come in any letter case: "cl.d" is as daily as "CL.D".
    const char c = char(std::toupper(static_cast<unsigned char>(item.extension[0])));
    return c == 'D' || c == 'M' || c == 'W' ? c : 'I';
}

bool CompareItems(const SymfItem &a, const SymfItem &b)
{
    const int byName = std::strncmp(a.base, b.base, 13);
    if (byName != 0) {
        return byName < 0;
    }
    return std::strncmp(a.extension, b.extension, 3) < 0;
}

uint32_t Le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float LeFloat(const unsigned char *p)
{
    const uint32_t bits = Le32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The prices of a record, unless they are damage.
void SeePrices(DecimalPlaces &places, const unsigned char *record)
{
    const float high = LeFloat(record + 8), low = LeFloat(record + 12);
    if (!(high >= low)) {
        return;
    }
    for (int at = 4; at <= 16; at += 4) {
        if (!(std::fabs(LeFloat(record + at)) < 1.0e9f)) {
            return;
        }
    }
    places.See(LeFloat(record + 4), high, low, LeFloat(record + 16));
}

// The decimal places of an item whose file has not been read through yet: read from the file
// once (a file that cannot be read gives two).
int PlacesOf(SymfItem &item)
{
    if (item.places >= 0) {
        return item.places;
    }
    DecimalPlaces places;
    InputFile file;
    std::string path = FindFileNoCase(g_folder, item.fileName);
    if (!path.empty() && file.Open(path)) {
        unsigned char r[kRecord];
        while (file.Read(r, kRecord) == kRecord) {
            SeePrices(places, r);
        }
        item.places = places.Places();
    } else {
        item.places = 2;
    }
    return item.places;
}

} // namespace

extern "C" {

int ReadMaster(const char *folder, ReportCallback report)
{
    try {
        SetReportCallback(report);
        g_folder = folder != nullptr ? folder : "";
        g_items.clear();
        g_openItem = -1;
        bool truncated = false;
        for (const std::string &name : ListRegularFiles(g_folder, SIZE_MAX)) {
            const std::size_t dot = name.find('.');
            if (dot == std::string::npos) {
                continue;
            }
            SymfItem item;
            item.fileName = name;
            std::snprintf(item.base, sizeof item.base, "%.13s", name.substr(0, dot).c_str());
            std::snprintf(item.extension, sizeof item.extension, "%.3s", name.c_str() + dot + 1);
            if (!Listed(item)) {
                continue;
            }
            if (g_items.size() == kCapacity) {
                truncated = true;
                break;
            }
            g_items.push_back(std::move(item));
        }
        if (truncated) {
            ReportMessage("Too many files; the rest are not listed\n%s", g_folder.c_str());
        }
        std::stable_sort(g_items.begin(), g_items.end(), CompareItems);
        return int(g_items.size());
    } catch (...) {
        g_items.clear();
        return 0;
    }
}

const char *GetName(int item)
{
    const SymfItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-13.13s", p ? p->base : "");
}

const char *GetSymbol(int item)
{
    const SymfItem *p = ItemAt(item);
    FormatText(g_symbol, sizeof g_symbol, "%-6.6s", p ? p->base : "");
    // Ended at the first blank after the first character: the padding goes.
    if (char *blank = g_symbol[0] != '\0' ? std::strchr(g_symbol + 1, ' ') : nullptr) {
        *blank = '\0';
    }
    return g_symbol;
}

// The whole symbol: the item line and the chart's file names carry "CL", not "C".
const char *GetSymbolA(int item)
{
    return FormatText(g_text, sizeof g_text, "%s", GetSymbol(item));
}

const char *GetKWSymbolA(int item)
{
    return GetSymbol(item);
}

const char *GetContractMon(int /*item*/)
{
    return FormatText(g_symbol, sizeof g_symbol, "%4s", " ");
}

const char *GetFormat(int item)
{
    const SymfItem *p = ItemAt(item);
    g_text[0] = p ? FormatLetter(*p) : '\0';
    g_text[1] = '\0';
    return g_text;
}

const char *GetMenuLine(int item)
{
    const SymfItem *p = ItemAt(item);
    if (p == nullptr) {
        g_symbol[0] = '\0';
        return g_symbol;
    }
    char name[16];
    std::snprintf(name, sizeof name, "%-13.13s", p->base);
    return FormatText(g_symbol, sizeof g_symbol, "%-20.20s     %c %.22s%.8s.%.3s", name,
                      FormatLetter(*p), g_folder.c_str(), p->base, p->extension);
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
        const SymfItem *p = ItemAt(item);
        if (p == nullptr) {
            return 0;
        }
        const std::string given = folder != nullptr ? folder : "";
        g_path = FindFileNoCase(given, p->fileName);
        if (g_path.empty()) {
            g_path = JoinPath(given, p->fileName);
        }
        if (!g_file.Open(g_path)) {
            const char *cause = g_file.NotRegular() ? "not a regular file" : std::strerror(errno);
            ReportMessage("%s: %s\n", g_path.c_str(), cause);
            return 0;
        }
        g_intraday = FormatLetter(*p) == 'I';
        g_openItem = item;
        g_places = DecimalPlaces();
        g_damage.Start(g_path, true, OpenAgain);
        g_damage.ReadsFrom(g_file);
        return 1;
    } catch (...) {
        g_file.Close();
        return 0;
    }
}

} // extern "C"

// The next plausible bar of the open file, in file order: 1, or 0 at the end of the data. One
// instance for intraday files and one for daily ones, so the record loop tests no kind.
template <bool kIntraday> static int ReadNextBar(ReaderBar *bar)
{
    if (bar == nullptr || !g_file.IsOpen()) {
        return 0;
    }
    // Built on the stack and copied whole once it passed.
    ReaderBar out{};
    for (int skipped = 0;; ++skipped) {
        std::size_t n = 0;
        const unsigned char *r = skipped <= kMaxSkippedRecords ? g_file.Next(kRecord, &n) : nullptr;
        if (r == nullptr) {
            if (skipped > kMaxSkippedRecords || g_file.Failed()) {
                ReportMessage("%s: read error\n", g_path.c_str());
            } else {
                if (n > 0) {
                    g_damage.EndsInsideARecord();
                }
                if (g_openItem >= 0 && g_openItem < int(g_items.size())) {
                    // The whole file went by: its prices tell the item's decimal places.
                    g_items[std::size_t(g_openItem)].places = g_places.Places();
                }
            }
            g_file.Close();
            return 0;
        }
        const int32_t stored = int32_t(Le32(r));
        if (kIntraday) {
            // Seconds since 1970 in UTC, split by arithmetic: the C library's conversion takes
            // a lock and looks at the time zone at every bar.
            const int64_t seconds = stored;
            const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
            const int64_t inDay = seconds - days * 86400;
            int year, month, day;
            out.date = g_days(days, year, month, day);
            if (out.date <= 0 || out.date > 99991231) {
                g_damage.Bad();
                continue;
            }
            out.year = year;
            out.month = month;
            out.day = day;
            out.time = int32_t(inDay / 3600 * 100 + inDay % 3600 / 60);
        } else {
            const int64_t date = int64_t(stored) + 19000000;
            // A stored value beyond any date is damage, passed over and counted.
            if (date <= 0 || date > 99991231) {
                g_damage.Bad();
                continue;
            }
            out.date = int32_t(date);
            g_split(out.date, out.year, out.month, out.day);
            out.time = 0;
        }
        out.open = LeFloat(r + 4);
        out.high = LeFloat(r + 8);
        out.low = LeFloat(r + 12);
        out.close = LeFloat(r + 16);
        out.volume = int32_t(Le32(r + 20));
        out.openInterest = 0;
        if (!g_damage.Check(out)) {
            continue;
        }
        // A bar that passed the check has the prices SeePrices looks for.
        g_places.See(out.open, out.high, out.low, out.close);
        std::memcpy(bar, &out, sizeof out);
        return 1;
    }
}

// What orders a record's bar among the others for the look at the file's date order: the
// stored day number of a daily record, the minute since 1970 of an intraday one (its bar's date
// and hhmm time rise with it).
template <bool kIntraday> static int64_t RecordMoment(const unsigned char *r)
{
    const int64_t stored = int32_t(Le32(r));
    return kIntraday ? (stored >= 0 ? stored : stored - 59) / 60 : stored;
}

extern "C" {

int ReadComm(ReaderBar *bar)
{
    if (bar == nullptr) {
        return 0;
    }
    return g_intraday ? g_damage.ReadInOrder(
                            bar, [](ReaderBar *b) { return ReadNextBar<true>(b); }, g_file, kRecord,
                            RecordMoment<true>)
                      : g_damage.ReadInOrder(
                            bar, [](ReaderBar *b) { return ReadNextBar<false>(b); }, g_file,
                            kRecord, RecordMoment<false>);
}

void CloseComm(void)
{
    g_file.Close();
    g_damage.Close();
}

int Rconv(int item, double price)
{
    try {
        return item >= 0 && item < int(g_items.size())
                   ? DecimalRconv(PlacesOf(g_items[std::size_t(item)]), price)
                   : TruncToInt32(price);
    } catch (...) {
        return 0;
    }
}

double Dconv(int item, double raw)
{
    try {
        return item >= 0 && item < int(g_items.size())
                   ? DecimalDconv(PlacesOf(g_items[std::size_t(item)]), raw)
                   : raw;
    } catch (...) {
        return 0.0;
    }
}

} // extern "C"
