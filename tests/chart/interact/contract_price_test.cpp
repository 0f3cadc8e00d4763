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
