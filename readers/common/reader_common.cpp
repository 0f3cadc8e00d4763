#include "reader_common.h"
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
ReportCallback g_report = nullptr;
}

extern "C" void SetReportCallback(ReportCallback report)
{
    g_report = report;
}

extern "C" void ReportMessage(const char *format, ...)
{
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
    if (g_report != nullptr) {
        g_report(text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

extern "C" void ReportDataError(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    using HostMessageBox = int (*)(const char *, const char *);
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

void DamageReport::Start(const std::string &path, bool tellAtTheEnd)
{
    path_ = path;
    bad_ = 0;
    outOfOrder_ = 0;
    truncated_ = false;
    open_ = true;
    told_ = false;
    tellAtTheEnd_ = tellAtTheEnd;
    ended_ = false;
    head_ = count_ = 0;
    entered_ = fallAt_ = 0;
    handedAt_ = INT64_MIN;
    file_ = nullptr;
    fileSize_ = -1;
}

void DamageReport::ReadsFrom(const InputFile &file)
{
    file_ = &file;
    fileSize_ = FileSize(path_);
}

bool DamageReport::HostAsksToStop() const
{
    using HostKeepAlive = int (*)(double);
    static const auto keepAlive =
        reinterpret_cast<HostKeepAlive>(dlsym(RTLD_DEFAULT, "VarnakReaderKeepAlive"));
    if (keepAlive == nullptr) {
        return false;
    }
    double done = -1;
    if (file_ != nullptr && file_->IsOpen() && fileSize_ > 0) {
        done = std::min(1.0, double(file_->Offset()) / double(fileSize_));
    }
    return keepAlive(done) != 0;
}

void DamageReport::Abandon()
{
    ended_ = true;
    count_ = 0;
    open_ = false;
    told_ = true; // nothing is to be told of a reading the host has given up
}

bool DamageReport::FrontBeginsALongestRun() const
{
    const int64_t front = at_[head_];
    // A front below every later bar that can still be kept begins a longest run: any run of the
    // others can be led by it.
    int64_t least = INT64_MAX;
    for (unsigned k = 1; k < count_; ++k) {
        const int64_t at = at_[(head_ + k) & kMask];
        least = at > handedAt_ && at < least ? at : least;
    }
    if (front < least) {
        return true;
    }
    // The longest rising runs of the later bars, of those above the bar handed on last (without
    // the front) and of those above the front (after it): the least last moment of a run of
    // each length, so that a bar extends the longest run it lies above.
    int64_t without[kLookAhead], after[kLookAhead];
    unsigned lengthWithout = 0, lengthAfter = 0;
    for (unsigned k = 1; k < count_; ++k) {
        const int64_t at = at_[(head_ + k) & kMask];
        if (at <= handedAt_) {
            continue;
        }
        const unsigned w =
            unsigned(std::lower_bound(without, without + lengthWithout, at) - without);
        without[w] = at;
        lengthWithout += w == lengthWithout;
        if (at > front) {
            const unsigned a = unsigned(std::lower_bound(after, after + lengthAfter, at) - after);
            after[a] = at;
            lengthAfter += a == lengthAfter;
        }
    }
    return lengthAfter + 1 >= lengthWithout;
}

void DamageReport::Finish()
{
    const std::string text = Finished();
    if (!text.empty()) {
        ReportText(text.c_str());
    }
}

std::string DamageReport::Finished()
{
    if (!open_) {
        return {};
    }
    open_ = false;
    const int64_t leftOut = bad_ + outOfOrder_;
    if (leftOut == 0 && !truncated_) {
        return {};
    }
    std::string text = "Damaged data: ";
    if (leftOut > 0) {
        text += std::to_string(leftOut) + (leftOut == 1 ? " record" : " records") + " left out (";
        if (bad_ > 0) {
            text += "no calendar date, a price that is no finite number, ";
            text += outOfOrder_ > 0 ? "a high below the low, or a date out of order"
                                    : "or a high below the low";
        } else {
            text += "a date out of order";
        }
        text += ")";
    }
    if (truncated_) {
        text += leftOut > 0 ? ", and the file ends inside a record"
                            : "the file ends inside a record; its last bytes were left out";
    }
    // The whole text: the file's name must not be cut however long its path is.
    text += "\n" + path_;
    told_ = true;
    return text;
}

bool EndsWithSeparator(const std::string &folder)
{
    return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

std::string FolderPath(const std::string &folder)
{
    std::string path = folder;
    while (path.size() > 1 && EndsWithSeparator(path)) {
        path.pop_back();
    }
    if (path.empty()) {
        return ".";
    }
    return path == "\\" ? "/" : path;
}

std::string JoinPath(const std::string &folder, const std::string &name)
{
    std::string base = folder;
    while (base.size() > 1 && EndsWithSeparator(base)) {
        base.pop_back();
    }
    if (base.empty()) {
        return name;
    }
    if (base == "/" || base == "\\") {
        return "/" + name;
    }
    return base + "/" + name;
}

bool IsRegularFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

long long FileSize(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? (long long)info.st_size : -1;
}

std::string FindFileNoCase(const std::string &folder, const std::string &name)
{
    const std::string exact = JoinPath(folder, name);
    if (IsRegularFile(exact)) {
        return exact;
    }
    DIR *dir = ::opendir(FolderPath(folder).c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string best;
    while (const dirent *entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0) {
            continue;
        }
        const std::string candidate = JoinPath(folder, entry->d_name);
        // Of several spellings take the smallest in byte order, so the choice is stable.
        if (IsRegularFile(candidate) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    ::closedir(dir);
    return best;
}

std::vector<std::string> ListRegularFiles(const std::string &folder, std::size_t limit,
                                          bool *truncated)
{
    std::vector<std::string> names;
    if (truncated != nullptr) {
        *truncated = false;
    }
    DIR *dir = ::opendir(FolderPath(folder).c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' &&
            (entry->d_name[1] == '\0' || (entry->d_name[1] == '.' && entry->d_name[2] == '\0'))) {
            continue;
        }
        if (IsRegularFile(JoinPath(folder, entry->d_name))) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    if (names.size() > limit) {
        names.resize(limit);
        if (truncated != nullptr) {
            *truncated = true;
        }
    }
    return names;
}

namespace
{
bool IsFolder(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

std::string FindFolderNoCase(const std::string &folder, const std::string &name)
{
    const std::string exact = JoinPath(folder, name);
    if (IsFolder(exact)) {
        return exact;
    }
    DIR *dir = ::opendir(FolderPath(folder).c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string best;
    while (const dirent *entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0) {
            continue;
        }
        const std::string candidate = JoinPath(folder, entry->d_name);
        if (IsFolder(candidate) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    ::closedir(dir);
    return best;
}

std::string FindPathNoCase(const std::string &folder, const std::string &relative)
{
    std::string base = folder;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = relative.find_first_of("/\\", from);
        if (slash == std::string::npos) {
            return FindFileNoCase(base, relative.substr(from));
        }
        base = FindFolderNoCase(base, relative.substr(from, slash - from));
        if (base.empty()) {
            return {};
        }
        from = slash + 1;
    }
}

bool HasExtension(const std::string &name, const char *extension)
{
    const std::size_t n = std::strlen(extension);
    return name.size() > n && name[name.size() - n - 1] == '.' &&
           ::strcasecmp(name.c_str() + name.size() - n, extension) == 0;
}

std::string ProgramFolder()
{
    using HostFolder = const char *(*)();
    std::string folder;
    if (void *symbol = dlsym(RTLD_DEFAULT, "VarnakProgramFolder")) {
        const char *text = reinterpret_cast<HostFolder>(symbol)();
        folder = text != nullptr ? text : "";
    } else {
        char path[4096];
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) {
            folder.assign(path, std::size_t(n));
            folder.erase(folder.find_last_of('/') + 1);
        }
    }
    if (!folder.empty() && !EndsWithSeparator(folder)) {
        folder += '/';
    }
    return folder;
}

bool InputFile::Open(const std::string &path)
{
    Close();
    notRegular_ = false;
    // Vendor files are only ever read: read-only media must work. Only a regular file is data:
    // a FIFO would block the opening (hence O_NONBLOCK), a device or a folder would be read
    // without end or fail on every read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        notRegular_ = true;
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    buffer_ = std::make_unique<unsigned char[]>(kBlock);
    next_ = end_ = buffer_.get();
    endOffset_ = 0;
    failed_ = false;
    return true;
}

void InputFile::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.reset();
    next_ = end_ = nullptr;
    endOffset_ = 0;
    failed_ = false;
}

void InputFile::Fill(std::size_t size)
{
    const std::size_t kept = std::size_t(end_ - next_);
    std::memmove(buffer_.get(), next_, kept);
    next_ = buffer_.get();
    end_ = next_ + kept;
    while (std::size_t(end_ - next_) < size && !failed_) {
        const ssize_t n = ::read(fd_, end_, kBlock - std::size_t(end_ - next_));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed_ = true;
        } else if (n == 0) {
            break;
        } else {
            end_ += n;
            endOffset_ += n;
        }
    }
}

std::size_t InputFile::ReadSlow(unsigned char *data, std::size_t size)
{
    if (fd_ < 0) {
        return 0;
    }
    std::size_t done = 0;
    while (done < size) {
        if (next_ == end_) {
            Fill(std::min(size - done, kBlock));
            if (next_ == end_) {
                break; // the end of the file, or a read error
            }
        }
        const std::size_t n = std::min(size - done, std::size_t(end_ - next_));
        std::memcpy(data + done, next_, n);
        next_ += n;
        done += n;
    }
    return done;
}

const unsigned char *InputFile::NextSlow(std::size_t size, std::size_t *left)
{
    if (fd_ >= 0 && size <= kBlock) {
        Fill(size);
        if (std::size_t(end_ - next_) >= size) {
            const unsigned char *record = next_;
            next_ += size;
            return record;
        }
    }
    *left = std::size_t(end_ - next_);
    next_ = end_;
    return nullptr;
}

bool InputFile::Seek(long long offset)
{
    if (fd_ < 0 || offset < 0) {
        return false;
    }
    // A move inside the bytes already read costs no system call.
    const long long start = endOffset_ - (end_ - buffer_.get());
    if (offset >= start && offset <= endOffset_) {
        next_ = buffer_.get() + (offset - start);
        return true;
    }
    if (::lseek(fd_, off_t(offset), SEEK_SET) < 0) {
        return false;
    }
    next_ = end_ = buffer_.get();
    endOffset_ = offset;
    return true;
}

bool InputFile::ReadAll(std::string &out, std::size_t limit)
{
    out.clear();
    char chunk[4096];
    while (out.size() < limit) {
        const std::size_t n = Read(chunk, std::min(sizeof chunk, limit - out.size()));
        out.append(chunk, n);
        if (n < sizeof chunk) {
            break;
        }
    }
    return !Failed();
}

bool WriteNewFile(const std::string &path, const std::string &data)
{
    std::FILE *file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace varnak::readers
