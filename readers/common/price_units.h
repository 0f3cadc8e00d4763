// Price units of every reader family: the conversions between a vendor's raw integer form and a
// decimal price, the saturating truncations they and the readers use, and the price helpers of
// the record loops.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace varnak::readers
{

// Truncation toward zero that saturates instead of overflowing (NaN gives 0); the 64-bit form
// saturates at +-1e15.
inline int32_t TruncToInt32(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
int64_t TruncToInt64(double value);

// Price conversions between a vendor's raw integer form and a decimal price, per reader family.
// Prices reach Rconv as floats widened to double (72.70 arrives as 72.6999969..., 512.3456 as
// 512.34558...): every Rconv takes the nearest raw unit of a price within the float's error of
// one, so that Dconv(Rconv(p)) is p for every price p on the item's tick, however large.
double CsiDconv(int code, double raw);
int CsiRconv(int code, double price, const char *symbol, uint32_t lastOpenedVendor);
double MasterDconv(int code, double raw);
int MasterRconv(int code, double price);
double MsexpDconv(int code, double raw);
int MsexpRconv(int code, double price);
// FutureLink: decimal codes -5..5 (raw x 10^code) and the fraction codes 8, 12, 14, 16, 32, 64.
double FlinkDconv(int code, double raw);
int FlinkRconv(int code, double price);
// KRMASTER codes -4..5.
double KrDconv(int code, double raw);
int KrRconv(int code, double price);
// DTA price types: 1 whole numbers, 2 and 4 thirty-seconds, 5 four decimals, 0 and 3 two.
double DtaDconv(int code, double raw);
int DtaRconv(int code, double price);
// `places` decimal places: the nearest whole unit of 10^-places.
double DecimalDconv(int places, double raw);
int DecimalRconv(int places, double price);

// How far a price that reached us as a float may lie from the whole unit it stands for, in
// units, where `scaled` is the price in units: a float is within half a unit in its last place
// of the decimal it stands for, and a price scaled in single precision (stored / 100, then
// x 100) within one. The bound is one unit in the float's last place, whatever the binade.
inline double FloatErrorInUnits(double scaled)
{
    return std::fabs(scaled) * 1.2e-7 + 1e-9;
}

// The decimal places of a reader whose files carry no price code, taken from the prices
// themselves: the fewest at which every price seen lies on a whole unit (within the float's
// error), at least `least` and at most 7, and no more than keep the largest price's units
// inside an int32.
class DecimalPlaces
{
  public:
    explicit DecimalPlaces(int least = 0) : least_(least) { ForgetKnown(); }
    void See(float price)
    {
        // A file repeats a few thousand price levels: a price met before at the places taken
        // changes nothing, and a look-up answers it. Else the common case, which changes
        // nothing either, inline: a price no larger than one seen before, on a whole unit at
        // the places already taken.
        uint32_t bits;
        std::memcpy(&bits, &price, sizeof bits);
        bits &= 0x7fffffffu;
        uint32_t &known = known_[(bits * 0x9E3779B1u) >> (32 - kKnownBits)];
        if (known == bits) {
            return;
        }
        const double p = std::fabs(double(price));
        if (p <= largest_ && places_ >= least_ && OnWholeUnit(p, places_)) {
            // Still true later: the largest price only grows, and a change of the places
            // forgets every price known.
            known = bits;
            return;
        }
        SeeAnew(p);
    }
    // The four prices of a bar, in turn.
    void See(float open, float high, float low, float close)
    {
        See(open);
        See(high);
        See(low);
        See(close);
    }
    int Places() const;

  private:
    static constexpr int kKnownBits = 12;
    // No price's magnitude has all 32 bits set, so an empty slot matches none.
    void ForgetKnown() { std::memset(known_, 0xff, sizeof known_); }
    // Whether p is within the float's error of a whole unit of 10^-k (k from 0 to 7).
    static bool OnWholeUnit(double p, int k)
    {
        static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
        const double scaled = p * powers[k];
        const double error = FloatErrorInUnits(scaled);
        // The nearest whole number, halves to even (as far from scaled as std::round's): from
        // 2^52 on every double is whole.
        constexpr double big = 4503599627370496.0;
        const double whole = scaled < big ? (scaled + big) - big : scaled;
        return std::fabs(scaled - whole) <= error;
    }
    void SeeAnew(double p);

    int least_;
    int places_ = 0;
    double largest_ = 0;
    // The magnitudes' bits of prices that passed the inline test at the places taken.
    uint32_t known_[1u << kKnownBits];
};

// The decimal price of raw price units as the conversion of the opened item gives it (as a
// float, the bar's type), remembered for 4,096 raw values: a data file repeats a few thousand
// price levels, and one met before costs a look-up instead of the conversion.
class PriceMemo
{
  public:
    using Convert = double (*)(int code, double raw);
    // Forgets every price: a new item, or a new code.
    void Start(Convert convert, int code)
    {
        convert_ = convert;
        code_ = code;
        // Slot k holds the raw value k + 1 at first, which no look-up of slot k can ask for.
        for (uint32_t k = 0; k < kSlots; ++k) {
            slots_[k] = {k + 1, 0.0f};
        }
    }
    float operator()(uint32_t raw)
    {
        Slot &slot = slots_[raw & (kSlots - 1)];
        // A level met before is the rule: the look-up's hit stays on the straight path.
        if (slot.raw != raw) [[unlikely]] {
            slot = {raw, float(convert_(code_, double(raw)))};
        }
        return slot.price;
    }

  private:
    static constexpr uint32_t kSlots = 4096;
    struct Slot {
        uint32_t raw;
        float price;
    };
    Convert convert_ = nullptr;
    int code_ = 0;
    Slot slots_[kSlots] = {};
};

} // namespace varnak::readers
