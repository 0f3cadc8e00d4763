// Market tables: which row a chart's market name (and symbol) finds, and the defaults of a
// market that is in no table.
#include "dates.h"
#include "market_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace tradesys;

struct JolvCase {
    const char *name;
    const char *symbol;
    int row; // from 1 in table order; 0 = not found
    float pointValue;
};

TEST(JolvMarketMatch, NamesAndSymbolsFindTheirRows)
{
    const JolvCase cases[] = {
        {"CANADIAN DOLLAR", "", 1, 100000},
        {"C-DOLLAR", "", 2, 100000}, // its '-' has become a blank by row 2
        {"CRUDE OIL", "", 56, 1000}, // "C-OIL" comes before "CRUDE OIL"
        {"MINI S&P 500", "", 92, 50},
        {"S&P 500", "", 93, 250},
        {"SILVER", "", 98, 50}, // "S#" never matches
        {"LUMBER", "", 12, 110},
        {"LB16 LUMBER", "", 12, 110}, // found anywhere in the name; row 12 first
        {"LB16", "", 13, 80},
        {"NATURAL-GAS", "", 81, 10000},
        {"Japanese Yen", "", 74, 125000}, // "J-YEN": the '-' stands for "apanese"
        {"YEN", "", 80, 125000},          // case does not matter
        {"soybeans", "", 24, 50},
        {"CCD", "", 0, 0}, // no second try at the mismatching character
        {"S#", "", 0, 0},
        {"", "", 0, 0},
        {"UNKNOWN MARKET", "GC", 104, 100}, // symbol fallback
        {"UNKNOWN MARKET", "C", 32, 50},
        {"UNKNOWN MARKET", "S", 24, 50},
        {"UNKNOWN MARKET", "GCZ", 0, 0}, // the whole symbol is compared
        {"UNKNOWN MARKET", "gc", 0, 0},  // case-sensitively
        {"UNKNOWN MARKET", "", 0, 0},
    };
    for (const JolvCase &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.symbol);
        const int row = findJolvMarket(c.name, c.symbol);
        EXPECT_EQ(row + 1, c.row);
        if (row >= 0) {
            EXPECT_EQ(jolvMarketTable()[row].pointValue, c.pointValue);
        }
    }
}

TEST(JolvMarketMatch, OnlyTheFirstTwentyCharactersAreScanned)
{
    EXPECT_EQ(matchMarketAlias("ZZZZZZZZZZZZZZZZGOLD") + 1, 104);
    EXPECT_EQ(matchMarketAlias("ZZZZZZZZZZZZZZZZZGOLD"), -1);
    EXPECT_EQ(matchMarketAlias(nullptr), -1);
}

TEST(JolvMarketMatch, TheCallersTextIsNotChanged)
{
    char name[] = "C-DOLLAR";
    ASSERT_GE(matchMarketAlias(name), 0);
    EXPECT_STREQ(name, "C-DOLLAR");
}

struct ZarvoCase {
    int mode;
    const char *name;
    const char *symbol;
    int row; // from 1 in the mode's table; 0 = defaults
    double pointValue;
    int marketId;
    double factor1;
    double factor2;
    float moneyStop;
};

TEST(ZarvoPlusMarketLookup, NamesSymbolsAndModesFindTheirRowsOrDefaults)
{
    const ZarvoCase cases[] = {
        {0, "BRITISH POUND", "BP", 39, 62500, 99, 0.13, 0.17, 0},
        {0, "british pound", "bp", 39, 62500, 99, 0.13, 0.17, 0},
        {0, "EURO FX", "", 51, 125000, 4, 0.35, 0.35, 0}, // '-' waits for the blank
        {0, "EUROFX", "", 0, 1.0, 99, 0.16, 0.11, -1.0f},
        {1, "EUROFX", "", 49, 125000, 0, 0.11, 0.21, 0},
        {2, "EUROFX", "", 52, 125000, 26, 0.15, 0.19, 0},
        {1, "NO SUCH MARKET", "", 0, 1.0, 99, 0.10, 0.20, -1.0f},
        {2, "NO SUCH MARKET", "", 0, 1.0, 99, 0.16, 0.11, -1.0f},
        {0, "NO SUCH MARKET", "CU2", 0, 1250, 99, 0.16, 0.11, -1.0f},
        {0, "NO SUCH MARKET", "nd2", 0, 200, 99, 0.16, 0.11, -1.0f},
        {0, "NO SUCH MARKET", "PL", 0, 10, 99, 0.16, 0.11, -1.0f},
        {0, "NO SUCH MARKET", "ND3", 0, 1.0, 99, 0.16, 0.11, -1.0f},
        {0, "ANYTHING", "ES Z5", 1, 50, 4, 0.16, 0.20, 0}, // symbol ES + blank + contract
        {0, "ESZ5 NAME", "ESZ5", 0, 1.0, 99, 0.16, 0.11, -1.0f},
        {0, "CANADIAN DOLLAR", "CD", 41, 100000, 99, 0.14, 0.20, 0},
        {0, "CT COTTON #2", "CT", 24, 500, 13, 0.23, 0.40, 0},
        {0, "SB SUGAR", "SB", 27, 1120, 99, 0.07, 0.18, 0},
        {0, "W CHICAGO", "W ", 10, 50, 99, 0.11, 0.17, 0},
        {0, "SUGAR   ", "", 27, 1120, 99, 0.07, 0.18, 0}, // trailing blanks removed
        {0, "CRUDE OIL", "", 8, 1000, 99, 0.20, 0.22, 0},
        {2, "COCOA", "", 46, 10, 22, 0.18, 0.33, 4100}, // row 59 is shadowed
        {2, "GOLD", "", 10, 100, 7, 0.33, 0.34, 2100},
        {0, "NG#", "", 47, 1000, 3, 0.24, 0.34, 0}, // '#' is an ordinary character
    };
    for (const ZarvoCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.name + " / " + c.symbol);
        const std::string name = normaliseZarvoName(c.name, c.symbol);
        const int row = lookupZarvoPlusMarket(c.mode, name);
        EXPECT_EQ(row + 1, c.row);
        if (row >= 0) {
            const ZarvoMarketRow &r = zarvoMarketTable(c.mode)[row];
            EXPECT_EQ(r.pointValue, c.pointValue);
            EXPECT_EQ(r.marketId, c.marketId);
            EXPECT_DOUBLE_EQ(r.pct1 * 0.01, c.factor1);
            EXPECT_DOUBLE_EQ(r.pct2 * 0.01, c.factor2);
            EXPECT_EQ(r.moneyAmount, c.moneyStop);
        } else {
            EXPECT_EQ(zarvoDefaultPointValue(c.symbol), c.pointValue);
        }
    }
}

TEST(ZarvoPlusMarketLookup, NamesAreCutAtNinetyNineCharacters)
{
    const std::string longName = std::string(120, 'X') + "   ";
    EXPECT_EQ(normaliseZarvoName(longName.c_str(), "").size(), 99u);
    EXPECT_EQ(normaliseZarvoName(nullptr, nullptr), "");
}

TEST(TradesysDates, WeekdaysAndDayNumbers)
{
    EXPECT_EQ(weekdayOfDate(20010101), 1); // Monday
    EXPECT_EQ(weekdayOfDate(20010105), 5); // Friday
    EXPECT_EQ(weekdayOfDate(20000229), 2); // Tuesday
    EXPECT_EQ(weekdayOfDate(19991231), 5);
    EXPECT_EQ(dayNumber(1899, 12, 30), 0);
    EXPECT_EQ(dayNumber(1970, 1, 1), 25569);
    EXPECT_EQ(dayNumber(2001, 1, 1), 36892);
    EXPECT_EQ(dayNumber(2001, 2, 29), 0); // not a date
    EXPECT_EQ(dayNumberOfDate(0), 0);
}

} // namespace
