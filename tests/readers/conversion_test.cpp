// The price conversions of each reader family, the MBF decoding, the field trimming, the file
// lookup and the block reading of data files.
#include "reader_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    DayDates dates;
    const int steps[] = {1, 1, 3, 0, 7, 2, 5, 1, 4, 6};
    for (const int64_t start :
         {DaysFromCivil(1899, 12, 20), DaysFromCivil(1999, 12, 1), DaysFromCivil(2099, 11, 30),
          DaysFromCivil(1969, 12, 1), int64_t(-800000), DaysFromCivil(9999, 12, 1)}) {
        int64_t days = start;
        for (int k = 0; k < 4000; ++k) {
            ASSERT_EQ(dates(days), CivilFromDays(days)) << "day count " << days;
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
