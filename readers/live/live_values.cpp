/*
 * Takes a live message apart, decodes its price and stores it in the first intraday slot with bars
 * for that symbol. The message kind decides where the price, its code letter and the flags lie in
 * the bytes. The installed handler is then called with the slot's number, on the same thread and
 * before ApplyLiveValue returns.
 */
#include "live_values.h"

#include "esignal_client.h"
#include "esignal_reader.h"

#include <cstring>

namespace
{
// A local static is built on first use, so a handler can be installed even while other globals are
// still being set up.
LiveValueHandler &Handler()
{
    static LiveValueHandler handler;
    return handler;
}

// div and mod truncate toward zero, as C++'s do.
double Fraction(int32_t v, int32_t divisor, double step)
{
    // With divisor 10 and step 0.125, 1053 is 105 + 3 * 0.125 = 105.375. Both parts carry the
    // sign, so -1053 gives -105.375.
    return double(v / divisor) + double(v % divisor) * step;
}
} // namespace

void SetLiveValueHandler(LiveValueHandler handler)
{
    Handler() = std::move(handler);
}

// Case matters for some letters: 'H' splits off the last digit as eighths, while 'h' counts the
// whole number in eighths. An unknown code returns the number unchanged.
double DecodeTickPrice(int32_t v, char code)
{
    const double x = v;
    switch (code) {
    case 'A':
    case 'a':
        return x * 10000;
    case 'B':
    case 'b':
        return x * 1000;
    case 'C':
    case 'c':
        return x * 100;
    case 'D':
    case 'd':
    case 'I':
        return x * 10;
    case 'E':
    case 'e':
        return x;
    case 'F':
        return Fraction(v, 10, 0.5);
    case 'f':
        return x * 0.5;
    case 'G':
    case 'T': {
        // A last digit of 2 or 7 is short for 2.5 or 7.5: 10052 becomes 10052.5 * 0.01 = 100.525.
        const int32_t last = v % 10;
        return (last == 2 || last == 7 ? x + 0.5 : x) * 0.01;
    }
    case 'g':
        return x * 0.25;
    case 'H':
        return Fraction(v, 10, 0.125);
    case 'h':
        return x * 0.125;
    case 'i':
        return x * 0.1;
    case 'J':
        return Fraction(v, 100, 0.0625);
    case 'j':
        return x * 0.0625;
    case 'K':
        return Fraction(v, 100, 0.03125);
    case 'k':
        return x * 0.03125;
    case 'L':
        return Fraction(v, 100, 0.015625);
    case 'l':
        return x * 0.015625;
    case 'M':
    case 'm':
        return x * 0.01;
    case 'N':
    case 'n':
        return x * 0.001;
    case 'O':
    case 'o':
        return x * 0.0001;
    case 'P':
    case 'p':
        return x * 0.00001;
    case 'Q':
        return Fraction(v, 1000, 0.0078125);
    case 'q':
        return x * 0.0078125;
    case 'R':
        return Fraction(v, 1000, 0.00390625);
    case 'r':
        return x * 0.00390625;
    case 'S':
        return Fraction(v, 1000, 0.003125);
    case 's':
        return x * 0.003125;
    case 'U': {
        // Thousands are whole points, the next two digits 32nds, and the last digit 2, 5 or 7
        // means one, two or three quarters of a 32nd: 110162 is 110 + 16 * 0.03125 + 0.0078125 =
        // 110.5078125.
        const int32_t last = v % 10;
        const int q = last == 2 ? 1 : last == 5 ? 2 : last == 7 ? 3 : 0;
        return double(v / 1000) + double((v % 1000) / 10) * 0.03125 + q * 0.0078125;
    }
    case 'V':
        return Fraction(v, 1000, 0.0015625);
    case 'W':
    case 'w':
        return x * 0.000001;
    case 'X':
    case 'x':
        return x * 0.0000001;
    case 'Y':
    case 'y':
        return x * 0.00000001;
    case 'Z':
    case 'z':
        return x * 0.000000001;
    default:
        return x;
    }
}

// Kinds 19 and 23 share the default places for price and code; 21 has its own, and 23 carries no
// flags to test. Other kinds are ignored.
void ApplyLiveValue(int32_t kind, const char *text, const unsigned char *data, size_t size)
{
    size_t priceAt = 8, codeAt = 84, flagAt = 0;
    bool flagged = true;
    switch (kind) {
    case 19:
        flagAt = 100;
        break;
    case 21:
        priceAt = 16;
        codeAt = 69;
        flagAt = 84;
        break;
    case 23:
        flagged = false;
        break;
    default:
        return;
    }
    // A message too short for its fields carries no value.
    if (!data || size < codeAt + 1 || size < priceAt + 4 || (flagged && size < flagAt + 1))
        return;
    if (flagged) {
        // Only bit 2 set with bit 1 clear lets a value through: flags of 2 pass, 3 and 0 do not.
        const unsigned char flags = data[flagAt];
        if ((flags & 2) == 0 || (flags & 1) != 0)
            return;
    }
    for (int s = 0; s <= EsignalItemCount && s < kEsignalSlots; ++s) {
        EsignalSlot &slot = EsignalSymbolTable[s];
        // Daily and longer bars take no live values, nor does a slot whose bar request has not
        // been closed yet.
        if (!slot.Bars || slot.IntervalMinutes >= 1440 || slot.BarRequestPending ||
            !SymbolMatches(slot, text))
            continue;
        int32_t price = 0;
        // Copied byte by byte because the message gives no promise of alignment for an int32_t.
        std::memcpy(&price, data + priceAt, 4);
        slot.LivePending = true;
        slot.LivePrice = DecodeTickPrice(price, static_cast<char>(data[codeAt]));
        // A value of kind 21 leaves LiveTime at that of the value before it.
        if (kind == 19 || kind == 23)
            slot.LiveTime = static_cast<int32_t>(EsignalNow());
        if (Handler())
            Handler()(s);
        else
            slot.LivePending = false;
        return;
    }
}
