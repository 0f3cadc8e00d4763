#include "services/tc2000_server.h"

#include "core/error.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"
#include "services/vendor_settings.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string_view>
#include <type_traits>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
Tc2000ServerFactory g_factory;

constexpr const char *kSettingsFile = "TC2000Dev.ini";
constexpr const char *kSection = "Server";
// A data file larger than this is damaged, not data: the server refuses to read it.
constexpr std::uintmax_t kLargestFile = std::uintmax_t(256) << 20;

namespace fs = std::filesystem;

// Calls `each` with every line of `text`, its CR LF or LF left off.
template <class Each> void ForEachLine(std::string_view text, Each each)
{
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        each(line);
        from = end + 1;
    }
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits `s` at `separator` into at most N fields, the last of which holds the rest; the
// number of fields.
template <std::size_t N>
std::size_t SplitInto(std::string_view s, char separator, std::string_view (&fields)[N])
{
    std::size_t n = 0, from = 0;
    for (std::size_t k = 0; k < s.size() && n + 1 < N; ++k) {
        if (s[k] == separator) {
            fields[n++] = s.substr(from, k - from);
            from = k + 1;
        }
    }
    fields[n++] = s.substr(from);
    return n;
}

// Every field of `s` between the separators.
std::vector<std::string_view> Split(std::string_view s, char separator)
{
    std::vector<std::string_view> fields;
    for (std::size_t at; (at = s.find(separator)) != std::string_view::npos;) {
        fields.push_back(s.substr(0, at));
        s.remove_prefix(at + 1);
    }
    fields.push_back(s);
    return fields;
}

template <class T> bool Number(std::string_view text, T &value)
{
    text = TrimView(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

struct Symbol {
    int32_t id = 0;
    std::string text;
    int32_t exchange = 0;
    std::string company;
};

struct DayBar {
    int32_t date = 0;
    float open = 0, high = 0, low = 0, close = 0;
    int32_t volume = 0;
};

// The powers of ten a price's digits are divided by, as floats (all exact), and those a line's
// whole digits are scaled by before its decimals are added.
constexpr float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A price line "yyyymmdd,open,high,low,close,volume" into `b`: every field one number, blanks
// about it and a '+' before it allowed. False for a line of another form. The fields are read
// where they lie, with no split of the line first. (PlainPriceLine below reads the lines of the
// common form, to the same values; this reads every other line.)
// A price of few digits ("101.25") as from_chars reads it, without its general conversion: at
// most 2^24 in its digits and ten decimals, the number and the power of ten are exact floats,
// so that their quotient is the float nearest the price, as from_chars gives it. Null for any
// other form (more digits, an exponent, no digits), which from_chars reads.
const char *ShortPrice(const char *p, const char *end, float &value)
{
    const bool negative = p < end && *p == '-';
    p += negative;
    // The digits before the point and after it as one whole number (at most 19 digits fit).
    const char *const first = p;
    uint64_t digits = 0;
    for (; p < end && unsigned(*p) - '0' <= 9; ++p)
        digits = digits * 10 + unsigned(*p - '0');
    std::ptrdiff_t count = p - first, decimals = 0;
    if (p < end && *p == '.') {
        const char *const point = ++p;
        for (; p < end && unsigned(*p) - '0' <= 9; ++p)
            digits = digits * 10 + unsigned(*p - '0');
        decimals = p - point;
        count += decimals;
    }
    if (count == 0 || count > 19 || digits > (uint64_t(1) << 24) || decimals > 10 ||
        (p < end && (*p == 'e' || *p == 'E')))
        return nullptr;
    const float whole = float(digits) / kTens[decimals];
    value = negative ? -whole : whole;
    return p;
}

// A whole number of at most nine digits (a date, a volume) as from_chars reads it; null for a
// longer one or none, which from_chars reads.
const char *ShortWhole(const char *p, const char *end, int32_t &value)
{
    const bool negative = p < end && *p == '-';
    p += negative;
    const char *const first = p;
    int32_t digits = 0;
    for (; p < end && unsigned(*p) - '0' <= 9; ++p) {
        if (p - first == 9)
            return nullptr;
        digits = digits * 10 + (*p - '0');
    }
    if (p == first)
        return nullptr;
    value = negative ? -digits : digits;
    return p;
}

bool PriceLine(std::string_view line, DayBar &b)
{
    const char *p = line.data(), *const end = p + line.size();
    const auto field = [&](auto &value, bool last) {
        while (p < end && IsBlank(*p))
            ++p;
        if (p < end && *p == '+')
            ++p;
        const char *next = nullptr;
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, float>)
            next = ShortPrice(p, end, value);
        else
            next = ShortWhole(p, end, value);
        if (next == nullptr) {
            const auto [after, error] = std::from_chars(p, end, value);
            if (error != std::errc())
                return false;
            next = after;
        }
        for (p = next; p < end && IsBlank(*p);)
            ++p;
        if (last)
            return p == end;
        if (p == end || *p != ',')
            return false;
        ++p;
        return true;
    };
    return field(b.date, false) && field(b.open, false) && field(b.high, false) &&
           field(b.low, false) && field(b.close, false) && field(b.volume, true);
}

// Bytes after the text of a price file in the server's buffer, all zero: the plain line reading
// below looks at the 64 bytes from a line's start and at eight from any of them.
constexpr std::size_t kTextPadding = 80;
// Readings of a price file written while it was read, again from its start, at most.
constexpr int kRereads = 3;

// Whether the file looks as it did in `before`: its size and times to the nanosecond.
bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The host's look just after each read of a data file (VarnakReaderHasRead, found by name in
// the host, as the readers' own files have it): a test rewrites the file there.
void AfterRead(int fd, long long offset, char *got, std::size_t size)
{
    using HostLook = void (*)(int, long long, unsigned char *, std::size_t);
    static const auto look = reinterpret_cast<HostLook>(dlsym(RTLD_DEFAULT, "VarnakReaderHasRead"));
    if (look != nullptr)
        look(fd, offset, reinterpret_cast<unsigned char *>(got), size);
}

// The `size` bytes of the open file `fd` from its start into `text`, in blocks, the file looked
// at after each: true when they were all read and the file stayed as `before` shows it. Else
// `got` is the bytes read before the change.
bool ReadUnchanged(int fd, const struct stat &before, char *text, std::size_t size,
                   std::size_t &got)
{
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, text + got, std::min(kBlock, size - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        AfterRead(fd, (long long)got, text + got, std::size_t(n));
        struct stat now;
        if (::fstat(fd, &now) != 0 || !SameFile(now, before))
            return false;
        got += std::size_t(n);
    }
    // One byte more: a file grown meanwhile is read again, whole.
    char more;
    struct stat now;
    return ::pread(fd, &more, 1, off_t(size)) == 0 && ::fstat(fd, &now) == 0 &&
           SameFile(now, before);
}

// The bytes of the whole lines among the first `got` of `text`.
std::size_t LinesBefore(const char *text, std::size_t got)
{
    while (got > 0 && text[got - 1] != '\n')
        --got;
    return got;
}

// Bit i set where byte i of the 64 from `p` is no decimal digit. Each 16 bytes are compared at
// once; the high bits of the answers are gathered by the processor's own instruction where it
// has one, else each eight by one multiplication (the bit of byte i goes to bit 56 + i, and no
// two products meet).
[[gnu::always_inline]] inline uint64_t OtherThanDigits(const char *p)
{
    typedef unsigned char Bytes __attribute__((vector_size(16)));
    typedef char Answers __attribute__((vector_size(16)));
    uint64_t others = 0;
    for (int part = 0; part < 4; ++part) {
        Bytes bytes;
        std::memcpy(&bytes, p + 16 * part, sizeof bytes);
        const Answers answers = (bytes - '0') > 9;
#if defined(__SSE2__)
        others |= uint64_t(unsigned(__builtin_ia32_pmovmskb128(answers))) << (16 * part);
#else
        uint64_t halves[2];
        std::memcpy(halves, &answers, sizeof halves);
        for (int half = 0; half < 2; ++half)
            others |= ((halves[half] & 0x8080808080808080u) * 0x0002040810204081u >> 56)
                      << (16 * part + 8 * half);
#endif
    }
    return others;
}

// The value of the n decimal digits at `p`, n from 1 to 8; eight bytes from `p` must be
// readable. The digits are summed as one word: moved to its top, zeros before them, then added
// up in pairs, fours and the eight.
[[gnu::always_inline]] inline uint32_t DigitsValue(const char *p, unsigned n)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    uint64_t d = (word - 0x3030303030303030u) << (8 * (8 - n));
    d = d * 10 + (d >> 8);
    d = ((d & 0x000000FF000000FFu) * (100 + (uint64_t(1000000) << 32)) +
         ((d >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t(10000) << 32))) >>
        32;
    return uint32_t(d);
}

// The fields of one line as PlainPriceLine reads them: each ends at the next byte that is no
// digit.
struct LineFields {
    const char *p;
    uint64_t others;
    unsigned from = 0;

    // The digits from `from` to the next byte that is no digit: their value, and that byte's
    // place; false for no digits or more than eight.
    [[gnu::always_inline]] bool Digits(uint32_t &value, unsigned &stop)
    {
        stop = unsigned(__builtin_ctzll(others));
        others &= others - 1;
        const unsigned n = stop - from;
        if (n - 1 > 7)
            return false;
        value = DigitsValue(p + from, n);
        from = stop + 1;
        return true;
    }
    // A price field and its comma.
    [[gnu::always_inline]] bool Price(float &value)
    {
        uint32_t whole, decimals;
        unsigned stop;
        if (!Digits(whole, stop))
            return false;
        uint64_t all = whole;
        unsigned places = 0;
        if (p[stop] == '.') {
            const unsigned point = stop;
            if (!Digits(decimals, stop))
                return false;
            places = stop - point - 1;
            all = all * kPowers[places] + decimals;
        }
        if (p[stop] != ',' || all > (uint64_t(1) << 24))
            return false;
        value = float(all) / kTens[places];
        return true;
    }
};

// A price line of the form every price file is written in, at `p` of a text ending at `end`
// (padded by kTextPadding bytes): "yyyymmdd,open,high,low,close,volume" within 63 bytes, every
// field digits only, at most eight, each price with or without a point and digits after it,
// the line ended by CR LF, LF or the end of the text. Its bar in `b` and where the next line
// starts; null for a line of any other form, which PriceLine reads. The values are
// PriceLine's: whole numbers of at most eight digits, and prices whose digits make at most
// 2^24, which ShortPrice divides by the same power of ten.
//
// The bytes that are no digits are found for the whole line at once, so that no field waits
// for the reading of the one before it.
const char *PlainPriceLine(const char *p, const char *end, DayBar &b)
{
    // The line's 64th byte counts as no digit: a line that long is left to PriceLine.
    LineFields line{p, OtherThanDigits(p) | uint64_t(1) << 63};
    uint32_t date, volume;
    unsigned stop;
    if (!line.Digits(date, stop) || p[stop] != ',' || !line.Price(b.open) || !line.Price(b.high) ||
        !line.Price(b.low) || !line.Price(b.close) || !line.Digits(volume, stop))
        return nullptr;
    b.date = int32_t(date);
    b.volume = int32_t(volume);
    // The line's end.
    const char *const after = p + stop;
    if (after == end)
        return after;
    if (after[0] == '\n')
        return after + 1;
    return after[0] == '\r' && after[1] == '\n' && after + 1 < end ? after + 2 : nullptr;
}

// A line at `p` of another form than PlainPriceLine reads, its CR LF or LF left off; `p` moves
// to the next line. False for a blank line, which is passed over; else its record in `b`. Out of
// the loop over the lines, which it would only slow.
[[gnu::noinline]] bool OtherPriceLine(const char *&p, const char *end, DayBar &b)
{
    const void *newline = std::memchr(p, '\n', std::size_t(end - p));
    const char *const lineEnd = newline ? static_cast<const char *>(newline) : end;
    std::string_view line(p, std::size_t(lineEnd - p));
    p = lineEnd + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (TrimView(line).empty())
        return false;
    if (!PriceLine(line, b)) {
        // A damaged record is handed out as the server's database would hand it: a record
        // without a date, which the readers count with the damage they tell.
        constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
        b = {0, kNaN, kNaN, kNaN, kNaN, 0};
    }
    return true;
}

// A symbol's prices as six columns, one element a record.
struct PriceColumns {
    std::vector<float> open, high, low, close;
    std::vector<int32_t> volume, date;
    void Reserve(std::size_t n)
    {
        open.reserve(n);
        high.reserve(n);
        low.reserve(n);
        close.reserve(n);
        volume.reserve(n);
        date.reserve(n);
    }
    [[gnu::always_inline]] void Add(const DayBar &b)
    {
        open.push_back(b.open);
        high.push_back(b.high);
        low.push_back(b.low);
        close.push_back(b.close);
        volume.push_back(b.volume);
        date.push_back(b.date);
    }
};

// The price lines of a text of `size` bytes (padded by kTextPadding zero bytes), oldest first,
// and whether its last line holds a record but lacks the line end that the lines before it
// have.
PriceColumns PriceLines(const char *text, std::size_t size, bool &unended)
{
    PriceColumns columns;
    // Room for a record in every 24 bytes of the file (a price line is longer): a file of
    // shorter lines grows the columns, and no pass over the text counts them first.
    columns.Reserve(size / 24 + 1);
    const char *p = text, *const end = text + size;
    while (p < end) {
        DayBar b;
        if (const char *next = PlainPriceLine(p, end, b))
            p = next;
        else if (!OtherPriceLine(p, end, b))
            continue;
        columns.Add(b);
    }
    const std::string_view whole(text, size);
    const std::size_t lastEnd = whole.rfind('\n');
    unended = lastEnd != std::string_view::npos && !TrimView(whole.substr(lastEnd + 1)).empty();
    return columns;
}

class LocalTc2000Server : public ITc2000Server
{
  public:
    LocalTc2000Server(std::string folder, std::string failing)
        : folder_(IncludeTrailingSlash(folder)), failing_(std::move(failing))
    {
    }

    int32_t GetLastUpdateID() override
    {
        FailIf("GetLastUpdateID");
        return 1;
    }
    int32_t GetVersion() override
    {
        FailIf("GetVersion");
        return 5;
    }
    int32_t GetRevision() override
    {
        FailIf("GetRevision");
        return 0;
    }

    void GetAllChartLists(TransferArray<WideString> &names, TransferArray<int32_t> &ids) override
    {
        FailIf("GetAllChartLists");
        std::vector<WideString> listNames;
        std::vector<int32_t> listIds;
        for (const ChartList &list : ChartLists()) {
            listNames.push_back(ToWideString(list.name));
            listIds.push_back(int32_t(listIds.size() + 1));
        }
        names.Fill(std::move(listNames));
        ids.Fill(std::move(listIds));
    }

    void GetAllChartListSorts(TransferArray<WideString> &sortNames) override
    {
        FailIf("GetAllChartListSorts");
        std::vector<WideString> names;
        for (const std::string &name : Sorts())
            names.push_back(ToWideString(name));
        sortNames.Fill(std::move(names));
    }

    void GetSortedSymbolsForChartList(int32_t chartList, int32_t sortIndex,
                                      TransferArray<WideString> &symbols,
                                      TransferArray<int32_t> &ids) override
    {
        FailIf("GetSortedSymbolsForChartList");
        const std::vector<ChartList> lists = ChartLists();
        std::vector<const Symbol *> members;
        if (chartList >= 1 && std::size_t(chartList) <= lists.size()) {
            const std::map<std::string, Symbol> &known = LoadSymbols();
            for (const std::string &symbol : lists[std::size_t(chartList - 1)].symbols)
                if (auto it = known.find(UpperCase(symbol)); it != known.end())
                    members.push_back(&it->second);
        }
        const std::vector<std::string> sorts = Sorts();
        const std::string sort = sortIndex >= 1 && std::size_t(sortIndex) <= sorts.size()
                                     ? sorts[std::size_t(sortIndex - 1)]
                                     : std::string();
        if (sort == "Symbol")
            std::stable_sort(members.begin(), members.end(),
                             [](const Symbol *a, const Symbol *b) { return a->text < b->text; });
        else if (sort == "Name")
            std::stable_sort(members.begin(), members.end(), [](const Symbol *a, const Symbol *b) {
                return CompareText(a->company, b->company) < 0;
            });
        std::vector<WideString> texts;
        std::vector<int32_t> numbers;
        for (const Symbol *s : members) {
            texts.push_back(ToWideString(s->text));
            numbers.push_back(s->id);
        }
        symbols.Fill(std::move(texts));
        ids.Fill(std::move(numbers));
    }

    WideString CompanyName(int32_t symbolId) override
    {
        FailIf("CompanyName");
        const Symbol *s = ById(symbolId);
        return s ? ToWideString(s->company) : WideString();
    }

    int32_t Exchange(int32_t symbolId) override
    {
        FailIf("Exchange");
        const Symbol *s = ById(symbolId);
        return s ? s->exchange : 0;
    }

    bool LastPricesUnended() override { return lastPricesUnended_; }
    bool LastPricesRewritten() override { return lastPricesRewritten_; }

    void GetPrices(int32_t symbolId, TransferArray<float> &open, TransferArray<float> &high,
                   TransferArray<float> &low, TransferArray<float> &close,
                   TransferArray<int32_t> &volume, TransferArray<int32_t> &date,
                   int32_t capacity) override
    {
        FailIf("GetPrices");
        // Newest first; what exceeds the capacity asked for is the oldest and is left out (the
        // arrays then say they overflowed). The columns are read oldest first and turned
        // where they lie, so that the newest n are the first n.
        PriceColumns columns;
        lastPricesUnended_ = false;
        lastPricesRewritten_ = false;
        if (const Symbol *s = ById(symbolId))
            columns = Prices(s->text, lastPricesUnended_);
        const std::size_t fit = capacity > 0 ? std::size_t(capacity) : 0;
        const bool cut = columns.date.size() > fit;
        const auto newest = [&](auto &column) {
            std::reverse(column.begin(), column.end());
            if (cut)
                column.resize(fit);
            return std::move(column);
        };
        open.Fill(newest(columns.open), cut);
        high.Fill(newest(columns.high), cut);
        low.Fill(newest(columns.low), cut);
        close.Fill(newest(columns.close), cut);
        volume.Fill(newest(columns.volume), cut);
        date.Fill(newest(columns.date), cut);
    }

  private:
    struct ChartList {
        std::string name;
        std::vector<std::string> symbols;
    };

    void FailIf(const char *call) const
    {
        if (!failing_.empty() && SameText(failing_, call))
            throw Exception(std::string(kTc2000ProgId) + "." + call + " failed");
    }

    // A data file opened for its reading, and its size; false when there is none.
    bool Open(const std::string &name, std::ifstream &in, std::size_t &size) const
    {
        const std::string path = ResolvePath(folder_, name);
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            return false;
        const std::uintmax_t bytes = fs::file_size(path, error);
        if (error || bytes > kLargestFile)
            return false;
        in.open(path, std::ios::binary);
        size = std::size_t(bytes);
        return bool(in);
    }

    // The text of a data file; false when there is none.
    bool Read(const std::string &name, std::string &text) const
    {
        std::ifstream in;
        std::size_t size = 0;
        if (!Open(name, in, size))
            return false;
        text.assign(size, '\0');
        return bool(in.read(text.data(), std::streamsize(size)));
    }

    std::vector<ChartList> ChartLists()
    {
        std::vector<ChartList> lists;
        std::string text;
        if (!Read("ChartLists.txt", text))
            return lists;
        for (std::string_view line : Lines(text)) {
            const std::size_t at = line.rfind('=');
            if (TrimView(line).empty())
                continue;
            ChartList list;
            list.name = std::string(at == std::string_view::npos ? line : line.substr(0, at));
            if (at != std::string_view::npos)
                for (std::string_view symbol : Split(line.substr(at + 1), ','))
                    if (!TrimView(symbol).empty())
                        list.symbols.emplace_back(TrimView(symbol));
            lists.push_back(std::move(list));
        }
        return lists;
    }

    std::vector<std::string> Sorts()
    {
        std::string text;
        if (!Read("Sorts.txt", text))
            return {"Symbol", "Name"};
        std::vector<std::string> sorts;
        for (std::string_view line : Lines(text))
            sorts.emplace_back(line);
        return sorts;
    }

    // The symbols by their upper-case text, read again for every listing of a chart list and
    // kept for the calls about its symbols.
    const std::map<std::string, Symbol> &LoadSymbols()
    {
        symbols_.clear();
        byId_.clear();
        symbolsLoaded_ = true;
        std::string text;
        if (!Read("Symbols.txt", text))
            return symbols_;
        for (std::string_view line : Lines(text)) {
            std::string_view f[4];
            Symbol s;
            if (SplitInto(line, ',', f) < 4 || !Number(f[0], s.id) || !Number(f[2], s.exchange))
                continue;
            s.text = std::string(TrimView(f[1]));
            s.company = std::string(f[3]);
            if (s.text.empty() || byId_.count(s.id) != 0)
                continue;
            auto [it, added] = symbols_.emplace(UpperCase(s.text), s);
            if (added)
                byId_[s.id] = &it->second;
        }
        return symbols_;
    }

    const Symbol *ById(int32_t id)
    {
        if (!symbolsLoaded_)
            LoadSymbols();
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

    // A symbol names a file of the data folder only: one with a path in it has no prices.
    // `unended`: whether the file's last line holds a record but lacks the line end that the
    // lines before it have. The columns come oldest first, as the file holds them.
    PriceColumns Prices(const std::string &symbol, bool &unended)
    {
        PriceColumns columns;
        if (symbol.find_first_of("/\\") != std::string::npos)
            return columns;
        const std::string path = ResolvePath(folder_, symbol + ".day");
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            return columns;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return columns;
        std::size_t size = 0;
        bool read = false;
        // A file written while it is read (an updater opens it with truncation and writes a
        // new history into it) is read again from its start; one that keeps changing gives the
        // lines read before its change, and says so.
        for (int reading = 0; reading <= kRereads && !read; ++reading) {
            struct stat before;
            if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) ||
                std::uintmax_t(before.st_size) > kLargestFile)
                break;
            size = std::size_t(before.st_size);
            // The text goes to memory kept from one reading to the next, not fresh (and
            // zeroed) memory at every opening of a chart; past kKeptText it is given back.
            if (textRoom_ < size + kTextPadding) {
                text_.reset();
                textRoom_ = 0;
                text_.reset(new char[size + kTextPadding]);
                textRoom_ = size + kTextPadding;
            }
            std::size_t got = 0;
            const bool whole = ReadUnchanged(fd, before, text_.get(), size, got);
            if (whole || reading == kRereads) {
                lastPricesRewritten_ = !whole;
                size = whole ? size : LinesBefore(text_.get(), got);
                read = true;
            }
        }
        ::close(fd);
        if (read) {
            char *const text = text_.get();
            std::memset(text + size, 0, kTextPadding);
            columns = PriceLines(text, size, unended);
            unended = unended && !lastPricesRewritten_;
        }
        if (textRoom_ > kKeptText) {
            text_.reset();
            textRoom_ = 0;
        }
        return columns;
    }

    // The price text kept between readings at most (a file of 25,000 price lines is near 1.3
    // MiB).
    static constexpr std::size_t kKeptText = std::size_t(4) << 20;

    std::string folder_;
    std::string failing_;
    bool symbolsLoaded_ = false;
    bool lastPricesUnended_ = false;
    bool lastPricesRewritten_ = false;
    std::map<std::string, Symbol> symbols_;
    std::map<int32_t, const Symbol *> byId_;
    std::unique_ptr<char[]> text_;
    std::size_t textRoom_ = 0;
};
} // namespace

void SetTc2000ServerFactory(Tc2000ServerFactory factory)
{
    g_factory = std::move(factory);
}

std::unique_ptr<ITc2000Server> CreateTc2000Server()
{
    if (g_factory)
        return g_factory();
    const std::string settings = VendorSettingsFile(kSettingsFile);
    // What the automation layer says of a ProgID that no server has registered.
    if (!FileExists(settings) || !TIniFile(settings).ReadBool(kSection, "Registered", false))
        throw Exception("Invalid class string");
    TIniFile ini(settings);
    std::string folder = ini.ReadString(kSection, "Folder", "");
    folder = folder.empty() ? VendorSettingsFolder() + "TC2000Dev" : ResolveAnyPath(folder);
    return std::make_unique<LocalTc2000Server>(folder, ini.ReadString(kSection, "Fail", ""));
}

std::string FromWideString(const WideString &text)
{
    return FromQString(QString::fromStdU16String(text));
}

WideString ToWideString(const std::string &text)
{
    return ToQString(text).toStdU16String();
}
