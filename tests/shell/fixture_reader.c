/* A reader library for the host's tests: three fixed items whose texts hit the edges of the item
   line columns, the ASCII options recorded as they arrive, and prices in quarter units.
   FIXTURE_NO_READMASTER builds a library that lacks ReadMaster. */
#include <math.h>
#include <stdio.h>
#include <string.h>

typedef int (*ReportCallback)(const char *text);

static char g_text[256];
static int g_ascii[6] = {-1, -1, -1, -1, -1, -1};
static int g_asciiCalls = 0;

static const char *const kNames[] = {"A Name Of Twenty-Five Chr", "Gold", "Blank Tail"};
static const char *const kSymbols[] = {"LONGSYMB", "GC", "   "};
static const char *const kFormats[] = {"D", "W", " "};
static const char *const kMonths[] = {"", "12/02", "  "};

static const char *Text(const char *s)
{
    snprintf(g_text, sizeof g_text, "%s", s);
    return g_text;
}

static int Valid(int item)
{
    return item >= 0 && item < 3;
}

#ifndef FIXTURE_NO_READMASTER
int ReadMaster(const char *folder, ReportCallback report)
{
    if (folder == NULL || strstr(folder, "empty") != NULL) {
        if (report)
            report("No records found");
        return 0;
    }
    return 3;
}
#endif

const char *GetMenuLine(int n)
{
    (void)n;
    return Text("3");
}
const char *GetName(int item)
{
    return Text(Valid(item) ? kNames[item] : "");
}
const char *GetSymbolA(int item)
{
    return Text(Valid(item) ? kSymbols[item] : "");
}
const char *GetFormat(int item)
{
    return Text(Valid(item) ? kFormats[item] : "");
}
const char *GetContractMon(int item)
{
    return Text(Valid(item) ? kMonths[item] : "");
}
const char *GetFileName(int item)
{
    return Text(Valid(item) ? "FILE.AC9" : "");
}
const char *GetLongSymbol(int item)
{
    return Text(Valid(item) ? "LONGSYMBOL" : "");
}
int ASCIIparams(int a, int b, int c, int d, int e, int f)
{
    g_ascii[0] = a;
    g_ascii[1] = b;
    g_ascii[2] = c;
    g_ascii[3] = d;
    g_ascii[4] = e;
    g_ascii[5] = f;
    ++g_asciiCalls;
    return 1;
}
int OpenComm(const char *folder, int item)
{
    (void)folder;
    return Valid(item);
}
int ReadComm(void *bar)
{
    (void)bar;
    return 0;
}
void CloseComm(void) {}
int Rconv(int item, double price)
{
    (void)item;
    return (int)lround(price * 4.0);
}
double Dconv(int item, double raw)
{
    (void)item;
    return raw / 4.0;
}

/* For the tests: the last ASCII options and how often they were given. */
const int *FixtureAsciiArgs(void)
{
    return g_ascii;
}
int FixtureAsciiCalls(void)
{
    return g_asciiCalls;
}
