/* The export interface of the trading-system library tradesys.so.
 *
 * Two bar-by-bar systems: the Jolv system (InitTheSystem, RunTheSystem, CloseTheSystem) and
 * Zarvo Plus (InitZarvoPlus, RunZarvoPlus, CloseZarvoPlus). The chart window owns every record
 * below and hands its address in; the library writes a record only through the pointer it was
 * given for it. All records are packed and little-endian; the layouts are fixed by the library's
 * callers, so every size and offset is checked at compile time.
 *
 * Plain C: the header is included by the host (C++) and by the library; nothing but C types and
 * C calls cross the border, and no exception leaves the library.
 */
#ifndef VARNAK_TRADESYS_API_H
#define VARNAK_TRADESYS_API_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef __cplusplus
#define TRADESYS_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define TRADESYS_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define TRADESYS_OFFSET(type, field, off)                                                          \
    TRADESYS_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " offset")

#pragma pack(push, 1)

#ifndef VARNAK_READER_BAR_DEFINED
#define VARNAK_READER_BAR_DEFINED
/* The bar record that a reader's ReadComm fills (shared with the reader interface). */
typedef struct ReaderBar {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t date; /* yyyymmdd */
    int32_t time; /* hhmm, 0 for daily bars */
    float open;
    float high;
    float low;
    float close;
    int32_t volume;
    int32_t openInterest;
} ReaderBar;
#endif
TRADESYS_STATIC_ASSERT(sizeof(ReaderBar) == 44, "ReaderBar size");
TRADESYS_OFFSET(ReaderBar, date, 12);
TRADESYS_OFFSET(ReaderBar, open, 20);
TRADESYS_OFFSET(ReaderBar, high, 24);
TRADESYS_OFFSET(ReaderBar, low, 28);
TRADESYS_OFFSET(ReaderBar, close, 32);

/* Capacity of the per-bar arrays of ZarvoPlusBlock (and of the chart's own bar store). */
#define TRADESYS_BLOCK_BARS 20000
/* Length of the entry texts, NUL included. */
#define TRADESYS_SHOWN_TEXT_LEN 50

/* Handed to InitTheSystem, which clears it; otherwise unused. */
typedef struct SystemResult {
    int32_t words[12];
} SystemResult;
TRADESYS_STATIC_ASSERT(sizeof(SystemResult) == 48, "SystemResult size");

/* The Jolv system's state after the last bar (CloseTheSystem). */
typedef struct SystemSummary {
    int32_t reserved0;
    int32_t Position; /* +1 long, -1 short, 0 flat */
    double EntryPrice;
    double LastTradeProfit;
    double OpenProfit;
    double reserved32;
    double EntryLevel;
    double StopIfSet;
    char StateLetter; /* 'Y' no signal, 'G' buy, 'R' sell */
    int32_t ReEntryFlag;
    int32_t StopYear;
    int32_t StopMonth;
    int32_t StopDay;
    double Stop;
    int32_t StateColour; /* COLORREF */
    int32_t ReEntryDirection;
    double LongReEntryLevel;
    double ShortReEntryLevel;
    double ShownPrice;
    char ShownText[TRADESYS_SHOWN_TEXT_LEN];
} SystemSummary;
TRADESYS_STATIC_ASSERT(sizeof(SystemSummary) == 163, "SystemSummary size");
TRADESYS_OFFSET(SystemSummary, Position, 4);
TRADESYS_OFFSET(SystemSummary, EntryPrice, 8);
TRADESYS_OFFSET(SystemSummary, LastTradeProfit, 16);
TRADESYS_OFFSET(SystemSummary, OpenProfit, 24);
TRADESYS_OFFSET(SystemSummary, reserved32, 32);
TRADESYS_OFFSET(SystemSummary, EntryLevel, 40);
TRADESYS_OFFSET(SystemSummary, StopIfSet, 48);
TRADESYS_OFFSET(SystemSummary, StateLetter, 56);
TRADESYS_OFFSET(SystemSummary, ReEntryFlag, 57);
TRADESYS_OFFSET(SystemSummary, StopYear, 61);
TRADESYS_OFFSET(SystemSummary, StopMonth, 65);
TRADESYS_OFFSET(SystemSummary, StopDay, 69);
TRADESYS_OFFSET(SystemSummary, Stop, 73);
TRADESYS_OFFSET(SystemSummary, StateColour, 81);
TRADESYS_OFFSET(SystemSummary, ReEntryDirection, 85);
TRADESYS_OFFSET(SystemSummary, LongReEntryLevel, 89);
TRADESYS_OFFSET(SystemSummary, ShortReEntryLevel, 97);
TRADESYS_OFFSET(SystemSummary, ShownPrice, 105);
TRADESYS_OFFSET(SystemSummary, ShownText, 113);

/* Zarvo Plus inputs and per-bar outputs; owned by the chart window, kept by InitZarvoPlus. */
typedef struct ZarvoPlusBlock {
    double ReferencePrice;
    int32_t EndDay;    /* day number (whole days since 1899-12-30); 0 = no end */
    int32_t FinishDay; /* written: the day number of the bar that ended the run */
    int32_t Mode;      /* 0 plain, 1 DDS stop, 2 parabolic */
    int32_t StartBar;
    int32_t reserved24[2];
    int32_t ExtremeBar;
    int32_t DdsStartDate; /* yyyymmdd */
    int32_t DdsEndDate;   /* yyyymmdd */
    int32_t FirstDate;    /* written: first bar date above 0 */
    double DdsEntryPrice;
    int32_t reserved56;
    char DdsSide; /* 'H' or 'L', either case */
    int32_t reserved61;
    uint8_t reserved65[4];
    double reserved69;
    double PointValue; /* written */
    double TradeEquities[20];
    int32_t TradeCount;
    int32_t SignalDay;
    float MoneyStop;
    double BarValue[TRADESYS_BLOCK_BARS];
    double OpenEquity[TRADESYS_BLOCK_BARS];
    int32_t Position[TRADESYS_BLOCK_BARS];
} ZarvoPlusBlock;
TRADESYS_STATIC_ASSERT(sizeof(ZarvoPlusBlock) == 400257, "ZarvoPlusBlock size");
TRADESYS_OFFSET(ZarvoPlusBlock, EndDay, 8);
TRADESYS_OFFSET(ZarvoPlusBlock, FinishDay, 12);
TRADESYS_OFFSET(ZarvoPlusBlock, Mode, 16);
TRADESYS_OFFSET(ZarvoPlusBlock, StartBar, 20);
TRADESYS_OFFSET(ZarvoPlusBlock, reserved24, 24);
TRADESYS_OFFSET(ZarvoPlusBlock, ExtremeBar, 32);
TRADESYS_OFFSET(ZarvoPlusBlock, DdsStartDate, 36);
TRADESYS_OFFSET(ZarvoPlusBlock, DdsEndDate, 40);
TRADESYS_OFFSET(ZarvoPlusBlock, FirstDate, 44);
TRADESYS_OFFSET(ZarvoPlusBlock, DdsEntryPrice, 48);
TRADESYS_OFFSET(ZarvoPlusBlock, reserved56, 56);
TRADESYS_OFFSET(ZarvoPlusBlock, DdsSide, 60);
TRADESYS_OFFSET(ZarvoPlusBlock, reserved61, 61);
TRADESYS_OFFSET(ZarvoPlusBlock, reserved65, 65);
TRADESYS_OFFSET(ZarvoPlusBlock, reserved69, 69);
TRADESYS_OFFSET(ZarvoPlusBlock, PointValue, 77);
TRADESYS_OFFSET(ZarvoPlusBlock, TradeEquities, 85);
TRADESYS_OFFSET(ZarvoPlusBlock, TradeCount, 245);
TRADESYS_OFFSET(ZarvoPlusBlock, SignalDay, 249);
TRADESYS_OFFSET(ZarvoPlusBlock, MoneyStop, 253);
TRADESYS_OFFSET(ZarvoPlusBlock, BarValue, 257);
TRADESYS_OFFSET(ZarvoPlusBlock, OpenEquity, 160257);
TRADESYS_OFFSET(ZarvoPlusBlock, Position, 320257);

/* Zarvo Plus state after the last bar (CloseZarvoPlus). */
typedef struct ZarvoPlusSummary {
    double PointValue;
    double SignalDate; /* TDateTime, 0 none */
    uint8_t StopChanged;
    uint8_t NewSignal;
    double Stop;
    int32_t MarketId; /* 99 unknown or untraded */
    int32_t Position;
    uint8_t reserved34[8];
    double PrevTradeEquity;
    double OpenEquity;
    uint8_t reserved58[16];
    double StopIfSet;
    uint8_t reserved82[5];
    int32_t StopYear;
    int32_t StopMonth;
    int32_t StopDay;
    double DatedStop;
    int32_t StateColour;
    uint8_t reserved111[20];
    double EntryPrice;
    char ShownText[TRADESYS_SHOWN_TEXT_LEN];
    float Factor1;
    float Factor2;
    float MoneyStop;
} ZarvoPlusSummary;
TRADESYS_STATIC_ASSERT(sizeof(ZarvoPlusSummary) == 201, "ZarvoPlusSummary size");
TRADESYS_OFFSET(ZarvoPlusSummary, SignalDate, 8);
TRADESYS_OFFSET(ZarvoPlusSummary, StopChanged, 16);
TRADESYS_OFFSET(ZarvoPlusSummary, NewSignal, 17);
TRADESYS_OFFSET(ZarvoPlusSummary, Stop, 18);
TRADESYS_OFFSET(ZarvoPlusSummary, MarketId, 26);
TRADESYS_OFFSET(ZarvoPlusSummary, Position, 30);
TRADESYS_OFFSET(ZarvoPlusSummary, reserved34, 34);
TRADESYS_OFFSET(ZarvoPlusSummary, PrevTradeEquity, 42);
TRADESYS_OFFSET(ZarvoPlusSummary, OpenEquity, 50);
TRADESYS_OFFSET(ZarvoPlusSummary, reserved58, 58);
TRADESYS_OFFSET(ZarvoPlusSummary, StopIfSet, 74);
TRADESYS_OFFSET(ZarvoPlusSummary, reserved82, 82);
TRADESYS_OFFSET(ZarvoPlusSummary, StopYear, 87);
TRADESYS_OFFSET(ZarvoPlusSummary, StopMonth, 91);
TRADESYS_OFFSET(ZarvoPlusSummary, StopDay, 95);
TRADESYS_OFFSET(ZarvoPlusSummary, DatedStop, 99);
TRADESYS_OFFSET(ZarvoPlusSummary, StateColour, 107);
TRADESYS_OFFSET(ZarvoPlusSummary, reserved111, 111);
TRADESYS_OFFSET(ZarvoPlusSummary, EntryPrice, 131);
TRADESYS_OFFSET(ZarvoPlusSummary, ShownText, 139);
TRADESYS_OFFSET(ZarvoPlusSummary, Factor1, 189);
TRADESYS_OFFSET(ZarvoPlusSummary, Factor2, 193);
TRADESYS_OFFSET(ZarvoPlusSummary, MoneyStop, 197);

#pragma pack(pop)

/* The host's rounding service: a price rounded to the current item's tick. */
typedef double (*RoundPriceCallback)(double price);

/* Results of RunTheSystem and RunZarvoPlus. */
#define TRADESYS_BAR_TAKEN 0
#define TRADESYS_RUN_ENDED (-1)   /* Zarvo Plus, DDS stop mode: the run has ended */
#define TRADESYS_BAR_REFUSED (-2) /* the bar was not taken in: the run's store is full */

/* The exports, bound by name. */
int32_t InitTheSystem(int32_t unused, const char *marketName, const char *symbol,
                      SystemResult *result);
int32_t RunTheSystem(const ReaderBar *bar, SystemResult *result);
void CloseTheSystem(SystemSummary *summary);
int32_t InitZarvoPlus(int32_t unused, const char *marketName, const char *symbol,
                      void *unusedResult, ZarvoPlusBlock *block, RoundPriceCallback round);
int32_t RunZarvoPlus(const ReaderBar *bar, const void *unusedResult, int32_t unusedBarCount);
void CloseZarvoPlus(ZarvoPlusSummary *summary);

typedef int32_t (*InitTheSystemFn)(int32_t, const char *, const char *, SystemResult *);
typedef int32_t (*RunTheSystemFn)(const ReaderBar *, SystemResult *);
typedef void (*CloseTheSystemFn)(SystemSummary *);
typedef int32_t (*InitZarvoPlusFn)(int32_t, const char *, const char *, void *, ZarvoPlusBlock *,
                                   RoundPriceCallback);
typedef int32_t (*RunZarvoPlusFn)(const ReaderBar *, const void *, int32_t);
typedef void (*CloseZarvoPlusFn)(ZarvoPlusSummary *);

/* The entry texts ("Entry = %ld ", "ReEntry = %ld ", "Entry = None ") carry a marker "%ld"
 * where the host shows the entry price in the item's integer units. They are plain texts: never
 * pass one to printf as a format. This puts `value` in place of the first "%ld" and copies every
 * other character as it stands; the text is read no further than TRADESYS_SHOWN_TEXT_LEN bytes.
 * The result in `out` is always NUL-terminated (when outSize > 0); returns its length. */
static inline size_t tradesys_shown_text(const char *text, long value, char *out, size_t outSize)
{
    size_t len = 0;
    size_t i = 0;
    int substituted = 0;
    if (out == NULL || outSize == 0)
        return 0;
    out[0] = '\0';
    if (text == NULL)
        return 0;
    while (i < TRADESYS_SHOWN_TEXT_LEN && text[i] != '\0' && len + 1 < outSize) {
        if (!substituted && i + 2 < TRADESYS_SHOWN_TEXT_LEN && text[i] == '%' &&
            text[i + 1] == 'l' && text[i + 2] == 'd') {
            char number[24];
            size_t k = 0;
            snprintf(number, sizeof number, "%ld", value);
            while (number[k] != '\0' && len + 1 < outSize)
                out[len++] = number[k++];
            i += 3;
            substituted = 1;
            continue;
        }
        out[len++] = text[i++];
    }
    out[len] = '\0';
    return len;
}

#ifdef __cplusplus
}
#endif

#endif /* VARNAK_TRADESYS_API_H */
