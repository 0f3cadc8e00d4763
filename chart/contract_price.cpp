#include "contract_price.h"

#include "TMDIChild.h"
#include "shell/data_types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace chart
{

std::string TrimmedSymbol(const std::string &symbol)
{
    size_t n = symbol.size();
    while (n > 0 && static_cast<unsigned char>(symbol[n - 1]) <= 32)
        --n;
    return symbol.substr(0, n);
}

std::string ContractPriceText(const std::string &symbol, int value)
{
    const std::string sym = TrimmedSymbol(symbol);
    // A negative price is the whole price below zero: one minus sign in front of the whole
    // points, the fraction part written as its size. Widened first, so INT_MIN has a size.
    const long long wide = value;
    const char *sign = wide < 0 ? "-" : "";
    const long long size = wide < 0 ? -wide : wide;
    char text[48];
    if (sym == "US" || sym == "US2")
        std::snprintf(text, sizeof text, "%s%lld-%.3lld", sign, size / 1000, size % 1000);
    else if (sym == "TU" || sym == "TU2" || sym == "TY" || sym == "TY2")
        std::snprintf(text, sizeof text, "%s%lld-%.2lld", sign, size / 100, size % 100);
    else
        std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string ChartSymbol(const TMDIChild &c)
{
    if (!ReaderTable.GetSymbolA)
        return {};
    const char *s = ReaderTable.GetSymbolA(c.DataIndex);
    return s ? s : "";
}

std::string FormatContractPrice(const TMDIChild &c, int value)
{
    return ContractPriceText(ChartSymbol(c), value);
}

int DecimalPlacesOfUnit(double unit)
{
    if (!std::isfinite(unit) || unit <= 0)
        return -1;
    // Whole units of any size write no decimals.
    if (unit >= 1)
        return std::fabs(unit - std::round(unit)) <= unit * 1e-9 ? 0 : -1;
    double power = 1;
    for (int places = 0; places <= 8; ++places, power /= 10)
        if (std::fabs(unit - power) <= power * 1e-6)
            return places;
    return -1;
}

int PriceDecimals(const TMDIChild &c)
{
    if (!ReaderTable.Dconv)
        return 3;
    return std::max(3, DecimalPlacesOfUnit(ReaderTable.Dconv(c.DataIndex, 1.0)));
}

void ShowPriceDecimals(TMDIChild &c)
{
    const int decimals = PriceDecimals(c);
    charting::TChartAxis *axis = c.Chart1->RightAxis;
    if (decimals <= 3) {
        axis->SetDesiredIncrement(0.001);
        axis->SetValueFormat("#,##0.###");
        return;
    }
    axis->SetDesiredIncrement(std::pow(10.0, -decimals));
    axis->SetValueFormat("#,##0." + std::string(size_t(decimals), '0'));
}

} // namespace chart

namespace chart
{
std::string MoneyText(double amount)
{
    const bool negative = amount < 0;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", negative ? -amount : amount);
    std::string whole(digits, std::strchr(digits, '.'));
    const std::string cents(std::strchr(digits, '.'));
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    const std::string text = "$" + grouped + cents;
    return negative && text != "$0.00" ? "(" + text + ")" : text;
}
} // namespace chart
