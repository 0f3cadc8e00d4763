#pragma once
// Contract price notation: a price in the data source's integer form written the way the
// item's market quotes it. Bond and note futures keep whole points and a fraction part in the
// last digits of the integer form ("US", "US2": three digits, thirty-seconds with a half
// digit; "TU", "TU2", "TY", "TY2": two digits) and show the two parts with a dash; every
// other symbol shows the plain integer. The price box, the system boxes and the system
// reports all write prices through this one table.
#include <string>

class TMDIChild;

namespace chart
{

// The symbol with trailing blanks and control characters (codes 32 and below) removed.
std::string TrimmedSymbol(const std::string &symbol);

// `value` in the notation of `symbol` (trimmed here; compared exactly, with case). A negative
// value carries one minus sign, in front of its whole points (TU -1234 is "-12-34", TY -5
// is "-0-05").
std::string ContractPriceText(const std::string &symbol, int value);

// The chart's symbol as the bound reader names it (empty without a reader).
std::string ChartSymbol(const TMDIChild &c);

// `value` split at the item's own `fractionDigits` (1 to 3; 0 or less: three) when `symbol`
// is one of the bond and note symbols above, else the plain integer.
std::string ContractPriceText(const std::string &symbol, int value, int fractionDigits);

// A decimal price in the notation of a bond or note symbol, whatever units the item has:
// "US", "US2" in thirty-seconds and a digit of quarters (136.875 is "136-280", 97.5078125 is
// "97-162"), "TU", "TU2", "TY", "TY2" in two digits of thirty-seconds.
std::string BondPriceText(const std::string &symbol, double price);

// The fraction digits of the chart item's integer units: 1 to 3 when the reader keeps whole
// points and a count of fractions in the last digits (eighths in one, sixty-fourths in two,
// thirty-seconds and quarters in three), 0 for decimal units or without a reader.
int ItemFractionDigits(const TMDIChild &c);

// The chart's price in its integer form written in its item's notation: a bond or note symbol
// split at its item's own fraction digits, or, for an item whose units are decimal, made from
// the price (BondPriceText); every other symbol the plain integer. Every price line of the
// price box, the system boxes and the system reports goes through this.
std::string FormatContractPrice(const TMDIChild &c, int value);

// A price (a stop, say, that lies between two ticks) in the item's integer form: the unit
// nearest to it, where the reader's own conversion may truncate.
int NearestUnits(const TMDIChild &c, double price);

// A price on the item's tick: the price of its nearest unit (the price itself without a
// bound reader).
double TickPrice(const TMDIChild &c, double price);

// A price as a number with the decimals the chart writes its item's prices with (the title's
// and the status bar's): the click messages of the stop studies and the retracement.
std::string PriceText(const TMDIChild &c, double price);

// The decimal places of a price unit that is a power of ten (0.0001 has 4; 1 and 100 have 0),
// up to 8; -1 for any other unit (a fraction such as 1/32, none, or no number).
int DecimalPlacesOfUnit(double unit);

// The decimals a chart writes its item's prices with (title, price axis): those of the item's
// price unit, as the bound reader converts one unit, when they are more than 3; else 3.
int PriceDecimals(const TMDIChild &c);

// The chart's price axis labelled with the item's decimals: "#,##0.###" with steps from 0.001
// up, or, for an item whose unit has more decimals, steps from that unit up and every decimal
// of it shown.
void ShowPriceDecimals(TMDIChild &c);

} // namespace chart

namespace chart
{
// A money amount as the program's boxes and reports show it: currency sign, thousands
// separators and two decimals, a loss in parentheses ("$1,234.50", "($12.00)").
std::string MoneyText(double amount);
} // namespace chart
