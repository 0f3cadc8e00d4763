// The chart title line.
#include "chart/chart_titles.h"

#include <gtest/gtest.h>

using namespace chart;

namespace
{

TEST(ChartTitles, TitlesOfTheDataTypesAndPeriods)
{
    // The data type and period keep their defaults here, and the expected title reads DAILY with a
    // File part; the bracketed figure is last close less previous close, 1234.5 - 1230 = 4.500.
    TitleParts csi;
    csi.name = "Crude Oil - D12/03";
    csi.lastReadDate = EncodeDate(2003, 12, 4);
    csi.lastClose = 1234.5;
    csi.prevClose = 1230;
    csi.chartTitle = "2 (F001)";
    EXPECT_EQ(BuildChartTitle(csi), "Crude Oil - D12/03  - DAILY Bars  12/4/2003 Close = 1234.500 "
                                    "(4.500)    File: 2 (F001)");

    // The copy still carries the chart title "2 (F001)", yet no File part is expected for data
    // type 12, nor a "Using" part despite the term shown and reference 3.
    TitleParts es = csi;
    es.dataType = 12;
    es.period = ChartPeriod::IntraDay;
    es.barMinutes = 5;
    es.name = "ES";
    es.termShown = true;
    es.reference = 3;
    es.lastClose = 1230;
    es.prevClose = 1234.5;
    EXPECT_EQ(BuildChartTitle(es),
              "ES  - INTRADAY Bars  5 Minute Bars  12/4/2003 Close = 1230.000 (-4.500)");

    // Copied from the first case, so the change is 4.500 again; the empty name leaves the title
    // starting with its separator, and commodity number 105 is shown as 5.
    TitleParts stock = csi;
    stock.dataType = 3;
    stock.name = "";
    stock.period = ChartPeriod::Weekly;
    stock.termShown = true;
    stock.reference = 7;
    stock.commodityNumber = 105;
    stock.commodityCode = "OIL";
    stock.commodityCaption = "Oil & Gas";
    EXPECT_EQ(BuildChartTitle(stock), "  - WEEKLY Bars  12/4/2003 Close = 1234.500 (4.500)"
                                      "           Using '5(OIL)Oil & Gas' Zarvo TP's");
    // A reference of -1 drops the "Using" part although the term is still shown and the commodity
    // fields are still filled.
    stock.reference = -1;
    EXPECT_EQ(BuildChartTitle(stock), "  - WEEKLY Bars  12/4/2003 Close = 1234.500 (4.500)");

    const std::pair<ChartPeriod, const char *> periods[] = {
        {ChartPeriod::Monthly, "  - MONTHLY Bars"},
        {ChartPeriod::Quarterly, "  - QUARTERLY Bars"},
        {ChartPeriod::Yearly, "  - YEARLY Bars"},
        {ChartPeriod::IntraDay, "  - INTRADAY Bars"}};
    // Fresh parts hold no read date, so the title ends after the period, and the intraday one
    // names no bar minutes.
    for (const auto &[period, text] : periods) {
        TitleParts p;
        p.dataType = 1;
        p.name = "X";
        p.period = period;
        EXPECT_EQ(BuildChartTitle(p), std::string("X") + text);
    }
}

TEST(ChartTitles, ALoadWithoutBarsShowsNo1899Date)
{
    // A zero TDateTime is 30 December 1899; with no date set, the date and close are left out
    // together while the File part stays.
    TitleParts p;
    p.name = "Corn - D03/27";
    p.chartTitle = "12 (F005)";
    EXPECT_EQ(BuildChartTitle(p), "Corn - D03/27  - DAILY Bars    File: 12 (F005)");
}

TEST(ChartTitles, NumbersAtEightSignificantDigits)
{
    EXPECT_EQ(TitleNumber(1234.5), "1234.500");
    // Rounds to zero at three decimals, and the minus sign must go with it.
    EXPECT_EQ(TitleNumber(-0.0001), "0.000");
    EXPECT_EQ(TitleNumber(0.03125), "0.031");
    // Eight significant digits give 123456.79, which is then padded to three decimals, hence .790
    // and not .789.
    EXPECT_EQ(TitleNumber(123456.789), "123456.790");
    EXPECT_EQ(TitleNumber(-98765.4321), "-98765.432");
    // Nine digits before the point exceed the eight kept, so exponent form appears; only its E is
    // checked.
    EXPECT_NE(TitleNumber(123456789.0).find('E'), std::string::npos);
}

} // namespace
