// The bundled sample folders of the further vendor formats, each read by its reader as the
// program reads it: listed, then every item's bars of the sample year.
#include "reader_fixture.h"

#include <gmock/gmock.h>

#include <map>

using namespace readers_test;
using ::testing::ElementsAre;

// The name tables of the sample data lie in the program folder, beside the readers.
extern "C" const char *VarnakProgramFolder()
{
    return VARNAK_BIN_DIR "/";
}

TEST(SampleDataTest, EachFormatFolderListsAndReadsItsYear)
{
    struct Case {
        const char *reader, *folder;
        std::vector<std::string> lines;
    } const cases[] = {
        {"rdflink",
         "FutureLink",
         {"Crude Oil           |CLH7  |D|    ", "S&P 500 Index       |SPH7  |D|    "}},
        {"rddta", "AIQ", {"Kestrel Software|KSFT  |D|    ", "Northfield Rail|NFRL  |D|    "}},
        {"rdplain", "ASCII", {"GCG27|GC|D|G27     ", "USG27|US|D|G27     "}},
        {"rdkrlst", "CRB", {}},
        {"rdndx", "TC2000", {}},
        {"rdsymf", "ENSIGN", {"CL           |CL|D|    ", "JY           |JY|D|    "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reader);
        Messages().clear();
        Reader r(c.reader);
        if (auto params = reinterpret_cast<ASCIIparamsProc>(dlsym(r.handle, "ASCIIparams")))
            params(1, 1, 3, 0, 0, 0); // the ASCII options as they first stand
        const std::string folder = std::string(VARNAK_BIN_DIR) + "/Data/" + c.folder;
        const std::vector<std::string> lines = r.List(folder);
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        ASSERT_EQ(lines.size(), 2u);
        for (int n = 0; n < 2; ++n) {
            const std::vector<ReaderBar> bars = r.ReadBars(folder, n);
            ASSERT_EQ(bars.size(), 246u) << lines[n]; // the weekdays of 2026-01-02 to 12-11
            EXPECT_EQ(bars.front().date, 20260102);
            EXPECT_EQ(bars.back().date, 20261211);
            for (const ReaderBar &b : bars) {
                ASSERT_TRUE(b.low > 0 && b.low <= b.close && b.high >= b.close) << b.date;
                // The price units keep every price of the file: the host's rounding to the
                // tick leaves it exactly as it is.
                for (const float p : {b.open, b.high, b.low, b.close})
                    ASSERT_EQ(float(r.Dconv(n, r.Rconv(n, p))), p) << b.date;
            }
        }
        EXPECT_TRUE(Messages().empty()) << Messages().front();
    }
}

TEST(SampleDataTest, TheTc2000ServerServesTwoChartListsOfTheStocks)
{
    Messages().clear();
    Reader r("rdcomlist");
    auto startUp = reinterpret_cast<DoStartUpProc>(dlsym(r.handle, "DoStartUp"));
    ASSERT_NE(startUp, nullptr);
    startUp(); // the sample's registration lies in the program folder's vendor/ folder
    EXPECT_STREQ(r.GetMenuLine(0), "2");
    EXPECT_STREQ(r.GetMenuLine(1), "Sample stocks");
    EXPECT_STREQ(r.GetMenuLine(2), "Energy and mining");
    const std::vector<std::string> lines = r.List("0");
    EXPECT_THAT(lines,
                ElementsAre("Brightwater Energy|BWEN  | |NYSE", "Calder Mining|CALM  | |AMEX",
                            "Kestrel Software|KSFT  | |OTC", "Northfield Rail|NFRL  | |NYSE"));
    for (int n = 0; n < int(lines.size()); ++n) {
        const std::vector<ReaderBar> bars = r.ReadBars("", n);
        ASSERT_EQ(bars.size(), 246u) << lines[n];
        EXPECT_EQ(bars.front().date, 20260102);
        EXPECT_EQ(bars.back().date, 20261211);
        for (const ReaderBar &b : bars) {
            ASSERT_TRUE(b.low > 0 && b.low <= b.close && b.high >= b.close) << b.date;
            for (const float p : {b.open, b.high, b.low, b.close})
                ASSERT_EQ(float(r.Dconv(n, r.Rconv(n, p))), p) << b.date;
        }
    }
    EXPECT_EQ(r.List("1").size(), 2u);
    EXPECT_TRUE(Messages().empty());
}

// One market, the same bars in every folder: each further folder's year is the CSI folder's
// bars of those days, read through each folder's own reader, in each format's price units.
TEST(SampleDataTest, EveryFolderHoldsTheCsiBarsOfItsMarkets)
{
    const std::string data = std::string(VARNAK_BIN_DIR) + "/Data/";
    std::map<std::string, std::map<int32_t, ReaderBar>> csi; // symbol, date
    {
        Reader r("rdqmast");
        const int count = r.ReadMaster(data.c_str(), CollectReport);
        ASSERT_EQ(count, 12);
        for (int n = 0; n < count; ++n) {
            const std::string symbol = r.GetSymbolA(n);
            for (const ReaderBar &b : r.ReadBars(data, n, 0))
                csi[symbol.substr(0, symbol.find(' '))][b.date] = b;
        }
    }
    // Each folder's items in the order its reader lists them, by their CSI symbols.
    struct Case {
        const char *reader, *folder;
        std::vector<std::string> symbols;
    } const cases[] = {
        {"rdflink", "FutureLink", {"CL", "SP"}}, {"rddta", "AIQ", {"KSFT", "NFRL"}},
        {"rdplain", "ASCII", {"GC", "US"}},      {"rdkrlst", "CRB", {"CL", "SP"}},
        {"rdndx", "TC2000", {"BWEN", "CALM"}},   {"rdsymf", "ENSIGN", {"CL", "JY"}},
        {"rdcomlist", "", {"BWEN", "CALM", "KSFT", "NFRL"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reader);
        Reader r(c.reader);
        std::string folder = data + c.folder;
        if (auto params = reinterpret_cast<ASCIIparamsProc>(dlsym(r.handle, "ASCIIparams")))
            params(1, 1, 3, 0, 0, 0);
        if (auto startUp = reinterpret_cast<DoStartUpProc>(dlsym(r.handle, "DoStartUp"))) {
            startUp(); // the TC2000 server: its first chart list holds the four stocks
            folder = "0";
        }
        ASSERT_EQ(r.List(folder).size(), c.symbols.size());
        for (int n = 0; n < int(c.symbols.size()); ++n) {
            const std::string &symbol = c.symbols[size_t(n)];
            SCOPED_TRACE(symbol);
            EXPECT_EQ(std::string(r.GetSymbolA(n)).rfind(symbol, 0), 0u) << r.GetSymbolA(n);
            const std::map<int32_t, ReaderBar> &market = csi[symbol];
            const std::vector<ReaderBar> bars = r.ReadBars(c.folder[0] ? folder : "", n);
            ASSERT_EQ(bars.size(), 246u);
            for (const ReaderBar &b : bars) {
                const auto it = market.find(b.date);
                ASSERT_NE(it, market.end()) << b.date;
                const ReaderBar &d = it->second;
                ASSERT_FLOAT_EQ(b.open, d.open) << b.date;
                ASSERT_FLOAT_EQ(b.high, d.high) << b.date;
                ASSERT_FLOAT_EQ(b.low, d.low) << b.date;
                ASSERT_FLOAT_EQ(b.close, d.close) << b.date;
            }
        }
    }
}
