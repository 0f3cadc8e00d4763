#include "services/tc2000_server.h"

#include "core/error.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"
#include "services/vendor_settings.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string_view>
#include <type_traits>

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

// A price line "yyyymmdd,open,high,low,close,volume" into `b`: every field one number, blanks
// about it and a '+' before it allowed. False for a line of another form. The fields are read
// where they lie, with no split of the line first: this is the loop of every price reading.
// A price of few digits ("101.25") as from_chars reads it, without its general conversion: at
// most 2^24 in its digits and ten decimals, the number and the power of ten are exact floats,
// so that their quotient is the float nearest the price, as from_chars gives it. Null for any
// other form (more digits, an exponent, no digits), which from_chars reads.
const char *ShortPrice(const char *p, const char *end, float &value)
{
    static constexpr float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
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

    void GetPrices(int32_t symbolId, TransferArray<float> &open, TransferArray<float> &high,
                   TransferArray<float> &low, TransferArray<float> &close,
                   TransferArray<int32_t> &volume, TransferArray<int32_t> &date,
                   int32_t capacity) override
    {
        FailIf("GetPrices");
        // Newest first; what exceeds the capacity asked for is the oldest and is left out (the
        // arrays then say they overflowed).
        std::vector<DayBar> bars;
        lastPricesUnended_ = false;
        if (const Symbol *s = ById(symbolId))
            bars = Prices(s->text, lastPricesUnended_);
        const std::size_t fit = capacity > 0 ? std::size_t(capacity) : 0;
        const bool cut = bars.size() > fit;
        const std::size_t n = cut ? fit : bars.size();
        std::vector<float> o(n), h(n), l(n), c(n);
        std::vector<int32_t> v(n), d(n);
        for (std::size_t k = 0; k < n; ++k) {
            const DayBar &b = bars[bars.size() - 1 - k];
            o[k] = b.open;
            h[k] = b.high;
            l[k] = b.low;
            c[k] = b.close;
            v[k] = b.volume;
            d[k] = b.date;
        }
        open.Fill(std::move(o), cut);
        high.Fill(std::move(h), cut);
        low.Fill(std::move(l), cut);
        close.Fill(std::move(c), cut);
        volume.Fill(std::move(v), cut);
        date.Fill(std::move(d), cut);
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

    // The text of a data file; false when there is none.
    bool Read(const std::string &name, std::string &text) const
    {
        const std::string path = ResolvePath(folder_, name);
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            return false;
        const std::uintmax_t size = fs::file_size(path, error);
        if (error || size > kLargestFile)
            return false;
        std::ifstream in(path, std::ios::binary);
        text.assign(std::size_t(size), '\0');
        return in && in.read(text.data(), std::streamsize(size));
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
    // lines before it have.
    std::vector<DayBar> Prices(const std::string &symbol, bool &unended) const
    {
        std::vector<DayBar> bars;
        if (symbol.find_first_of("/\\") != std::string::npos)
            return bars;
        std::string text;
        if (!Read(symbol + ".day", text))
            return bars;
        // Room for a record in every 24 bytes of the file (a price line is longer): a file of
        // shorter lines grows the list, and no pass over the text counts them first.
        bars.reserve(text.size() / 24 + 1);
        ForEachLine(text, [&](std::string_view line) {
            if (TrimView(line).empty())
                return;
            DayBar b;
            if (PriceLine(line, b)) {
                bars.push_back(b);
                return;
            }
            // A damaged record is handed out as the server's database would hand it: a record
            // without a date, which the readers count with the damage they tell.
            constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
            bars.push_back({0, kNaN, kNaN, kNaN, kNaN, 0});
        });
        const std::size_t lastEnd = text.rfind('\n');
        unended = lastEnd != std::string::npos &&
                  !TrimView(std::string_view(text).substr(lastEnd + 1)).empty();
        return bars;
    }

    std::string folder_;
    std::string failing_;
    bool symbolsLoaded_ = false;
    bool lastPricesUnended_ = false;
    std::map<std::string, Symbol> symbols_;
    std::map<int32_t, const Symbol *> byId_;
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
