#include "com_reader.h"

#include "core/error.h"
#include "reader_common.h"
#include "services/tc2000_server.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace varnak::readers::tc2000
{

namespace
{
// The number the chart-list text stands for: its leading decimal number (none: 0), kept
// within the int32 range.
long long ChartListNumber(const char *text)
{
    if (text == nullptr)
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return std::clamp<long long>(value, INT32_MIN, INT32_MAX);
}

// A daily bar of the server as the reader hands it on.
ReaderBar DailyBar(int32_t date, float open, float high, float low, float close, int32_t volume)
{
    ReaderBar bar{};
    bar.year = date / 10000;
    bar.month = (date % 10000) / 100;
    bar.day = date % 100;
    bar.date = date;
    bar.time = 0;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = volume;
    bar.openInterest = 0;
    return bar;
}
} // namespace

ComReader::ComReader(Variant variant) : variant_(variant) {}

ComReader::~ComReader() = default;

void ComReader::Connect(bool versionQueries)
{
    std::unique_ptr<ITc2000Server> server = CreateTc2000Server();
    if (versionQueries) {
        server->GetLastUpdateID();
        server->GetVersion();
        server->GetRevision();
    }
    server_ = std::move(server);
}

ITc2000Server &ComReader::Server()
{
    // What the automation layer says of a call on an object that was never created.
    if (!server_)
        throw Exception("The TC2000 server is not connected");
    return *server_;
}

void ComReader::Report(const std::string &text) const
{
    if (ReportCallback report = report_ ? report_ : fallback_) {
        report(text.c_str());
        return;
    }
    using HostMessageBox = int (*)(const char *, const char *);
    if (void *symbol = dlsym(RTLD_DEFAULT, "VarnakLibraryMessageBox")) {
        reinterpret_cast<HostMessageBox>(symbol)(text.c_str(), "ERROR");
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

const char *ComReader::Text(const std::string &text)
{
    std::snprintf(text_, sizeof text_, "%.121s", text.c_str());
    return text_;
}

const char *ComReader::MenuLine(int n)
{
    if (n == 0) {
        TransferArray<WideString> names(kListElements);
        TransferArray<int32_t> ids(kListElements);
        Server().GetAllChartLists(names, ids);
        chartLists_.clear();
        const int32_t count = names.Count();
        for (int32_t k = 1; k <= count; ++k) {
            const WideString *name = names.At(k);
            if (name == nullptr)
                break;
            chartLists_.push_back(FromWideString(*name));
        }
        if (names.Overflowed())
            Report("The TC2000 server has more than " + std::to_string(kListElements) +
                   " chart lists; the first " + std::to_string(kListElements) + " are listed.");
        std::snprintf(text_, sizeof text_, "%d", int(chartLists_.size()));
        return text_;
    }
    if (n < 0 || std::size_t(n) > chartLists_.size())
        return Text("");
    return Text(chartLists_[std::size_t(n - 1)]);
}

int ComReader::ReadMaster(const char *text, ReportCallback report)
{
    report_ = report;
    TransferArray<WideString> symbols(kListElements);
    TransferArray<int32_t> ids(kListElements);
    TransferArray<WideString> sortNames(variant_.sortNameElements);
    ITc2000Server &server = Server();
    server.GetAllChartListSorts(sortNames);
    // The last sort name is not looked at.
    int32_t sortIndex = 0;
    for (int32_t k = 1; k <= sortNames.Count() - 1; ++k) {
        const WideString *name = sortNames.At(k);
        if (name != nullptr && FromWideString(*name) == "Symbol") {
            sortIndex = k;
            break;
        }
    }
    long long chartList = ChartListNumber(text) + 1;
    if (variant_.chartListAtLeastOne && chartList < 1)
        chartList = 1;
    chartList = std::min<long long>(chartList, INT32_MAX);
    server.GetSortedSymbolsForChartList(int32_t(chartList), sortIndex, symbols, ids);
    // Only now is the previous list given up: a failing server leaves it as it was.
    items_.clear();
    const int32_t count = symbols.Count();
    for (int32_t k = 1; k <= count; ++k) {
        const WideString *symbol = symbols.At(k);
        const int32_t *id = ids.At(k);
        // A symbol without its id is no item the server could be asked about.
        if (symbol == nullptr || id == nullptr)
            break;
        Item item;
        item.id = *id;
        item.symbol = FromWideString(*symbol);
        item.company = FromWideString(server.CompanyName(item.id));
        item.exchange = server.Exchange(item.id);
        items_.push_back(std::move(item));
    }
    if (symbols.Overflowed() || ids.Overflowed())
        Report("The chart list holds more than " + std::to_string(kListElements) +
               " symbols; the first " + std::to_string(kListElements) + " are listed.");
    return int(items_.size());
}

const ComReader::Item *ComReader::ItemAt(int item) const
{
    return item >= 0 && std::size_t(item) < items_.size() ? &items_[std::size_t(item)] : nullptr;
}

const char *ComReader::Name(int item)
{
    const Item *it = ItemAt(item);
    return Text(it ? it->company : std::string());
}

const char *ComReader::Symbol(int item)
{
    const Item *it = ItemAt(item);
    std::snprintf(text_, sizeof text_, "%-6.6s", it ? it->symbol.c_str() : "");
    return text_;
}

const char *ComReader::ContractMon(int item)
{
    static const char *const kExchanges[] = {"    ", "NYSE", "AMEX", "OTC"};
    const Item *it = ItemAt(item);
    // Another code writes nothing: the buffer holds what the last text export left.
    if (it != nullptr && it->exchange >= 0 && it->exchange <= 3)
        std::snprintf(text_, sizeof text_, "%s", kExchanges[it->exchange]);
    else if (it == nullptr)
        text_[0] = '\0';
    return text_;
}

const char *ComReader::Format(int)
{
    return Text(" ");
}

int ComReader::OpenComm(int item)
{
    bars_.clear();
    cursor_ = 0;
    const Item *it = ItemAt(item);
    if (it == nullptr)
        return 0;
    TransferArray<float> open(kBarElements), high(kBarElements), low(kBarElements),
        close(kBarElements);
    TransferArray<int32_t> volume(kBarElements), date(kBarElements);
    Server().GetPrices(it->id, open, high, low, close, volume, date, kBarElements);
    // The newest bar comes first: the list is built from the last element back. The server's
    // bars pass the checks of the file readers' records, date order included, and what they
    // leave out is told once.
    const int32_t count = date.Count();
    // The hold of the bars is kept from one opening to the next: its memory is reserved and
    // filled once, not at every chart.
    static DamageReport damage;
    const std::string source = it->symbol + " (TC2000 server)";
    const bool unended = Server().LastPricesUnended();
    const bool rewritten = Server().LastPricesRewritten();
    // The positions from 1 to count that every array holds: the others are no bars (the
    // server left out one of their values). The arrays are read where they lie.
    int32_t first = 1, last = count;
    const auto within = [&](const auto &array) {
        first = std::max(first, array.LowerBound());
        last = std::min(last, array.UpperBound());
    };
    within(open);
    within(high);
    within(low);
    within(close);
    within(volume);
    within(date);
    const int32_t *const d = date.At(first), *const v = volume.At(first);
    const float *const o = open.At(first), *const h = high.At(first), *const l = low.At(first),
                       *const c = close.At(first);
    // Position k as a bar, k from first to last.
    const auto barAt = [&](int32_t k) {
        const std::size_t j = std::size_t(k - first);
        return DailyBar(d[j], o[j], h[j], l[j], c[j], v[j]);
    };
    // The bars are built where ReadComm hands them on from: that list keeps its memory from one
    // opening to the next (at most kBarElements bars), so that no chart pays for fresh memory.
    bars_.reserve(std::size_t(std::max(last - first + 1, 0)));
    // The elements lie in memory already: while every plausible bar is later than the one
    // before it (the common case), they are the bars kept, taken with no hold. At the first
    // that is not, the bars are read again through the hold, which finds the run to keep.
    damage.Start(source, false);
    if (unended)
        damage.LastLineUnended();
    if (rewritten)
        damage.RewrittenWhileRead();
    bool rising = true;
    int32_t lastDate = INT32_MIN;
    for (int32_t k = last; k >= first; --k) {
        const ReaderBar b = barAt(k);
        if (!damage.Check(b))
            continue;
        if (b.date <= lastDate) {
            rising = false;
            break;
        }
        lastDate = b.date;
        bars_.push_back(b);
    }
    if (!rising) {
        bars_.clear();
        damage.Start(source, false);
        if (unended)
            damage.LastLineUnended();
        if (rewritten)
            damage.RewrittenWhileRead();
        int32_t k = last;
        // The server's elements from the oldest on: the next plausible bar, or 0 after the
        // last.
        auto next = [&](ReaderBar *out) {
            for (; k >= first; --k) {
                *out = barAt(k);
                if (damage.Check(*out)) {
                    --k;
                    return 1;
                }
            }
            return 0;
        };
        ReaderBar b;
        while (damage.ReadInOrder(&b, next) == 1)
            bars_.push_back(b);
    }
    if (const std::string text = damage.Finished(); !text.empty())
        Report(text);
    const bool cut = open.Overflowed() || high.Overflowed() || low.Overflowed() ||
                     close.Overflowed() || volume.Overflowed() || date.Overflowed();
    if (cut)
        Report(it->symbol + " has more than " + std::to_string(kBarElements) +
               " daily bars; the latest " + std::to_string(kBarElements) + " are read.");
    return 1;
}

int ComReader::ReadComm(ReaderBar *bar)
{
    if (bar == nullptr || cursor_ >= bars_.size())
        return 0;
    *bar = bars_[cursor_++];
    return 1;
}

void ComReader::CloseComm()
{
    // The list keeps its memory for the next opening.
    bars_.clear();
    cursor_ = 0;
}

int ComReader::Rconv(double price)
{
    return DecimalRconv(2, price);
}

double ComReader::Dconv(double units)
{
    return DecimalDconv(2, units);
}

// --- The built-in form ---

namespace
{
std::unique_ptr<ComReader> g_builtIn;
} // namespace

void AttachComReader(int attach, ReportCallback fallbackReport)
{
    if (attach) {
        g_builtIn = std::make_unique<ComReader>(kBuiltIn);
        g_builtIn->SetFallbackReport(fallbackReport);
    } else {
        g_builtIn.reset();
    }
}

bool ComReaderAttached()
{
    return g_builtIn != nullptr;
}

void ConnectComServer()
{
    if (!g_builtIn)
        throw Exception("The TC2000 reader is not attached");
    g_builtIn->Connect(true);
}

// Without an attached reader every entry point gives nothing.
int BuiltInReadMaster(const char *text, ReportCallback report)
{
    return g_builtIn ? g_builtIn->ReadMaster(text, report) : 0;
}
const char *BuiltInGetMenuLine(int n)
{
    return g_builtIn ? g_builtIn->MenuLine(n) : "";
}
const char *BuiltInGetSymbolA(int item)
{
    return g_builtIn ? g_builtIn->Symbol(item) : "";
}
const char *BuiltInGetName(int item)
{
    return g_builtIn ? g_builtIn->Name(item) : "";
}
const char *BuiltInGetContractMon(int item)
{
    return g_builtIn ? g_builtIn->ContractMon(item) : "";
}
const char *BuiltInGetFormat(int item)
{
    return g_builtIn ? g_builtIn->Format(item) : "";
}
int BuiltInOpenComm(const char *, int item)
{
    return g_builtIn ? g_builtIn->OpenComm(item) : 0;
}
int BuiltInReadComm(ReaderBar *bar)
{
    return g_builtIn ? g_builtIn->ReadComm(bar) : 0;
}
void BuiltInCloseComm()
{
    if (g_builtIn)
        g_builtIn->CloseComm();
}
int BuiltInRconv(int, double price)
{
    return ComReader::Rconv(price);
}
double BuiltInDconv(int, double units)
{
    return ComReader::Dconv(units);
}

} // namespace varnak::readers::tc2000
