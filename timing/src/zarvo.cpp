// ZarvoDll: projects the turning points of one market and one term from the rotation tables and
// keeps the user's inversion marks. Plain procedural code over static state; nothing but the four
// C exports crosses the library border.

#include "zarvo_api.h"

#include "calendar.h"
#include "fields.h"
#include "message.h"
#include "paths.h"
#include "tables.h"

#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define ZARVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace zarvo
{
namespace
{

constexpr int kRecords = ZARVO_POINT_RECORDS;
constexpr int kCycleCapacity = 5000; // entries read from a day table
constexpr int kCycleExtendLimit = 1000;
constexpr int kMaxRows = 26;
constexpr int kMaxFields = 7;
constexpr std::size_t kMaxFolder = 4095;
constexpr std::size_t kMaxCode = 27;
// The marks a file may hold: far more than one a day from 1900 to the end mark, so only a
// damaged file reaches it; such a file is shown in part and never rewritten.
constexpr std::size_t kMaxMarks = 1'000'000;
constexpr int kOldRecordSize = 6;
constexpr std::int32_t kOldEnd = 99999999;
constexpr int kEndMarkDate = 21991231;

const char *const kCommMissing = "ZARVO COMM TP FILES for %s TERM \r  ARE NOT ON YOUR COMPUTER";
const char *const kStockMissing = "ZARVO STOCK TP FILES for %s TERM \r  ARE NOT ON YOUR COMPUTER";
const char *const kIoError = "ZARVO I/O ERROR %s";

const int kRecordSize[3] = {sizeof(ImtPoint), sizeof(MdmPoint), sizeof(LngPoint)};

struct State {
    ReportCallback report = nullptr;
    double horizon = 0.0;
    std::string folder;
    bool folderOk = false;
    int fileNo = 0;
    std::string code;
    bool codeOk = false;
    bool inverted = false;
    int term = kImt;        // current term: tables requested last, or the term of put_iv
    int requestTerm = kImt; // term of the latest ZarvoTPS
    int counters[4] = {1, 1, 1, 1};
    int sharedCounter = 1;
    void *arrays[3] = {};

    // Cycle table; two slots beyond the capacity for the end entries set after it.
    std::int32_t dayOffset[kCycleCapacity + 2] = {};
    std::int32_t phase[kCycleCapacity + 2] = {};
    std::int32_t runNumber[kCycleCapacity + 2] = {};
    int cycleCount = 0;

    double rows[kMaxRows][kMaxFields] = {};
    int rowCount = 0;
    int termAR[3] = {};
    int variant = 0;
    int baseDate = 19821231;
    int rowSize = 24;
    int stamp = 0;
    bool tablesLoaded = false; // the tables of tablesTerm are whole
    int tablesTerm = kImt;

    // Every mark of the current term and code in file order, then an end mark.
    std::vector<InversionMark> marks = {InversionMark{0.0, 0}};
    bool marksCut = false; // the file holds more than kMaxMarks records, or could not be read
    int cursorPos = 0;
    int cursorSign = 0;

    std::string lastStampFailure; // reported once, not on every repaint
};

State g;

double EndMarkDate()
{
    static const double value = DateToTDateTime(kEndMarkDate);
    return value;
}

InversionMark EndMark()
{
    return InversionMark{EndMarkDate(), 0};
}

int Negate(int v)
{
    return v == INT_MIN ? INT_MAX : -v;
}

__attribute__((format(printf, 1, 2))) void ReportTpMessage(const char *format, ...)
{
    if (!g.report)
        return;
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    g.report(buffer);
}

void ShowMissingFiles(const char *format, const char *term)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, term);
    ShowLibraryMessage(buffer);
}

std::string FolderFile(const std::string &name)
{
    return ResolvePath(g.folder + name);
}

bool FileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool CodeIsSafe(const char *code)
{
    std::size_t len = std::strlen(code);
    if (len > kMaxCode)
        return false;
    return std::strpbrk(code, "/\\") == nullptr;
}

float ToFloat(double v)
{
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
        return v > 0 ? INFINITY : -INFINITY;
    return static_cast<float>(v);
}

// ---------------------------------------------------------------- inversion marks

std::string DxPath()
{
    return FolderFile("DX" + g.code + "." + InfoOfTerm(g.term).name);
}

std::string OldInversionPath()
{
    char name[64];
    std::snprintf(name, sizeof name, "D%d.%s", g.fileNo, InfoOfTerm(g.term).name);
    return FolderFile(name);
}

// Replaces path by the marks through a temporary file, so a failed write leaves the old file.
bool WriteMarksFile(const std::string &path, const std::vector<InversionMark> &marks)
{
    std::string temp = path + ".tmp";
    std::FILE *file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return false;
    bool ok = true;
    for (const InversionMark &m : marks) {
        unsigned char raw[sizeof(InversionMark)];
        WriteDoubleLE(raw, m.Date);
        WriteInt32LE(raw + 8, m.Sign);
        if (std::fwrite(raw, 1, sizeof raw, file) != sizeof raw) {
            ok = false;
            break;
        }
    }
    ok = (std::fclose(file) == 0) && ok;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

void SetMarksFromFile(const std::vector<InversionMark> &marks)
{
    g.marks.clear();
    for (const InversionMark &m : marks)
        g.marks.push_back({m.Date, g.inverted ? Negate(m.Sign) : m.Sign});
    g.marks.push_back(EndMark());
}

// Converts an old inversion file into marks; returns false when there is none. cut tells that
// the file holds more records than are kept.
bool ReadOldInversionFile(const std::string &path, std::vector<InversionMark> &marks, bool &cut)
{
    cut = false;
    std::FILE *old = std::fopen(path.c_str(), "rb");
    if (!old)
        return false;
    unsigned char raw[kOldRecordSize];
    std::size_t records = 0;
    while (std::fread(raw, 1, sizeof raw, old) == sizeof raw) {
        std::int32_t v = ReadInt32LE(raw);
        if (v == kOldEnd)
            break;
        if (++records > kMaxMarks) {
            cut = true;
            break;
        }
        std::int64_t magnitude = v < 0 ? -static_cast<std::int64_t>(v) : v;
        std::int64_t date = magnitude + 19000000;
        // A record without a real date marks nothing; it is dropped.
        if (date > INT_MAX || !IsValidDate(static_cast<int>(date)))
            continue;
        marks.push_back({DateToTDateTime(static_cast<int>(date)), v < 0 ? -1 : 1});
    }
    cut = cut || std::ferror(old);
    std::fclose(old);
    marks.push_back(EndMark()); // also closes a file cut before its end record
    return true;
}

// The load of the marks of the current term and code (get_iv), with the one-time conversion of
// an old inversion file when the market has no DX file yet. Every mark the file holds is kept:
// a later put_iv writes them all back.
void LoadInversions()
{
    g.marksCut = false;
    if (!g.folderOk || !g.codeOk) {
        g.marks.assign(1, EndMark());
        return;
    }
    const std::string dxPath = DxPath();
    if (!FileExists(dxPath)) {
        const std::string oldPath = OldInversionPath();
        std::vector<InversionMark> converted;
        bool cut = false;
        if (ReadOldInversionFile(oldPath, converted, cut)) {
            if (!cut && WriteMarksFile(dxPath, converted)) {
                std::remove(oldPath.c_str());
            } else {
                // The old file stays for the next try; this load still shows its marks.
                SetMarksFromFile(converted);
                g.marksCut = cut;
                return;
            }
        }
    }
    g.marks.clear();
    std::FILE *dx = std::fopen(dxPath.c_str(), "rb");
    if (!dx) {
        g.marks.push_back(EndMark());
        return;
    }
    unsigned char raw[sizeof(InversionMark)];
    while (std::fread(raw, 1, sizeof raw, dx) == sizeof raw) {
        if (g.marks.size() == kMaxMarks) {
            g.marksCut = true;
            break;
        }
        std::int32_t sign = ReadInt32LE(raw + 8);
        g.marks.push_back({ReadDoubleLE(raw), g.inverted ? Negate(sign) : sign});
    }
    g.marksCut = g.marksCut || std::ferror(dx);
    g.marks.push_back(EndMark());
    std::fclose(dx);
}

bool DeleteInversionFile()
{
    g.cursorPos = 0;
    if (!g.folderOk || !g.codeOk)
        return false;
    std::string path = DxPath();
    if (std::remove(path.c_str()) == 0 || errno == ENOENT)
        return true;
    return false;
}

// Moves the inversion cursor to the point dated pointDate and updates the current sign.
void LookupInversion(double pointDate)
{
    const double p = std::trunc(pointDate);
    while (g.cursorPos < static_cast<int>(g.marks.size())) {
        const InversionMark &slot = g.marks[g.cursorPos];
        const double d = std::trunc(slot.Date);
        if (p < d) {
            if (g.cursorSign != 0)
                g.cursorSign = -g.cursorSign;
            return;
        }
        if (p == d) {
            g.cursorSign = slot.Sign < 0 ? -1 : 1;
            return;
        }
        ++g.cursorPos;
    }
}

// ---------------------------------------------------------------- rotation tables

int BuildCycleTable(int period, int k)
{
    // A period below 2 or an empty day table has no gaps to repeat: the table stays as read.
    if (period < 2 || k < 1)
        return k;
    int phase = g.phase[k - 1];
    std::int64_t run = k;
    const bool extends = k < kCycleExtendLimit;
    bool stopped = false;
    while (k < kCycleExtendLimit) {
        const int m = ((k - 1) % period) + period;
        phase = phase >= 4 ? 1 : phase + 1;
        ++run;
        std::int64_t offset =
            static_cast<std::int64_t>(g.dayOffset[k - 1]) + g.dayOffset[m - 1] - g.dayOffset[m - 2];
        if (offset > INT32_MAX)
            offset = INT32_MAX;
        if (offset < INT32_MIN)
            offset = INT32_MIN;
        g.dayOffset[k] = static_cast<std::int32_t>(offset);
        g.phase[k] = phase;
        g.runNumber[k] = static_cast<std::int32_t>(run);
        if (!(static_cast<double>(g.dayOffset[k]) < g.horizon)) {
            stopped = true;
            break;
        }
        ++k;
        g.dayOffset[k] = kEndOffset;
    }
    if (extends && !stopped) {
        // The cut end entry continues the phase and run sequence.
        g.phase[k] = phase >= 4 ? 1 : phase + 1;
        g.runNumber[k] = k + 1;
    }
    g.dayOffset[k + 1] = kEndOffset;
    g.phase[k + 1] = kEndOffset;
    g.runNumber[k + 1] = kEndOffset;
    return k;
}

void RewriteStamp(const std::string &path, const unsigned char *header2, int horizonDate)
{
    unsigned char header[kDayHeaderSize];
    std::memcpy(header, header2, sizeof header);
    char *field = reinterpret_cast<char *>(header + 4);
    PutStampText(field, StampNumberOfDate(horizonDate));
    EncodeNumberField8(field);

    unsigned char back[kDayHeaderSize];
    std::FILE *file = std::fopen(path.c_str(), "r+b");
    bool ok = file != nullptr;
    ok = ok && std::fseek(file, kDayHeaderSize, SEEK_SET) == 0;
    ok = ok && std::fwrite(header, 1, sizeof header, file) == sizeof header;
    ok = ok && std::fflush(file) == 0;
    ok = ok && std::fseek(file, kDayHeaderSize, SEEK_SET) == 0;
    ok = ok && std::fread(back, 1, sizeof back, file) == sizeof back;
    if (file)
        ok = (std::fclose(file) == 0) && ok;
    if (ok) {
        g.stamp =
            DateOfStampNumber(TruncToInt64(DecodeNumberField8(reinterpret_cast<char *>(back + 4))));
        return;
    }
    std::string key = path + "|" + std::to_string(horizonDate);
    if (key != g.lastStampFailure) {
        g.lastStampFailure = key;
        ReportTpMessage(kIoError, path.c_str());
    }
}

// The term load of IMT, MDM or LNG. Returns false when a table is missing or damaged.
bool LoadTerm()
{
    const TermInfo &info = InfoOfTerm(g.term);
    g.baseDate = info.baseDate;
    g.rowSize = info.rowSize;
    g.tablesLoaded = false;
    g.tablesTerm = g.term;
    g.cursorPos = 0;
    g.cursorSign = 0;
    LoadInversions();

    const std::string dayPath = FolderFile(DayTableName(g.term, g.fileNo));
    std::FILE *day = std::fopen(dayPath.c_str(), "rb");
    if (!day) {
        ShowMissingFiles(g.fileNo < 100 ? kCommMissing : kStockMissing, info.name);
        g.fileNo = 0;
        return false;
    }
    unsigned char header1[kDayHeaderSize];
    unsigned char header2[kDayHeaderSize];
    if (std::fread(header1, 1, sizeof header1, day) != sizeof header1 ||
        std::fread(header2, 1, sizeof header2, day) != sizeof header2) {
        std::fclose(day);
        ReportTpMessage(kIoError, dayPath.c_str());
        g.fileNo = 0;
        return false;
    }
    (void)DecodeNumberField4(reinterpret_cast<const char *>(header1 + 4)); // read, not used
    g.stamp = DateOfStampNumber(
        TruncToInt64(DecodeNumberField8(reinterpret_cast<const char *>(header2 + 4))));

    std::memset(g.dayOffset, 0, sizeof g.dayOffset);
    std::memset(g.phase, 0, sizeof g.phase);
    std::memset(g.runNumber, 0, sizeof g.runNumber);
    int count = 0;
    unsigned char entry[kDayEntrySize];
    while (count < kCycleCapacity && std::fread(entry, 1, sizeof entry, day) == sizeof entry) {
        g.dayOffset[count] = ReadInt32LE(entry);
        g.phase[count] = ReadInt32LE(entry + 4);
        g.runNumber[count] = ReadInt32LE(entry + 8);
        if (g.dayOffset[count] == kEndOffset)
            break;
        ++count;
    }
    g.cycleCount = count;
    std::fclose(day);

    const int horizonDate = TDateTimeToDate(g.horizon);
    if (g.stamp != horizonDate)
        RewriteStamp(dayPath, header2, horizonDate);

    const std::string termPath = FolderFile(TermTableName(g.term, g.fileNo));
    std::FILE *table = std::fopen(termPath.c_str(), "rb");
    if (!table) {
        ReportTpMessage(kIoError, termPath.c_str());
        g.fileNo = 0;
        return false;
    }
    std::memset(g.rows, 0, sizeof g.rows);
    const bool stockGroup =
        (g.term == kMdm || g.term == kLng) && g.fileNo >= 101 && g.fileNo <= 189;
    char row[32] = {};
    int raw = 0;
    int kept = 0;
    bool endRow = false;
    while (raw < kMaxRows) {
        if (std::fread(row, 1, static_cast<std::size_t>(g.rowSize), table) !=
            static_cast<std::size_t>(g.rowSize))
            break;
        if (stockGroup && raw == 1) {
            ++raw;
            continue;
        }
        if (DecodeNumberField4(row) == 9.0) {
            endRow = true;
            break;
        }
        for (int c = 0; c < info.fieldsPerRow; ++c)
            g.rows[kept][c] = DecodeNumberField4(row + 4 * c);
        ++kept;
        ++raw;
    }
    std::fclose(table);
    if (!endRow && raw < kMaxRows) {
        // The file ends before its end row: a cut download, not a table.
        ReportTpMessage(kIoError, termPath.c_str());
        g.fileNo = 0;
        return false;
    }
    g.termAR[g.term] = TruncToInt(DecodeNumberField4(row + 4));
    g.variant = TruncToInt(DecodeNumberField4(row + 8));
    g.rowCount = stockGroup ? kept - 1 : raw;
    if (g.rowCount < 0)
        g.rowCount = 0;

    g.cycleCount = BuildCycleTable(g.rowCount, g.cycleCount);
    g.tablesLoaded = true;
    return true;
}

int LoadShortTerm(void *pointArray)
{
    g.term = kSht;
    char name[64];
    std::snprintf(name, sizeof name, "FILE%d.%s", g.fileNo, InfoOfTerm(kSht).name);
    const std::string path = FolderFile(name);
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ShowMissingFiles(kCommMissing, "SHT");
        g.fileNo = 0;
        return -2;
    }
    unsigned char *out = static_cast<unsigned char *>(pointArray);
    std::size_t pos = 0;
    unsigned char record[9];
    while (pos + sizeof record + 1 <= static_cast<std::size_t>(ZARVO_SHT_CAPACITY) &&
           std::fread(record, 1, sizeof record, file) == sizeof record) {
        std::memcpy(out + pos, record, sizeof record);
        pos += sizeof record;
    }
    out[pos] = ' ';
    std::fclose(file);
    return 1;
}

// ---------------------------------------------------------------- projection

void PutI32(unsigned char *record, int offset, std::int32_t v)
{
    WriteInt32LE(record + offset, v);
}
void PutF64(unsigned char *record, int offset, double v)
{
    WriteDoubleLE(record + offset, v);
}

unsigned char *NextRecord(int term)
{
    unsigned char *array = static_cast<unsigned char *>(g.arrays[term]);
    return array + static_cast<std::size_t>(g.counters[term]) * kRecordSize[term];
}

int Field0(int row)
{
    return TruncToInt(g.rows[row][0]);
}

void BuildImtPoint(int j, int i)
{
    double *field = g.rows[i];
    const int d0 = AddDays(g.baseDate, g.dayOffset[j]);
    const std::int64_t n = TruncToInt64(field[1]);
    int date = AddDays(d0, BusinessDaysSpan(d0, n));
    if (WeekdayOfDate(date) == 0)
        date = AddDays(date, 1);
    const double when = DateToTDateTime(date);

    static const int kAdjust[5] = {-2, 1, 0, -1, 2};
    int r = g.runNumber[j] % 5;
    if (r < 0)
        r += 5;
    const int adj = kAdjust[r];

    for (int c = 3; c <= 5; ++c)
        if (field[c] > 0.99)
            field[c] = 0.97;

    float f = ToFloat(adj + field[2]);
    if (f < 0)
        f = 0;
    int percent[3];
    for (int c = 0; c < 3; ++c) {
        float p = ToFloat(adj * 0.01 + field[3 + c]);
        if (p > 0.99)
            p = 0.99f;
        percent[c] = TruncToInt(static_cast<double>(p) * 100.0);
    }
    LookupInversion(when);

    unsigned char *rec = NextRecord(kImt);
    PutF64(rec, offsetof(ImtPoint, Date), when);
    PutI32(rec, offsetof(ImtPoint, Row), i + 1);
    PutI32(rec, offsetof(ImtPoint, Strength), TruncToInt(f));
    PutI32(rec, offsetof(ImtPoint, Percent2), percent[0]);
    PutI32(rec, offsetof(ImtPoint, Percent3), percent[1]);
    PutI32(rec, offsetof(ImtPoint, Percent4), percent[2]);
    PutI32(rec, offsetof(ImtPoint, Sign), g.cursorSign);
    ++g.counters[kImt];
}

// The Wednesday of the Sunday-to-Saturday week that holds day o after the base date.
int WednesdayOfDay(std::int64_t o)
{
    const int w = WeekdayOfDate(AddDays(g.baseDate, o));
    return AddDays(g.baseDate, o + 3 - w);
}

int MdmColumnDate(int j, int i, int k)
{
    return WednesdayOfDay(TruncToInt64(g.rows[i][k] * 7.0) + g.dayOffset[j]);
}

int LngMonthColumnDate(int j, int i, int k)
{
    return WednesdayOfDay(TruncToInt64((g.rows[i][k] - 1.0) * 30.5) + g.dayOffset[j] + 15);
}

int LngWeekColumnDate(int j, int i, int k)
{
    const int w0 = WeekdayOfDate(AddDays(g.baseDate, g.dayOffset[j]));
    return AddDays(g.baseDate, TruncToInt64(g.rows[i][k] * 7.0) + g.dayOffset[j] - (w0 + 4));
}

// Medium- and long-term points share one layout up to the sign.
void BuildWindowPoint(int term, int j, int i, int (*columnDate)(int, int, int))
{
    const double when = DateToTDateTime(columnDate(j, i, 1));
    unsigned char *rec = NextRecord(term);
    PutF64(rec, offsetof(MdmPoint, Date), when);
    PutI32(rec, offsetof(MdmPoint, Strength), TruncToInt(g.rows[i][2]));
    PutF64(rec, offsetof(MdmPoint, StdDevStart), DateToTDateTime(columnDate(j, i, 5)));
    PutF64(rec, offsetof(MdmPoint, StdDevEnd), DateToTDateTime(columnDate(j, i, 6)));
    PutF64(rec, offsetof(MdmPoint, StdDev2Start), DateToTDateTime(columnDate(j, i, 3)));
    PutF64(rec, offsetof(MdmPoint, StdDev2End), DateToTDateTime(columnDate(j, i, 4)));
    PutI32(rec, offsetof(MdmPoint, Row), i + 1);
    LookupInversion(when);
    PutI32(rec, offsetof(MdmPoint, Sign), g.cursorSign);
    ++g.counters[term];
}

// Builds one record from cycle entry j and row i; false when the array is full.
bool BuildRecord(int j, int i)
{
    const int term = g.tablesTerm;
    if (g.counters[term] >= kRecords)
        return false;
    unsigned char *header = static_cast<unsigned char *>(g.arrays[term]);
    switch (term) {
    case kImt:
        BuildImtPoint(j, i);
        break;
    case kMdm:
        BuildWindowPoint(kMdm, j, i, MdmColumnDate);
        break;
    case kLng:
        if (g.variant == 1) {
            PutI32(header, offsetof(LngPoint, LngVariant), 1);
            BuildWindowPoint(kLng, j, i, LngMonthColumnDate);
        } else if (g.variant == 2) {
            PutI32(header, offsetof(LngPoint, LngVariant), 2);
            BuildWindowPoint(kLng, j, i, LngWeekColumnDate);
        }
        break;
    default:
        break;
    }
    return true;
}

int RunLoop(void *pointArray)
{
    const int term = g.tablesTerm;
    unsigned char *header = static_cast<unsigned char *>(pointArray);
    g.arrays[term] = pointArray;
    PutI32(header, offsetof(PointArrayHeader, RowCount), 0);
    PutI32(header, offsetof(PointArrayHeader, TermAR), g.termAR[term]);
    g.counters[term] = 1;
    g.sharedCounter = 1;
    if (!g.tablesLoaded || g.rowCount <= 0)
        return 1;

    const int rows = g.rowCount;
    const int n = g.cycleCount;
    int i = 0;
    while (i < rows && Field0(i) != g.phase[0])
        ++i;
    int j = 0;
    while (j < n) {
        const int passStart = j;
        const bool fullPass = i == 0;
        for (; i < rows; ++i) {
            while (j < n && Field0(i) != g.phase[j])
                ++j;
            PutI32(header, offsetof(PointArrayHeader, RowCount), rows);
            if (!BuildRecord(j, i))
                return kRecords;
        }
        i = 0;
        // A whole pass over the rows that stays on one cycle entry would repeat itself forever.
        if (fullPass && j == passStart)
            break;
    }
    return g.counters[term];
}

} // namespace
} // namespace zarvo

using namespace zarvo;

ZARVO_EXPORT int ZarvoTPS(const char *term, void *pointArray, int fileNo, const char *code,
                          char inverted, const char *folder, ReportCallback report)
{
    g.report = report;
    if (!pointArray)
        return -1;
    g.horizon = ReadDoubleLE(static_cast<const unsigned char *>(pointArray));
    if (!folder)
        folder = "";
    g.folderOk = std::strlen(folder) <= kMaxFolder;
    g.folder = g.folderOk ? folder : "";

    for (int &c : g.counters)
        c = 1;
    g.sharedCounter = 1;
    g.inverted = inverted != 0;
    g.cursorPos = 0;
    g.cursorSign = 0;
    g.fileNo = fileNo;
    if (!code)
        code = "";
    g.codeOk = CodeIsSafe(code);
    g.code = g.codeOk ? code : "";

    const bool shortTerm = term && std::strcmp(term, "SHT") == 0;
    if (!g.folderOk) {
        ReportTpMessage(kIoError, folder);
        g.fileNo = 0;
        return shortTerm ? -2 : -1;
    }
    if (shortTerm) {
        g.requestTerm = kSht;
        return LoadShortTerm(pointArray);
    }
    for (int t = kImt; t <= kLng; ++t) {
        if (term && std::strcmp(term, InfoOfTerm(t).name) == 0) {
            g.term = t;
            g.requestTerm = t;
            return LoadTerm() ? 1 : -1;
        }
    }
    return -1; // an unknown term loads nothing
}

ZARVO_EXPORT int ZLoop(void *pointArray)
{
    if (!pointArray || g.requestTerm == kSht)
        return 1;
    return RunLoop(pointArray);
}

ZARVO_EXPORT bool put_iv(int term, int dir, int row, double date, int fileNo, const char *code)
{
    (void)row;
    if (term < kImt || term > kSht)
        return false;
    g.fileNo = fileNo;
    if (!code)
        code = "";
    g.codeOk = CodeIsSafe(code);
    g.code = g.codeOk ? code : "";
    g.term = term;
    if (term == kSht)
        return true;
    if (!g.folderOk || g.folder.empty() || !g.codeOk)
        return false;

    LoadInversions();
    if (dir == 0)
        return DeleteInversionFile();

    // A file that could not be read whole is never rewritten from the part that was read.
    if (g.marksCut)
        return false;

    const InversionMark mark{date, dir > 0 ? -1 : 1};
    const double endDate = EndMarkDate();
    // The list ends with the end mark added by the load, so the search always stops.
    std::size_t q = 0;
    while (q + 1 < g.marks.size() && g.marks[q].Date != endDate && !(g.marks[q].Date > date) &&
           g.marks[q].Date != date)
        ++q;
    if (g.marks[q].Date == date && date != endDate) {
        g.marks[q] = mark;
    } else {
        if (g.marks.size() - 1 >= kMaxMarks)
            return false;
        g.marks.insert(g.marks.begin() + static_cast<std::ptrdiff_t>(q), mark);
    }

    // Every record the file held goes back, with one end mark at the end (the one the load
    // added is not written again when the file's own records end in one).
    std::vector<InversionMark> out;
    out.reserve(g.marks.size());
    for (std::size_t s = 0; s + 1 < g.marks.size(); ++s) {
        InversionMark m = g.marks[s];
        if (g.inverted && m.Date != endDate)
            m.Sign = Negate(m.Sign);
        out.push_back(m);
    }
    if (out.empty() || out.back().Date != endDate)
        out.push_back(EndMark());
    const bool written = WriteMarksFile(DxPath(), out);
    g.cursorPos = 0;
    LoadInversions();
    return written;
}

ZARVO_EXPORT void get_iv(void)
{
    LoadInversions();
}
