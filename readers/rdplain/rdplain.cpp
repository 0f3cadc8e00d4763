// Reader of ASCII price files: one text file of bar lines per item, every file with the same
// extension, all in the data folder. The host describes the lines (date layout, extension,
// whether an open, a symbol or a time field is present) through ASCIIparams before it lists.
#include "ascii_forms.h"
#include "reader_common.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace varnak::readers;
namespace forms = varnak::ascii_forms;

namespace
{

constexpr std::size_t kCapacity = 5000;
using forms::kLineLength;
using forms::LoneCrsToLf;
using forms::PassedOver;

struct Settings {
    int dateFormat = 0;
    std::string extension;
    int columnType = 0;
    int symbolField = 0;
    int timeField = 0;
    int intraday = 0;
};

struct AsciiItem {
    std::string fileName; // as the folder holds it, for opening
    char name[41] = {};
    char symbol[3] = {};
    char longSymbol[17] = {};
    char contract[17] = {};
    // 0 until the item is opened; then two decimals, or the most the file's prices carry.
    int code = 0;
    std::string fullPath;
};

Settings g_settings;
std::vector<AsciiItem> g_items;
InputFile g_file;
std::string g_path;
char g_text[600]; // every text result (the full path is the longest)
int g_openItem = -1;
DecimalPlaces g_places;
DamageReport g_damage;

// The open file's bytes not yet taken as lines.
std::vector<char> g_chunk;
std::size_t g_chunkPos = 0, g_chunkEnd = 0;
long long g_chunkAt = 0; // the file offset of g_chunk[0]
// Whether the chunk holds a NUL: one look a chunk, not one a line, in the files that hold none.
bool g_chunkNul = false;

// A file whose dates fall throughout (an export newest first) is read from its last line back,
// so that its bars come oldest first as any other file's do: the bytes before the lines already
// taken are g_back[0, g_backEnd), from file offset g_backAt on.
bool g_backward = false;
std::vector<char> g_back, g_backSpare;
std::size_t g_backEnd = 0;
long long g_backAt = 0;
long long g_backLimit = 0;    // the file offset at which the data ends
bool g_backAtLastLine = true; // the bytes after the file's last line end are still to come
bool g_backDone = false;
bool g_backFailed = false;
// Whether the line taken last ended with its line end, and of the bar lines: whether the last
// one read was cut short, and how many numbers the one before it held.
bool g_lineEnded = true;
bool g_lineCut = false;
int g_fieldsBefore = 0;
// Whether a line taken so far (forward) ended with its line end, and whether the line taken last
// is the file's last and lacks the line end that the lines before it have: the file may have
// been cut inside that line, though every field of it is there.
bool g_sawLineEnd = false;
bool g_lastUnended = false;
// While the direction of the file is being found: a read error is told by the reading itself.
bool g_probing = false;

const AsciiItem *ItemAt(int item)
{
    return item >= 0 && item < int(g_items.size()) ? &g_items[item] : nullptr;
}

bool CompareAscItems(const AsciiItem &a, const AsciiItem &b)
{
    return std::strncmp(a.name, b.name, 13) < 0;
}

char Upper(char c)
{
    return char(std::toupper(static_cast<unsigned char>(c)));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

AsciiItem MakeItem(const std::string &folder, const std::string &fileName)
{
    AsciiItem item;
    item.fileName = fileName;
    item.fullPath = JoinPath(folder, fileName);
    const std::string base = fileName.substr(0, fileName.find('.'));
    std::snprintf(item.name, sizeof item.name, "%.40s", base.c_str());
    if (item.name[1] == '-') {
        item.name[1] = ' ';
    }
    const bool digit = IsDigit(item.name[1]);
    if (digit) {
        item.symbol[0] = Upper(item.name[0]);
        item.symbol[1] = ' ';
        std::snprintf(item.longSymbol, sizeof item.longSymbol, "%-16.16s", item.symbol);
    } else {
        item.symbol[0] = Upper(item.name[0]);
        item.symbol[1] = Upper(item.name[1]);
        std::snprintf(item.longSymbol, sizeof item.longSymbol, "%-16.16s", base.c_str());
        for (char *c = item.longSymbol; *c != '\0'; ++c) {
            *c = Upper(*c);
        }
    }
    const std::size_t length = std::strlen(item.name);
    const std::size_t from = (digit || item.name[1] == ' ') ? 1 : 2;
    if (length > from) {
        std::snprintf(item.contract, sizeof item.contract, "%.16s", item.name + from);
    }
    return item;
}

// --- Lines of the open file ---

bool FillChunk()
{
    if (g_chunk.empty()) {
        g_chunk.resize(1 << 16);
    }
    g_chunkAt += static_cast<long long>(g_chunkEnd);
    g_chunkPos = 0;
    g_chunkEnd = g_file.Read(g_chunk.data(), g_chunk.size());
    // A CR at the end of a full chunk is left to the next one, where the byte after it tells
    // whether it ends a line alone; a shorter chunk ends the file.
    if (g_chunkEnd == g_chunk.size() && g_chunk[g_chunkEnd - 1] == '\r' &&
        g_file.Seek(g_chunkAt + static_cast<long long>(g_chunkEnd) - 1)) {
        --g_chunkEnd;
    }
    LoneCrsToLf(g_chunk.data(), g_chunkEnd, -1);
    g_chunkNul = std::memchr(g_chunk.data(), '\0', g_chunkEnd) != nullptr;
    return g_chunkEnd > 0;
}

// Reading starts again at the first byte of the file, forward.
void Rewind()
{
    g_backward = false;
    g_chunkPos = g_chunkEnd = 0;
    g_chunkAt = 0;
    g_fieldsBefore = 0;
    g_sawLineEnd = g_lastUnended = false;
    g_file.Seek(0);
}

// A line that runs over the end of the chunk, put together: at most kLineLength characters of
// it, without its LF; false at the end of the file.
bool JoinLine(std::string &line)
{
    line.clear();
    bool any = false;
    while (true) {
        if (g_chunkPos == g_chunkEnd && !FillChunk()) {
            g_lineEnded = false;
            return any;
        }
        any = true;
        const char *begin = g_chunk.data() + g_chunkPos;
        const char *end = g_chunk.data() + g_chunkEnd;
        const char *lf =
            static_cast<const char *>(std::memchr(begin, '\n', std::size_t(end - begin)));
        const char *stop = lf != nullptr ? lf : end;
        const std::size_t room = kLineLength - std::min(kLineLength, line.size());
        line.append(begin, std::min(room, std::size_t(stop - begin)));
        g_chunkPos = std::size_t(stop - g_chunk.data());
        if (lf != nullptr) {
            ++g_chunkPos;
            break;
        }
    }
    g_lineEnded = g_chunkPos > 0 && g_chunk[g_chunkPos - 1] == '\n';
    return true;
}

std::string g_joined;
// Bytes from the start of the line taken last that may be loaded: its own and those after it
// in the same buffer; and whether it may hold a NUL.
std::size_t g_lineReadable = 0;
bool g_lineMayHoldNul = true;

// The next line without its LF (a CR stays, and ends the numbers like the LF), at most
// kLineLength characters of it, valid until the next call; false at the end of the file. A
// line inside the chunk is taken where it lies.
bool ForwardLine(std::string_view &line)
{
    const char *begin = g_chunk.data() + g_chunkPos;
    const char *lf =
        g_chunkPos < g_chunkEnd
            ? static_cast<const char *>(std::memchr(begin, '\n', g_chunkEnd - g_chunkPos))
            : nullptr;
    if (lf != nullptr) {
        g_chunkPos = std::size_t(lf + 1 - g_chunk.data());
        line = std::string_view(begin, std::min(kLineLength, std::size_t(lf - begin)));
        g_lineReadable = std::size_t(g_chunk.data() + g_chunkEnd - begin);
        g_lineMayHoldNul = g_chunkNul;
        g_lineEnded = true;
        g_sawLineEnd = true;
    } else if (JoinLine(g_joined)) {
        line = g_joined;
        g_lineReadable = g_joined.size();
        g_lineMayHoldNul = true;
        g_lastUnended = !g_lineEnded && g_sawLineEnd;
        g_sawLineEnd = g_sawLineEnd || g_lineEnded;
    } else {
        return false;
    }
    return true;
}

// Starts reading back from file offset `end` (the end of the data).
void StartBackward(long long end)
{
    g_backward = true;
    g_back.clear();
    g_backEnd = 0;
    g_backAt = g_backLimit = std::max(0LL, end);
    g_backAtLastLine = true;
    g_backDone = false;
    g_backFailed = false;
    g_lastUnended = false;
}

// The line before the lines already taken, as ForwardLine would give it; false at the start of
// the file or on a read error (then g_backFailed). A line longer than kLineLength keeps only
// its first characters in memory.
bool BackwardLine(std::string_view &line)
{
    while (!g_backDone) {
        const char *base = g_back.data();
        const char *lf =
            g_backEnd > 0 ? static_cast<const char *>(::memrchr(base, '\n', g_backEnd)) : nullptr;
        if (lf != nullptr || g_backAt == 0) {
            const std::size_t start = lf != nullptr ? std::size_t(lf - base) + 1 : 0;
            const std::size_t stop = g_backEnd;
            g_backEnd = lf != nullptr ? std::size_t(lf - base) : 0;
            g_backDone = lf == nullptr;
            const bool last = g_backAtLastLine;
            g_backAtLastLine = false;
            // The bytes after a file's last line end are a line only when there are some.
            if (last && start == stop) {
                continue;
            }
            line = std::string_view(base + start, std::min(kLineLength, stop - start));
            g_lineReadable = g_back.size() - start;
            g_lineMayHoldNul = true;
            // The file's last line, taken first, lacks its line end (the bytes after the last
            // line end are a line only when there are some).
            g_lineEnded = !last;
            g_lastUnended = last && lf != nullptr;
            return true;
        }
        // No line end before the lines taken: the block before them joins, in front of the
        // first characters of the line they begin.
        // The block comes with the byte after it, as it stands in the file, unless the data
        // ends there: a CR at the block's end ends a line alone unless an LF follows it.
        const std::size_t keep = std::min(g_backEnd, kLineLength);
        const std::size_t block = std::size_t(std::min<long long>(g_backAt, 1 << 16));
        const std::size_t after = g_backAt < g_backLimit ? 1 : 0;
        g_backSpare.resize(block + std::max(keep, after));
        if (!g_file.Seek(g_backAt - static_cast<long long>(block)) ||
            g_file.Read(g_backSpare.data(), block + after) != block + after) {
            g_backFailed = true;
            return false;
        }
        LoneCrsToLf(g_backSpare.data(), block,
                    after > 0 ? static_cast<unsigned char>(g_backSpare[block]) : -1);
        g_backSpare.resize(block + keep);
        if (keep > 0) {
            std::memcpy(g_backSpare.data() + block, base, keep);
        }
        g_back.swap(g_backSpare);
        g_backAt -= static_cast<long long>(block);
        g_backEnd = block + keep;
    }
    return false;
}

// The next line of the file in the direction it is read, without its LF (a CR stays), cut at
// its first NUL as at any line end; false at the end of the lines.
bool NextLine(std::string_view &line)
{
    if (!(g_backward ? BackwardLine(line) : ForwardLine(line))) {
        return false;
    }
    if (const void *nul =
            g_lineMayHoldNul ? std::memchr(line.data(), '\0', line.size()) : nullptr) {
        line = line.substr(0, std::size_t(static_cast<const char *>(nul) - line.data()));
    }
    return true;
}

// --- Numbers of a line ---

// The separators before a number (and the NUL, which the line holds none of).
bool IsSeparator(char c)
{
    switch (c) {
    case '/':
    case ',':
    case ' ':
    case '\n':
    case '\r':
    case '\t':
    case '"':
    case '\0':
        return true;
    default:
        return false;
    }
}

// Eight bytes of a line as one word, its first byte lowest.
constexpr uint64_t kEachByte = 0x0101010101010101;

uint64_t Load8(const char *p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The whole number the first `count` (1 to 8) digits of `word` stand for, two digits, then four,
// then eight at once. Subtracting '0' borrows only from a byte after the digits, and those
// bytes are shifted out; the zero bytes shifted in are leading zeros.
uint64_t DigitsValue(uint64_t word, unsigned count)
{
    uint64_t v = (word - kEachByte * '0') << (8 * (8 - count));
    v = v * 10 + (v >> 8); // pairs of digits
    v = ((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
         ((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
        32;
    return v;
}

struct LineScanner {
    std::string_view line;
    // Bytes from line.data() on that may be loaded: the line's and any after it in memory.
    std::size_t readable = 0;
    std::size_t pos = 0;

    char At(std::size_t k) const { return k < line.size() ? line[k] : '\0'; }
    bool AtEnd() const
    {
        const char c = At(pos);
        return c == '\0' || c == '\n' || c == '\r';
    }

    // Numbers asked for after the end of the line, and numbers (or other text) found.
    int missing = 0, found = 0;

    // Tens that a whole number of up to eight digits is shifted by, and the powers of ten that
    // the digits after a point divide by.
    static constexpr uint64_t kWholeTens[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

    // Of the first 64 bytes of the line, when 80 from its start may be loaded, a bit for each:
    // a digit, a '0', a point, a comma (none after the line's end). A number is then found in
    // the bits where it stands, so the place of the next is known without a look at its bytes:
    // a line read a byte at a time waits on each byte for the next.
    bool indexed = false;
    uint64_t digits = 0, zeros = 0, points = 0, commas = 0;

    void Index()
    {
        if (readable < 80) {
            return;
        }
        const char *const p = line.data();
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
            const auto bits = [k](__m128i same) {
                return uint64_t(unsigned(_mm_movemask_epi8(same))) << (16 * k);
            };
            digits |= bits(_mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values));
            zeros |= bits(_mm_cmpeq_epi8(values, _mm_setzero_si128()));
            points |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
            commas |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
        }
        const uint64_t inLine = line.size() >= 64 ? ~uint64_t(0) : (uint64_t(1) << line.size()) - 1;
        digits &= inLine;
        points &= inLine;
        commas &= inLine;
        indexed = true;
    }

    // The number at pos as Number() reads it, when it is a comma or none, up to eight digits,
    // and a point and digits or none, with at most fifteen digits up to the last fractional
    // one that is not a 0, all within the bits of the line's index. False, and nothing taken,
    // for any other.
    bool TakeIndexed(double &value)
    {
        if (!indexed || pos >= 64) {
            return false;
        }
        const std::size_t start = pos + ((commas >> pos) & 1);
        if (start >= 64 || ((digits >> start) & 1) == 0) {
            return false;
        }
        const uint64_t others = ~digits;
        const uint64_t after = others >> start;
        if (after == 0) {
            return false;
        }
        const unsigned whole = unsigned(__builtin_ctzll(after));
        if (whole > 8) {
            return false;
        }
        const char *const p = line.data();
        uint64_t kept = DigitsValue(Load8(p + start), whole);
        std::size_t end = start + whole;
        unsigned places = 0;
        if (end < 63 && ((points >> end) & 1) != 0) {
            const uint64_t fraction = others >> (end + 1);
            if (fraction == 0) {
                return false;
            }
            const unsigned seen = unsigned(__builtin_ctzll(fraction));
            const uint64_t nonZero = ((digits & ~zeros) >> (end + 1)) & ((uint64_t(1) << seen) - 1);
            if (nonZero != 0) {
                places = 64 - unsigned(__builtin_clzll(nonZero));
                if (places > 8 || whole + places > 15) {
                    return false;
                }
                kept = kept * kWholeTens[places] + DigitsValue(Load8(p + end + 1), places);
            }
            end += 1 + seen;
        } else if (end >= 63) {
            return false;
        }
        pos = end;
        value = places == 0 ? double(kept) : double(kept) / kTens[places];
        return true;
    }

    // Out of line: a line asks for up to seven numbers, and seven inlined copies of this made
    // the record loop too large for the processor's decoded-instruction cache; one copy called
    // seven times reads a file faster by about a fifth on some processors, and no slower on the
    // others tried.
    __attribute__((noinline)) double Number()
    {
        // Most numbers are digits right after a comma, or at the start of the line.
        if (double value; TakeIndexed(value)) {
            ++found;
            return value;
        }
        if (AtEnd()) {
            ++missing;
            return 0.0;
        }
        while (pos < line.size() && IsSeparator(line[pos])) {
            ++pos;
        }
        if (AtEnd()) {
            ++missing;
            return 0.0;
        }
        ++found;
        double sign = 1.0;
        if (At(pos) == '+' || At(pos) == '-') {
            sign = At(pos) == '-' ? -1.0 : 1.0;
            ++pos;
        }
        // Up to 15 digits the number is taken as a whole number: every step of the sum below
        // is then an exact double too, and the quotient by the same power of ten is the same.
        const std::size_t start = pos;
        const char *const text = line.data();
        const std::size_t size = line.size();
        uint64_t whole = 0;
        int count = 0;
        std::size_t k = pos;
        for (; k < size && IsDigit(text[k]); ++k) {
            whole = whole * 10 + uint64_t(text[k] - '0');
            ++count;
        }
        int places = 0;
        if (k < size && text[k] == '.') {
            std::size_t last = k + 1; // one past the last fractional digit that is not a 0
            std::size_t f = k + 1;
            for (; f < size && IsDigit(text[f]); ++f) {
                if (text[f] != '0') {
                    last = f + 1;
                }
            }
            for (std::size_t d = k + 1; d < last && count <= 15; ++d) {
                whole = whole * 10 + uint64_t(text[d] - '0');
                ++count;
                ++places;
            }
            k = f;
        }
        if (count <= 15) {
            pos = k;
            // A whole number needs no division (by 1, which changes nothing).
            return places == 0 ? sign * double(whole) : sign * double(whole) / kTens[places];
        }
        pos = start;
        double digits = 0.0;
        while (IsDigit(At(pos))) {
            digits = digits * 10.0 + (At(pos) - '0');
            ++pos;
        }
        double divisor = 1.0;
        if (At(pos) == '.') {
            ++pos;
            std::size_t last = pos; // one past the last fractional digit that is not a 0
            std::size_t k = pos;
            for (; IsDigit(At(k)); ++k) {
                if (At(k) != '0') {
                    last = k + 1;
                }
            }
            for (; pos < last; ++pos) {
                digits = digits * 10.0 + (At(pos) - '0');
                divisor *= 10.0;
            }
            pos = k;
        }
        return sign * digits / divisor;
    }

    bool RestHolds(char c) const
    {
        return pos < line.size() && line.find(c, pos) != std::string::npos;
    }
};

int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A whole number of a date field, kept far from the range where the date arithmetic overflows.
int64_t Whole(double value)
{
    return std::clamp<int64_t>(TruncToInt64(value), -1000000000000, 1000000000000);
}

int64_t ReadDate(LineScanner &scan)
{
    const int format = g_settings.dateFormat;
    if (forms::DateNumbers(format) == 3) {
        const int64_t month = Whole(scan.Number());
        const int64_t day = Whole(scan.Number());
        const int64_t year = Whole(scan.Number());
        return forms::DateOf(format, month, day, year);
    }
    return forms::DateOf(format, Whole(scan.Number()));
}

double ReadTime(LineScanner &scan)
{
    if (!scan.RestHolds(':')) {
        return scan.Number();
    }
    double time = scan.Number() * 100.0;
    if (scan.At(scan.pos) == ':') {
        // The minutes, with or without seconds after them ("10:30" is 1030 as "10:30:00" is).
        const std::size_t second = scan.line.find(':', scan.pos + 1);
        const std::size_t comma = scan.line.find(',', scan.pos + 1);
        ++scan.pos;
        time += scan.Number();
        if (second != std::string::npos && second < comma) {
            scan.pos = std::min(second + 3, scan.line.size());
        }
    }
    if (scan.RestHolds('P')) {
        if (time < 1200) {
            time += 1200;
        }
    } else if (scan.RestHolds('A') && time >= 1200) {
        time -= 1200;
    }
    const std::size_t comma = scan.line.find(',', scan.pos);
    scan.pos = comma != std::string::npos ? comma + 1 : scan.line.size();
    return time;
}

// The open file as it stands: a file met again just so (its identity, size and times, and the
// bytes of its end) has not changed since.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0, changed = 0; // in nanoseconds
    std::size_t tail = 0;                // a hash of its last bytes
    bool operator==(const FileStamp &) const = default;
};

FileStamp StampOfTheOpenFile()
{
    FileStamp stamp;
    struct stat st {
    };
    const int fd = g_file.Descriptor();
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return stamp;
    }
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    // A file written again within the times' granularity, at the same size, still differs in
    // the bytes around its cut.
    std::string tail(std::size_t(std::min<off_t>(st.st_size, 4096)), '\0');
    const ssize_t got = ::pread(fd, tail.data(), tail.size(), st.st_size - off_t(tail.size()));
    tail.resize(std::size_t(std::max<ssize_t>(got, 0)));
    stamp.tail = std::hash<std::string>{}(tail);
    return stamp;
}

// Whether the cut last line of the open file is to be told: a file's cut is told once, and again
// only once the file has changed (a cut where it ends now is a new one). Each opening of a
// chart, a Refresh All or a change of period reads the file anew; telling the same cut at each
// of them would only repeat what the user knows.
bool FirstTellingOfTheCut()
{
    static std::map<std::string, FileStamp> told;
    const FileStamp now = StampOfTheOpenFile();
    const auto [at, first] = told.try_emplace(g_path, now);
    if (first) {
        return true;
    }
    if (at->second == now) {
        return false;
    }
    at->second = now;
    return true;
}

} // namespace

extern "C" {

int ASCIIparams(int dateFormat, int extensionCode, int columnType, int symbolField, int timeField,
                int intraday)
{
    static const char *const kExtensions[] = {"AC9", "TXT", "PRN", "CSV", "CSF"};
    g_settings.dateFormat = dateFormat;
    if (extensionCode >= 1 && extensionCode <= 5) {
        g_settings.extension = kExtensions[extensionCode - 1];
    }
    g_settings.columnType = columnType;
    g_settings.symbolField = symbolField;
    g_settings.timeField = timeField;
    g_settings.intraday = intraday;
    return 1;
}

int ReadMaster(const char *folder, ReportCallback report)
{
    try {
        SetReportCallback(report);
        const std::string given = folder != nullptr ? folder : "";
        // A file listed again keeps the price units its opening found: the host lists anew
        // while charts of the old listing stay open (a new contract joins the list), and those
        // charts go on converting their prices with them.
        std::vector<std::pair<std::string, int>> known;
        for (const AsciiItem &item : g_items) {
            if (item.code != 0) {
                known.emplace_back(item.fullPath, item.code);
            }
        }
        const std::string openPath =
            ItemAt(g_openItem) != nullptr ? g_items[std::size_t(g_openItem)].fullPath : "";
        g_items.clear();
        g_openItem = -1;
        bool truncated = false;
        if (!g_settings.extension.empty()) {
            for (const std::string &name : ListRegularFiles(given, SIZE_MAX)) {
                if (!HasExtension(name, g_settings.extension.c_str())) {
                    continue;
                }
                if (g_items.size() == kCapacity) {
                    truncated = true;
                    break;
                }
                g_items.push_back(MakeItem(given, name));
            }
        }
        if (g_items.empty()) {
            ReportMessage("No records found\n%s", given.c_str());
            return 0;
        }
        if (truncated) {
            ReportMessage("Too many files; the rest are not listed\n%s", given.c_str());
        }
        std::stable_sort(g_items.begin(), g_items.end(), CompareAscItems);
        std::sort(known.begin(), known.end());
        for (std::size_t n = 0; n < g_items.size(); ++n) {
            AsciiItem &item = g_items[n];
            const auto at = std::lower_bound(known.begin(), known.end(),
                                             std::make_pair(item.fullPath, INT32_MIN));
            if (at != known.end() && at->first == item.fullPath) {
                item.code = at->second;
            }
            if (!openPath.empty() && item.fullPath == openPath) {
                g_openItem = int(n);
            }
        }
        return int(g_items.size());
    } catch (...) {
        g_items.clear();
        return 0;
    }
}

const char *GetMenuLine(int item)
{
    const AsciiItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-20.20s ", p ? p->name : "");
}

const char *GetName(int item)
{
    const AsciiItem *p = ItemAt(item);
    FormatText(g_text, sizeof g_text, "%-20.20s", p ? p->name : "");
    TrimTrailing(g_text, 20);
    return g_text;
}

const char *GetSymbol(int item)
{
    const AsciiItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-2.2s", p ? p->symbol : "");
}

const char *GetSymbolA(int item)
{
    return GetSymbol(item);
}

const char *GetLongSymbol(int item)
{
    const AsciiItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-16.16s", p ? p->longSymbol : "");
}

const char *GetKWSymbolA(int item)
{
    GetSymbol(item);
    static const char *const kRenamed[][2] = {{"WY", "JY"}, {"TY", "TT"}, {"WE", "ED"}};
    for (const auto &pair : kRenamed) {
        if (std::strncmp(g_text, pair[0], 2) == 0) {
            return FormatText(g_text, sizeof g_text, "%-2.2s", pair[1]);
        }
    }
    return g_text;
}

const char *GetContractMon(int item)
{
    const AsciiItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%-8.8s", p ? p->contract : "");
}

const char *GetFormat(int /*item*/)
{
    return FormatText(g_text, sizeof g_text, "%s", g_settings.intraday == 1 ? "I" : "D");
}

const char *GetFileName(int item)
{
    const AsciiItem *p = ItemAt(item);
    return FormatText(g_text, sizeof g_text, "%s", p ? p->fullPath.c_str() : "");
}

static void FindDirection();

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
        Rewind();
        g_backFailed = false;
        if (ItemAt(item) == nullptr) {
            return 0;
        }
        AsciiItem &p = g_items[std::size_t(item)];
        const std::string given = folder != nullptr ? folder : "";
        g_path = FindFileNoCase(given, p.fileName);
        if (g_path.empty()) {
            g_path = JoinPath(given, p.fileName);
        }
        // Read-only: nothing is written, so a write-protected file reads as well as any.
        if (!g_file.Open(g_path)) {
            ReportMessage("Error opening file: %s", g_path.c_str());
            return 0;
        }
        p.code = 2;
        g_openItem = item;
        g_places = DecimalPlaces(2);
        g_damage.Start(g_path, true, OpenAgain);
        g_damage.Watch(g_file);
        FindDirection();
        return 1;
    } catch (...) {
        g_file.Close();
        return 0;
    }
}

static int ReadLine(ReaderBar &bar);

// Read back, the numbers of the bar line before the file's last line, which is taken first:
// that line is read and then given back, so that the reading goes on from where it was; 0 when
// there is no bar line before it.
static int NumbersOfTheLineBefore()
{
    const std::vector<char> back = g_back;
    const std::size_t backEnd = g_backEnd;
    const long long backAt = g_backAt;
    const bool atLastLine = g_backAtLastLine, done = g_backDone, failed = g_backFailed;
    const bool probing = g_probing, lastUnended = g_lastUnended;
    g_probing = true; // a read error is told by the reading itself
    ReaderBar bar{};
    const int numbers = ReadLine(bar) == 1 ? g_fieldsBefore : 0;
    g_back = back;
    g_backEnd = backEnd;
    g_backAt = backAt;
    g_backAtLastLine = atLastLine;
    g_backDone = done;
    g_backFailed = failed;
    g_probing = probing;
    g_lastUnended = lastUnended;
    g_lineEnded = false;
    return numbers;
}

// The next bar line of the open file into `bar`: 1, or 0 at the end of the data.
static int ReadLine(ReaderBar &bar)
{
    try {
        std::string_view line;
        bool first = true;
        while (true) {
            if (!NextLine(line)) {
                // A file cut or written anew while it is read back fails its next block: the
                // damage tells it, once.
                if ((g_file.Failed() || (g_backFailed && !g_file.Cut() && !g_file.Changed())) &&
                    !g_probing) {
                    ReportMessage("%s: read error\n", g_path.c_str());
                }
                return 0;
            }
            // Comment lines, and one heading line where a bar is looked for first, are passed
            // over; with the symbol field a line without the symbol's comma ends the data.
            const forms::LineKind kind =
                forms::KindOfLine(line, first, g_settings.symbolField == 1);
            first = false;
            if (kind == forms::LineKind::Bar) {
                break;
            }
            if (kind == forms::LineKind::EndOfData) {
                return 0;
            }
        }
        LineScanner scan{line, g_lineReadable};
        scan.Index();
        if (g_settings.symbolField == 1) {
            scan.pos = line.find(',') + 1;
        }
        int64_t date = ReadDate(scan);
        const double time = g_settings.timeField == 1 ? ReadTime(scan) : 0.0;
        const bool withOpen = forms::HasOpen(g_settings.columnType);
        const double open = withOpen ? scan.Number() : 0.0;
        const double high = scan.Number();
        const double low = scan.Number();
        const double close = scan.Number();
        // A line without a field of its layout (the date, the time, the open, high, low and
        // close) is no bar: a line cut short. So is a file's last line cut inside: one without
        // its line end that holds fewer numbers than the bar line before it, which a file read
        // from its end back has yet to come to.
        const bool cutShort = scan.missing > 0;
        const double volume = scan.Number();
        const double openInterest = scan.Number();
        const bool ended = g_lineEnded;
        const int found = scan.found;
        const int before = g_backward && !ended ? NumbersOfTheLineBefore() : g_fieldsBefore;
        g_lineCut = cutShort || (!ended && found < before);
        g_fieldsBefore = found;

        int64_t year = date / 10000;
        const int64_t century = forms::CenturyOf(year);
        year += century;
        date += century * 10000;
        bar.date = ClampToInt32(date);
        bar.year = ClampToInt32(year);
        bar.month = ClampToInt32(date % 10000 / 100);
        bar.day = ClampToInt32(date % 100);
        bar.time = TruncToInt32(time);
        bar.open = float(open);
        bar.high = float(high);
        bar.low = float(low);
        bar.close = float(close);
        bar.volume = TruncToInt32(volume);
        bar.openInterest = TruncToInt32(openInterest);
        return 1;
    } catch (...) {
        g_file.Close();
        return 0;
    }
}

// Bars the direction of a file is told by, at each of its ends.
constexpr int kProbeBars = 64;

// Of the first plausible bars read in the direction the file is read: how many are later and
// how many earlier than the bar before them.
static void CountSteps(int &rises, int &falls)
{
    rises = falls = 0;
    ReaderBar bar{};
    int64_t before = 0;
    int seen = 0;
    for (int lines = 0; lines < 4 * kProbeBars && seen < kProbeBars; ++lines) {
        if (ReadLine(bar) != 1) {
            break;
        }
        if (!PlausibleBar(bar)) {
            continue;
        }
        const int64_t at = int64_t(bar.date) * (int64_t(1) << 32) + int64_t(bar.time);
        if (seen++ > 0) {
            rises += at > before;
            falls += at < before;
        }
        before = at;
    }
}

// The file offset at which the data ends: the end of the file, or with the symbol field the
// start of the first line without the symbol's comma.
static long long DataEnd()
{
    Rewind();
    if (g_settings.symbolField == 1) {
        std::string_view line;
        while (true) {
            const long long at = g_chunkAt + static_cast<long long>(g_chunkPos);
            if (!NextLine(line)) {
                break;
            }
            if (!PassedOver(line) && line.find(',') == std::string::npos) {
                return at;
            }
        }
    }
    // The size of the file that is open: another file may stand under its name by now.
    return std::max(0LL, g_file.Size());
}

// Sets the open file to be read forward, or from its end back when its dates fall throughout:
// its first bars mostly fall, and so do its last ones.
static void FindDirection()
{
    g_probing = true;
    int rises = 0, falls = 0;
    CountSteps(rises, falls);
    bool back = false;
    if (falls > rises && g_file.IsOpen()) {
        const long long end = DataEnd();
        StartBackward(end);
        CountSteps(rises, falls); // read back, a falling file rises
        back = rises > falls && !g_backFailed;
        if (back) {
            StartBackward(end);
        }
    }
    if (!back && g_file.IsOpen()) {
        Rewind();
    }
    g_probing = false;
}

// The next plausible bar of the open file, in file order: 1, or 0 at the end of the data.
static int ReadNextBar(ReaderBar *bar)
{
    if (bar == nullptr || !g_file.IsOpen()) {
        return 0;
    }
    // Built on the stack and copied whole once it passed.
    ReaderBar out{};
    for (int skipped = 0; skipped <= kMaxSkippedRecords; ++skipped) {
        if (ReadLine(out) != 1) {
            return 0;
        }
        // A line cut short, without a calendar date or with prices beyond reason is counted
        // and passed.
        if (g_lineCut) {
            if (!g_lastUnended) {
                g_damage.Bad();
            } else if (FirstTellingOfTheCut()) {
                g_damage.LastLineCut();
            }
            continue;
        }
        if (!g_damage.Check(out)) {
            continue;
        }
        // A price with more decimals than the item's code holds (145.4063, 0.008368) raises
        // the code, so that the item's price units keep every price of the file.
        for (const float price : {out.open, out.high, out.low, out.close}) {
            g_places.See(price);
        }
        if (g_openItem >= 0 && g_openItem < int(g_items.size())) {
            g_items[std::size_t(g_openItem)].code = g_places.Places();
        }
        std::memcpy(bar, &out, sizeof out);
        return 1;
    }
    ReportMessage("%s: read error\n", g_path.c_str());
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
    Rewind();
    g_damage.Close();
}

int Rconv(int item, double price)
{
    const AsciiItem *p = ItemAt(item);
    return CsiRconv(p ? p->code : 0, price, nullptr, 0);
}

double Dconv(int item, double raw)
{
    const AsciiItem *p = ItemAt(item);
    return CsiDconv(p ? p->code : 0, raw);
}

} // extern "C"
