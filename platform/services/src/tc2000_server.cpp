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

namespace
{
Tc2000ServerFactory g_factory;

constexpr const char *kSettingsFile = "TC2000Dev.ini";
constexpr const char *kSection = "Server";
// A data file larger than this is damaged, not data: the server refuses to read it.
constexpr std::uintmax_t kLargestFile = std::uintmax_t(256) << 20;

namespace fs = std::filesystem;

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Split(std::string_view s, char separator, std::size_t most)
{
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < most) {
        const std::size_t at = s.find(separator);
        if (at == std::string_view::npos)
            break;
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

    void GetPrices(int32_t symbolId, TransferArray<float> &open, TransferArray<float> &high,
                   TransferArray<float> &low, TransferArray<float> &close,
                   TransferArray<int32_t> &volume, TransferArray<int32_t> &date,
                   int32_t capacity) override
    {
        FailIf("GetPrices");
        std::vector<DayBar> bars;
        if (const Symbol *s = ById(symbolId))
            bars = Prices(s->text);
        // Newest first; what exceeds the capacity asked for is the oldest and is left out (the
        // arrays then say they overflowed).
        std::reverse(bars.begin(), bars.end());
        const std::size_t fit = capacity > 0 ? std::size_t(capacity) : 0;
        const bool cut = bars.size() > fit;
        if (cut)
            bars.resize(fit);
        std::vector<float> o, h, l, c;
        std::vector<int32_t> v, d;
        for (const DayBar &b : bars) {
            o.push_back(b.open);
            h.push_back(b.high);
            l.push_back(b.low);
            c.push_back(b.close);
            v.push_back(b.volume);
            d.push_back(b.date);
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
                for (std::string_view symbol : Split(line.substr(at + 1), ',', SIZE_MAX))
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
            const std::vector<std::string_view> f = Split(line, ',', 4);
            Symbol s;
            if (f.size() < 4 || !Number(f[0], s.id) || !Number(f[2], s.exchange))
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
    std::vector<DayBar> Prices(const std::string &symbol) const
    {
        std::vector<DayBar> bars;
        if (symbol.find_first_of("/\\") != std::string::npos)
            return bars;
        std::string text;
        if (!Read(symbol + ".day", text))
            return bars;
        for (std::string_view line : Lines(text)) {
            if (TrimView(line).empty())
                continue;
            const std::vector<std::string_view> f = Split(line, ',', 6);
            DayBar b;
            if (f.size() == 6 && Number(f[0], b.date) && Number(f[1], b.open) &&
                Number(f[2], b.high) && Number(f[3], b.low) && Number(f[4], b.close) &&
                Number(f[5], b.volume)) {
                bars.push_back(b);
                continue;
            }
            // A damaged record is handed out as the server's database would hand it: a record
            // without a date, which the readers count with the damage they tell.
            constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
            bars.push_back({0, kNaN, kNaN, kNaN, kNaN, 0});
        }
        return bars;
    }

    std::string folder_;
    std::string failing_;
    bool symbolsLoaded_ = false;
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
