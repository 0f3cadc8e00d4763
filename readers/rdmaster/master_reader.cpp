// Reader of MASTER folders: a MASTER file of 53-byte security records, one F<n>.DAT price file
// of MBF singles per security and a description F<n>.DOP (or ALLDATA.DOP) naming its fields.
// Built twice: as rdmaster, and with VARNAK_MSEXP as rdmsexp (the CSI export variant, which
// takes its symbols from the MASTER record and reads dates in another century window).
#include "reader_common.h"
#include "record_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef VARNAK_MSEXP
#define VARNAK_MSEXP 0
#endif

using namespace varnak::readers;

namespace
{

constexpr bool kExport = VARNAK_MSEXP != 0;

// rdmaster shows its failures in "Data Error" boxes of its own; the export variant reports
// through the host's callback.
template <typename... A> void Complain(const char *format, A... args)
{
    if (kExport) {
        ReportMessage(format, args...);
    } else {
        ReportDataError(format, args...);
    }
}
constexpr std::size_t kMasterRecord = 53;
constexpr int kCapacity = kExport ? 1000 : 1002;
// The name compared by the sort: 16 characters here, 11 in the export variant.
constexpr std::size_t kSortNameLength = kExport ? 11 : 16;
// Stored dates whose yy part is at most this are of the 2000s.
constexpr int32_t kCenturyPivot = kExport ? 20 : 40;

const char kDefaultDescription[] = "\"DATE\",0,0\r\n"
                                   "\"OPEN\",5,5\r\n"
                                   "\"HIGH\",5,5\r\n"
                                   "\"LOW\",5,5\r\n"
                                   "\"CLOSE\",5,5\r\n"
                                   "\"VOL\",0,0\r\n"
                                   "\"OI\",0,0\r\n";

struct MasterItem {
    unsigned char record[kMasterRecord];
    int code = 0; // ConversionCode: 0 until the item is opened
};

enum Column { kDate, kTime, kOpen, kHigh, kLow, kClose, kVol, kOi, kColumns };
const char *const kColumnNames[kColumns] = {"DATE", "TIME",  "OPEN", "HIGH",
                                            "LOW",  "CLOSE", "VOL",  "OI"};

std::vector<MasterItem> g_items;
InputFile g_priceFile;
std::string g_pricePath;
DamageReport g_damage;
int g_recordLength = 0;
int g_fieldCount = 0;
int g_columns[kColumns];
// The field of each column the open item's records give (-1: none), from g_columns: the first
// g_fieldCount columns of the description that it holds.
int g_taken[kColumns];
int g_priceCode = 0; // of the description read last
// Whether the open item's records give the seven columns of the default description, each in
// its own field in that order (date, open, high, low, close, volume, open interest), and no
// time.
bool g_seven = false;
DateSplit g_split;
char g_text[120];

const MasterItem *ItemAt(int item)
{
    return item >= 0 && item < int(g_items.size()) ? &g_items[item] : nullptr;
}

const char *EmptyText()
{
    g_text[0] = '\0';
    return g_text;
}

// The 16-character name of a record, blank-padded (text exports allocate nothing, so nothing
// can be thrown across the border).
struct PaddedName {
    char text[17];
    explicit PaddedName(const unsigned char *record)
    {
        char name[17];
        std::memcpy(name, record + 7, 16);
        name[16] = '\0';
        std::snprintf(text, sizeof text, "%-16.16s", name);
    }
};

bool CompareItems(const MasterItem &a, const MasterItem &b)
{
    const signed char pa = static_cast<signed char>(a.record[33]);
    const signed char pb = static_cast<signed char>(b.record[33]);
    if (pa != pb) {
        return pa < pb;
    }
    char na[17], nb[17];
    std::memcpy(na, a.record + 7, 16);
    std::memcpy(nb, b.record + 7, 16);
    na[16] = nb[16] = '\0';
    return std::strncmp(na, nb, kSortNameLength) < 0;
}

// "F<n>.DAT" and "F<n>.DOP".
std::string NumberedName(int fileNumber, const char *extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "F%d.%s", fileNumber, extension);
    return name;
}

std::string MasterPath(const std::string &folder)
{
    std::string path = FindFileNoCase(folder, "MASTER");
    return path.empty() ? JoinPath(folder, "MASTER") : path;
}

// Writes the default description into a folder that has none; false when it could not be
// written (the caller reports, or stays silent where the folder is only being listed).
bool WriteDefaultDescription(const std::string &path)
{
    return WriteNewFile(path, std::string(kDefaultDescription, sizeof kDefaultDescription - 1));
}

// The message for a data file that could not be opened: a path that is there but is no regular
// file (a folder, a device) is a read error, not a missing file.
void ReportOpenFailure(const InputFile &file, const std::string &path)
{
    Complain(file.NotRegular() ? "Error reading\n%s" : "File not found\n%s", path.c_str());
}

// One description line: the column name (the characters after the first up to the one before
// the first comma, at most 20) and the two numbers that follow.
struct DescriptionLine {
    std::string name;
    long first = 0;
    long second = 0;
};

DescriptionLine ParseDescriptionLine(const std::string &line)
{
    DescriptionLine out;
    const std::size_t comma = line.find(',');
    const std::size_t end = comma == std::string::npos ? line.size() : comma;
    if (end >= 2) {
        out.name = line.substr(1, std::min<std::size_t>(end - 2, 20));
    }
    auto number = [&line](std::size_t from, std::size_t &next) {
        const std::size_t stop = std::min(line.find(',', from), line.size());
        next = stop;
        return std::strtol(line.substr(from, std::min<std::size_t>(stop - from, 10)).c_str(),
                           nullptr, 10);
    };
    if (comma != std::string::npos) {
        std::size_t next = comma;
        out.first = number(comma + 1, next);
        if (next < line.size()) {
            out.second = number(next + 1, next);
        }
    }
    return out;
}

std::vector<std::string> DescriptionLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Finds and parses the description of file number n; false after the reader's message.
bool ReadDescription(const std::string &folder, int fileNumber)
{
    std::string path = FindFileNoCase(folder, NumberedName(fileNumber, "DOP"));
    if (path.empty()) {
        path = FindFileNoCase(folder, "ALLDATA.DOP");
    }
    if (path.empty()) {
        const std::string allData = JoinPath(folder, "ALLDATA.DOP");
        if (!kExport) {
            ReportDataError("No DOP file found\n%s", allData.c_str());
            return false;
        }
        if (!WriteDefaultDescription(allData)) {
            ReportMessage("no DOP files found on \n%s", allData.c_str());
            return false;
        }
        path = allData;
    }
    InputFile file;
    std::string text;
    if (!file.Open(path) || !file.ReadAll(text, 1 << 20)) {
        if (kExport) {
            ReportMessage("no DOP files found on \n%s", path.c_str());
        } else {
            ReportDataError("No DOP file found\n%s", path.c_str());
        }
        return false;
    }
    std::fill(std::begin(g_columns), std::end(g_columns), -1);
    // Each description stands alone: one without a CLOSE line gives the default code, never the
    // code of the item opened before it.
    g_priceCode = 0;
    const std::vector<std::string> lines = DescriptionLines(text);
    for (int k = 1; k <= g_fieldCount && k <= int(lines.size()); ++k) {
        const DescriptionLine line = ParseDescriptionLine(lines[k - 1]);
        for (int c = 0; c < kColumns; ++c) {
            if (line.name == kColumnNames[c] && g_columns[c] < 0) {
                g_columns[c] = k - 1;
            }
        }
        if (line.name == "CLOSE") {
            g_priceCode = int(line.first);
            if (line.second != 0) {
                g_priceCode = int(line.second);
            }
        }
    }
    return true;
}

// The next plausible bar of the open file, in file order: 1, or 0 at the end of the data. With
// kSeven the records hold the seven fields of the default description in its order (see
// g_seven) and are decoded side by side; any other layout is read column by column.
template <bool kSeven> int ReadNextBar(ReaderBar *bar)
{
    if (bar == nullptr || !g_priceFile.IsOpen()) {
        return 0;
    }
    // Built on the stack and copied whole once it passed.
    ReaderBar out{};
    for (int skipped = 0;; ++skipped) {
        // A short read ends the data (a partial last record is told as damage); a read error,
        // or a run of records that are all empty or undated beyond any real file, is reported.
        std::size_t n = 0;
        const unsigned char *record = skipped <= kMaxSkippedRecords
                                          ? g_priceFile.Next(std::size_t(g_recordLength), &n)
                                          : nullptr;
        if (record == nullptr) {
            if (skipped > kMaxSkippedRecords || g_priceFile.Failed()) {
                Complain("Error reading\n%s", g_pricePath.c_str());
            } else if (n > 0) {
                g_damage.EndsInsideARecord();
            }
            g_priceFile.Close();
            return 0;
        }
        float date, open, high, low, close, volume, openInterest;
        if (kSeven) {
            // Date, open, high and low, then low, close, volume and open interest: the record
            // is at least 28 bytes long.
            Floats4 head = MbfToFloat4(record), tail = MbfToFloat4(record + 12);
            // An empty day: every field but the date is 0.
            if (head[1] == 32767.0f) {
                head = Floats4{head[0], 0.0f, 0.0f, 0.0f};
                tail = Floats4{};
            }
            date = head[0];
            open = head[1];
            high = head[2];
            low = head[3];
            close = tail[1];
            volume = tail[2];
            openInterest = tail[3];
        } else {
            // An empty day: every field but the date is 0.
            const bool empty = g_recordLength >= 8 && MbfToFloat(record + 4) == 32767.0f;
            // Each value on its own, not through an array: a bar's values stored one by one
            // and read back together wait for the stores on every record.
            auto value = [record, empty](Column c) {
                const int field = g_taken[c];
                return field < 0 || (empty && field >= 1) ? 0.0f : MbfToFloat(record + 4 * field);
            };
            date = value(kDate);
            open = value(kOpen);
            high = value(kHigh);
            low = value(kLow);
            close = value(kClose);
            volume = value(kVol);
            openInterest = value(kOi);
        }
        if (!(date >= 1.0f)) {
            // Undated; a date before 1900 is stored below zero, and with its close it is a
            // damaged record, not a mark.
            if (date <= -1.0f && close != 0.0f) {
                g_damage.Bad();
            }
            continue;
        }
        if (date >= 1.0e8f) {
            g_damage.Bad(); // a date beyond eight digits
            continue;
        }
        // A yy part of at most the pivot is of the 2000s (the stored date is positive here).
        int32_t ymd = int32_t(date);
        ymd += ymd < (kCenturyPivot + 1) * 10000 ? 20000000 : 19000000;
        g_split(ymd, out.year, out.month, out.day);
        out.date = ymd;
        out.open = open;
        out.high = high;
        out.low = low;
        out.close = close;
        out.volume = TruncFloatToInt32(volume);
        out.openInterest = TruncFloatToInt32(openInterest);
        if (!g_damage.Check(out)) {
            continue;
        }
        std::memcpy(bar, &out, sizeof out);
        return 1;
    }
}

} // namespace

extern "C" {

int ReadMaster(const char *folder, ReportCallback report)
{
    try {
        SetReportCallback(report);
        const std::string given = folder != nullptr ? folder : "";
        g_items.clear();
        const std::string path = MasterPath(given);
        // The default description goes only into a folder that is a MASTER folder.
        if (!kExport && FindFileNoCase(given, "ALLDATA.DOP").empty() &&
            !FindFileNoCase(given, "MASTER").empty()) {
            WriteDefaultDescription(JoinPath(given, "ALLDATA.DOP"));
        }
        InputFile file;
        if (!file.Open(path)) {
            if (kExport) {
                ReportMessage("no data on \n%s", path.c_str());
            } else {
                ReportOpenFailure(file, path);
            }
            return 0;
        }
        unsigned char header[kMasterRecord];
        int count = 0;
        if (file.Read(header, sizeof header) == sizeof header) {
            count = header[0];
        }
        MasterItem item;
        while (int(g_items.size()) < count) {
            if (file.Read(item.record, kMasterRecord) != kMasterRecord || item.record[7] == 0) {
                break;
            }
            if (!kExport && std::memcmp(item.record + 18, "<DIR>", 5) == 0) {
                continue;
            }
            if (int(g_items.size()) >= kCapacity) {
                Complain("Too many records; the rest are not listed\n%s", path.c_str());
                break;
            }
            item.code = 0;
            g_items.push_back(item);
        }
        if (g_items.empty()) {
            if (kExport) {
                ReportMessage("no data found in MASTER");
            } else {
                ReportDataError("No records found\n%s", path.c_str());
            }
            return 0;
        }
        std::stable_sort(g_items.begin(), g_items.end(), CompareItems);
        return int(g_items.size());
    } catch (...) {
        g_items.clear();
        return 0;
    }
}

const char *GetMenuLine(int item)
{
    if (kExport) {
        return FormatText(g_text, sizeof g_text, "menu");
    }
    const MasterItem *p = ItemAt(item);
    if (p == nullptr) {
        return EmptyText();
    }
    return FormatText(g_text, sizeof g_text, "%-16.16s  %c  %6.0f  %6.0f ",
                      PaddedName(p->record).text, p->record[33], double(MbfToFloat(p->record + 25)),
                      double(MbfToFloat(p->record + 29)));
}

const char *GetName(int item)
{
    const MasterItem *p = ItemAt(item);
    if (p == nullptr) {
        return EmptyText();
    }
    FormatText(g_text, sizeof g_text, "%-16.16s", PaddedName(p->record).text);
    if (!kExport) {
        TrimTrailing(g_text, 16);
    }
    return g_text;
}

// The two-letter commodity code a security name contains. A '-' in a pattern lets any
// characters pass up to the next blank or '-' of the name; a mismatch restarts the pattern
// at the next name character.
static const char *CommodityCodeOfName(const char *name)
{
    static const struct {
        const char *pattern;
        const char *code;
    } table[] = {
        {"SOY-MEAL", "SM"},     {"B-MEAL", "SM"},         {"SOY-OIL", "SO"},
        {"SOYBEANS", "S "},     {"SOYBEAN", "S "},        {"CRUDE-OIL", "CL"},
        {"UNLEAD", "HU"},       {"UNLD-GAS", "HU"},       {"CORN", "C "},
        {"WHEAT", "W "},        {"BELLIE", "PB"},         {"L-HOGS", "LH"},
        {"HOGS", "LH"},         {"L-CAT", "LC"},          {"CATTLE", "LC"},
        {"F-CAT", "FC"},        {"T-BONDS", "TQ"},        {"T.BONDS", "TQ"},
        {"T-BILLS", "TB"},      {"HEATIN", "HO"},         {"HEAT OIL", "HO"},
        {"COTTON", "CT"},       {"COCOA", "CC"},          {"COFFEE", "KC"},
        {"SUGAR", "SB"},        {"LUMBER", "LB"},         {"S&P", "SP"},
        {"S-FRANC", "SF"},      {"SWISSFRANC", "SF"},     {"D-MARK", "DM"},
        {"DEUTSCHEMARK", "DM"}, {"J-YEN", "JY"},          {"JAPANESE-Y", "JY"},
        {"J-YE", "JY"},         {"COPPER", "HG"},         {"GOLD", "GC"},
        {"SILVER", "SI"},       {"C-SIL", "SI"},          {"SILVE", "SI"},
        {"O-JUICE", "JO"},      {"O-JUIC", "JO"},         {"O.J.", "JO"},
        {"OATS", "O "},         {"C-DOLLAR", "CD"},       {"C-DO", "CD"},
        {"CANADIAN-$", "CD"},   {"CANADIAN$", "CD"},      {"B-POUND", "BP"},
        {"BritPound", "BP"},    {"B-POU", "BP"},          {"BRITISH-P", "BP"},
        {"EURODO", "ED"},       {"T-NOTE", "TT"},         {"B-OIL", "BO"},
        {"DOL-INDEX", "DX"},    {"US Dollar Indx", "DX"}, {"US-DOLL", "DX"},
        {"US$", "DX"},          {"NATURAL-GAS", "NG"},    {"DJIA", "DJ"},
        {"MINI-S&P", "ES"},
    };
    const std::size_t length = std::min<std::size_t>(std::strlen(name), 20);
    for (const auto &entry : table) {
        const std::size_t patternLength = std::strlen(entry.pattern);
        std::size_t j = 0;
        for (std::size_t k = 0; k < length && j < patternLength; ++k) {
            const char c = name[k];
            const char want = entry.pattern[j];
            if (want == '-') {
                if (c == ' ' || c == '-') {
                    ++j;
                }
            } else if (std::tolower(static_cast<unsigned char>(c)) ==
                       std::tolower(static_cast<unsigned char>(want))) {
                ++j;
            } else {
                j = 0;
            }
        }
        if (j == patternLength) {
            return entry.code;
        }
    }
    return "  ";
}

const char *GetSymbol(int item)
{
    const MasterItem *p = ItemAt(item);
    if (p == nullptr) {
        return EmptyText();
    }
    if (!kExport) {
        return FormatText(g_text, sizeof g_text, "%-2.2s",
                          CommodityCodeOfName(PaddedName(p->record).text));
    }
    const unsigned char flag = p->record[35];
    if (flag != ' ' && flag != '\0') {
        return g_text; // no symbol in this record: the buffer is left as it is
    }
    char symbol[3] = {char(p->record[36]), char(p->record[37]), '\0'};
    FormatText(g_text, sizeof g_text, "%-2.2s", symbol);
    if (g_text[1] == '-') {
        g_text[1] = ' ';
    }
    char copy[3] = {g_text[0], g_text[1], '\0'};
    return FormatText(g_text, sizeof g_text, "%-2.2s", copy);
}

const char *GetSymbolA(int item)
{
    return GetSymbol(item);
}

const char *GetKWSymbolA(int item)
{
    const char *symbol = GetSymbol(item);
    const char *keyword = nullptr;
    if (std::strncmp(symbol, "WY", 2) == 0) {
        keyword = "JY";
    } else if (std::strncmp(symbol, "TY", 2) == 0) {
        keyword = "TT";
    } else if (std::strncmp(symbol, "WE", 2) == 0) {
        keyword = "ED";
    }
    return keyword ? FormatText(g_text, sizeof g_text, "%-2.2s", keyword) : symbol;
}

const char *GetContractMon(int /*item: no contract months in this data*/)
{
    if (kExport) {
        return FormatText(g_text, sizeof g_text, "%5.5s", " ");
    }
    return FormatText(g_text, sizeof g_text, "%s", "    ");
}

const char *GetFormat(int item)
{
    const MasterItem *p = ItemAt(item);
    return p ? FormatText(g_text, sizeof g_text, "%c", p->record[33]) : EmptyText();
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
        g_priceFile.Close();
        MasterItem *p = item >= 0 && item < int(g_items.size()) ? &g_items[item] : nullptr;
        if (p == nullptr) {
            return 0;
        }
        const std::string given = folder != nullptr ? folder : "";
        const int fileNumber = p->record[0];
        g_recordLength = p->record[3];
        // Fields beyond the record's length would be read from outside it.
        g_fieldCount = std::min<int>(p->record[4], g_recordLength / 4);
        if (!ReadDescription(given, fileNumber)) {
            return 0;
        }
        p->code = g_priceCode < 0 ? g_priceCode + 2 : g_priceCode;

        const std::string name = NumberedName(fileNumber, "DAT");
        g_pricePath = FindFileNoCase(given, name);
        if (g_pricePath.empty()) {
            g_pricePath = JoinPath(given, name);
        }
        if (!g_priceFile.Open(g_pricePath)) {
            ReportOpenFailure(g_priceFile, g_pricePath);
            return 0;
        }
        if (g_recordLength < 4) {
            Complain("Bad record length in MASTER\n%s", g_pricePath.c_str());
            g_priceFile.Close();
            return 0;
        }
        if (kExport) {
            unsigned char header[256];
            if (g_priceFile.Read(header, g_recordLength) != std::size_t(g_recordLength)) {
                g_damage.ToldACut(g_pricePath, g_priceFile);
                g_priceFile.Close();
                return 0;
            }
        }
        int taken = 0;
        for (int c = 0; c < kColumns; ++c) {
            g_taken[c] = taken < g_fieldCount ? g_columns[c] : -1;
            taken += g_taken[c] >= 0 ? 1 : 0;
        }
        static constexpr int kSevenFields[kColumns] = {0, -1, 1, 2, 3, 4, 5, 6};
        g_seven = std::equal(std::begin(g_taken), std::end(g_taken), std::begin(kSevenFields));
        g_damage.Start(g_pricePath, true, OpenAgain);
        g_damage.ReadsFrom(g_priceFile);
        return 1;
    } catch (...) {
        g_priceFile.Close();
        return 0;
    }
}

int ReadComm(ReaderBar *bar)
{
    if (bar == nullptr) {
        return 0;
    }
    return g_seven ? g_damage.ReadInOrder(bar, [](ReaderBar *b) { return ReadNextBar<true>(b); })
                   : g_damage.ReadInOrder(bar, [](ReaderBar *b) { return ReadNextBar<false>(b); });
}

void CloseComm(void)
{
    g_priceFile.Close();
    g_damage.Close();
}

int Rconv(int item, double price)
{
    const MasterItem *p = ItemAt(item);
    const int code = p ? p->code : 0;
    return kExport ? MsexpRconv(code, price) : MasterRconv(code, price);
}

double Dconv(int item, double raw)
{
    const MasterItem *p = ItemAt(item);
    const int code = p ? p->code : 0;
    return kExport ? MsexpDconv(code, raw) : MasterDconv(code, raw);
}

} // extern "C"
