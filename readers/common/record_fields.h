// Helpers of the readers whose records are fixed fields of MBF singles and yyyymmdd dates: the
// fields of a record decoded side by side, a count truncated in one conversion, and dates split
// without a division while they stay in one month.
#pragma once

#include "reader_common.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace varnak::readers
{

// Four MBF singles side by side, each lane what MbfToFloat gives for its four bytes: a record's
// fields decoded together rather than one by one with a branch each. The lanes are the file's
// little-endian words as they lie in memory.
typedef uint32_t MbfWords4 __attribute__((vector_size(16)));
typedef float Floats4 __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "MBF words are read as they lie");
inline Floats4 MbfToFloat4(MbfWords4 w)
{
    const MbfWords4 exponent = w >> 24;
    MbfWords4 bits = ((w << 8) & 0x80000000u) | (w & 0x7FFFFFu) | ((exponent - 2) << 23);
    // An exponent byte below 3 is zero (or too small for a float).
    bits &= MbfWords4(exponent > 2u);
    Floats4 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// The four singles at b.
inline Floats4 MbfToFloat4(const unsigned char *b)
{
    MbfWords4 w;
    std::memcpy(&w, b, sizeof w);
    return MbfToFloat4(w);
}
// The two singles at b, in lanes 0 and 1 (lanes 2 and 3 are 0): the 8 bytes at b only are read.
inline Floats4 MbfToFloat2(const unsigned char *b)
{
    // Built from a register, not through memory: a 16-byte read of the 8 bytes just written
    // would wait for the write.
    uint64_t low;
    std::memcpy(&low, b, sizeof low);
    typedef uint64_t Halves __attribute__((vector_size(16)));
    const Halves halves = {low, 0};
    MbfWords4 w;
    std::memcpy(&w, &halves, sizeof w);
    return MbfToFloat4(w);
}

// yyyymmdd dates split into year, month and day as the records give them: a date in the month
// of the one split before takes no division.
class DateSplit
{
  public:
    void operator()(int32_t date, int32_t &year, int32_t &month, int32_t &day)
    {
        const int64_t inMonth = int64_t(date) - monthStart_;
        if (uint64_t(inMonth) < 100u) [[likely]] {
            year = year_;
            month = month_;
            day = int32_t(inMonth);
            return;
        }
        year = date / 10000;
        month = (date % 10000) / 100;
        day = date % 100;
        // A negative date would split with negative fields, and no month start holds it.
        if (date >= 0) {
            monthStart_ = date - day;
            year_ = year;
            month_ = month;
        }
    }

  private:
    // yyyymm00 of the month held; at first none: no int32 date lies within 100 above it.
    int64_t monthStart_ = int64_t(INT32_MIN) - 1000;
    int32_t year_ = 0, month_ = 0;
};

// TruncToInt32 of a float widened to double, the same for every float, taken by one conversion:
// the hardware's truncation is the answer wherever it has one, which is everywhere but at NaN
// and beyond the range, where it gives INT32_MIN (as it does for -2^31 itself).
inline int32_t TruncFloatToInt32(float value)
{
#if defined(__SSE__)
    const int32_t fast = _mm_cvtt_ss2si(_mm_set_ss(value));
    return fast != INT32_MIN ? fast : TruncToInt32(double(value));
#else
    return TruncToInt32(double(value));
#endif
}

} // namespace varnak::readers
