#include "price_units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnak::readers
{

int64_t TruncToInt64(double value)
{
    // Far inside the int64 range, so that scaling by 1000 cannot overflow.
    constexpr double limit = 1.0e15;
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= limit) {
        return static_cast<int64_t>(limit);
    }
    if (value <= -limit) {
        return -static_cast<int64_t>(limit);
    }
    return static_cast<int64_t>(value);
}

namespace
{

int32_t Saturate(int64_t value)
{
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

double PowerOfTen(int exponent)
{
    static const double table[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    return exponent >= 0 && exponent < 8 ? table[exponent] : std::pow(10.0, exponent);
}

bool IsZeroAsFloat(double x)
{
    // Values beyond the float range are not zero; the cast of them would be undefined.
    return std::fabs(x) < 1.0 && static_cast<float>(x) == 0.0f;
}

// A constant added away from zero: added for x >= 0, subtracted for x < 0.
double Away(double x, double amount)
{
    return x >= 0 ? amount : -amount;
}

// Rounds half away from zero.
int64_t RoundAway(double x)
{
    return TruncToInt64(x + Away(x, 0.5));
}

// Whether x is a float widened to double: the prices of bars reach Rconv so.
bool IsFloat(double x)
{
    return std::fabs(x) < 3.0e38 && double(static_cast<float>(x)) == x;
}

// A price in whole units of its tick, `scaled` being the price in units: a float that is the
// float a bar carries for the nearest unit (the float of `priceOf(units)`, or of `carried`'s
// price when given) lies on the tick and takes that unit, however far from it the float lies
// once the price is large against the tick. Any other price, a double worked out from prices
// among them, keeps the vendor's rule of truncating after 0.05 away from zero.
template <class PriceOf, class Carried>
int32_t UnitsOnTick(double x, double scaled, PriceOf priceOf, Carried carried)
{
    if (IsFloat(x)) {
        const int64_t nearest = RoundAway(scaled);
        const double price = priceOf(nearest);
        if (static_cast<float>(price) == static_cast<float>(x) || carried(price) == float(x)) {
            return Saturate(nearest);
        }
    }
    return TruncToInt32(scaled + Away(x, 0.05));
}

template <class PriceOf> int32_t UnitsOnTick(double x, double scaled, PriceOf priceOf)
{
    return UnitsOnTick(x, scaled, priceOf, [](double price) { return static_cast<float>(price); });
}

// Whole units, then `digits` decimal digits counting 1/denominator.
double Fraction(int64_t raw, int64_t digitsBase, double denominator)
{
    return double(raw / digitsBase) + double(raw % digitsBase) / denominator;
}

// The three-digit fraction codes shared by the CSI and export families (-6, -7, -8, -9).
double CsiWideFractionDconv(int code, int64_t i)
{
    const int64_t q = i / 1000;
    const int64_t r = i % 1000;
    switch (code) {
    case -6:
        return double(q) + double(r) / 256.0;
    case -7:
        return double(q) + double(r) / 320.0;
    case -8: {
        // Two digits of 32nds and one digit of quarter 32nds: 2 and 7 stand for 1/4 and 3/4.
        const int64_t lastDigit = i % 10 < 0 ? -(i % 10) : i % 10;
        double scaled = double(r * 10);
        if (lastDigit == 2 || lastDigit == 7) {
            scaled += i < 0 ? -5.0 : 5.0;
        }
        return double(q) + scaled / 3200.0;
    }
    default: // -9
        return double(q) + double(r) / 640.0;
    }
}

// The nearest count of 1/denominator, carried into whole units and laid out as whole units
// followed by `digitsBase`-digit counts; the sign of the price goes to both parts.
int FractionRconv(double x, int denominator, int64_t digitsBase)
{
    int64_t total = RoundAway(x * double(denominator));
    if ((total < 0 ? -total : total) % denominator >= digitsBase) {
        // Two digits hold no 128ths above 99 (written, 100 would read as the next whole unit):
        // the nearer of 99 and the next whole unit.
        const double scaled = std::fabs(x) * double(denominator);
        const double whole = std::floor(scaled / double(denominator)) * double(denominator);
        const double down = whole + double(digitsBase - 1), up = whole + double(denominator);
        const int64_t nearest = TruncToInt64(scaled - down <= up - scaled ? down : up);
        total = x < 0 ? -nearest : nearest;
    }
    return Saturate(total / denominator * digitsBase + total % denominator);
}

int CsiWideFractionRconv(int code, double x)
{
    switch (code) {
    case -6:
        return FractionRconv(x, 256, 1000);
    case -7:
        return FractionRconv(x, 320, 1000);
    case -8: {
        // The nearest quarter 32nd, written as two digits of 32nds and the digit 0, 2, 5 or 7.
        static const int quarterDigit[4] = {0, 2, 5, 7};
        const int64_t total = RoundAway(x * 128.0);
        const int64_t quarters = total % 128 < 0 ? -(total % 128) : total % 128;
        const int64_t r = quarters / 4 * 10 + quarterDigit[quarters % 4];
        return Saturate(total / 128 * 1000 + (total < 0 ? -r : r));
    }
    default: // -9
        return FractionRconv(x, 640, 1000);
    }
}

// Binary fractions: -1..-3 one digit, below that two digits.
int BinaryFractionRconv(int code, double x)
{
    return FractionRconv(x, 1 << -code, code >= -3 ? 10 : 100);
}

// Denominator and digits of a FutureLink fraction code; 0 when the code is no fraction code.
int FlinkFractionOf(int code, int *digitsBase)
{
    switch (code) {
    case 8:
        *digitsBase = 10;
        return 8;
    case 12:
        *digitsBase = 10;
        return 2;
    case 14:
        *digitsBase = 100;
        return 4;
    case 16:
    case 32:
    case 64:
        *digitsBase = 100;
        return code;
    default:
        return 0;
    }
}

} // namespace

double CsiDconv(int code, double x)
{
    if (IsZeroAsFloat(x)) {
        return 0.0;
    }
    if (code < -9 || code > 7) {
        code = 0;
    }
    if (code == 0) {
        return x;
    }
    if (code > 0) {
        return x / PowerOfTen(code);
    }
    const int64_t i = TruncToInt64(x);
    switch (code) {
    case -1:
        return Fraction(i, 10, 8.0);
    case -2:
        return Fraction(i, 100, 16.0);
    case -3:
        return Fraction(i, 100, 32.0);
    case -4:
        return Fraction(i, 100, 64.0);
    case -5:
        return Fraction(i, 100, 128.0);
    default:
        return CsiWideFractionDconv(code, i);
    }
}

int CsiRconv(int code, double x, const char *symbol, uint32_t lastOpenedVendor)
{
    if (IsZeroAsFloat(x)) {
        return 0;
    }
    if (code < -9 || code > 7) {
        code = 0;
    }
    auto symbolIs = [symbol](const char *seven) {
        return symbol != nullptr && std::strncmp(symbol, seven, 7) == 0;
    };
    // Ten-year notes are quoted in 32nds even where their code says 64ths.
    if (code == -4 && (symbolIs("TY     ") || symbolIs("TT     ") || symbolIs("TY2    "))) {
        code = -3;
    }
    switch (code) {
    case 0:
        return Saturate(TruncToInt64(x));
    case 1:
    case 2:
        // Rounded at the item's own digit: 12.346 in tenths is 123, not 124.
        return Saturate(RoundAway(x * PowerOfTen(code)));
    case 3:
        if (symbolIs("ED     ") || symbolIs("ED2    ")) {
            // Eurodollars trade in half ticks: a multiple of five thousandths.
            return Saturate(5 * ((RoundAway(x * 1000.0) + 2) / 5));
        }
        [[fallthrough]];
    case 4:
    case 5:
    case 6:
    case 7:
        return UnitsOnTick(x, x * PowerOfTen(code),
                           [code](int64_t units) { return CsiDconv(code, double(units)); });
    case -1:
    case -2:
    case -3:
    case -4:
    case -5: {
        const int d = 1 << (-code + 2);
        const int64_t base = code == -1 ? 10 : 100;
        if (code == -4 && lastOpenedVendor >= 1000) {
            // These vendors quote the 64ths in eighths: the nearest eighth of them.
            const int64_t eighths = RoundAway(x * 8.0);
            return Saturate(eighths / 8 * base + eighths % 8 * 8);
        }
        // The nearest count of the fraction; eight eighths carry into the next whole unit.
        return FractionRconv(x, d, base);
    }
    default:
        return CsiWideFractionRconv(code, x);
    }
}

double MasterDconv(int code, double x)
{
    if (code < -7) {
        code = 0;
    }
    if (code >= 6) {
        return 0.0;
    }
    if (code == 0) {
        return x;
    }
    if (code > 0) {
        return x / PowerOfTen(code);
    }
    const int64_t i = TruncToInt64(x);
    const double denominator = double(int64_t(1) << -code);
    return code >= -3 ? Fraction(i, 10, denominator) : Fraction(i, 100, denominator);
}

int MasterRconv(int code, double x)
{
    if (code < -7) {
        code = 0;
    }
    if (code >= 0) {
        return Saturate(RoundAway(code <= 99 ? x * PowerOfTen(code) : x));
    }
    return BinaryFractionRconv(code, x);
}

double MsexpDconv(int code, double x)
{
    if (code < -9) {
        code = 0;
    }
    if (code >= 6) {
        return 0.0;
    }
    if (code == 0) {
        return x;
    }
    if (code > 0) {
        return x / PowerOfTen(code);
    }
    const int64_t i = TruncToInt64(x);
    if (code <= -6) {
        return CsiWideFractionDconv(code, i);
    }
    const double denominator = double(int64_t(1) << -code);
    return code >= -3 ? Fraction(i, 10, denominator) : Fraction(i, 100, denominator);
}

int MsexpRconv(int code, double x)
{
    if (code < -9) {
        code = 0;
    }
    if (code >= 0) {
        return Saturate(RoundAway(code <= 99 ? x * PowerOfTen(code) : x));
    }
    if (code <= -6) {
        return CsiWideFractionRconv(code, x);
    }
    return BinaryFractionRconv(code, x);
}

double FlinkDconv(int code, double raw)
{
    if (code >= -5 && code <= 5) {
        return raw * PowerOfTen(code);
    }
    int base = 0;
    const int denominator = FlinkFractionOf(code, &base);
    if (denominator == 0) {
        return raw;
    }
    return Fraction(TruncToInt64(raw), base, double(denominator));
}

int FlinkRconv(int code, double x)
{
    if (code >= -5 && code <= 5) {
        return UnitsOnTick(x, x * PowerOfTen(-code),
                           [code](int64_t units) { return FlinkDconv(code, double(units)); });
    }
    int base = 0;
    const int denominator = FlinkFractionOf(code, &base);
    if (denominator == 0) {
        return TruncToInt32(x);
    }
    const int64_t i = TruncToInt64(x);
    const double f = x - double(i);
    return Saturate(i * base + TruncToInt64(f * denominator + Away(x, 0.05)));
}

double KrDconv(int code, double raw)
{
    const int64_t u = TruncToInt64(raw);
    switch (code) {
    case 0:
        return double(u);
    case 1:
        return double(u) * 0.1;
    case 2:
    case 4:
    case 5:
        return double(u) * 0.01;
    case 3:
        return double(u) * 0.001;
    case -1:
        return Fraction(u, 10, 8.0);
    case -2:
    case -3:
    case -4:
        return Fraction(u, 100, double(1 << (-code + 2)));
    default:
        return 0.0;
    }
}

int KrRconv(int code, double x)
{
    const int64_t n = TruncToInt64(x);
    const double f = x - double(n);
    const auto priceOf = [code](int64_t units) { return KrDconv(code, double(units)); };
    switch (code) {
    case 0:
        return UnitsOnTick(x, x, priceOf);
    case 1:
        return UnitsOnTick(x, x * 10, priceOf);
    case 2:
        return UnitsOnTick(x, x * 100, priceOf);
    case 4:
        // The file holds these prices divided by 100, and the reader multiplies them back in
        // single precision.
        return UnitsOnTick(x, x * 100, priceOf,
                           [](double price) { return static_cast<float>(price / 100) * 100.0f; });
    case 3:
        return UnitsOnTick(x, x * 1000, priceOf);
    case 5:
        // Nickels: the hundredths moved to the nearest multiple of five.
        return Saturate(5 * RoundAway(x * 20.0));
    case -1:
        return Saturate(10 * n + TruncToInt64(f * 8 + Away(x, 0.05)));
    case -2:
    case -3:
    case -4:
        return Saturate(100 * n + TruncToInt64(f * double(1 << (-code + 2)) + Away(x, 0.05)));
    default:
        return 0; // no rule for other codes
    }
}

double DtaDconv(int code, double raw)
{
    const int64_t u = TruncToInt64(raw);
    switch (code) {
    case 1:
        return double(u);
    case 2:
    case 4:
        return Fraction(u, 100, 32.0);
    case 5:
        return double(u) * 0.0001;
    default: // 0, and 3: the hundredths of the byte after the whole part
        return double(u) * 0.01;
    }
}

int DtaRconv(int code, double x)
{
    switch (code) {
    case 1:
        return Saturate(RoundAway(x));
    case 2:
    case 4:
        return FractionRconv(x, 32, 100);
    case 5:
        return Saturate(RoundAway(x * 10000.0));
    default:
        return Saturate(RoundAway(x * 100.0));
    }
}

double DecimalDconv(int places, double raw)
{
    return raw / PowerOfTen(places);
}

int DecimalRconv(int places, double x)
{
    return Saturate(RoundAway(x * PowerOfTen(places)));
}

void DecimalPlaces::SeeAnew(double p)
{
    if (!std::isfinite(p)) {
        return;
    }
    largest_ = std::max(largest_, p);
    int places = 7;
    for (int k = std::max(places_, least_); k <= 7; ++k) {
        if (OnWholeUnit(p, k)) {
            places = k;
            break;
        }
    }
    if (places != places_) {
        places_ = places;
        ForgetKnown();
    }
}

int DecimalPlaces::Places() const
{
    int k = std::max(places_, least_);
    while (k > 0 && largest_ * PowerOfTen(k) >= 2147483647.0) {
        --k;
    }
    return k;
}

} // namespace varnak::readers
