// The price conversions of each reader family, the MBF decoding, the field trimming, the file
// lookup and the block reading of data files.
#include "reader_common.h"
#include "record_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace varnak::readers;

namespace
{

struct DconvCase {
    int code;
    double raw;
    double price;
};

struct CsiRconvCase {
    int code;
    double price;
    const char *symbol;
    uint32_t lastVendor;
    int raw;
};

struct RconvCase {
    int code;
    double price;
    int raw;
};

TEST(CsiConversion, DconvCoversEveryCode)
{
    const DconvCase cases[] = {
        {0, 1234, 1234},
        {0, 0, 0},
        {5, 0, 0},
        {-8, 0, 0},
        {3, 1e-50, 0}, // zero as a float
        {1, 1234, 123.4},
        {2, 12345, 123.45},
        {3, 12345, 12.345},
        {4, 12345, 1.2345},
        {5, 12345, 0.12345},
        {6, 1234567, 1.234567},
        {7, 83500, 0.00835},
        {-1, 1237, 123.875},
        {-1, -1237, -123.875},
        {-2, 12315, 123.9375},
        {-3, 14512, 145.375},
        {-4, 14532, 145.5},
        {-5, 14564, 145.5},
        {-6, 145128, 145.5},
        {-7, 145160, 145.5},
        {-8, 105162, 105.5078125},
        {-8, 105165, 105.515625},
        {-8, 105167, 105.5234375},
        {-8, 105160, 105.5},
        {-9, 145320, 145.5},
        {8, 1234, 1234}, // outside -9..7: as code 0
        {-10, 1234, 1234},
    };
    for (const DconvCase &c : cases) {
        EXPECT_DOUBLE_EQ(CsiDconv(c.code, c.raw), c.price) << "code " << c.code << " raw " << c.raw;
    }
}

TEST(CsiConversion, RconvCoversEveryCodeAndTheSymbolRules)
{
    const CsiRconvCase cases[] = {
        {0, 1234.7, "", 0, 1234},
        {0, 0.0, "", 0, 0},
        {-8, 1e-50, "", 0, 0},
        {1, 12.346, "", 0, 123}, // rounded at the item's own digit
        {1, 12.35, "", 0, 124},
        {1, 12.344, "", 0, 123},
        {1, -12.346, "", 0, -123},
        {1, -12.35, "", 0, -124},
        {2, 123.45, "", 0, 12345},
        {2, 1.2349, "", 0, 123},
        {2, 72.70f, "", 0, 7270}, // the float's error is no unit
        {3, 12.345, "", 0, 12345},
        {3, 98.7237, "", 0, 98723},
        {3, 98.7237, "ED      ", 0, 98725}, // eurodollars: multiples of five
        {3, 98.7217, "ED2     ", 0, 98720},
        {4, 1.23456, "", 0, 12345},
        {5, 1.234567, "", 0, 123456},
        {6, 1.2345678, "", 0, 1234567},
        {7, 0.00835, "", 0, 83500},
        {-1, 123.875, "", 0, 1237},
        {-1, 123.99, "", 0, 1240}, // eight eighths carry into the next unit
        {-2, 123.9375, "", 0, 12315},
        {-2, 123.99, "", 0, 12400},
        {-3, 145.375, "", 0, 14512},
        {-3, 145.99, "", 0, 14600},
        {-4, 145.375, "US      ", 0, 14524},
        {-4, 145.375, "TY      ", 0, 14512}, // ten-year notes: 32nds
        {-4, 145.375, "TT      ", 0, 14512},
        {-4, 145.375, "TY2     ", 0, 14512},
        {-4, 145.375, "TY", 0, 14524}, // the rule needs the seven blank-padded characters
        {-4, 145.40625, "US      ", 999, 14526},
        {-4, 145.40625, "US      ", 1000, 14524}, // vendor 1000 and up: eighths of 64ths
        {-4, 145.4375, "US      ", 1000, 14532},  // half an eighth goes up
        {-4, 145.99, "US      ", 1000, 14600},
        {-5, 145.5, "", 0, 14564},
        {-6, 145.5, "", 0, 145128},
        {-7, 145.5, "", 0, 145160},
        {-7, 145.003125f, "", 0, 145001}, // the nearest 320th, not one below it
        {-8, 105.515625, "", 0, 105165},
        {-8, 105.5078125, "", 0, 105162},
        {-8, 105.5234375, "", 0, 105167},
        {-8, -105.5234375, "", 0, -105167},
        {-9, 145.5, "", 0, 145320},
        {9, 55.5, "", 0, 55},
    };
    for (const CsiRconvCase &c : cases) {
        EXPECT_EQ(CsiRconv(c.code, c.price, c.symbol, c.lastVendor), c.raw)
            << "code " << c.code << " price " << c.price << " symbol '" << c.symbol << "'";
    }
}

TEST(CsiConversion, RoundTripRoundsToTheTick)
{
    // The host's rounding of a price to the tick: Dconv(Rconv(price)).
    EXPECT_DOUBLE_EQ(CsiDconv(-1, CsiRconv(-1, 123.3, "", 0)), 123.25);
    EXPECT_DOUBLE_EQ(CsiDconv(-3, CsiRconv(-3, 145.4, "", 0)), 145.40625);
    EXPECT_DOUBLE_EQ(CsiDconv(2, CsiRconv(2, 52.687, "", 0)), 52.69);
}

TEST(CsiConversion, ExtremeValuesSaturate)
{
    EXPECT_EQ(CsiRconv(7, 1e300, "", 0), INT32_MAX);
    EXPECT_EQ(CsiRconv(-8, -1e300, "", 0), INT32_MIN);
    EXPECT_EQ(MasterRconv(99, 5.0), INT32_MAX);
    EXPECT_EQ(MsexpRconv(0, std::nan("")), 0);
}

TEST(MasterConversion, DconvCoversEveryCode)
{
    const DconvCase cases[] = {
        {0, 1234.5, 1234.5},
        {1, 1234, 123.4},
        {2, 1234, 12.34},
        {3, 1234, 1.234},
        {4, 12345, 1.2345},
        {5, 123456, 1.23456},
        {6, 1234, 0},
        {99, 5, 0}, // 6 and above give 0
        {-1, 1231, 123.5},
        {-2, 1233, 123.75},
        {-3, 1237, 123.875},
        {-4, 12315, 123.9375},
        {-5, 12331, 123.96875},
        {-6, 12363, 123.984375},
        {-7, 12399, 123.7734375},
        {-8, 1234, 1234}, // below -7: as code 0
    };
    for (const DconvCase &c : cases) {
        EXPECT_DOUBLE_EQ(MasterDconv(c.code, c.raw), c.price) << "code " << c.code;
    }
}

TEST(MasterConversion, RconvCoversEveryCode)
{
    const RconvCase cases[] = {
        {0, 1234.5, 1235},     {0, -1234.5, -1235},    {2, 1.2349, 123},
        {5, 1.23456, 123456},  {6, 1.5, 1500000},      {-1, 123.5, 1231},
        {-2, 123.75, 1233},    {-3, 123.875, 1237},    {-3, 123.99, 1240}, // eight eighths carry
        {-4, 123.9375, 12315}, {-5, 123.96875, 12331}, {-6, 123.984375, 12363},
        {-7, 123.5, 12364},    {-8, 55.6, 56},
    };
    for (const RconvCase &c : cases) {
        EXPECT_EQ(MasterRconv(c.code, c.price), c.raw) << "code " << c.code;
    }
}

TEST(MsexpConversion, DconvCoversEveryCode)
{
    const DconvCase cases[] = {
        {0, 12.5, 12.5},           {1, 125, 12.5},      {3, 12345, 12.345},
        {5, 123456, 1.23456},      {6, 1, 0},           {-1, 1231, 123.5},
        {-2, 1233, 123.75},        {-3, 1237, 123.875}, {-4, 12315, 123.9375},
        {-5, 12331, 123.96875},    {-6, 145128, 145.5}, {-7, 145160, 145.5},
        {-8, 105162, 105.5078125}, {-9, 145320, 145.5}, {-10, 77, 77},
    };
    for (const DconvCase &c : cases) {
        EXPECT_DOUBLE_EQ(MsexpDconv(c.code, c.raw), c.price) << "code " << c.code;
    }
}

TEST(MsexpConversion, RconvCoversEveryCode)
{
    const RconvCase cases[] = {
        {0, 12.9, 13},       {2, 1.239, 124}, // the nearest unit
        {2, 72.70f, 7270},   {5, 1.234567, 123457}, {-1, 123.5, 1231},
        {-3, 123.875, 1237}, {-4, 123.9375, 12315}, {-5, 123.96875, 12331},
        {-6, 145.5, 145128}, {-7, 145.5, 145160},   {-8, 105.515625, 105165},
        {-9, 145.5, 145320}, {-10, 12.9, 13},
    };
    for (const RconvCase &c : cases) {
        EXPECT_EQ(MsexpRconv(c.code, c.price), c.raw) << "code " << c.code;
    }
}

// One code of a reader family and the prices on its tick: tick t is the price t x `tick`,
// written in the family's units as rawOf(t).
struct SweptCode {
    const char *family;
    int code;
    int (*rconv)(int, double);
    double (*dconv)(int, double);
    double tick;
    std::function<int64_t(int64_t)> rawOf; // kUnwritable for a tick the code has no units of
    // The float a bar carries for a price of the code (the reader's own arithmetic).
    std::function<float(double)> carried = [](double price) { return float(price); };
    // The largest price whose float the reader still carries on its tick (0: as far as an int32
    // of units goes).
    double largest = 0;
};

constexpr int64_t kUnwritable = INT64_MIN;

// Ticks of whole units then `digits`-base counts of 1/denominator (397 and 2/8 as 3972); two
// digits hold no 128ths above 99.
std::function<int64_t(int64_t)> Fractions(int64_t denominator, int64_t digitsBase)
{
    return [=](int64_t t) {
        const int64_t m = t < 0 ? -t : t;
        if (m % denominator >= digitsBase)
            return kUnwritable;
        const int64_t raw = m / denominator * digitsBase + m % denominator;
        return t < 0 ? -raw : raw;
    };
}

std::function<int64_t(int64_t)> Units(int64_t step = 1)
{
    return [=](int64_t t) { return t * step; };
}

std::vector<SweptCode> SweptCodes()
{
    std::vector<SweptCode> codes;
    const auto csiRconv = [](int code, double p) { return CsiRconv(code, p, "", 0); };
    const auto csiVendorRconv = [](int code, double p) { return CsiRconv(code, p, "", 1000); };
    for (int c = 0; c <= 7; ++c)
        codes.push_back({"CSI", c, csiRconv, CsiDconv, std::pow(10.0, -c), Units()});
    const int csiDenominators[] = {8, 16, 32, 64, 128, 256, 320, 0, 640};
    for (int c = -1; c >= -9; --c) {
        const int d = csiDenominators[-c - 1];
        if (c == -8) {
            // Quarter 32nds: two digits of 32nds and one of 0, 2, 5 or 7.
            codes.push_back({"CSI", c, csiRconv, CsiDconv, 1.0 / 128, [](int64_t t) {
                                 static const int digit[] = {0, 2, 5, 7};
                                 const int64_t m = t < 0 ? -t : t;
                                 const int64_t raw =
                                     m / 128 * 1000 + m % 128 / 4 * 10 + digit[m % 4];
                                 return t < 0 ? -raw : raw;
                             }});
        } else {
            codes.push_back({"CSI", c, csiRconv, CsiDconv, 1.0 / d,
                             Fractions(d, c == -1   ? 10
                                          : c >= -5 ? 100
                                                    : 1000)});
        }
    }
    // These vendors' 64ths come in eighths.
    codes.push_back({"CSI vendor 1000", -4, csiVendorRconv, CsiDconv, 1.0 / 8, [](int64_t t) {
                         const int64_t m = t < 0 ? -t : t;
                         const int64_t raw = m / 8 * 100 + m % 8 * 8;
                         return t < 0 ? -raw : raw;
                     }});
    for (int c = 0; c <= 5; ++c) {
        codes.push_back({"MASTER", c, MasterRconv, MasterDconv, std::pow(10.0, -c), Units()});
        codes.push_back({"MASTER export", c, MsexpRconv, MsexpDconv, std::pow(10.0, -c), Units()});
    }
    for (int c = -1; c >= -7; --c)
        codes.push_back({"MASTER", c, MasterRconv, MasterDconv, 1.0 / (1 << -c),
                         Fractions(1 << -c, c >= -3 ? 10 : 100)});
    for (int c = -1; c >= -5; --c)
        codes.push_back({"MASTER export", c, MsexpRconv, MsexpDconv, 1.0 / (1 << -c),
                         Fractions(1 << -c, c >= -3 ? 10 : 100)});
    for (int c : {-6, -7, -9}) {
        const int d = c == -6 ? 256 : c == -7 ? 320 : 640;
        codes.push_back({"MASTER export", c, MsexpRconv, MsexpDconv, 1.0 / d, Fractions(d, 1000)});
    }
    for (int c = -5; c <= 5; ++c)
        codes.push_back({"FutureLink", c, FlinkRconv, FlinkDconv, std::pow(10.0, c), Units()});
    const struct {
        int code, denominator, digitsBase;
    } flinkFractions[] = {{8, 8, 10},    {12, 2, 10},   {14, 4, 100},
                          {16, 16, 100}, {32, 32, 100}, {64, 64, 100}};
    for (const auto &f : flinkFractions)
        codes.push_back({"FutureLink", f.code, FlinkRconv, FlinkDconv, 1.0 / f.denominator,
                         Fractions(f.denominator, f.digitsBase)});
    for (int c = 0; c <= 3; ++c)
        codes.push_back({"KRMASTER", c, KrRconv, KrDconv, std::pow(10.0, -c), Units()});
    // The file stores the prices divided by 100 and the reader multiplies in single precision:
    // from 32768 on the two roundings can take a price half a unit off its tick.
    codes.push_back({"KRMASTER", 4, KrRconv, KrDconv, 0.01, Units(),
                     [](double price) { return float(price / 100) * 100.0f; }, 32768});
    codes.push_back({"KRMASTER", 5, KrRconv, KrDconv, 0.05, Units(5)});
    for (int c = -1; c >= -4; --c) {
        const int d = 1 << (-c + 2);
        codes.push_back(
            {"KRMASTER", c, KrRconv, KrDconv, 1.0 / d, Fractions(d, c == -1 ? 10 : 100)});
    }
    codes.push_back({"DTA", 1, DtaRconv, DtaDconv, 1.0, Units()});
    for (int c : {0, 3})
        codes.push_back({"DTA", c, DtaRconv, DtaDconv, 0.01, Units()});
    for (int c : {2, 4})
        codes.push_back({"DTA", c, DtaRconv, DtaDconv, 1.0 / 32, Fractions(32, 100)});
    codes.push_back({"DTA", 5, DtaRconv, DtaDconv, 0.0001, Units()});
    for (int places = 0; places <= 7; ++places)
        codes.push_back({"decimal places", places, DecimalRconv, DecimalDconv,
                         std::pow(10.0, -places), Units()});
    return codes;
}

// The check of one swept code; the count of ticks looked at and of those that came back wrong.
class TickSweep
{
  public:
    explicit TickSweep(const SweptCode &c) : c_(c)
    {
        // The largest tick whose units an int32 holds (ticks without units of their own in
        // between count with the next whole unit).
        const auto fits = [&c](int64_t t) {
            const int64_t whole = int64_t(std::ceil(double(t) * c.tick));
            return c.rawOf(t) == kUnwritable
                       ? c.rawOf(int64_t(std::llround(double(whole) / c.tick))) <= INT32_MAX
                       : c.rawOf(t) <= INT32_MAX;
        };
        int64_t low = 0, high = int64_t(1) << 40;
        while (low < high) {
            const int64_t mid = (low + high + 1) / 2;
            if (fits(mid))
                low = mid;
            else
                high = mid - 1;
        }
        const int64_t last = c.largest > 0 ? int64_t(c.largest / c.tick) : low;
        // A float above this stands for a price no units hold.
        largest_ = c.largest > 0 ? c.largest : c.dconv(c.code, double(c.rawOf(low)));
        const double largest = double(last) * c.tick;
        constexpr int64_t kWindow = 512;
        for (int k = -30; std::ldexp(1.0, k) <= largest; ++k) {
            // A float's spacing in this binade, in units.
            if (std::ldexp(1.0, k - 23) / c.tick <= 0.05)
                continue;
            const int64_t from =
                std::max<int64_t>(1, int64_t(std::ceil(std::ldexp(1.0, k) / c.tick)));
            const int64_t to = std::min(last - 1, int64_t(std::ldexp(1.0, k + 1) / c.tick));
            if (to < from)
                continue;
            const int64_t middle = from + (to - from) / 2;
            for (int64_t start : {from, middle - kWindow / 2, to - kWindow})
                for (int64_t t = std::max(from, start); t < std::min(to, start + kWindow) + 1;
                     ++t) {
                    Check(t);
                    Check(-t);
                }
        }
    }
    int Wrong() const { return wrong_; }
    int Checked() const { return checked_; }
    const std::string &FirstWrong() const { return first_; }

  private:
    float Carried(int64_t t) const { return c_.carried(c_.dconv(c_.code, double(c_.rawOf(t)))); }
    // The float of the price of tick t, whether the code has units for it or not.
    float CarriedPrice(int64_t t) const { return c_.carried(double(t) * c_.tick); }
    void Check(int64_t t)
    {
        if (c_.rawOf(t) == kUnwritable)
            return;
        const float p = Carried(t);
        if (std::fabs(double(p)) > largest_)
            return;
        ++checked_;
        const int raw = c_.rconv(c_.code, double(p));
        const bool distinct = CarriedPrice(t - 1) != p && CarriedPrice(t + 1) != p;
        const bool right = distinct ? raw == c_.rawOf(t) : float(c_.dconv(c_.code, raw)) == p;
        if (!right && wrong_++ == 0) {
            char text[160];
            std::snprintf(text, sizeof text, "tick %lld (price %.9g, units %lld) gave %d",
                          static_cast<long long>(t), double(p), static_cast<long long>(c_.rawOf(t)),
                          raw);
            first_ = text;
        }
    }
    const SweptCode &c_;
    double largest_ = 0;
    int checked_ = 0;
    int wrong_ = 0;
    std::string first_;
};

// Every family's conversions as the host uses them: a price on the item's tick, handed over as
// the float the bar carries, comes back through Dconv(Rconv(p)) as that float.
TEST(PriceUnits, EveryFamilyRoundTripsPricesOnItsTick)
{
    struct Codes {
        int code;
        std::vector<double> prices;
    };
    struct Family {
        const char *name;
        int (*rconv)(int, double);
        double (*dconv)(int, double);
        std::vector<Codes> codes;
    };
    const std::vector<double> hundredths = {72.70, 51.27, 2058.1, 0.07, -1.25, -0.35, 99999.99};
    const std::vector<double> thirtySeconds = {144.0625, 145.40625, 99.96875, -0.09375};
    const Family families[] = {
        {"CSI",
         [](int code, double p) { return CsiRconv(code, p, "", 0); },
         CsiDconv,
         {{0, {1234, -12}},
          {1, {1186.1, 52.7, -3.3}},
          {2, hundredths},
          {3, {12.345, 98.725, -0.125}},
          {4, {1.2345, 0.8368}},
          {5, {1.23456}},
          {6, {0.008368, 1.234567}},
          {7, {0.0083505, 0.008368}},
          {-1, {397.25, 1020.75, -2.5}},
          {-2, {123.9375, -0.0625}},
          {-3, thirtySeconds},
          {-4, {145.40625, 110.015625, -0.015625}},
          {-5, {145.0078125}},
          {-6, {145.00390625}},
          {-7, {145.003125, 110.3}},
          {-8, {105.5078125, 105.5234375, -0.0078125}},
          {-9, {145.0015625, 110.5}}}},
        {"MASTER",
         MasterRconv,
         MasterDconv,
         {{0, {1234}},
          {2, hundredths},
          {4, {0.8368}},
          {5, {1.23456}},
          {-3, {123.875, -2.5}},
          {-5, thirtySeconds},
          {-7, {123.0078125}}}},
        {"MASTER export",
         MsexpRconv,
         MsexpDconv,
         {{0, {1234}},
          {2, hundredths},
          {5, {1.23456, 0.00837}},
          {-5, thirtySeconds},
          {-6, {145.00390625}},
          {-7, {145.003125}},
          {-8, {105.5234375}},
          {-9, {145.0015625}}}},
        {"FutureLink",
         FlinkRconv,
         FlinkDconv,
         {{-2, hundredths},
          {-5, {0.00837}},
          {0, {1234}},
          {8, {397.25, -2.5}},
          {32, thirtySeconds},
          {64, {110.015625}}}},
        {"KRMASTER",
         KrRconv,
         KrDconv,
         {{0, {1234}},
          {2, hundredths},
          {3, {12.345}},
          {5, {12.35, 2058.05}},
          {-1, {397.25}},
          {-3, thirtySeconds}}},
        {"DTA",
         DtaRconv,
         DtaDconv,
         {{0, hundredths},
          {1, {1234}},
          {2, thirtySeconds},
          {3, hundredths},
          {5, {1.2345, 0.8368}}}},
        {"decimal places",
         DecimalRconv,
         DecimalDconv,
         {{0, {1234}}, {2, hundredths}, {4, {1.2345}}, {6, {0.008368}}, {7, {0.0083505}}}},
    };
    for (const Family &family : families) {
        for (const Codes &codes : family.codes) {
            for (double price : codes.prices) {
                const float p = float(price);
                const int raw = family.rconv(codes.code, double(p));
                EXPECT_EQ(float(family.dconv(codes.code, raw)), p)
                    << family.name << " code " << codes.code << " price " << price << " raw "
                    << raw;
            }
        }
    }

    // Every code of every family, over the prices where the float's spacing passes a twentieth
    // of a unit (where a float that stands for a price on the tick lies a good part of a unit
    // away from it) up to the largest units an int32 holds: each binade's first, middle and last
    // ticks, both signs. Where the float tells a tick from its neighbours, Rconv gives that
    // tick's units; where it cannot, the units of a price that has that float.
    for (const SweptCode &swept : SweptCodes()) {
        SCOPED_TRACE(std::string(swept.family) + " code " + std::to_string(swept.code));
        const TickSweep sweep(swept);
        EXPECT_EQ(sweep.Wrong(), 0) << sweep.FirstWrong() << " of " << sweep.Checked();
        EXPECT_GT(sweep.Checked(), 0);
    }
}

TEST(PriceUnits, PricesOffTheTickKeepTheVendorsRounding)
{
    // Truncated after 0.05 away from zero, as before: only prices within a float's error of a
    // unit are taken to the nearest one.
    EXPECT_EQ(CsiRconv(3, 12.3456, "", 0), 12345);
    EXPECT_EQ(CsiRconv(3, 12.34596, "", 0), 12346);
    EXPECT_EQ(CsiRconv(4, -1.23456, "", 0), -12345);
    EXPECT_EQ(CsiRconv(7, 0.00834567, "", 0), 83456);
    EXPECT_EQ(FlinkRconv(-2, 12.349), 1234);
    EXPECT_EQ(FlinkRconv(2, 1249.0), 12);
    EXPECT_EQ(KrRconv(2, -12.349), -1234);
    EXPECT_EQ(KrRconv(0, 7.9), 7);
    // Two digits of 128ths hold no count above 99: the nearer of 99 and the next whole unit,
    // never 100 (which reads as the next whole unit, 0.22 away).
    EXPECT_EQ(CsiRconv(-5, 5.78, "", 0), 599);
    EXPECT_EQ(CsiRconv(-5, -5.78, "", 0), -599);
    EXPECT_EQ(CsiRconv(-5, 5.99, "", 0), 600);
    EXPECT_EQ(MasterRconv(-7, 5.78), 599);
    // On the tick, far from the small prices: the nearest unit.
    EXPECT_EQ(CsiRconv(4, double(512.3456f), "", 0), 5123456);
    EXPECT_EQ(CsiRconv(4, double(999.9999f), "", 0), 9999999);
    EXPECT_EQ(CsiRconv(6, double(1.000009f), "", 0), 1000009);
    EXPECT_EQ(KrRconv(2, double(39999.99f)), 3999999);
    EXPECT_EQ(FlinkRconv(-2, double(-16384.37f)), -1638437);
}

// Prices off the item's tick keep each family's own rounding at every magnitude, up to the
// largest units an int32 holds: the vendors' truncation after 0.05 away from zero (the CSI codes
// 3 to 7, the FutureLink decimal codes, the KRMASTER codes 0 to 4), the truncation of CSI code 0,
// the nearest unit elsewhere. A double worked out from prices (a system's stop) is no float a
// bar carries, and neither is a float between two ticks' floats: neither is taken for a price
// on the tick however large the price is against the tick.
TEST(PriceUnits, PricesOffTheTickKeepTheirRoundingAtEveryMagnitude)
{
    enum Rule { kAfterTwentieth, kTruncated, kNearest };
    const auto ruleOf = [](const SweptCode &c) {
        const std::string family = c.family;
        if ((family == "CSI" && c.code >= 3) || (family == "FutureLink" && c.code >= -5) ||
            (family == "KRMASTER" && c.code <= 4))
            return kAfterTwentieth;
        return family == "CSI" && c.code == 0 ? kTruncated : kNearest;
    };
    // What the rule gives for `units` whole units and a fraction `f` of the next, both signs.
    const auto expected = [](Rule rule, int64_t units, double f) {
        switch (rule) {
        case kAfterTwentieth:
            return units + (f >= 0.95 ? 1 : 0);
        case kTruncated:
            return units;
        default:
            return units + (f >= 0.5 ? 1 : 0);
        }
    };
    int checked = 0;
    for (const SweptCode &swept : SweptCodes()) {
        // Codes of whole units of a decimal tick; the fraction codes write units of their own.
        if (swept.rawOf(1000003) != 1000003 ||
            (std::string(swept.family) == "FutureLink" && swept.code > 0))
            continue;
        SCOPED_TRACE(std::string(swept.family) + " code " + std::to_string(swept.code));
        const Rule rule = ruleOf(swept);
        for (int k = 0; k <= 30; ++k) {
            const int64_t units = (int64_t(1) << k) + (k > 4 ? 12345 % (int64_t(1) << (k - 2)) : 0);
            if (units > INT32_MAX - 2)
                continue;
            for (const double f : {0.3, 0.7, 0.9, 0.97}) {
                for (const int sign : {1, -1}) {
                    const double x = sign * (double(units) + f) * swept.tick;
                    if (double(float(x)) == x)
                        continue; // a float: the sweep below
                    ++checked;
                    EXPECT_EQ(swept.rconv(swept.code, x), sign * expected(rule, units, f))
                        << "units " << units << " and " << f << ", price " << x;
                }
            }
        }
        // Floats between the floats of two neighbouring ticks, where the float's spacing is
        // below half a unit: the price of no tick.
        if (rule != kAfterTwentieth)
            continue;
        const double scale = std::round(1.0 / swept.tick);
        for (int k = -10; std::ldexp(1.0, k) * scale < 2.0e9; ++k) {
            const double spacing = std::ldexp(1.0, k - 23) * scale;
            if (spacing >= 0.5 || spacing < 1e-4)
                continue;
            for (int step = 1; step <= 40; ++step) {
                const float p =
                    std::nextafter(float(std::ldexp(1.0, k) * (1.0 + step / 64.0)), 3.0e38f);
                const double scaled = double(p) * scale; // exact: at most 48 bits
                const int64_t below = int64_t(std::floor(scaled));
                if (float(swept.dconv(swept.code, double(below))) == p ||
                    float(swept.dconv(swept.code, double(below + 1))) == p ||
                    swept.carried(swept.dconv(swept.code, double(below))) == p ||
                    swept.carried(swept.dconv(swept.code, double(below + 1))) == p)
                    continue; // a tick's own float
                ++checked;
                EXPECT_EQ(swept.rconv(swept.code, double(p)), int64_t(std::floor(scaled + 0.05)))
                    << "price " << double(p);
            }
        }
    }
    EXPECT_GT(checked, 1000);

    // The two prices a system rounded through the real S&P hundredths: the vendors' rule.
    EXPECT_EQ(FlinkRconv(-2, 40000.017), 4000001);
    EXPECT_EQ(FlinkRconv(-2, 99999.985), 9999998);
    EXPECT_EQ(KrRconv(2, 40000.017), 4000001);
    // On the tick, the same prices' floats still take their own units.
    EXPECT_EQ(FlinkRconv(-2, double(40000.02f)), 4000002);
    EXPECT_EQ(FlinkRconv(-2, double(99999.98f)), 9999998);
}

TEST(PriceUnits, TheRawUnitsOfTypicalPrices)
{
    EXPECT_EQ(DecimalRconv(2, double(72.70f)), 7270); // trunc(72.699997 x 100) gave 7269
    EXPECT_EQ(DtaRconv(0, double(72.70f)), 7270);
    EXPECT_EQ(DtaRconv(5, double(0.8368f)), 8368);
    EXPECT_EQ(DtaRconv(3, 12.34), 1234); // type D with sub-type I: hundredths, not whole units
    EXPECT_DOUBLE_EQ(DtaDconv(3, 1234), 12.34);
    EXPECT_EQ(DtaRconv(2, 144.0625), 14402);
    EXPECT_EQ(MsexpRconv(2, double(72.70f)), 7270);
    EXPECT_EQ(CsiRconv(6, double(0.008368f), "", 0), 8368);
    EXPECT_EQ(CsiRconv(-3, 144.0625, "", 0), 14402);
    EXPECT_EQ(DecimalRconv(2, -1.25), -125);
    EXPECT_EQ(DecimalRconv(2, 0.005), 1); // half a unit goes away from zero
    EXPECT_EQ(DecimalRconv(2, -0.005), -1);
    EXPECT_EQ(KrRconv(5, 12.37), 1235); // nickels
}

TEST(PriceUnits, DecimalPlacesComeFromThePrices)
{
    const struct {
        std::vector<float> prices;
        int least;
        int places;
    } cases[] = {
        {{51.27f, 52.0f, 50.5f}, 0, 2},
        {{0.008368f, 0.0083505f}, 0, 7},
        {{1234.0f, 1200.0f}, 0, 0},
        {{1234.0f}, 2, 2}, // never below the least
        {{145.4063f, 145.5f}, 2, 4},
        {{-1.25f, 0.5f}, 0, 2},
        {{2058.1f, 2100.25f}, 0, 2},
        {{0.1f, 1.7f}, 0, 1},
        {{1.0e9f, 0.5f}, 0, 0}, // units that would leave the int32 range are not taken
        {{}, 0, 0},
        // Prices seen again after the places grew.
        {{51.5f, 51.27f, 51.5f, 51.27f}, 0, 2},
        {{2.5f, 0.125f, 2.5f, 0.125f, 1.0f}, 0, 3},
        {{0.5f, 0.5f, 0.0083505f, 0.5f}, 1, 7},
    };
    for (const auto &c : cases) {
        DecimalPlaces places(c.least);
        for (float p : c.prices)
            places.See(p);
        EXPECT_EQ(places.Places(), c.places) << c.prices.size() << " prices from " << c.least;
    }
}

TEST(MbfToFloat, DecodesTheStoredBytes)
{
    const struct {
        unsigned char bytes[4];
        float value;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x81}, 1.0f},     {{0x00, 0x00, 0x00, 0x00}, 0.0f},
        {{0x00, 0x00, 0x80, 0x81}, -1.0f},    {{0x00, 0x00, 0x20, 0x84}, 10.0f},
        {{0xFF, 0xFF, 0xFF, 0x00}, 0.0f},     {{0x12, 0x34, 0x56, 0x01}, 0.0f},
        {{0x12, 0x34, 0x56, 0x02}, 0.0f},     {{0x00, 0x00, 0x00, 0x03}, 1.17549435e-38f},
        {{0x00, 0xFE, 0x7F, 0x8F}, 32767.0f},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MbfToFloat(c.bytes), c.value) << int(c.bytes[0]) << " " << int(c.bytes[1]) << " "
                                                << int(c.bytes[2]) << " " << int(c.bytes[3]);
    }
}

TEST(MbfToFloat, WriterRoundTrips)
{
    for (float v : {1.0f, -1.0f, 0.0f, 1030312.0f, 123.456f, -0.001f, 1.0e38f}) {
        unsigned char b[4];
        FloatToMbf(v, b);
        EXPECT_EQ(MbfToFloat(b), v);
    }
}

// The record helpers of the fixed-field readers give what the plain conversions give, at the
// edges of their domains as in the common case.
TEST(RecordFields, SideBySideHelpersAgreeWithThePlainConversions)
{
    // Dates in order, a month change, the first date of a split, negatives and the int32 edges;
    // every one split as the divisions split it, whatever came before.
    const int32_t dates[] = {
        -950,      -1000,          -901,     0,        99,        100,       20260105,
        20260131,  20260199,       20260201, 20251231, -20260105, INT32_MIN, INT32_MIN + 99,
        INT32_MAX, INT32_MAX - 99, 19991299};
    for (int start = 0; start < int(std::size(dates)); ++start) {
        DateSplit split;
        for (int k = start; k < int(std::size(dates)); ++k) {
            int32_t y = 0, m = 0, d = 0;
            split(dates[k], y, m, d);
            EXPECT_EQ(y, dates[k] / 10000) << dates[k] << " after " << dates[start];
            EXPECT_EQ(m, dates[k] % 10000 / 100) << dates[k] << " after " << dates[start];
            EXPECT_EQ(d, dates[k] % 100) << dates[k] << " after " << dates[start];
        }
    }
    // Every exponent byte with sign and mantissa edges, four fields at once and two.
    for (uint32_t exponent = 0; exponent < 256; ++exponent) {
        for (uint32_t low : {0u, 1u, 0x7FFFFFu, 0x800000u, 0xFFFFFFu, 0x123456u}) {
            unsigned char b[16];
            for (int f = 0; f < 4; ++f) {
                const uint32_t word = (exponent << 24) | (low ^ (uint32_t(f) << 23));
                std::memcpy(b + 4 * f, &word, 4);
            }
            const Floats4 four = MbfToFloat4(b), two = MbfToFloat2(b);
            for (int f = 0; f < 4; ++f) {
                const float plain = MbfToFloat(b + 4 * f);
                EXPECT_EQ(std::memcmp(&four[f], &plain, 4), 0) << exponent << " " << low;
                if (f < 2) {
                    EXPECT_EQ(std::memcmp(&two[f], &plain, 4), 0) << exponent << " " << low;
                } else {
                    EXPECT_EQ(two[f], 0.0f);
                }
            }
        }
    }
    // Truncation at NaN, the infinities, the int32 edges and either side of them.
    const float values[] = {0.0f,           -0.0f,          0.99f,         -0.99f,
                            1e9f,           -1e9f,          2147483520.0f, 2147483648.0f,
                            -2147483648.0f, -2147483904.0f, 1e30f,         -1e30f,
                            INFINITY,       -INFINITY,      NAN,           1.5e-40f};
    for (const float v : values) {
        EXPECT_EQ(TruncFloatToInt32(v), TruncToInt32(double(v))) << v;
    }
}

TEST(TrimTrailing, CutsBlanksAndNuls)
{
    const struct {
        const char field[8];
        int width;
        const char *result;
    } cases[] = {
        {"    ", 4, ""},
        {"AB  ", 4, "AB"},
        {"ABCDxyz", 4, "ABCDxyz"},
        {"A B ", 4, "A B"},
        {{'A', 'B', 0, 0, 'x'}, 4, "AB"},
        {"AB  ", 3, "AB"},
        {"AB  ", 0, "AB  "},
        {"AB  ", -1, "AB  "},
        {" ", 1, ""},
        {"X", 1, "X"},
    };
    for (const auto &c : cases) {
        char text[8];
        std::memcpy(text, c.field, sizeof text);
        TrimTrailing(text, c.width);
        EXPECT_STREQ(text, c.result) << "'" << c.field << "' over " << c.width;
    }
}

TEST(FileLookup, FindsNamesInAnyCase)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / "varnak-lookup";
    fs::remove_all(root);
    fs::create_directories(root / "Sub");
    std::ofstream(root / "Qmaster2").put('x');
    std::ofstream(root / "f001.dta").put('x');
    const std::string folder = root.string();
    EXPECT_EQ(FindFileNoCase(folder, "QMASTER2"), folder + "/Qmaster2");
    EXPECT_EQ(FindFileNoCase(folder + "/", "F001.DTA"), folder + "/f001.dta");
    EXPECT_EQ(FindFileNoCase(folder + "\\", "F001.DTA"), folder + "/f001.dta");
    EXPECT_EQ(FindFileNoCase(folder, "QMASTER"), ""); // a prefix is no match
    EXPECT_EQ(FindFileNoCase(folder, "SUB"), "");     // folders are not files
    EXPECT_EQ(FindFileNoCase(folder + "/missing", "F001.DTA"), "");
    fs::remove_all(root);
}

// Remembered prices are the conversion's own, also for raw values that share a slot, and a new
// start forgets those of the item before.
TEST(PriceMemo, GivesTheConversionsPrices)
{
    const uint32_t raws[] = {0, 1, 2, 4096, 4097, 14516, 14516 + 4096, 14516, 0, 4096, UINT32_MAX};
    PriceMemo memo;
    for (const int code : {-3, 2, -3}) {
        memo.Start(CsiDconv, code);
        for (int pass = 0; pass < 2; ++pass) {
            for (const uint32_t raw : raws) {
                EXPECT_EQ(memo(raw), float(CsiDconv(code, double(raw))))
                    << "code " << code << " raw " << raw;
            }
        }
    }
}

// Day counts as records give them (steps of a day to a week, repeats, jumps either way) give the
// dates of CivilFromDays, across month and year ends and the leap years 1900, 2000 and 2100.
TEST(DayDates, FollowTheCalendar)
{
    DayDates dates, fields;
    const int steps[] = {1, 1, 3, 0, 7, 2, 5, 1, 4, 6};
    for (const int64_t start :
         {DaysFromCivil(1899, 12, 20), DaysFromCivil(1999, 12, 1), DaysFromCivil(2099, 11, 30),
          DaysFromCivil(1969, 12, 1), int64_t(-800000), DaysFromCivil(9999, 12, 1)}) {
        int64_t days = start;
        for (int k = 0; k < 4000; ++k) {
            ASSERT_EQ(dates(days), CivilFromDays(days)) << "day count " << days;
            int year = 0, month = 0, day = 0;
            const int32_t date = fields(days, year, month, day);
            ASSERT_EQ(date, CivilFromDays(days)) << "day count " << days;
            ASSERT_EQ(year * 10000 + month * 100 + day, date) << "day count " << days;
            days += steps[k % 10];
        }
        ASSERT_EQ(dates(start + 3), CivilFromDays(start + 3)); // back again
    }
}

// Records read across the buffer's block boundaries, copied out or looked at in place, moves
// inside and outside the bytes read, and a last record cut short.
TEST(InputFile, ReadsRecordsAcrossBlocks)
{
    namespace fs = std::filesystem;
    const fs::path path = fs::path(::testing::TempDir()) / "varnak-input-file";
    constexpr std::size_t size = 3 * InputFile::kBlock + 1234;
    std::string bytes(size, '\0');
    for (std::size_t k = 0; k < size; ++k) {
        bytes[k] = char((k * 7 + k / 251) & 0xFF);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(size));

    for (const std::size_t record :
         {std::size_t(1), std::size_t(28), std::size_t(68), std::size_t(512), InputFile::kBlock}) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << record << (inPlace ? " in place" : " copied"));
            InputFile file;
            ASSERT_TRUE(file.Open(path.string()));
            std::size_t at = 0, left = 0;
            std::vector<unsigned char> copy(record);
            while (true) {
                const unsigned char *r = nullptr;
                if (inPlace) {
                    r = file.Next(record, &left);
                } else if (const std::size_t n = file.Read(copy.data(), record); n == record) {
                    r = copy.data();
                } else {
                    left = n;
                }
                if (r == nullptr) {
                    break;
                }
                ASSERT_EQ(std::memcmp(r, bytes.data() + at, record), 0) << "at " << at;
                at += record;
            }
            EXPECT_EQ(at + left, size);
            EXPECT_EQ(left, size % record);
            EXPECT_FALSE(file.Failed());
        }
    }

    InputFile file;
    ASSERT_TRUE(file.Open(path.string()));
    unsigned char r[100];
    for (const long long offset : {100LL, 40LL, 70000LL, 5LL, (long long)size - 50, 0LL}) {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(file.Seek(offset));
        const std::size_t n = file.Read(r, sizeof r);
        ASSERT_EQ(n, std::min<std::size_t>(sizeof r, size - std::size_t(offset)));
        EXPECT_EQ(std::memcmp(r, bytes.data() + offset, n), 0);
    }
    std::string rest;
    ASSERT_TRUE(file.Seek(10) && file.ReadAll(rest, size));
    EXPECT_EQ(rest, bytes.substr(10));
    EXPECT_FALSE(file.Seek(-1));
    file.Close();
    EXPECT_EQ(file.Read(r, 1), 0u);
    EXPECT_FALSE(file.Seek(0));
    fs::remove(path);
}

} // namespace
