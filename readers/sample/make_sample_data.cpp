// Writes the bundled sample data: a CSI folder (QMASTER and one DTA file per market) with daily
// bars of eight futures markets and four stocks from 2000 to 2026, deterministic pseudo-random
// walks at plausible price levels. The stock names are invented.
//   make_sample_data <output folder>
#include "vendor_files.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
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
    {"US", "Treasury Bonds", -3, 145.5, 1.0 / 32.0, 0.006, 340000, 900000, "03", "27"},
    {"JY", "Japanese Yen", 7, 0.008350, 0.0000005, 0.006, 160000, 190000, "03", "27"},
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
    return uint32_t(units / 32 * 100 + units % 32); // -3: thirty-seconds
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

std::string MarketFile(const Market &m, uint64_t seed, const std::vector<int32_t> &dates)
{
    Random random{seed};
    std::string file = DtaHeader(true);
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

        DtaBar bar;
        bar.date = date;
        bar.open = RawOf(m, open);
        bar.high = RawOf(m, high);
        bar.low = RawOf(m, std::max(low, m.tick));
        bar.close = RawOf(m, close);
        bar.totalVolume = int32_t(std::min(volume, 8000000.0));
        bar.totalOpenInterest = int32_t(interest);
        bar.contractVolume = uint32_t(bar.totalVolume * 0.62);
        bar.contractOpenInterest = uint32_t(bar.totalOpenInterest * 0.55);
        file += DtaRecord(bar, true);
    }
    return file;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        const std::vector<int32_t> dates = Weekdays(kFirstDate, kLastDate);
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
            WriteFile((folder / fileName).string(), MarketFile(m, uint64_t(kFirstDate) * 31 + number, dates));
            ++number;
        }
        WriteFile((folder / "QMASTER").string(), master);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_sample_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
