// The chart title line.
#include "chart_titles.h"

#include "core/numfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace chart
{

std::string TitleNumber(double value, int decimals)
{
    // Infinities and NaN leave here, before the magnitude test and the rounding, which suit finite
    // values only.
    if (!std::isfinite(value))
        return FloatToStr(value);
    if (std::fabs(value) >= 1e8)
        return FloatToStrF(value, TFloatFormat::ffExponent, 8, 0);
    // Round to 8 significant digits first, then show the decimals.
    char buf[64];
    // One digit before the point and seven after make the 8 significant digits. With 3 decimals,
    // 123456.7849 is first rounded to 123456.78 and then shown as "123456.780".
    std::snprintf(buf, sizeof buf, "%.7e", value);
    const double rounded = std::strtod(buf, nullptr);
    std::string text = FloatToStrF(rounded, TFloatFormat::ffFixed, 8, decimals);
    // A small negative change can round to zero: -0.0004 gives "-0.000" at 3 decimals, and the
    // sign is dropped. "-0.010" keeps its sign, because the search finds the 1.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string BuildChartTitle(const TitleParts &p)
{
    std::string line = p.name;
    switch (p.period) {
    case ChartPeriod::IntraDay:
        line += "  - INTRADAY Bars";
        if (p.dataType == 12)
            line += "  " + IntToStr(p.barMinutes) + " Minute Bars";
        break;
    case ChartPeriod::Daily:
        line += "  - DAILY Bars";
        break;
    case ChartPeriod::Weekly:
        line += "  - WEEKLY Bars";
        break;
    case ChartPeriod::Monthly:
        line += "  - MONTHLY Bars";
        break;
    case ChartPeriod::Quarterly:
        line += "  - QUARTERLY Bars";
        break;
    case ChartPeriod::Yearly:
        line += "  - YEARLY Bars";
        break;
    }
    // The whole part of the date counts the days, so a value below 1 adds nothing. A close of
    // 101.5 after 102 reads "Close = 101.500 (-0.500)".
    if (std::trunc(p.lastReadDate) > 0)
        line += "  " + DateToStr(p.lastReadDate) + " Close = " + TitleNumber(p.lastClose, p.decimals) +
                " (" + TitleNumber(p.lastClose - p.prevClose, p.decimals) + ")";
    if (p.period != ChartPeriod::IntraDay && p.termShown && p.reference > -1) {
        int n = p.commodityNumber;
        // Numbers above 99 lose 100 once, so 105 is shown as 5, while 99 stays as it is.
        if (n > 99)
            n -= 100;
        line += "           Using '" + IntToStr(n) + "(" + p.commodityCode + ")" +
                p.commodityCaption + "' Zarvo TP's";
    }
    if (p.dataType == 0)
        line += "    File: " + p.chartTitle;
    return line;
}

} // namespace chart
