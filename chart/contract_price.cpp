#include "contract_price.h"

#include "TMDIChild.h"
#include "chart_titles.h"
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

namespace
{
// The fraction digits a bond or note symbol's notation keeps: three for "US" and "US2"
// (thirty-seconds and a digit of quarters), two for "TU", "TU2", "TY" and "TY2"; 0 for any
// other symbol, which is written as its plain integer.
int SymbolFractionDigits(const std::string &sym)
{
    if (sym == "US" || sym == "US2")
        return 3;
    if (sym == "TU" || sym == "TU2" || sym == "TY" || sym == "TY2")
        return 2;
    return 0;
}

// Whole points and the fraction part of `value`, split at `digits` decimal digits. A negative
// price is the whole price below zero: one minus sign in front of the whole points, the
// fraction part written as its size. Widened first, so INT_MIN has a size.
std::string SplitText(long long wide, int digits)
{
    long long scale = 1;
    for (int k = 0; k < digits; ++k)
        scale *= 10;
    const char *sign = wide < 0 ? "-" : "";
    const long long size = wide < 0 ? -wide : wide;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld-%.*lld", sign, size / scale, digits, size % scale);
    return text;
}
} // namespace

std::string ContractPriceText(const std::string &symbol, int value)
{
    const int digits = SymbolFractionDigits(TrimmedSymbol(symbol));
    return digits > 0 ? SplitText(value, digits) : std::to_string(value);
}

std::string ContractPriceText(const std::string &symbol, int value, int fractionDigits)
{
    if (SymbolFractionDigits(TrimmedSymbol(symbol)) == 0)
        return std::to_string(value);
    return SplitText(value, fractionDigits > 0 ? fractionDigits : 3);
}

std::string BondPriceText(const std::string &symbol, double price)
{
    const int digits = SymbolFractionDigits(TrimmedSymbol(symbol));
    if (digits == 0 || !std::isfinite(price) || std::fabs(price) >= 2e9)
        return std::to_string(std::isfinite(price) ? static_cast<long long>(price) : 0);
    const bool negative = price < 0;
    const double size = std::fabs(price);
    long long whole = static_cast<long long>(size);
    long long fraction = 0;
    if (digits == 3) {
        // Quarters of a thirty-second: the 32nds in two digits, then 0, 2, 5 or 7.
        long long quarters = std::llround((size - double(whole)) * 128);
        if (quarters >= 128) {
            ++whole;
            quarters -= 128;
        }
        static constexpr int kQuarterDigit[] = {0, 2, 5, 7};
        fraction = quarters / 4 * 10 + kQuarterDigit[quarters % 4];
    } else {
        fraction = std::llround((size - double(whole)) * 32);
        if (fraction >= 32) {
            ++whole;
            fraction -= 32;
        }
    }
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld-%.*lld", negative && (whole || fraction) ? "-" : "",
                  whole, digits, fraction);
    return text;
}

std::string ChartSymbol(const TMDIChild &c)
{
    if (!ReaderTable.GetSymbolA)
        return {};
    const char *s = ReaderTable.GetSymbolA(c.DataIndex);
    return s ? s : "";
}

int ItemFractionDigits(const TMDIChild &c)
{
    if (!ReaderTable.Dconv)
        return 0;
    const int item = c.DataIndex;
    // Decimal units (a power of ten, whole units included) have no fraction part.
    if (DecimalPlacesOfUnit(ReaderTable.Dconv(item, 1.0)) >= 0)
        return 0;
    // Fraction units: whole points then a count of fractions in the last digits, so one whole
    // point is 10, 100 or 1000 units.
    double units = 10;
    for (int digits = 1; digits <= 3; ++digits, units *= 10)
        if (ReaderTable.Dconv(item, units) == 1.0)
            return digits;
    return 0;
}

std::string FormatContractPrice(const TMDIChild &c, int value)
{
    const std::string symbol = ChartSymbol(c);
    if (SymbolFractionDigits(TrimmedSymbol(symbol)) == 0)
        return std::to_string(value);
    const int digits = ItemFractionDigits(c);
    if (digits > 0)
        return ContractPriceText(symbol, value, digits);
    // Decimal units (an ASCII file, say): the notation is made from the price itself.
    if (!ReaderTable.Dconv)
        return ContractPriceText(symbol, value);
    return BondPriceText(symbol, ReaderTable.Dconv(c.DataIndex, double(value)));
}

int NearestUnits(const TMDIChild &c, double price)
{
    if (!ReaderTable.Rconv)
        return static_cast<int>(std::lround(price));
    const int item = c.DataIndex;
    const int units = ReaderTable.Rconv(item, price);
    if (!ReaderTable.Dconv || !std::isfinite(price))
        return units;
    // Some price codes truncate: the unit above, half a unit up, may lie nearer. A tie keeps
    // the reader's own unit.
    const double half = std::fabs(ReaderTable.Dconv(item, 1.0)) / 2;
    int best = units;
    double distance = std::fabs(ReaderTable.Dconv(item, double(units)) - price);
    for (double shifted : {price + half, price - half}) {
        const int u = ReaderTable.Rconv(item, shifted);
        const double d = std::fabs(ReaderTable.Dconv(item, double(u)) - price);
        if (d < distance - 1e-12 * std::max(1.0, std::fabs(price))) {
            best = u;
            distance = d;
        }
    }
    return best;
}

double TickPrice(const TMDIChild &c, double price)
{
    if (!ReaderTable.Rconv || !ReaderTable.Dconv || !std::isfinite(price))
        return price;
    return ReaderTable.Dconv(c.DataIndex, double(NearestUnits(c, price)));
}

std::string PriceText(const TMDIChild &c, double price)
{
    return TitleNumber(price, PriceDecimals(c));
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
