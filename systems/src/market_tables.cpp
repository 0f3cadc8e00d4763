/*
 * Looks up trading parameters by market name, for two systems that each have their own tables. A
 * name is compared row by row, and the first row whose pattern occurs in it wins, so the order of
 * the rows is part of the data. The Jolv lookup blanks the name's dashes and falls back on the
 * symbol; the Zarvo lookup expects a name already passed through normaliseZarvoName and a mode
 * that selects one of three tables. Lookups return a row index, which has meaning only together
 * with the table it was found in. The tables are constant, so no call depends on an earlier one.
 */
#include "market_tables.h"

#include <array>
#include <cctype>
#include <cstring>

namespace tradesys
{
namespace
{

// Spells out the row type because std::array deduces its element type and size from the entries,
// and a bare brace list would give it nothing to deduce from. The factor is 1.0 in every row made
// here. The integer point values may narrow to float inside braces only because they are constants
// that a float holds exactly, as 125000 does. The macro is undefined after the table to keep its
// short name local.
#define J(pat, p1, p2, cnt, amt, pv)                                                               \
    JolvMarketRow                                                                                  \
    {                                                                                              \
        pat, p1, p2, cnt, amt, 1.0f, pv                                                            \
    }

// Rows are tried from top to bottom, so a longer spelling with different numbers must stand before
// a shorter one that it contains. "Mini S&P" comes before "S&P" for that reason: the other way
// round, a mini contract would get a point value of 250 instead of 50. Aliases of one market
// repeat its numbers, so a change to a market has to be made in all its rows. A blank in a pattern
// must meet a blank in the name, so "CL " does not match a bare "CL".
constexpr std::array kJolvTable{
    J("CANADIAN D", 3, 5, 15, 800, 100000),
    J("C-DOLLAR", 3, 5, 15, 800, 100000),
    J("CANADIAN-$", 3, 5, 15, 800, 100000),
    J("CanadianDol", 3, 5, 15, 800, 100000),
    J("CanadianDlr", 3, 5, 15, 800, 100000),
    J("CanadDolr", 3, 5, 15, 800, 100000),
    J("CD16", 3, 5, 15, 800, 100000),
    J("CD#", 3, 5, 15, 800, 100000),
    J("CD_", 3, 5, 15, 800, 100000),
    J("CD", 3, 5, 15, 800, 100000),
    J("C$", 3, 5, 15, 800, 100000),
    J("LUMBER", 6, 7, 21, 500, 110),
    J("LB16", 6, 7, 21, 500, 80),
    J("LB#", 6, 7, 21, 500, 80),
    J("LB_", 6, 7, 21, 500, 80),
    J("LMBER", 6, 7, 21, 500, 80),
    J("COPPER", 19, 40, 7, 1550, 250),
    J("COPPERHG", 19, 40, 7, 1550, 250),
    J("HG#", 19, 40, 7, 1550, 250),
    J("HG_", 19, 40, 7, 1550, 250),
    J("HG", 19, 40, 7, 1550, 250),
    J("HG ", 19, 40, 7, 1550, 250),
    J("GR16", 19, 40, 7, 1550, 250),
    J("Soybeans", 17, 17, 10, 800, 50),
    J("S16", 17, 17, 10, 800, 50),
    J("S#", 17, 17, 10, 800, 50),
    J("S_", 17, 17, 10, 800, 50),
    J("S0", 17, 17, 10, 800, 50),
    J("S1", 17, 17, 10, 800, 50),
    J("S2", 17, 17, 10, 800, 50),
    J("DailyS## ", 17, 17, 10, 800, 50),
    J("CORN", 9, 9, 11, 250, 50),
    J("C16", 9, 9, 11, 250, 50),
    J("C#", 9, 9, 11, 250, 50),
    J("C_", 9, 9, 11, 250, 50),
    J("Corn", 9, 9, 11, 250, 50),
    J("C0", 9, 9, 11, 250, 50),
    J("C1", 9, 9, 11, 250, 50),
    J("C2", 9, 9, 11, 250, 50),
    J("DAILYC## ", 9, 9, 11, 250, 50),
    J("T-NOTES", 17, 18, 11, 900, 1000),
    J("TNOTES", 17, 18, 11, 900, 1000),
    J("TY#", 17, 18, 11, 900, 1000),
    J("TY_", 17, 18, 11, 900, 1000),
    J("TY", 17, 18, 11, 900, 1000),
    J("NO16", 17, 18, 11, 900, 1000),
    J("N516", 17, 18, 11, 900, 1000),
    J("TU16", 17, 18, 11, 900, 1000),
    J("T.Note", 17, 18, 11, 900, 1000),
    J("US T.Note", 17, 18, 11, 900, 1000),
    J("UST.Note", 17, 18, 11, 900, 1000),
    J("US T-Note", 17, 18, 11, 900, 1000),
    J("10-Y", 17, 18, 11, 900, 1000),
    J("US 10Y", 17, 18, 11, 900, 1000),
    J("TYN", 17, 18, 11, 900, 1000),
    J("C-OIL", 12, 14, 11, 1050, 1000),
    J("CRUDE OIL", 12, 14, 11, 1050, 1000),
    J("CL#", 12, 14, 11, 1050, 1000),
    J("CL_", 12, 14, 11, 1050, 1000),
    J("CL ", 12, 14, 11, 1050, 1000),
    J("LI16", 12, 14, 11, 1050, 1000),
    J("Light Crude Oil", 12, 14, 11, 1050, 1000),
    J("LIGHT CRUDE", 12, 14, 11, 1050, 1000),
    J("T-BONDS", 18, 32, 6, 1000, 1000),
    J("TBONDS", 18, 32, 6, 1000, 1000),
    J("T -BONDS", 18, 32, 6, 1000, 1000),
    J("T.Bond", 18, 32, 6, 1000, 1000),
    J("US T.Bond", 18, 32, 6, 1000, 1000),
    J("US#", 18, 32, 6, 1000, 1000),
    J("US_", 18, 32, 6, 1000, 1000),
    J("USD", 18, 32, 6, 1000, 1000),
    J("FINEX IND", 18, 32, 6, 1000, 1000),
    J("TR16", 18, 32, 6, 1000, 1000),
    J("J-YEN", 14, 17, 18, 300, 125000),
    J("JY16", 14, 17, 18, 300, 125000),
    J("JY#", 14, 17, 18, 300, 125000),
    J("JY_", 14, 17, 18, 300, 125000),
    J("JY", 14, 17, 18, 300, 125000),
    J("JapYen", 14, 17, 18, 300, 125000),
    J("Yen", 14, 17, 18, 300, 125000),
    J("NATURAL-GAS", 8, 16, 5, 1400, 10000),
    J("Natural Gas", 8, 16, 5, 1400, 10000),
    J("Gas Natural", 8, 16, 5, 1400, 10000),
    J("NA16", 8, 16, 5, 1400, 10000),
    J("NG#", 8, 16, 5, 1400, 10000),
    J("NG_", 8, 16, 5, 1400, 10000),
    J("COFFEE", 7, 9, 3, 1600, 375),
    J("CC16", 7, 9, 3, 1600, 375),
    J("KC#", 7, 9, 3, 1600, 375),
    J("KC_", 7, 9, 3, 1600, 375),
    J("KC ", 7, 9, 3, 1600, 375),
    J("Mini S&P", 14, 23, 7, 4400, 50),
    J("S&P", 14, 23, 7, 4400, 250),
    J("SP#", 14, 23, 7, 4400, 250),
    J("SP_", 14, 23, 7, 4400, 250),
    J("S & P", 14, 23, 7, 4400, 250),
    J("SA16", 14, 23, 7, 4400, 250),
    J("SILVER", 23, 28, 12, 800, 50),
    J("Silver", 23, 28, 12, 800, 50),
    J("SV16", 23, 28, 12, 800, 50),
    J("SI#", 23, 28, 12, 800, 50),
    J("SI_", 23, 28, 12, 800, 50),
    J("SI", 23, 28, 12, 800, 50),
    J("GOLD", 26, 36, 7, 1800, 100),
    J("Gold", 26, 36, 7, 1800, 100),
    J("GC16", 26, 36, 7, 1800, 100),
    J("GC#", 26, 36, 7, 1800, 100),
    J("GC_", 26, 36, 7, 1800, 100),
};
// Catches a row lost or added by accident at compile time; the number has to be changed together
// with the table.
static_assert(kJolvTable.size() == 108);
#undef J

struct FallbackCode {
    const char *symbol;
    const char *marketName;
};
// Symbols are distinct, so at most one entry applies to a symbol. Each market name is fed through
// the alias table again and therefore has to match a row there. The size is written out: if it
// exceeded the number of entries, the remaining symbols would be null pointers, and findJolvMarket
// would hand them to strcmp.
constexpr std::array<FallbackCode, 14> kJolvFallback{{
    {"CD", "C-DOLLAR"},
    {"LB", "LUMBER"},
    {"HG", "COPPER"},
    {"S", "SOYBEANS"},
    {"C", "CORN"},
    {"TY", "T-NOTES"},
    {"CL", "CRUDE OIL"},
    {"US", "T-BONDS"},
    {"JY", "J-YEN"},
    {"NG", "NATURAL-GAS"},
    {"KC", "COFFEE"},
    {"SP", "S&P"},
    {"SI", "SILVER"},
    {"GC", "GOLD"},
}};

// Row without a money amount: the 0.0 set here is what ZarvoPlus::init takes over as the money
// stop for a market found in the plain or the DDS table.
#define Z(id, pat, pv, a, b)                                                                       \
    ZarvoMarketRow                                                                                 \
    {                                                                                              \
        id, pat, pv, a, b, 0.0f                                                                    \
    }
// Same row with the money amount given, as the parabolic table needs it.
#define ZM(id, pat, pv, a, b, m)                                                                   \
    ZarvoMarketRow                                                                                 \
    {                                                                                              \
        id, pat, pv, a, b, m                                                                       \
    }

// The specific contract again precedes the general one. "E-mini S&P 500" stops at the first row
// with 50 dollars a point and does not get as far as "S&P 500" with 250; "Mini Nasdaq 100 " with
// 20 likewise shields the row with 100. Several markets share the id 99, which ZarvoPlus::init
// also assigns to a market it cannot find, so that id does not identify a market.
constexpr std::array kZarvoPlain{
    Z(4, "E-mini S&P", 50, 16, 20),
    Z(17, "DJIA", 10, 6, 6),
    Z(7, "Mini Nasdaq 100 ", 20, 11, 16),
    Z(7, "Mimi Nasdaq 100 ", 20, 11, 16),
    Z(7, "Nasdaq 100 ", 100, 11, 16),
    Z(99, "SOY-MEAL", 100, 20, 20),
    Z(12, "SOYBEANS", 50, 18, 23),
    Z(99, "CRUDE-OIL", 1000, 20, 22),
    Z(16, "CORN", 50, 12, 26),
    Z(99, "WHEAT", 50, 11, 17),
    Z(99, "BELLIE", 400, 12, 24),
    Z(15, "L-HOGS", 400, 14, 15),
    Z(15, "HOGS-Lean", 400, 14, 15),
    Z(99, "L-CAT", 400, 27, 36),
    Z(99, "Cat-Live", 400, 27, 36),
    Z(99, "F-CAT", 500, 36, 39),
    Z(99, "FeederCattle", 500, 36, 39),
    Z(99, "Cat-Feed", 500, 36, 39),
    Z(9, "T-BONDS", 1000, 19, 34),
    Z(9, "US T.Bond", 1000, 19, 34),
    Z(9, "T.Bonds", 1000, 19, 34),
    Z(9, "T-BOND-U.S.", 1000, 19, 34),
    Z(99, "HEATIN", 420, 8, 12),
    Z(13, "COTTON", 500, 23, 40),
    Z(99, "COCOA", 10, 18, 33),
    Z(1, "COFFEE", 375, 7, 7),
    Z(99, "SUGAR", 1120, 7, 18),
    Z(6, "LUMBER", 110, 8, 12),
    Z(99, "S&P 500", 250, 16, 20),
    Z(99, "S&P 100", 250, 16, 20),
    Z(99, "S-FRANC", 125000, 19, 19),
    Z(2, "J-YEN", 125000, 21, 24),
    Z(2, "J-YE", 125000, 21, 24),
    Z(2, "JapYen", 125000, 21, 24),
    Z(14, "COPPER", 250, 9, 19),
    Z(99, "HG", 250, 9, 19),
    Z(10, "GOLD", 100, 29, 32),
    Z(99, "SILVER", 50, 16, 16),
    Z(99, "B-POUND", 62500, 13, 17),
    Z(99, "BRITISH-P", 62500, 13, 17),
    Z(99, "C-DOLLAR", 100000, 14, 20),
    Z(99, "CANADIAN-$", 100000, 14, 20),
    Z(3, "NATURAL-GAS", 1000, 24, 34),
    Z(3, "Natural Gas", 1000, 24, 34),
    Z(3, "Gas-Natural", 1000, 24, 34),
    Z(3, "NA16", 1000, 24, 34),
    Z(3, "NG#", 1000, 24, 34),
    Z(3, "NG_", 1000, 24, 34),
    Z(5, "EURODOLLAR", 125000, 11, 21),
    Z(4, "EURO-CURR", 125000, 35, 35),
    Z(4, "EURO-FX", 125000, 35, 35),
    Z(4, "EURO(", 125000, 35, 35),
    Z(8, "D-INDEX", 1000, 12, 28),
    Z(8, "US Dollar Indx", 1000, 12, 28),
    Z(8, "Index-U.S. Dollar", 1000, 12, 28),
    Z(11, "T-NOTE", 1000, 20, 22),
    Z(99, "SOYBEAN-OIL", 600, 18, 41),
    Z(99, "O-JUICE", 150, 3, 3),
};
static_assert(kZarvoPlain.size() == 58);

// Percentages differ from the plain table for some markets, for example 12 and 23 for "CRUDE-OIL"
// here against 20 and 22 there, so a correction in one table does not carry over to the others.
// All ids are 0. "MINI S&P 500" has to stay above "S&P 500", whose pattern it contains.
constexpr std::array kZarvoDds{
    Z(0, "SOYBEANS", 50, 18, 23),
    Z(0, "CRUDE-OIL", 1000, 12, 23),
    Z(0, "UNLEAD", 420, 12, 23),
    Z(0, "CORN", 50, 17, 21),
    Z(0, "WHEAT", 50, 11, 17),
    Z(0, "BELLIE", 400, 12, 24),
    Z(0, "L-HOGS", 400, 15, 15),
    Z(0, "HOGS-Lean", 400, 15, 15),
    Z(0, "L-CAT", 400, 4, 6),
    Z(0, "Cat-Live", 400, 4, 6),
    Z(0, "F-CAT", 500, 8, 9),
    Z(0, "FeederCattle", 500, 8, 9),
    Z(0, "Cat-Feed", 500, 8, 9),
    Z(0, "T-BONDS", 1000, 19, 34),
    Z(0, "T-BOND-U.S.", 1000, 19, 34),
    Z(0, "US T.Bond", 1000, 19, 34),
    Z(0, "T-BILLS", 2500, 11, 19),
    Z(0, "T-BILL-U.S.", 2500, 11, 19),
    Z(0, "HEATIN", 42000, 8, 19),
    Z(0, "COTTON", 500, 21, 21),
    Z(0, "COCOA", 10, 18, 33),
    Z(0, "COFFEE", 375, 7, 7),
    Z(0, "SUGAR", 1120, 7, 18),
    Z(0, "LUMBER", 110, 6, 6),
    Z(0, "MINI S&P 500", 50, 12, 21),
    Z(0, "S&P 500", 250, 12, 21),
    Z(0, "S&P 100", 250, 12, 21),
    Z(0, "S-FRANC", 125000, 35, 35),
    Z(0, "D-MARK", 1250, 8, 19),
    Z(0, "DEUTSCHEMARK", 1250, 8, 19),
    Z(0, "J-YEN", 125000, 21, 24),
    Z(0, "J-YE", 125000, 21, 24),
    Z(0, "JapYen", 125000, 21, 24),
    Z(0, "COPPER", 250, 16, 24),
    Z(0, "HG", 250, 16, 24),
    Z(0, "GOLD", 100, 29, 32),
    Z(0, "SILVER", 50, 14, 28),
    Z(0, "B-POUND", 62500, 7, 7),
    Z(0, "BRITISH-P", 62500, 7, 7),
    Z(0, "C-DOLLAR", 100000, 9, 16),
    Z(0, "CANADIAN-$", 100000, 9, 16),
    Z(0, "NATURAL-GAS", 1000, 14, 28),
    Z(0, "Natural Gas", 1000, 14, 28),
    Z(0, "Gas-Natural", 1000, 14, 28),
    Z(0, "NA16", 1000, 14, 28),
    Z(0, "NG#", 1000, 14, 28),
    Z(0, "NG_", 1000, 14, 28),
    Z(0, "EURODOLLAR", 125000, 11, 21),
    Z(0, "EUROFX", 125000, 11, 21),
    Z(0, "EURO FX", 125000, 11, 21),
    Z(0, "EURO(", 125000, 11, 21),
    Z(0, "DOLLAR-INDEX", 1000, 11, 21),
    Z(0, "Index-U.S. Dollar", 1000, 11, 21),
    Z(0, "T-NOTE", 1000, 17, 22),
    Z(0, "SOYBEAN-OIL", 600, 18, 41),
    Z(0, "O-JUICE", 150, 3, 3),
    Z(0, "DJIA", 10, 12, 21),
    Z(0, "OATS", 50, 31, 37),
    Z(0, "Oats", 50, 31, 37),
};
static_assert(kZarvoDds.size() == 59);

// The ids follow a numbering of their own: "GOLD" is 7 here and 10 in the plain table, so an id
// can be interpreted only with the mode in hand. Rows with an amount of 0 give the same money stop
// as a row of the other two tables.
constexpr std::array kZarvoParabolic{
    ZM(1, "AUS-DOLLAR", 100000, 23, 40, 0),
    ZM(1, "AUS$", 100000, 23, 40, 0),
    ZM(2, "B-POUND", 62500, 31, 31, 800),
    ZM(2, "BRITISH-P", 62500, 31, 31, 800),
    ZM(3, "C-DOLLAR", 100000, 14, 20, 0),
    ZM(3, "CANADIAN-$", 100000, 14, 20, 0),
    ZM(4, "COFFEE", 375, 7, 7, 5200),
    ZM(5, "COPPER", 250, 9, 9, 0),
    ZM(6, "COTTON", 500, 23, 40, 0),
    ZM(7, "GOLD", 100, 33, 34, 2100),
    ZM(8, "HEATIN", 42000, 8, 12, 0),
    ZM(9, "L-HOGS", 400, 12, 13, 0),
    ZM(9, "HOGS-Lean", 400, 12, 13, 0),
    ZM(10, "J-YEN", 125000, 23, 27, 1500),
    ZM(10, "J-YE", 125000, 23, 27, 1500),
    ZM(10, "JapYen", 125000, 23, 27, 1500),
    ZM(11, "Mini Nasdaq 100 ", 20, 11, 16, 1100),
    ZM(11, "Mimi Nasdaq 100 ", 20, 11, 16, 1100),
    ZM(11, "Nasdaq 100", 100, 11, 16, 1100),
    ZM(12, "NATURAL-GAS", 1000, 16, 34, 2100),
    ZM(12, "Natural Gas", 1000, 16, 34, 2100),
    ZM(12, "Gas-Natural", 1000, 16, 34, 2100),
    ZM(12, "NA16", 1000, 16, 34, 2100),
    ZM(12, "NG#", 1000, 16, 34, 2100),
    ZM(12, "NG_", 1000, 16, 34, 2100),
    ZM(13, "S&P 500-E-mini", 50, 16, 20, 0),
    ZM(13, "E-mini S&P 500", 50, 16, 20, 0),
    ZM(13, "E-mini S&P", 50, 16, 20, 0),
    ZM(13, "MINI S&P", 50, 16, 20, 0),
    ZM(13, "S&P 500 Index", 50, 16, 20, 0),
    ZM(14, "SILVER", 50, 16, 16, 0),
    ZM(15, "SOYBEANS", 50, 18, 23, 2800),
    ZM(16, "T-BOND", 1000, 22, 34, 0),
    ZM(16, "US T.Bond", 1000, 22, 34, 0),
    ZM(16, "T.Bond", 1000, 22, 34, 0),
    ZM(17, "D-INDEX", 1000, 18, 28, 2000),
    ZM(17, "US Dollar Indx", 1000, 18, 28, 2000),
    ZM(17, "Index-U.S. Dollar", 1000, 18, 28, 2000),
    ZM(18, "DJIA", 10, 6, 6, 2100),
    ZM(19, "CORN", 50, 12, 33, 0),
    ZM(20, "L-CAT", 400, 36, 36, 700),
    ZM(20, "Cat-Live", 400, 36, 36, 700),
    ZM(21, "F-CAT", 500, 8, 9, 500),
    ZM(21, "FeederCattle", 500, 8, 9, 500),
    ZM(21, "Cat-Feed", 500, 8, 9, 500),
    ZM(22, "COCOA", 10, 18, 33, 4100),
    ZM(23, "SUGAR", 1120, 7, 18, 900),
    ZM(24, "S-FRANC", 1250, 19, 19, 0),
    ZM(25, "EURODOLLAR", 125000, 11, 21, 1600),
    ZM(26, "EURO-CURR", 125000, 15, 19, 0),
    ZM(26, "EURO-FX", 125000, 15, 19, 0),
    ZM(26, "EUROFX", 125000, 15, 19, 0),
    ZM(26, "FX-EURO", 125000, 15, 19, 0),
    ZM(26, "EURO(", 125000, 15, 19, 0),
    ZM(27, "T-NOTE", 1000, 18, 20, 0),
    ZM(27, "US T.Note", 1000, 18, 20, 0),
    ZM(27, "US T-Note", 1000, 18, 20, 0),
    ZM(28, "SOYBEAN-OIL", 600, 21, 41, 0),
    ZM(29, "COCOA", 10, 18, 33, 4100),
    ZM(99, "SOY-MEAL", 100, 20, 20, 0),
    ZM(99, "CRUDE-OIL", 1000, 20, 22, 0),
    ZM(99, "WHEAT", 50, 11, 17, 0),
    ZM(99, "BELLIE", 400, 12, 24, 0),
    ZM(99, "F-CAT", 500, 36, 39, 0),
    ZM(99, "FeederCattle", 500, 36, 39, 0),
    ZM(99, "Cat-Feed", 500, 36, 39, 0),
    ZM(99, "SUGAR", 1120, 7, 18, 0),
    ZM(99, "HG", 250, 9, 19, 0),
    ZM(99, "O-JUICE", 150, 3, 3, 0),
};
static_assert(kZarvoParabolic.size() == 69);
#undef Z
#undef ZM

struct DefaultPointValue {
    const char *symbol;
    double pointValue;
};
// Symbols are compared whole, which is why "ND" and "ND2" need separate entries; "ND3" would find
// neither and keep the default of 1.
constexpr DefaultPointValue kZarvoDefaultPointValues[] = {
    {"ND", 200},   {"ND2", 200}, {"HU", 420},    {"CU", 1250},    {"CU1", 1250},   {"CU2", 1250},
    {"SM", 100},   {"SM2", 100}, {"AD", 100000}, {"AD1", 100000}, {"AD2", 100000}, {"NE", 1000},
    {"NE2", 1000}, {"BO", 1000}, {"BO2", 1000},  {"US", 100},     {"US2", 100},    {"NQ", 20},
    {"NQ2", 20},   {"O", 50},    {"O2", 50},     {"PL", 10},
};

// Only the first characters of a name take part in a match.
constexpr int kScanSteps = 20;

int upper(char c)
{
    // The cast is needed because toupper is undefined for negative values other than EOF, and a
    // plain char above 127 is negative where char is signed.
    return std::toupper(static_cast<unsigned char>(c));
}

bool equalsIgnoreCase(const char *a, const char *b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (upper(*a) != upper(*b))
            return false;
    }
    // The loop ends as soon as either string ends. The two characters are then equal only if both
    // are the terminator, so "ND" and "ND2" compare as different.
    return *a == *b;
}

bool startsWithIgnoreCase(const std::string &text, const char *prefix)
{
    // Checking the length first keeps text[i] inside the text. An empty prefix would match any
    // text.
    const size_t len = std::strlen(prefix);
    if (text.size() < len)
        return false;
    for (size_t i = 0; i < len; ++i) {
        if (upper(text[i]) != upper(prefix[i]))
            return false;
    }
    return true;
}

// One pattern against the name. A '-' in the pattern stands for any characters up to the next
// blank or '-' of the name; with hashWildcard a '#' swallows name characters and never lets the
// pattern end, so such a pattern never matches. After a mismatch the scan starts the pattern
// again at the next name character. Never reads past the end of the name.
bool patternMatches(const char *pattern, const std::string &name, bool hashWildcard)
{
    // p is the place in the pattern and q the place in the name. Every step that does not return
    // moves q on by one, while p advances, stays or falls back to 0.
    size_t p = 0;
    size_t q = 0;
    // As a step uses up one name character, a pattern must be completed within the first 20
    // characters of the name to count.
    for (int step = 0; step < kScanSteps && pattern[p] != '\0'; ++step) {
        // The name ran out while part of the pattern was still open, so "COPPERHG" does not match
        // a plain "COPPER".
        if (q >= name.size())
            return false;
        const char pc = pattern[p];
        const char nc = name[q];
        if (pc == '-') {
            // Other characters are passed over while the pattern waits on its '-'. With "C-OIL"
            // against "CRUDE OIL", C matches, R, U, D and E are skipped, the blank releases the
            // dash, and O, I, L complete the match. "CRUDE OIL" is therefore found at the "C-OIL"
            // row, one above its own.
            if (nc == ' ' || nc == '-')
                ++p;
        } else if (pc == '#' && hashWildcard) {
            // the pattern stays on the '#'
        } else if (upper(pc) != upper(nc)) {
            p = 0;
        } else if (pattern[p + 1] == '\0') {
            // The last pattern character has matched, and what follows in the name is not looked
            // at. Together with the restart after a mismatch this finds a pattern in the middle of
            // a name: "GOLD" matches "COMEX GOLD 100".
            return true;
        } else {
            ++p;
        }
        ++q;
    }
    // Reached when the steps are used up, and also for an empty pattern or one ending in '-',
    // since success is reported only on an ordinary last character.
    return false;
}

} // namespace

std::span<const JolvMarketRow> jolvMarketTable()
{
    // The span refers to a table with static storage, so it stays valid for the whole program.
    return kJolvTable;
}

int matchMarketAlias(const char *name)
{
    if (name == nullptr)
        return -1;
    // Works on a copy because the loop rewrites the dashes.
    std::string copy(name);
    // The first dash is gone before row 0 is tested, so "CANADIAN-DOLLAR" becomes "CANADIAN
    // DOLLAR" and matches "CANADIAN D" in row 0, where a blank is literal. A second dash would
    // still be there for row 0 and be replaced for row 1. Patterns with '-' are not affected, as
    // they accept a blank as well as a dash.
    for (size_t row = 0; row < kJolvTable.size(); ++row) {
        // Each row turns one more '-' of the name into a blank.
        const size_t dash = copy.find('-');
        if (dash != std::string::npos)
            copy[dash] = ' ';
        if (patternMatches(kJolvTable[row].pattern, copy, true))
            return static_cast<int>(row);
    }
    return -1;
}

int findJolvMarket(const char *name, const char *symbol)
{
    // The name has priority, and the symbol is consulted only when the name finds nothing. A null
    // name counts as not found, so a symbol alone is enough: "CD" leads to "C-DOLLAR" and from
    // there to row 1.
    int row = matchMarketAlias(name);
    if (row < 0 && symbol != nullptr) {
        for (const FallbackCode &code : kJolvFallback) {
            // This comparison is exact, unlike the matching of names: "cd" or "CD2" finds no
            // fallback.
            if (std::strcmp(code.symbol, symbol) == 0)
                row = matchMarketAlias(code.marketName);
        }
    }
    return row;
}

std::span<const ZarvoMarketRow> zarvoMarketTable(int mode)
{
    // A row index must be used with the mode that produced it: "SOYBEANS" is row 6 of the plain
    // table but row 0 of the DDS table.
    switch (mode) {
    case 1:
        return kZarvoDds;
    case 2:
        return kZarvoParabolic;
    default:
        return kZarvoPlain;
    }
}

int lookupZarvoPlusMarket(int mode, const std::string &name)
{
    const std::span<const ZarvoMarketRow> table = zarvoMarketTable(mode);
    for (size_t row = 0; row < table.size(); ++row) {
        // Here '#' is an ordinary character, so "NG#" matches a name that contains exactly that
        // text. The name keeps its dashes, so "Natural-Gas" misses the pattern "Natural Gas" and
        // is found through "NATURAL-GAS".
        if (patternMatches(table[row].pattern, name, false))
            return static_cast<int>(row);
    }
    return -1;
}

std::string normaliseZarvoName(const char *name, const char *symbol)
{
    // A null name becomes an empty one, which can still be replaced by the symbol rule for "ES "
    // below.
    std::string copy = name != nullptr ? std::string(name).substr(0, 99) : std::string();
    while (!copy.empty() && copy.back() == ' ')
        copy.pop_back();
    // Replacing null by an empty string is required, because the symbol is later turned into a
    // std::string, which must not be built from a null pointer.
    const char *sym = symbol != nullptr ? symbol : "";
    auto is = [sym](const char *code) { return equalsIgnoreCase(sym, code); };
    // The rules run in order, each on the result of the one before. Nearly all need both the
    // symbol and the start of the name to agree, so a name that merely begins with "CT" is left
    // alone under another symbol. The replacements are spellings that occur as patterns in the
    // tables.
    if ((is("WB") || is("BP")) && startsWithIgnoreCase(copy, "BRITISH"))
        copy = "B-POUND";
    if (is("WB") && startsWithIgnoreCase(copy, "WB"))
        copy = "B-POUND";
    if ((is("WC") || is("CD")) && startsWithIgnoreCase(copy, "CANADIAN"))
        copy = "C-DOLLAR";
    if (is("CT") && startsWithIgnoreCase(copy, "CT"))
        copy = "COTTON";
    if (is("SB") && startsWithIgnoreCase(copy, "SB"))
        copy = "SUGAR";
    // The blank belongs to the symbol; "W" without it does not qualify.
    if (is("W ") && startsWithIgnoreCase(copy, "W "))
        copy = "WHEAT";
    // Only the symbol counts here, and whatever name was given is overwritten. "ES 03" yields
    // "E-mini S&P", which is row 0 of the plain table with a point value of 50.
    if (startsWithIgnoreCase(sym, "ES "))
        copy = "E-mini S&P";
    return copy;
}

double zarvoDefaultPointValue(const char *symbol)
{
    double value = 1.0;
    if (symbol == nullptr)
        return value;
    // The loop runs on after a hit, which changes nothing as long as no symbol is listed twice.
    // With a duplicate, the last entry would win.
    for (const DefaultPointValue &entry : kZarvoDefaultPointValues) {
        if (equalsIgnoreCase(entry.symbol, symbol))
            value = entry.pointValue;
    }
    return value;
}

} // namespace tradesys
