#pragma once
// The two market tables a chart's "Reference" key names a row of: the commodities and the stock
// (industry) groups, in their fixed order, each ended by a row whose key is 0.
#include <cstdint>

namespace chart
{
struct MarketRow {
    std::int16_t key;    // what the chart keeps in Reference
    std::int16_t number; // the turning-point file number (stock groups: plus 100)
    const char *code;    // part of the inversion file name
    const char *name;
};
const MarketRow *CommodityTable();
const MarketRow *StockGroupTable();
// Whether `reference` names a row of the table the chart's item kind selects (a commodity, a
// stock; with neither, of either table), or is -1 for none.
bool ReferenceKnown(bool comm, bool stock, int reference);
} // namespace chart
