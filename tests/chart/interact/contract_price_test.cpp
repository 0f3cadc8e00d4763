// Contract price notation: one table of (symbol, integer price) to text.
#include "chart/contract_price.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ContractPrice, NotationTable)
{
    struct Case {
        const char *symbol;
        int value;
        const char *text;
    };
    const Case cases[] = {
        // Three fraction digits, padded.
        {"US", 97165, "97-165"},
        {"US", 97005, "97-005"},
        {"US2", 100000, "100-000"},
        {"US", 999, "0-999"},
        // Two fraction digits, padded.
        {"TY", 9705, "97-05"},
        {"TU2", 10131, "101-31"},
        {"TY2", 12300, "123-00"},
        {"TU", 7, "0-07"},
        // Negative values: one minus sign, in front of the whole points, also when they are 0.
        {"TU", -1234, "-12-34"},
        {"US", -97165, "-97-165"},
        {"TY", -5, "-0-05"},
        {"US2", -1000, "-1-000"},
        {"TY2", -100, "-1-00"},
        // Trailing blanks and control characters do not count; case does.
        {"TY ", 9705, "97-05"},
        {"US\t\r", 97165, "97-165"},
        {"ty", 9705, "9705"},
        {" TY", 9705, "9705"},
        {"USX", 97165, "97165"},
        // Everything else is the plain integer.
        {"CL", 9705, "9705"},
        {"", -42, "-42"},
        {"GC", INT_MIN, "-2147483648"},
        {"US", INT_MIN, "-2147483-648"},
        {"TU", INT_MAX, "21474836-47"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chart::ContractPriceText(c.symbol, c.value), c.text)
            << c.symbol << " " << c.value;
}

TEST(ContractPrice, TrimmedSymbolKeepsLeadingBlanks)
{
    EXPECT_EQ(chart::TrimmedSymbol(" US  \n"), " US");
    EXPECT_EQ(chart::TrimmedSymbol("\x01\x02"), "");
}

// The notation made from a decimal price, for items whose units are decimal: thirty-seconds and
// a quarter digit for the bonds, two digits of thirty-seconds for the notes, the nearest
// fraction taken, a full count carried into the whole points.
TEST(ContractPrice, NotationOfADecimalPrice)
{
    struct Case {
        const char *symbol;
        double price;
        const char *text;
    };
    const Case cases[] = {
        {"US", 136.875, "136-280"},
        {"US", 97.5078125, "97-162"}, // 16 1/4 thirty-seconds
        {"US2", 97.515625, "97-165"}, // 16 1/2
        {"US", 97.5234375, "97-167"}, // 16 3/4
        {"US ", 100.0, "100-000"},
        {"US", 99.999, "100-000"},    // nearer the next point than 31 3/4
        {"US", 136.87501, "136-280"}, // a float's error from the thirty-second
        {"US", -1.5, "-1-160"},
        {"TY", 101.96875, "101-31"},
        {"TU2", 101.99, "102-00"},
        {"TY", 110.0, "110-00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chart::BondPriceText(c.symbol, c.price), c.text) << c.symbol << " " << c.price;
}

// Integer units split at the item's own fraction digits; symbols outside the table stay plain.
TEST(ContractPrice, NotationAtTheItemsFractionDigits)
{
    EXPECT_EQ(chart::ContractPriceText("US", 137090, 3), "137-090");
    EXPECT_EQ(chart::ContractPriceText("US", 13709, 2), "137-09");
    EXPECT_EQ(chart::ContractPriceText("TU", 10163, 2), "101-63");
    EXPECT_EQ(chart::ContractPriceText("TY", 1013, 1), "101-3");
    EXPECT_EQ(chart::ContractPriceText("TY", -1013, 1), "-101-3");
    EXPECT_EQ(chart::ContractPriceText("C", 3972, 1), "3972");
}
