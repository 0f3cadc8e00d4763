#include "core/error.h"
#include "core/numfmt.h"

#include <gtest/gtest.h>

TEST(NumberFormat, FloatToStrGeneralForm)
{
    struct {
        double v;
        const char *text;
    } cases[] = {
        {38.2f, "38.2000007629395"}, {61.8f, "61.7999992370605"}, {50, "50"}, {0, "0"},
        {-2.5, "-2.5"}, {1e-7, "1E-7"}, {0.00001, "1E-5"}, {0.00005, "5E-5"},
        {-0.0000999, "-9.99E-5"}, {0.0001, "0.0001"}, {0.00012, "0.00012"}, {1.5e20, "1.5E20"},
        {123456789012345.0, "123456789012345"}, {1234567890123456.0, "1.23456789012346E15"},
        {0.1, "0.1"}, {1.0 / 3, "0.333333333333333"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;
}

TEST(NumberFormat, FormatConversions)
{
    EXPECT_EQ(Format("%s 2FT%02d", "SP", 3), "SP 2FT03");
    EXPECT_EQ(Format("%s 2FT%02d", "SP", 100), "SP 2FT100");
    EXPECT_EQ(Format("%g", 38.2f), "38.2000007629395");
    EXPECT_EQ(Format("%f", 1234.567), "1234.57");
    EXPECT_EQ(Format("%.4f", 2.5), "2.5000");
    EXPECT_EQ(Format("%n", 1234567.891), "1,234,567.89");
    EXPECT_EQ(Format("%8.2f|%-6s|%5d", 3.14159, "ab", 42), "    3.14|ab    |   42");
    EXPECT_EQ(Format("%x", 255), "FF");
    EXPECT_EQ(Format("100%% of %d", 7), "100% of 7");
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 2), "1234.50");
    EXPECT_EQ(FloatToStrF(-0.001, TFloatFormat::ffFixed, 15, 2), "0.00");
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffNumber, 15, 1), "1,234.5");
    EXPECT_THROW(Format("%d"), EConvertError);
    EXPECT_THROW(Format("%d", "text"), EConvertError);
}

TEST(NumberFormat, ParsingAndItsErrorTexts)
{
    EXPECT_EQ(StrToInt("  42"), 42);
    EXPECT_EQ(StrToInt("$FF"), 255);
    EXPECT_EQ(StrToInt("0x10"), 16);
    EXPECT_EQ(StrToInt("-2147483648"), -2147483648LL);
    EXPECT_EQ(StrToIntDef("2147483648", -5), -5);
    EXPECT_EQ(StrToIntDef("", 4), 4);
    try {
        StrToInt("12a");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
    EXPECT_DOUBLE_EQ(StrToFloat(" 1.25 "), 1.25);
    EXPECT_DOUBLE_EQ(StrToFloat("-3E2"), -300);
    EXPECT_DOUBLE_EQ(StrToFloatDef("1,5", 7), 7);
    EXPECT_DOUBLE_EQ(StrToFloatDef(".", 7), 7);
    try {
        StrToFloat("abc");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
}

TEST(NumberFormat, TextToDoubleTakesLeadingNumber)
{
    EXPECT_DOUBLE_EQ(TextToDouble("12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(TextToDouble("  -3"), -3);
    EXPECT_DOUBLE_EQ(TextToDouble("x1"), 0);
    EXPECT_DOUBLE_EQ(TextToDouble(""), 0);
    EXPECT_DOUBLE_EQ(TextToDouble(".5"), 0.5);
    EXPECT_DOUBLE_EQ(TextToDouble("1e308"), 1e308);
    // Words for numbers, and values beyond a double, are no number: 0, never NaN or infinity.
    for (const char *word : {"nan", "NAN", "-nan", "inf", "-inf", "+INF", "infinity", "1e309",
                             "-1e309", "1e99999", "nan(1)", " inf5"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(TextToDouble(word), 0.0);
    }
    auto fields = SplitCommaList("1,,2.5,,,x,");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_DOUBLE_EQ(CommaListNumber(fields, 1), 2.5);
    EXPECT_DOUBLE_EQ(CommaListNumber(fields, 2), 0);
    EXPECT_DOUBLE_EQ(CommaListNumber(fields, 9), 0);
}
