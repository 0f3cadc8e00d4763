// Writes the bundled sample data: a CSI folder (QMASTER and one DTA file per market) with daily
// bars of eight futures markets and four stocks from 2000 to 2026, deterministic pseudo-random
// walks at plausible price levels. The stock names are invented.
// A small folder of each further vendor format holds the last year of a few of the markets: the
// very bars of the CSI folder, each in its format's price units.
//   make_sample_data <data folder> <program folder>
#include "vendor_files.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace varnak::vendorfiles;

namespace
{

struct Market {
    const char *symbol;
    const char *name;
    int code;          // conversion code of the stored prices
    double startPrice; // decimal price
    double tick;       // decimal tick
    double dailyVolatility;
    int32_t volume; // typical daily total volume
    int32_t openInterest;
    const char *contractMonth; // the contract the last bars belong to
    const char *contractYear;
};

const Market kMarkets[] = {
    {"S", "Soybeans", -1, 1020.0, 0.25, 0.012, 180000, 650000, "01", "27"},
    {"C", "Corn", -1, 397.0, 0.25, 0.013, 320000, 1300000, "03", "27"},
    {"W", "Wheat", -1, 590.0, 0.25, 0.016, 120000, 420000, "03", "27"},
    {"GC", "Gold", 1, 1186.0, 0.1, 0.009, 210000, 480000, "02", "27"},
    {"CL", "Crude Oil", 2, 52.69, 0.01, 0.022, 650000, 1700000, "02", "27"},
    {"SP", "S&P 500 Index", 2, 2058.0, 0.1, 0.010, 25000, 120000, "03", "27"},
    // Whole points, thirty-seconds and a digit of quarter thirty-seconds (145-160 for 145 16/32),
    // the form the bond contract's notation writes.
    {"US", "Treasury Bonds", -8, 145.5, 1.0 / 32.0, 0.006, 340000, 900000, "03", "27"},
    // Dollars per 100 yen, as the yen's contract of 12,500,000 yen (125,000 a point) is quoted.
    {"JY", "Japanese Yen", 4, 0.8350, 0.0001, 0.006, 160000, 190000, "03", "27"},
    // Stocks: prices in cents, shares traded, no open interest.
    {"NFRL", "Northfield Rail", 2, 48.20, 0.01, 0.015, 2400000, 0, "  ", "  "},
    {"BWEN", "Brightwater Energy", 2, 71.35, 0.01, 0.018, 3100000, 0, "  ", "  "},
    {"CALM", "Calder Mining", 2, 23.10, 0.01, 0.024, 1800000, 0, "  ", "  "},
    {"KSFT", "Kestrel Software", 2, 112.60, 0.01, 0.017, 5200000, 0, "  ", "  "},
};

constexpr int32_t kFirstDate = 20000103;
constexpr int32_t kLastDate = 20261211;

// splitmix64: the same numbers on every machine and compiler.
struct Random {
    uint64_t state;
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Normal()
    {
        const double u = 1.0 - Uniform();
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
};

// The stored raw integer of a price that lies on the market's tick.
uint32_t RawOf(const Market &m, double price)
{
    if (m.code > 0) {
        return uint32_t(std::llround(price * std::pow(10.0, m.code)));
    }
    const int64_t units = std::llround(price / m.tick); // price in ticks
    if (m.code == -1) {
        // Whole cents and one digit of eighths; the tick is a quarter cent (2/8).
        return uint32_t(units / 4 * 10 + units % 4 * 2);
    }
    return uint32_t(units / 32 * 1000 + units % 32 * 10); // -8: thirty-seconds, no quarters
}

double OnTick(const Market &m, double price)
{
    return std::round(price / m.tick) * m.tick;
}

std::vector<int32_t> Weekdays(int32_t first, int32_t last)
{
    using namespace std::chrono;
    std::vector<int32_t> dates;
    sys_days day = year_month_day{year{first / 10000}, month{unsigned(first / 100 % 100)},
                                  std::chrono::day{unsigned(first % 100)}};
    const sys_days end = year_month_day{year{last / 10000}, month{unsigned(last / 100 % 100)},
                                        std::chrono::day{unsigned(last % 100)}};
    for (; day <= end; day += days{1}) {
        const weekday wd{day};
        if (wd == Saturday || wd == Sunday) {
            continue;
        }
        const year_month_day ymd{day};
        dates.push_back(int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 +
                        int(unsigned(ymd.day())));
    }
    return dates;
}

// One day of a market in decimal prices, on the market's tick.
struct DayBar {
    int32_t date;
    double open, high, low, close;
    int32_t volume, openInterest;
};

std::vector<DayBar> Walk(const Market &m, uint64_t seed, const std::vector<int32_t> &dates)
{
    Random random{seed};
    std::vector<DayBar> bars;
    bars.reserve(dates.size());
    const double anchor = std::log(m.startPrice);
    double close = m.startPrice;
    double interest = m.openInterest;
    for (int32_t date : dates) {
        // A walk in log price that drifts back toward its starting level over the years.
        const double logPrice = std::log(close);
        const double next =
            logPrice + m.dailyVolatility * random.Normal() + 0.002 * (anchor - logPrice);
        const double open = OnTick(m, close * std::exp(0.25 * m.dailyVolatility * random.Normal()));
        const double newClose = OnTick(m, std::exp(next));
        const double spread = std::abs(random.Normal()) * m.dailyVolatility * 0.6;
        const double high = OnTick(m, std::max(open, newClose) * (1.0 + spread));
        const double low =
            OnTick(m, std::min(open, newClose) *
                          (1.0 - std::abs(random.Normal()) * m.dailyVolatility * 0.6));
        close = newClose;
        interest = std::clamp(interest * (1.0 + 0.01 * random.Normal()), m.openInterest * 0.6,
                              m.openInterest * 1.4);
        const double volume = m.volume * std::exp(0.35 * random.Normal());
        bars.push_back({date, open, high, std::max(low, m.tick), close,
                        int32_t(std::min(volume, 8000000.0)), int32_t(interest)});
    }
    return bars;
}

// The last four weeks of every sample futures market: a five-point low of the DDS system,
// in units of half a day's volatility about the level the walk reached. Lows fall from point 1
// (bar 3) over point 3 (bar 7) to point 5 (bar 12, the lowest), highs rise from point 2 (bar 5)
// to point 4 (bar 9); bar 15 is the first wholly above point 5, its high the entry point, and
// bar 16 opens above it.
struct PatternBar {
    double open, high, low, close;
};
const PatternBar kFivePointLow[] = {
    {19, 20, 18, 19.5}, {20, 21, 19, 20.5}, {21, 22, 20, 20.5}, {19, 21, 17, 18}, {21, 23, 19, 22},
    {23, 25, 21, 22},   {21, 23, 19, 20},   {17, 20, 15, 16},   {21, 24, 18, 23}, {25, 28, 22, 23},
    {22, 25, 20, 21},   {17, 20, 14, 15},   {15, 18, 12, 17},   {17, 20, 15, 19}, {19, 22, 17, 21},
    {23, 25, 21, 24},   {26, 27, 24, 26},   {25, 27, 24, 25},   {24, 26, 23, 25}};

void EndInFivePointLow(const Market &m, std::vector<DayBar> &bars)
{
    const size_t n = std::size(kFivePointLow);
    if (bars.size() <= n) {
        return;
    }
    const size_t first = bars.size() - n;
    const double level = bars[first - 1].close;
    auto price = [&](double units) {
        return OnTick(m, level * std::exp(0.5 * m.dailyVolatility * (units - 20)));
    };
    for (size_t k = 0; k < n; ++k) {
        const PatternBar &p = kFivePointLow[k];
        DayBar &d = bars[first + k];
        d.open = price(p.open);
        d.high = price(p.high);
        d.low = price(p.low);
        d.close = price(p.close);
    }
}

// The market's bars as the CSI folder holds them, from the first date to the last; every other
// folder takes its bars from here, so that a market shows the same prices in each of them.
std::vector<DayBar> MarketBars(const Market &m)
{
    const size_t number = size_t(&m - kMarkets) + 1;
    std::vector<DayBar> days =
        Walk(m, uint64_t(kFirstDate) * 31 + number, Weekdays(kFirstDate, kLastDate));
    if (m.openInterest > 0) {
        EndInFivePointLow(m, days);
    }
    return days;
}

std::string MarketFile(const Market &m)
{
    std::string file = DtaHeader(true);
    for (const DayBar &day : MarketBars(m)) {
        DtaBar bar;
        bar.date = day.date;
        bar.open = RawOf(m, day.open);
        bar.high = RawOf(m, day.high);
        bar.low = RawOf(m, day.low);
        bar.close = RawOf(m, day.close);
        bar.totalVolume = day.volume;
        bar.totalOpenInterest = day.openInterest;
        bar.contractVolume = uint32_t(bar.totalVolume * 0.62);
        bar.contractOpenInterest = uint32_t(bar.totalOpenInterest * 0.55);
        file += DtaRecord(bar, true);
    }
    return file;
}

const Market &Find(const char *symbol)
{
    for (const Market &m : kMarkets) {
        if (std::string(m.symbol) == symbol) {
            return m;
        }
    }
    throw std::runtime_error(std::string("no sample market ") + symbol);
}

// The first day of the year that the further vendor folders hold.
constexpr int32_t kSampleYearStart = 20260102;

// The market's CSI bars of that year.
std::vector<DayBar> SampleYear(const Market &m)
{
    std::vector<DayBar> bars = MarketBars(m);
    bars.erase(bars.begin(), std::find_if(bars.begin(), bars.end(), [](const DayBar &d) {
                   return d.date >= kSampleYearStart;
               }));
    return bars;
}

int64_t DaysSince(int32_t origin, int32_t date)
{
    using namespace std::chrono;
    auto days = [](int32_t d) {
        return sys_days{year_month_day{year{d / 10000}, month{unsigned(d / 100 % 100)},
                                       day{unsigned(d % 100)}}};
    };
    return (days(date) - days(origin)).count();
}

// One small folder per further vendor format, each with the last year of a few markets, so that
// every data type can be tried at once. Name tables the readers take from the program folder
// (FS.INX, KRMASTER.LST) go to `program`.
void WriteOtherFormats(const std::filesystem::path &data, const std::filesystem::path &program)
{
    namespace fs = std::filesystem;
    auto folder = [&](const char *name) {
        const fs::path path = data / name;
        fs::create_directories(path);
        return path;
    };
    auto walk = [](const char *symbol) { return SampleYear(Find(symbol)); };
    auto hundredths = [](double price) { return uint32_t(std::llround(price * 100.0)); };

    // FutureLink: FSDATA/<root><month><year>.DCH, prices in hundredths.
    const fs::path flink = folder("FutureLink");
    fs::create_directories(flink / "FSDATA");
    fs::create_directories(flink / "FSVOI");
    for (const char *symbol : {"SP", "CL"}) {
        FsHeader header;
        header.wide = true;
        std::string file = FsPriceHeader(header);
        for (const DayBar &d : walk(symbol)) {
            file += FsRecord(FsDay(d.date), hundredths(d.open), hundredths(d.high),
                             hundredths(d.low), hundredths(d.close), true);
        }
        WriteFile((flink / "FSDATA" / (std::string(symbol) + "H7.DCH")).string(), file);
    }
    WriteFile((program / "FS.INX").string(), "SP  S&P 500 Index\r\nCL  Crude Oil\r\n");

    // AIQ: one .DTA per stock, prices in hundredths, volume in hundreds.
    const fs::path aiq = folder("AIQ");
    for (const char *symbol : {"NFRL", "KSFT"}) {
        AiqHeader header;
        header.name = Find(symbol).name;
        header.priceType = 'D';
        header.startDay = uint16_t(DaysSince(19800101, kSampleYearStart) + 1);
        std::vector<AiqBar> bars;
        for (const DayBar &d : walk(symbol)) {
            bars.push_back({d.open, d.high, d.low, d.close, uint32_t(d.volume / 100), 0});
        }
        WriteFile((aiq / (std::string(symbol) + ".DTA")).string(), AiqFile(header, bars));
    }

    // ASCII: the layout of the ASCII options as they first stand (YYMMDD, *.AC9, an open).
    const fs::path ascii = folder("ASCII");
    for (const char *symbol : {"GC", "US"}) {
        std::string file = "Date,Open,High,Low,Close,Volume,OpenInt\r\n";
        AsciiLayout layout;
        // Thirty-seconds take five decimals.
        if (Find(symbol).tick == 1.0 / 32.0)
            layout.decimals = 5;
        for (const DayBar &d : walk(symbol)) {
            file += AsciiLine(layout, {symbol, d.date, 0, d.open, d.high, d.low, d.close, d.volume,
                                       d.openInterest});
        }
        WriteFile((ascii / (std::string(symbol) + "G27.AC9")).string(), file);
    }

    // CRB Pro (Knight-Ridder): KRMASTER.LST and one .PRO file per contract.
    const fs::path kr = folder("CRB");
    std::string master;
    for (const char *symbol : {"SP", "CL"}) {
        std::string file;
        for (const DayBar &d : walk(symbol)) {
            file += KrRecord(int16_t(DaysSince(19830101, d.date) + 1), float(d.open), float(d.high),
                             float(d.low), float(d.close), float(d.volume), float(d.openInterest));
        }
        WriteFile((kr / (std::string(symbol) + "H2027.PRO")).string(), file);
        master += KrMasterLine(symbol, Find(symbol).name, 2) + "\r\n";
    }
    WriteFile((program / "KRMASTER.LST").string(), master);

    // TC2000 Version 3: BASENAME and <letter>/<symbol>.NDX.
    const fs::path ndx = folder("TC2000");
    std::string names = "2\r\n";
    for (const char *symbol : {"BWEN", "CALM"}) {
        std::string file = NdxHeader(Find(symbol).name, 'n', 6);
        for (const DayBar &d : walk(symbol)) {
            file += NdxRecord({float(d.date - 19000000), float(d.high), float(d.low),
                               float(d.close), float(d.volume / 100), float(d.open)});
        }
        fs::create_directories(ndx / std::string(1, symbol[0]));
        WriteFile((ndx / std::string(1, symbol[0]) / (std::string(symbol) + ".NDX")).string(),
                  file);
        names += std::string(symbol) + "\r\n";
    }
    WriteFile((ndx / "BASENAME").string(), names);

    // ENSIGN: per-symbol daily files <symbol>.D.
    const fs::path ensign = folder("ENSIGN");
    for (const char *symbol : {"CL", "JY"}) {
        std::string file;
        for (const DayBar &d : walk(symbol)) {
            file += SymfRecord(d.date - 19000000, float(d.open), float(d.high), float(d.low),
                               float(d.close), d.volume);
        }
        WriteFile((ensign / (std::string(symbol) + ".D")).string(), file);
    }
}

// The TC2000 automation server's sample: its registration in the vendor-settings folder
// ("vendor" in the program folder) and its data folder Data/TC2000Dev with two chart lists of
// the four stocks and their last year of daily prices.
void WriteTc2000Server(const std::filesystem::path &data, const std::filesystem::path &program)
{
    namespace fs = std::filesystem;
    const fs::path server = data / "TC2000Dev";
    fs::create_directories(server);
    fs::create_directories(program / "vendor");
    WriteFile((program / "vendor" / "TC2000Dev.ini").string(),
              Tc2000SettingsFile((fs::path("Data") / "TC2000Dev").string()));
    WriteFile((server / "ChartLists.txt").string(),
              Tc2000ChartListsFile({{"Sample stocks", {"NFRL", "BWEN", "CALM", "KSFT"}},
                                    {"Energy and mining", {"BWEN", "CALM"}}}));
    WriteFile((server / "Symbols.txt").string(),
              Tc2000SymbolsFile({{101, "NFRL", 1, Find("NFRL").name},
                                 {102, "BWEN", 1, Find("BWEN").name},
                                 {103, "CALM", 2, Find("CALM").name},
                                 {104, "KSFT", 3, Find("KSFT").name}}));
    WriteFile((server / "Sorts.txt").string(), Tc2000SortsFile({"Symbol", "Name", "Added"}));
    for (const char *symbol : {"NFRL", "BWEN", "CALM", "KSFT"}) {
        std::vector<Tc2000Bar> bars;
        for (const DayBar &d : SampleYear(Find(symbol))) {
            bars.push_back({d.date, d.open, d.high, d.low, d.close, int32_t(d.volume)});
        }
        WriteFile((server / (std::string(symbol) + ".day")).string(), Tc2000PricesFile(bars));
    }
}

// The live data type's sample: the symbol list in the program folder, the data manager's
// settings file in the vendor-settings folder ("vendor" in the program folder) and the data
// manager's folder Data/eSignal with five round-the-clock sessions of minute bars per symbol,
// served as if the last one were today, and an hour of live values replayed once a second.
void WriteLiveData(const std::filesystem::path &data, const std::filesystem::path &program)
{
    namespace fs = std::filesystem;
    const fs::path manager = data / "eSignal";
    fs::create_directories(manager);
    fs::create_directories(program / "vendor");
    // The live symbols are the data manager's continuous contracts, not the daily items'
    // SP and CL: a chart's INI file is named by its symbol, and a live chart's 15-minute
    // period must not come into the daily charts of the same markets.
    WriteFile((program / "ESIGsymbols.txt").string(), "ES #F,S&P 500 Index\r\nCL #F,Crude Oil\r\n");
    WriteFile((program / "vendor" / "winros.ini").string(),
              "[winros]\r\nStartPath=" + (fs::path("Data") / "eSignal").string() + "/\r\n");
    WriteFile((manager / "datamanager.ini").string(),
              "[DataManager]\r\nTickInterval=1000\r\nShiftToToday=1\r\n");
    const std::vector<int32_t> days = Weekdays(kLastDate - 6, kLastDate);
    const struct {
        const char *symbol;
        double start, step;
        uint64_t seed;
    } symbols[] = {{"ES #F", 4500.0, 0.25, 11}, {"CL #F", 70.0, 0.01, 12}};
    for (const auto &sym : symbols) {
        uint64_t seed = sym.seed;
        auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return int((seed >> 33) % 7) - 3;
        };
        double price = sym.start;
        std::string bars;
        for (int32_t day : days)
            for (int minute = 0; minute < 24 * 60; ++minute) {
                const double open = price;
                price += next() * sym.step;
                const double high = std::max(open, price) + sym.step;
                const double low = std::min(open, price) - sym.step;
                char line[96];
                std::snprintf(line, sizeof line, "%d,%d,%.2f,%.2f,%.2f,%.2f,%d\r\n", day,
                              minute / 60 * 100 + minute % 60, open, high, low, price,
                              10 + int(seed % 90));
                bars += line;
            }
        WriteFile((manager / (std::string(sym.symbol) + ".bars")).string(), bars);
        std::string ticks;
        for (int k = 0; k < 3600; ++k) {
            price += next() * sym.step;
            char line[32];
            std::snprintf(line, sizeof line, "%.2f\r\n", price);
            ticks += line;
        }
        WriteFile((manager / (std::string(sym.symbol) + ".ticks")).string(), ticks);
    }
    // The two charts open in 15-minute bars, which the live values follow.
    // Earlier builds wrote the live charts' files under the daily symbols' names: such a file,
    // as it was written and never changed since, goes.
    for (const auto &[name, section] :
         {std::pair{"SP.INI", "S&P 500 Index"}, std::pair{"CL.INI", "Crude Oil"}}) {
        const fs::path old = program / name;
        std::ifstream in(old, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        in.close();
        if (text == "[" + std::string(section) + "]\r\nIntraDayTimePeriod=15\r\nIntraDay=1\r\n")
            fs::remove(old);
    }
    WriteFile((program / "ES #F.INI").string(),
              "[S&P 500 Index]\r\nIntraDayTimePeriod=15\r\nIntraDay=1\r\n");
    WriteFile((program / "CL #F.INI").string(),
              "[Crude Oil]\r\nIntraDayTimePeriod=15\r\nIntraDay=1\r\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <program folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        std::string master;
        int number = 1;
        for (const Market &m : kMarkets) {
            QmasterEntry entry;
            char vendor[8];
            std::snprintf(vendor, sizeof vendor, "%04d", 100 + number);
            entry.vendor = vendor;
            entry.name = m.name;
            entry.month = m.contractMonth;
            entry.year = m.contractYear;
            char code[4];
            std::snprintf(code, sizeof code, "%2d", m.code);
            entry.code = code;
            entry.symbol = m.symbol;
            master += QmasterRecord(entry);
            char fileName[16];
            std::snprintf(fileName, sizeof fileName, "F%03d.DTA", number);
            WriteFile((folder / fileName).string(), MarketFile(m));
            ++number;
        }
        WriteFile((folder / "QMASTER").string(), master);
        WriteOtherFormats(folder, argv[2]);
        WriteLiveData(folder, argv[2]);
        WriteTc2000Server(folder, argv[2]);
        // The turning-point setup's look-up of the futures: symbol to the name of its row of
        // the commodity table, for the markets the sample rotation tables cover.
        WriteFile((std::filesystem::path(argv[2]) / "clist.csv").string(),
                  "Symbol,Name,Number\r\nS,SOYBEANS,1\r\nC,CORN,2\r\nW,WHEAT,3\r\n"
                  "US,T-BONDS,7\r\nCL,CRUDE OIL,9\r\nSP,S & P  6 pt. LTD,15\r\n"
                  "JY,JAPANESE YEN,18\r\nGC,GOLD,20\r\n");
        // The stock list of View Stock Groups and of the look-up's stocks: the four sample
        // stocks with the numbers of their industry groups.
        std::string stocks = "\"Symbol\",\"Name\",\"Group\"\r\n";
        for (const auto &[symbol, group] : {std::pair{"NFRL", 42}, std::pair{"BWEN", 36},
                                            std::pair{"CALM", 32}, std::pair{"KSFT", 7}})
            stocks += std::string(symbol) + "," + Find(symbol).name + "," + std::to_string(group) +
                      "\r\n";
        WriteFile((std::filesystem::path(argv[2]) / "list.csv").string(), stocks);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_sample_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
