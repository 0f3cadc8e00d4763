// Market tables of the two systems and the matching of a chart's market name against them.
#pragma once

#include <span>
#include <string>

namespace tradesys
{

struct JolvMarketRow {
    const char *pattern;
    int p1;     // first volatility percentage
    int p2;     // second volatility percentage
    int count;  // weighted rising/falling bars that confirm a weekly signal
    int amount; // money stop, dollars
    float factor;
    float pointValue;
};

struct ZarvoMarketRow {
    int marketId;
    const char *pattern;
    double pointValue;
    int pct1;
    int pct2;
    float moneyAmount;
};

std::span<const JolvMarketRow> jolvMarketTable();

// Index (from 0) of the first Jolv row whose alias pattern matches the name, or -1.
int matchMarketAlias(const char *name);

// The market name, and when it matches nothing the symbol through the fallback codes; -1 when
// neither finds a row.
int findJolvMarket(const char *name, const char *symbol);

// Mode 0 plain, 1 DDS stop, 2 parabolic; any other mode uses the plain table.
std::span<const ZarvoMarketRow> zarvoMarketTable(int mode);

// Index of the first row of the mode's table that matches the (normalised) name, or -1.
int lookupZarvoPlusMarket(int mode, const std::string &name);

// The name as Zarvo Plus looks it up: at most 99 characters, trailing blanks removed, and a few
// vendor spellings mapped by symbol.
std::string normaliseZarvoName(const char *name, const char *symbol);

// Point value of a market that is in no table, by its symbol.
double zarvoDefaultPointValue(const char *symbol);

} // namespace tradesys
