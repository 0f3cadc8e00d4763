/*
 * The export interface of the turning-point library ZarvoDll.so.
 *
 * The host loads ZarvoDll.so from its program folder, binds the four exports below by name and
 * hands in caller-owned point arrays of ZARVO_POINT_RECORDS records each. Nothing but plain C
 * types crosses this border; the library never throws.
 *
 * Call sequence of a chart repaint, per shown term ("LNG", then "MDM", then "IMT"):
 *   1. copy the projection horizon into record 0 of the term's array (the Date member of
 *      record 0 is PointArrayHeader.ProjectionHorizon);
 *   2. r = ZarvoTPS(term, array, fileNo, code, inverted, rotationFolder, report);
 *   3. when r >= 1: count = ZLoop(array) is the index of the first record not written;
 *      records 1 .. count-1 are points, record 0 holds the header fields;
 *      when r < 1 the term's files are missing or damaged: do not call ZLoop.
 * put_iv may be called between such sequences (it uses the folder and the inverted flag of the
 * latest ZarvoTPS). get_iv reloads the inversion marks of the current term; the host need not
 * call it.
 *
 * All records are packed and little-endian.
 */
#ifndef VARNAK_ZARVO_API_H
#define VARNAK_ZARVO_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZARVO_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#include <stdbool.h>
#define ZARVO_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Records per point array (record 0 is the header, points are records 1 to 4999). */
#define ZARVO_POINT_RECORDS 5000

/* Term numbers of put_iv and the term names of ZarvoTPS. */
#define ZARVO_TERM_IMT 0
#define ZARVO_TERM_MDM 1
#define ZARVO_TERM_LNG 2
#define ZARVO_TERM_SHT 3

/* A short-term request copies at most this many bytes into the array (the size of an array of
 * ZARVO_POINT_RECORDS ImtPoint records), the closing blank included. */
#define ZARVO_SHT_CAPACITY (ZARVO_POINT_RECORDS * 36)

/* The host's error sink: shows the text and returns the box's result, which the library ignores.
 * The same shape as the readers' ReportCallback. */
typedef int (*ReportCallback)(const char *text);

#pragma pack(push, 1)

/* The first 16 bytes of record 0 of every point array. */
typedef struct PointArrayHeader {
    double ProjectionHorizon; /* TDateTime, written by the host before ZarvoTPS */
    int32_t RowCount;         /* written by ZLoop */
    int32_t TermAR;           /* written by ZLoop */
} PointArrayHeader;

typedef struct ImtPoint {
    double Date; /* TDateTime of the point (a whole day) */
    int32_t Row; /* term-table row, counted from 1 */
    int32_t Strength;
    int32_t Percent2;
    int32_t Percent3;
    int32_t Percent4;
    int32_t Sign;          /* +1 high, -1 low, 0 none */
    int32_t PointToRecord; /* the host's map from series point to record */
} ImtPoint;

typedef struct MdmPoint {
    double Date;
    int32_t Row;
    int32_t Strength;
    double StdDev2Start;
    double StdDev2End;
    double StdDevStart;
    double StdDevEnd;
    int32_t Sign;
    int32_t PointToRecord;
} MdmPoint;

typedef struct LngPoint {
    double Date;
    int32_t Row;
    int32_t Strength;
    double StdDev2Start;
    double StdDev2End;
    double StdDevStart;
    double StdDevEnd;
    int32_t Sign;
    int32_t LngVariant; /* record 0 only: 1 months, 2 weeks; points leave it unwritten */
    int32_t PointToRecord;
} LngPoint;

/* One record of an inversion (DX) file. */
typedef struct InversionMark {
    double Date;  /* TDateTime */
    int32_t Sign; /* +1 high, -1 low, 0 only in the end mark dated 2199-12-31 */
} InversionMark;

#pragma pack(pop)

ZARVO_STATIC_ASSERT(sizeof(PointArrayHeader) == 16, "PointArrayHeader is 16 bytes");
ZARVO_STATIC_ASSERT(offsetof(PointArrayHeader, RowCount) == 8, "RowCount at 8");
ZARVO_STATIC_ASSERT(offsetof(PointArrayHeader, TermAR) == 12, "TermAR at 12");

ZARVO_STATIC_ASSERT(sizeof(ImtPoint) == 36, "ImtPoint is 36 bytes");
ZARVO_STATIC_ASSERT(offsetof(ImtPoint, Row) == 8, "ImtPoint.Row at 8");
ZARVO_STATIC_ASSERT(offsetof(ImtPoint, Strength) == 12, "ImtPoint.Strength at 12");
ZARVO_STATIC_ASSERT(offsetof(ImtPoint, Percent2) == 16, "ImtPoint.Percent2 at 16");
ZARVO_STATIC_ASSERT(offsetof(ImtPoint, Percent3) == 20, "ImtPoint.Percent3 at 20");
ZARVO_STATIC_ASSERT(offsetof(ImtPoint, Percent4) == 24, "ImtPoint.Percent4 at 24");
ZARVO_STATIC_ASSERT(offsetof(ImtPoint, Sign) == 28, "ImtPoint.Sign at 28");
ZARVO_STATIC_ASSERT(offsetof(ImtPoint, PointToRecord) == 32, "ImtPoint.PointToRecord at 32");

ZARVO_STATIC_ASSERT(sizeof(MdmPoint) == 56, "MdmPoint is 56 bytes");
ZARVO_STATIC_ASSERT(offsetof(MdmPoint, Row) == 8, "MdmPoint.Row at 8");
ZARVO_STATIC_ASSERT(offsetof(MdmPoint, Strength) == 12, "MdmPoint.Strength at 12");
ZARVO_STATIC_ASSERT(offsetof(MdmPoint, StdDev2Start) == 16, "MdmPoint.StdDev2Start at 16");
ZARVO_STATIC_ASSERT(offsetof(MdmPoint, StdDev2End) == 24, "MdmPoint.StdDev2End at 24");
ZARVO_STATIC_ASSERT(offsetof(MdmPoint, StdDevStart) == 32, "MdmPoint.StdDevStart at 32");
ZARVO_STATIC_ASSERT(offsetof(MdmPoint, StdDevEnd) == 40, "MdmPoint.StdDevEnd at 40");
ZARVO_STATIC_ASSERT(offsetof(MdmPoint, Sign) == 48, "MdmPoint.Sign at 48");
ZARVO_STATIC_ASSERT(offsetof(MdmPoint, PointToRecord) == 52, "MdmPoint.PointToRecord at 52");

ZARVO_STATIC_ASSERT(sizeof(LngPoint) == 60, "LngPoint is 60 bytes");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, Row) == 8, "LngPoint.Row at 8");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, Strength) == 12, "LngPoint.Strength at 12");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, StdDev2Start) == 16, "LngPoint.StdDev2Start at 16");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, StdDev2End) == 24, "LngPoint.StdDev2End at 24");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, StdDevStart) == 32, "LngPoint.StdDevStart at 32");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, StdDevEnd) == 40, "LngPoint.StdDevEnd at 40");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, Sign) == 48, "LngPoint.Sign at 48");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, LngVariant) == 52, "LngPoint.LngVariant at 52");
ZARVO_STATIC_ASSERT(offsetof(LngPoint, PointToRecord) == 56, "LngPoint.PointToRecord at 56");

ZARVO_STATIC_ASSERT(sizeof(InversionMark) == 12, "InversionMark is 12 bytes");
ZARVO_STATIC_ASSERT(offsetof(InversionMark, Sign) == 8, "InversionMark.Sign at 8");

/*
 * term: "IMT", "MDM", "LNG" or "SHT" (case matters). pointArray: the term's array with the
 * horizon in record 0. fileNo: market file number (100 or more: stock group). code: market code,
 * part of the inversion file name. inverted: non-zero when the chart shows prices upside down.
 * folder: the rotation folder with its trailing separator. report: error sink or NULL.
 * Returns 1 on success, -1 when the term's tables are missing or damaged or the term is unknown,
 * -2 when the short-term file is missing.
 */
int ZarvoTPS(const char *term, void *pointArray, int fileNo, const char *code, char inverted,
             const char *folder, ReportCallback report);

/* Writes the points of the latest ZarvoTPS into pointArray; returns the index of the first
 * record not written (1 when none). Never writes past record ZARVO_POINT_RECORDS - 1. */
int ZLoop(void *pointArray);

/* dir < 0 sets the point on date to a high, dir > 0 to a low, dir 0 clears every mark of the
 * term and code. row is not used. Every mark the file holds is kept. Returns false when the
 * inversion file could not be written (or removed), or when it was too large or damaged to be
 * read whole, so that it is left as it was; true otherwise. */
bool put_iv(int term, int dir, int row, double date, int fileNo, const char *code);

/* Reloads the inversion marks of the current term and code. */
void get_iv(void);

typedef int (*ZarvoTPSFn)(const char *, void *, int, const char *, char, const char *,
                          ReportCallback);
typedef int (*ZLoopFn)(void *);
typedef bool (*PutIvFn)(int, int, int, double, int, const char *);
typedef void (*GetIvFn)(void);

/*
 * Provided by the host program, not by the library: the library's own message boxes ("ZARVO
 * COMM TP FILES ...") go to this function when the running program exports it (an executable
 * linked with exported symbols), with caption NULL for the default caption. Without it the text
 * goes to standard error, so the library also works inside a plain program.
 */
int VarnakLibraryMessageBox(const char *text, const char *caption);

#ifdef __cplusplus
}
#endif

#endif
