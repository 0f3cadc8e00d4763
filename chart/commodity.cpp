// The commodity and industry-group tables: each chart's "Reference" names a row, which gives
// the number handed to the turning-point library, a code and a display name.
#include "TMDIChild.h"
#include "market_tables.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using TableRow = chart::MarketRow;

// Each row is key, number, code and name. Lookups go by key, so the rows need no key order, and
// several keys may share a number: references 21, 29 and 38 all give 15, told apart by the codes
// "15", "15b" and "15a". The row with key 0 ends each scan, so a new row must go above it.
const TableRow kFuturesTable[] = {
    {31, 30, "30", "AUSTRALIAN DOLLAR"},
    {1, 4, "4", "BELLIES"},
    {2, 25, "25", "BRITISH POUND"},
    {3, 24, "24", "CANADIAN DOLLAR"},
    {4, 11, "11", "COCOA"},
    {5, 12, "12", "COFFEE"},
    {6, 19, "19", "COPPER"},
    {7, 2, "2", "CORN"},
    {8, 10, "10", "COTTON"},
    {9, 9, "9", "CRUDE OIL"},
    {29, 15, "15a", "DJIA"},
    {40, 7, "7b", "EURO DOLLAR"},
    {10, 17, "17", "EURO FX"},
    {34, 6, "6a", "FEEDER CATTLE"},
    {11, 27, "27", "FT-SE"},
    {12, 20, "20", "GOLD"},
    {13, 9, "9a", "HEATING OIL"},
    {14, 18, "18", "JAPANESE YEN"},
    {15, 5, "5", "LIVE HOGS"},
    {16, 6, "6", "LIVE CATTLE"},
    {17, 14, "14", "LUMBER"},
    {18, 26, "26", "METAL"},
    {38, 15, "15b", "NASDAQ"},
    {41, 32, "32", "Nasdaq 100"},
    {19, 9, "9b", "NATURAL GAS"},
    {33, 23, "23", "OATS"},
    {20, 22, "22", "ORANGE JUICE"},
    {21, 15, "15", "S & P  6 pt. LTD"},
    {32, 31, "31", "S & P 18 pt. LTD"},
    {22, 21, "21", "SILVER"},
    {23, 1, "1", "SOYBEANS"},
    {35, 1, "1a", "SOYMEAL"},
    {36, 1, "1b", "SOYOIL"},
    {24, 13, "13", "SUGAR"},
    {25, 16, "16", "SWISS FRANC"},
    {27, 7, "7", "T-BONDS"},
    {37, 7, "7a", "T-NOTES"},
    {39, 9, "9c", "UNLEADED GAS"},
    {28, 29, "29", "US DOLLAR INDEX"},
    {30, 3, "3", "WHEAT"},
    {42, 34, "34", "FOREX EU-US"},
    {43, 35, "35", "FOREX CD-US"},
    {44, 36, "36", "FOREX US-AD"},
    {45, 37, "37", "FOREX US-JY"},
    {46, 38, "38", "FOREX US-UK"},
    {47, 39, "39", "FOREX US-SF"},
    {0, 0, "", ""},
};

// Matched to keys purely by position: entries 0 to 59 belong to keys 1 to 60, entries 60 to 68 to
// keys 90 to 98, so "Gold" at 62 has key 92. Adding or moving a name means changing the key loops
// in IndustryTable to match.
const char *const kIndustryNames[] = {
    "AEROSPACE", "AIRLINES", "AUTOMOTIVE", "BANKING", "BUILDING", "BUILDING HEAVY",
    "BUSINESS DATA PROC", "BUSINESS EQUIPTMENT", "BUSINESS SERVICES", "CHEMICALS", "COMMUNICATIONS",
    "COSMETICS-PERSONAL", "CREDIT", "DISTILLERS-BREWERS", "DRUG MANUFACTURERS", "ELECTRICAL EQUIP",
    "ELECTRONICS", "FOOD PRODUCTION", "FOOD-PACKAGED GOODS", "FOOD-MEAT-DAIRY", "FOOD-CONFECTIONS",
    "FREIGHT-SHIPPING", "HEALTH", "HOTELS-MOTELS-RES", "HOUSEWARES-FURN", "INSURANCE",
    "INVESTMENTS", "MACHINERY-HEAVY", "MACHINERY-LT-EQUIP", "METALS FABRICATION",
    "METALS IRON-STEEL", "METALS NONF-COAL", "METALS RARE", "MULTI-INDUSTRY", "OIL, NAT GAS SVCS",
    "OIL, NAT GAS PROD", "OIL REFIN, MKTING", "PAPER, PACKAGING", "PERSONAL SERVICES",
    "PRECISION INSTRUMENTS", "PUBLISHING", "RAILROADS", "REAL ESTATE INVES", "REAL ESTATE",
    "RECREATION-LUXURY", "RECREATION-BDCSTG", "RECREATION-MOV-SPORTS", "RETAIL-APPAREL",
    "RETAIL-DEPT STRS", "RETAIL-DISC, DRUG", "RETAIL-FOOD STRS", "RETAIL-MISC", "RUBBER-PLASTICS",
    "SAVINGS AND LOAN", "SHOES-LEATHER", "TEXTILE MFG", "TEXTILES-APPAREL", "TOBACCO",
    "UTILITIES-ELECTRIC", "UTILITIES-GAS-OTHER",
    // keys 90 to 98
    "S&P and DJIA 18 pt. LTD", "Nasdaq 100", "Gold", "US Dollar Index", "Crude Oil", "CRB Index",
    "S&P and DJIA 6 pt. LTD", "T-Bonds, T-Notes", "FT-SE"};

// Each row's code points into a string held in codes, so codes must live as long as rows and stay
// unchanged once they are built. The rows of a copy would still point at the original's strings.
struct IndustryTable {
    std::vector<std::string> codes;
    std::vector<TableRow> rows;
    IndustryTable()
    {
        std::vector<int> keys;
        for (int k = 1; k <= 60; ++k)
            keys.push_back(k);
        for (int k = 90; k <= 98; ++k)
            keys.push_back(k);
        codes.reserve(keys.size());
        // The code is the key plus 100 as text, so key 12 gives "112"; key 54 alone has its own
        // text.
        for (int k : keys)
            codes.push_back(k == 54 ? std::string("514") : std::to_string(100 + k));
        // Runs only once codes is complete, because growing that vector could move its strings and
        // leave the stored pointers dangling.
        for (size_t i = 0; i < keys.size(); ++i)
            rows.push_back({static_cast<std::int16_t>(keys[i]), static_cast<std::int16_t>(keys[i]),
                            codes[i].c_str(), kIndustryNames[i]});
        rows.push_back({0, 0, "", ""});
    }
};

const TableRow *IndustryRows()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // for callers.
    static const IndustryTable table;
    return table.rows.data();
}

// The last row whose key equals the reference, counting up to the row with key 0.
const TableRow *FindRow(const TableRow *table, int reference)
{
    // Reference 0 always gives null, since the loop stops at the closing row before comparing it.
    const TableRow *found = nullptr;
    for (const TableRow *row = table; row->key != 0; ++row)
        if (row->key == reference)
            found = row;
    return found;
}
} // namespace

const chart::MarketRow *chart::CommodityTable()
{
    return kFuturesTable;
}

const chart::MarketRow *chart::StockGroupTable()
{
    return IndustryRows();
}

bool chart::ReferenceKnown(bool comm, bool stock, int reference)
{
    // -1 is accepted without a lookup, although no row has that key.
    if (reference == -1)
        return true;
    if (comm || stock)
        return (comm ? FindRow(kFuturesTable, reference) : FindRow(IndustryRows(), reference)) !=
               nullptr;
    // With neither flag set, a match in either table will do: 26 is missing from the futures but
    // is an industry key.
    return FindRow(kFuturesTable, reference) || FindRow(IndustryRows(), reference);
}

// Comm wins when both flags are set. With neither, the result is null even for a reference that
// ReferenceKnown accepts.
static const TableRow *ChartRow(bool comm, bool stock, int reference)
{
    if (comm)
        return FindRow(kFuturesTable, reference);
    if (stock)
        return FindRow(IndustryRows(), reference);
    return nullptr;
}

int TMDIChild::CommodityNumber() const
{
    const TableRow *row = ChartRow(Comm, Stock, Reference);
    if (!row)
        return -1;
    // Industry numbers are raised by 100 to keep them apart from futures numbers: stock reference
    // 12 gives 112, while futures reference 12 gives 20.
    if (Comm || Forex)
        return row->number;
    return row->number + 100;
}

std::string TMDIChild::CommodityCaption(bool forMenu) const
{
    const TableRow *row = ChartRow(Comm, Stock, Reference);
    if (!row)
        return " ";
    std::string name = row->name;
    // A menu takes a single ampersand as the shortcut-key mark, so it is doubled to show as text.
    // Replacing the first is enough, as no name in the tables has more than one.
    if (forMenu) {
        const size_t amp = name.find('&');
        if (amp != std::string::npos)
            name.replace(amp, 1, "&&");
    }
    return name;
}

// Without a row the result is one space, not an empty string, the same as CommodityCaption.
std::string TMDIChild::CommodityCode() const
{
    const TableRow *row = ChartRow(Comm, Stock, Reference);
    return row ? std::string(row->code) : std::string(" ");
}
