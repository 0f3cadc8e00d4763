/*
 * Carries the readers' messages to the host and does their calendar, float and text conversions.
 * Each message is dropped while the hush flag is on, and otherwise goes to the installed callback
 * or, without one, to standard error; a data error tries the host's message box first. Dates pass
 * through a day count in both directions.
 */
#include "reader_common.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace
{
ReportCallback g_report = nullptr;
bool g_hushed = false;
} // namespace

void varnak::readers::HushReports(bool on)
{
    g_hushed = on;
}

extern "C" void SetReportCallback(ReportCallback report)
{
    g_report = report;
}

extern "C" void ReportMessage(const char *format, ...)
{
    if (g_hushed) {
        return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (g_report != nullptr) {
        g_report(text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

extern "C" void ReportText(const char *text)
{
    if (g_hushed) {
        return;
    }
    if (g_report != nullptr) {
        g_report(text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

extern "C" void ReportDataError(const char *format, ...)
{
    if (g_hushed) {
        return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    using HostMessageBox = int (*)(const char *, const char *);
    // Looked up by name at run time, so the library also loads into a host that lacks the
    // function.
    if (void *symbol = dlsym(RTLD_DEFAULT, "VarnakLibraryMessageBox")) {
        reinterpret_cast<HostMessageBox>(symbol)(text, "Data Error");
    } else if (g_report != nullptr) {
        g_report(text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

namespace varnak::readers
{

int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // Years start in March, so the leap day comes last and month lengths follow one formula.
    // 1970-01-01 counts as day 306 of year 1969, and the sum below comes to 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

int32_t CivilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives 145999
    // / 365 = 399; without the last term it would give 400, a year too many.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return int32_t((yoe + era * 400 + (m <= 2)) * 10000 + m * 100 + d);
}

void DayDates::Convert(int64_t days)
{
    date_ = CivilFromDays(days);
    year_ = date_ / 10000;
    month_ = date_ / 100 % 100;
    day_ = date_ % 100;
    // Stepped on only inside the years that cannot reach the ends of the int32 date.
    known_ = year_ >= 1 && year_ <= 9999;
}

void FloatToMbf(float value, unsigned char *b)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    if (exponent == 0 || exponent + 2 > 0xFF) {
        std::memset(b, 0, 4); // zero, denormals and what MBF cannot hold
        return;
    }
    // MBF keeps the sign below the exponent byte, which is two higher than in IEEE: -1.0f,
    // exponent 127, becomes 00 00 80 81.
    b[0] = bits & 0xFF;
    b[1] = (bits >> 8) & 0xFF;
    b[2] = ((bits >> 16) & 0x7F) | ((bits >> 24) & 0x80);
    b[3] = uint8_t(exponent + 2);
}

void TrimTrailing(char *text, int width)
{
    if (width < 1) {
        return;
    }
    int p = width - 1;
    while (p > 0 && (text[p] == '\0' || text[p] == ' ')) {
        --p;
    }
    if (text[p] == '\0' || text[p] == ' ') {
        text[p] = '\0';
    } else if (p + 1 < width) {
        // A field filled to its last character gets no NUL, which would fall outside its width.
        text[p + 1] = '\0';
    }
}

const char *FormatText(char *buffer, std::size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return buffer;
}

} // namespace varnak::readers
