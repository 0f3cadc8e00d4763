/* The export interface every reader library implements and the host binds by name.
 *
 * Plain C: the host (and any other program) loads a reader with dlopen, looks each export up
 * with dlsym under the names below and calls it through the matching pointer type. Nothing but
 * these C types crosses the border: no allocation owned by the other side, no exception.
 * Returned texts live in one static buffer of the reader and must be copied before the next
 * text export of the same reader is called.
 *
 * Calling order:
 *   1. dlopen the library; dlsym every export by name (a library without ReadMaster is no
 *      reader; any other missing export leaves its slot null).
 *   2. count = ReadMaster(folder, report): lists the folder; count <= 0 means no items, and then
 *      no item export is called.
 *      The ASCII text reader takes the user's description of its files through ASCIIparams
 *      before every ReadMaster.
 *   3. For every item n in 0..count-1: GetName(n), GetSymbolA(n), GetFormat(n),
 *      GetContractMon(n), each text copied before the next call.
 *   4. Loading bars: OpenComm(folder, n); when it does not return 1, stop (no CloseComm). For
 *      the CSI reader then GetMenuLine(flag) (0 contract, 1 total volume and open interest;
 *      returns the item's conversion code as text) and GetFileName(n). Then ReadComm(&bar)
 *      while it returns 1, then CloseComm().
 *   5. Rconv(n, price) and Dconv(n, raw) at any time for an item of the current listing.
 *   6. A new ReadMaster invalidates every item number; dlclose releases the reader's tables.
 * All calls come from one thread; the report callback runs inside the call that reports. */
#ifndef VARNAK_READER_H
#define VARNAK_READER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One bar as ReadComm delivers it: 44 bytes, little-endian, no gaps. The guard lets the other
 * library headers that carry the same record stand beside this one. */
#ifndef VARNAK_READER_BAR_DEFINED
#define VARNAK_READER_BAR_DEFINED
#pragma pack(push, 1)
typedef struct ReaderBar {
    int32_t year;  /* four-digit year */
    int32_t month; /* 1 to 12 */
    int32_t day;   /* 1 to 31 */
    int32_t date;  /* year * 10000 + month * 100 + day */
    int32_t time;  /* hhmm of an intraday bar, 0 for a daily bar */
    float open;    /* prices in decimal units */
    float high;
    float low;
    float close;
    int32_t volume;       /* 0 where the data has none */
    int32_t openInterest; /* 0 where the data has none */
} ReaderBar;
#pragma pack(pop)
#endif

#ifdef __cplusplus
static_assert(sizeof(ReaderBar) == 44, "ReaderBar must be 44 bytes");
#else
_Static_assert(sizeof(ReaderBar) == 44, "ReaderBar must be 44 bytes");
#endif

/* Every price a reader hands out is a finite number below this in magnitude: a larger one (or
 * NaN) in a vendor file marks its bar as damaged. The host holds prices it reads from its own
 * files to the same bound. */
#define VARNAK_PRICE_LIMIT 1.0e9f

/* The host's error sink, handed to ReadMaster and kept by the reader; the result is ignored. */
typedef int (*ReportCallback)(const char *text);
/* The host's rounding of a price to the current item's tick (handed to other libraries). */
typedef double (*RoundPriceCallback)(double price);

/* Pointer types of the exports, one per export name. */
typedef int (*ReadMasterProc)(const char *folder, ReportCallback report);
typedef const char *(*GetMenuLineProc)(int n);
typedef const char *(*GetItemTextProc)(int item); /* GetName, GetSymbol, GetSymbolA,
                                                     GetKWSymbolA, GetContractMon, GetFormat,
                                                     GetFileName, GetLongSymbol */
typedef int (*OpenCommProc)(const char *folder, int item);
typedef int (*ReadCommProc)(ReaderBar *bar);
typedef void (*CloseCommProc)(void);
typedef int (*RconvProc)(int item, double price);
typedef double (*DconvProc)(int item, double raw);
typedef int (*ASCIIparamsProc)(int dateFormat, int extensionCode, int columnType, int symbolField,
                               int timeField, int intraday);
typedef void (*DoStartUpProc)(void);

/* Declarations of the exports themselves, seen only when a reader library is built (the host
 * binds them through the pointer types above and may have functions of the same names). */
#ifdef VARNAK_READER_LIBRARY
#define VARNAK_READER_EXPORT __attribute__((visibility("default")))
VARNAK_READER_EXPORT int ReadMaster(const char *folder, ReportCallback report);
VARNAK_READER_EXPORT const char *GetMenuLine(int n);
VARNAK_READER_EXPORT const char *GetName(int item);
VARNAK_READER_EXPORT const char *GetSymbol(int item);
VARNAK_READER_EXPORT const char *GetSymbolA(int item);
VARNAK_READER_EXPORT const char *GetKWSymbolA(int item);
VARNAK_READER_EXPORT const char *GetContractMon(int item);
VARNAK_READER_EXPORT const char *GetFormat(int item);
VARNAK_READER_EXPORT const char *GetFileName(int item);
VARNAK_READER_EXPORT int OpenComm(const char *folder, int item);
VARNAK_READER_EXPORT int ReadComm(ReaderBar *bar);
VARNAK_READER_EXPORT void CloseComm(void);
VARNAK_READER_EXPORT int Rconv(int item, double price);
VARNAK_READER_EXPORT double Dconv(int item, double raw);
VARNAK_READER_EXPORT const char *GetLongSymbol(int item);
VARNAK_READER_EXPORT int ASCIIparams(int dateFormat, int extensionCode, int columnType,
                                     int symbolField, int timeField, int intraday);
#endif

#ifdef __cplusplus
}
#endif

#endif /* VARNAK_READER_H */
