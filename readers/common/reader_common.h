// Helpers every reader library carries: linked statically into each, never exported.
#pragma once

#include "varnak_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
// Stores the host's callback (null: messages go to standard error).
void SetReportCallback(ReportCallback report);
// Formats the message into a 256-byte buffer (a longer text is cut) and hands it to the host's
// callback, or writes it to standard error when no callback is installed.
void ReportMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A text handed to the host's callback (or standard error) as it stands, whatever its length.
void ReportText(const char *text);
// A message box of the library's own, captioned "Data Error": shown through the host's
// VarnakLibraryMessageBox when the host has one, else handed to the report callback (or
// standard error) like any other message.
void ReportDataError(const char *format, ...) __attribute__((format(printf, 1, 2)));
}

namespace varnak::readers
{

// A Microsoft Binary Format single (b[3] the exponent byte) as an IEEE float. Inline: several
// of every record's fields are such numbers.
inline float MbfToFloat(const unsigned char *b)
{
    if (b[3] < 3) {
        return 0.0f;
    }
    const uint32_t bits = (uint32_t(b[2] & 0x80) << 24) | (uint32_t(b[3] - 2) << 23) |
                          (uint32_t(b[2] & 0x7F) << 16) | (uint32_t(b[1]) << 8) | b[0];
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// The inverse, for the programs that write vendor files; values MBF cannot hold give 0.
void FloatToMbf(float value, unsigned char *bytes);

// The civil calendar through day counts from 1970-01-01: the count of a date, and a count back
// to a yyyymmdd date.
int64_t DaysFromCivil(int64_t y, int m, int d);
int32_t CivilFromDays(int64_t z);

// CivilFromDays over the day counts of a file's records as they come: a count up to a week after
// the one before is stepped on in the calendar, any other is converted anew.
class DayDates
{
  public:
    int32_t operator()(int64_t days)
    {
        const int64_t step = days - days_;
        if (known_ && step >= 0 && step <= 7) {
            if (step > 0) {
                StepOn(int(step));
            }
        } else {
            Convert(days);
        }
        days_ = days;
        return date_;
    }
    // The same, and the date's year, month and day.
    int32_t operator()(int64_t days, int &year, int &month, int &day)
    {
        const int32_t date = (*this)(days);
        year = year_;
        month = month_;
        day = day_;
        return date;
    }

  private:
    void Convert(int64_t days);
    // Inline: a file's records step on by a day or a few on nearly every record.
    void StepOn(int step)
    {
        day_ += step;
        // No month is shorter than 28 days: only past the 28th can the month end.
        if (day_ > 28) {
            static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const bool leap = year_ % 4 == 0 && (year_ % 100 != 0 || year_ % 400 == 0);
            const int inMonth = days[month_ - 1] + (month_ == 2 && leap ? 1 : 0);
            if (day_ > inMonth) {
                day_ -= inMonth;
                if (++month_ > 12) {
                    month_ = 1;
                    ++year_;
                }
            }
        }
        date_ = year_ * 10000 + month_ * 100 + day_;
        known_ = year_ <= 9999;
    }
    int64_t days_ = 0;
    int32_t date_ = 0;
    int year_ = 0, month_ = 0, day_ = 0;
    bool known_ = false; // whether date_ is the date of days_ and can be stepped on
};

// Cuts trailing blanks and NULs of a field of `width` characters (an all-blank field becomes
// the empty text).
void TrimTrailing(char *text, int width);

// Formats into a reader's static text buffer and returns it.
const char *FormatText(char *buffer, std::size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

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

// Vendor folders copied from Windows come in any letter case and with or without a trailing
// separator.
std::string JoinPath(const std::string &folder, const std::string &name);
// The path of the regular file `name` inside `folder`, matched without regard to case (an exact
// match wins); empty when there is none.
std::string FindFileNoCase(const std::string &folder, const std::string &name);
// The folder as the file system takes it: without a trailing separator, "." for the empty text.
std::string FolderPath(const std::string &folder);
// Whether `folder` ends with a path separator ('/' or the Windows '\').
bool EndsWithSeparator(const std::string &folder);

// The names of the regular files (links to regular files included) directly inside `folder`,
// in byte order, so that a listing does not depend on the file system's order; at most `limit`
// names (the rest are left out, and `truncated` says so when given).
std::vector<std::string> ListRegularFiles(const std::string &folder, std::size_t limit,
                                          bool *truncated = nullptr);
// The path of `relative` ("A/AAPL.NDX": folders and then a file) inside `folder`, every part
// matched without regard to case (an exact match wins); empty when there is no regular file.
std::string FindPathNoCase(const std::string &folder, const std::string &relative);
// The folder `name` inside `folder`, matched without regard to case; empty when there is none.
std::string FindFolderNoCase(const std::string &folder, const std::string &name);
// Whether `name` ends with "." and `extension`, without regard to case.
bool HasExtension(const std::string &name, const char *extension);

// Whether `path` is a regular file (or a link to one), and its size in bytes (-1: none).
bool IsRegularFile(const std::string &path);
long long FileSize(const std::string &path);

// The program's own folder with a trailing separator: the host's (VarnakProgramFolder, found
// by name in the host) or else the folder of the running executable.
std::string ProgramFolder();

// A data file opened read-only and read in large blocks through a buffer of its own: a record
// is copied out of the buffer (Read) or looked at in place (Next), with no call into the C
// library per record.
class InputFile
{
  public:
    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Opens a regular file; false when there is none at `path` or it is no regular file.
    bool Open(const std::string &path);
    // Whether the last Open failed because `path` is something other than a regular file (a
    // folder, a device, a FIFO): the reader reports that as a read error, not as a missing file.
    bool NotRegular() const { return notRegular_; }
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Bytes read, fewer than `size` only at the end of the file or on a read error.
    std::size_t Read(void *data, std::size_t size)
    {
        if (std::size_t(end_ - next_) >= size) {
            std::memcpy(data, next_, size);
            next_ += size;
            return size;
        }
        return ReadSlow(static_cast<unsigned char *>(data), size);
    }
    // The next `size` bytes (at most kBlock) in place, valid until the next call on the file;
    // null when fewer are left (at the end of the file or on a read error), and then `*left` is
    // how many there were. Either way the bytes are passed.
    const unsigned char *Next(std::size_t size, std::size_t *left)
    {
        if (std::size_t(end_ - next_) >= size) {
            const unsigned char *record = next_;
            next_ += size;
            return record;
        }
        return NextSlow(size, left);
    }
    // Moves to byte `offset` of the file; false when the file is not open or the move fails.
    bool Seek(long long offset);
    // The file offset of the next byte a Read or Next takes.
    long long Offset() const { return endOffset_ - (end_ - next_); }
    bool Failed() const { return fd_ >= 0 && failed_; }
    // The whole rest of the file, at most `limit` bytes; false on a read error.
    bool ReadAll(std::string &out, std::size_t limit);

    static constexpr std::size_t kBlock = 1 << 16;

  private:
    std::size_t ReadSlow(unsigned char *data, std::size_t size);
    const unsigned char *NextSlow(std::size_t size, std::size_t *left);
    // Moves the unread bytes to the front of the buffer and reads behind them until `size` are
    // there, the file ends or a read fails.
    void Fill(std::size_t size);

    int fd_ = -1;
    std::unique_ptr<unsigned char[]> buffer_;
    unsigned char *next_ = nullptr; // the unread bytes of the buffer: next_ up to end_
    unsigned char *end_ = nullptr;
    long long endOffset_ = 0; // the file offset of end_
    bool failed_ = false;
    bool notRegular_ = false;
};

// Whether a bar can stand for a trading day: its date is a calendar date of the years 1850 to
// 2100, its four prices are finite numbers below a billion in size, and its high is not below
// its low. Damaged vendor files give dates like 2114-37-00, prices like 2.1e9 or NaN. Inline:
// every bar of every file passes it.
inline bool PlausibleBar(const ReaderBar &bar)
{
    // The longest month of each number, with no day in the months past 12.
    static constexpr unsigned char days[16] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The split fields must be a calendar date and the date field their yyyymmdd: tested on
    // the fields, so that no division is needed (with the month and day in range, the date is
    // their yyyymmdd exactly when it splits into them).
    const int y = bar.year, m = bar.month, d = bar.day;
    // Tested all at once, each range as one unsigned comparison.
    const bool inRange = (unsigned(y) - 1850u <= 250u) & (unsigned(m) - 1u < 12u) &
                         (unsigned(d) - 1u < days[(unsigned(m) - 1u) & 15u]);
    if (!inRange) {
        return false;
    }
    if (m == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) {
        return false;
    }
    if (bar.date != y * 10000 + m * 100 + d) {
        return false;
    }
    // NaN, infinite or out of all proportion: compared as magnitudes, so that NaN fails. The
    // four prices are compared side by side.
    typedef float Four __attribute__((vector_size(16)));
    typedef int FourBits __attribute__((vector_size(16)));
    const Four prices = {bar.open, bar.high, bar.low, bar.close};
    const Four limit = {VARNAK_PRICE_LIMIT, VARNAK_PRICE_LIMIT, VARNAK_PRICE_LIMIT,
                        VARNAK_PRICE_LIMIT};
    const FourBits inside = (prices < limit) & (prices > -limit);
    uint64_t halves[2];
    std::memcpy(halves, &inside, sizeof halves);
    return (halves[0] & halves[1]) == ~uint64_t(0) && !(bar.high < bar.low);
}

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

// The damage met in the data file of one opening, told once: how many records were left out as
// implausible or out of date order, and whether the file ends inside a record. The good records
// still make bars.
//
// Bars come out in rising order of date and time (intraday bars of one day by their times). The
// bars kept are the longest rising run that the records hold in their order, found through a
// look-ahead of kLookAhead bars: a bar is handed on only once the bars after it in the window
// have been seen, and a bar the window shows to be out of line (one record dated 2072 among 2026
// bars, a few records dated years back, the second of two records of one day) is left out and
// counted, whatever comes before or after it. A run of up to kLookAhead / 2 - 1 stray records
// is always told from the good bars around it.
class DamageReport
{
  public:
    static constexpr unsigned kLookAhead = 128;

    // A new opening of the file at `path`: nothing seen yet. With `tellAtTheEnd` ReadInOrder
    // tells the damage through ReportMessage once the bars have ended; without it the reader
    // takes the message from Finished.
    void Start(const std::string &path, bool tellAtTheEnd = true);
    // The file of this opening as the reader reads it (after Start): the host's keep-alive is
    // told how far into it the reading is.
    void ReadsFrom(const InputFile &file);
    // Whether the bar is plausible; an implausible one is counted.
    bool Check(const ReaderBar &bar)
    {
        if (PlausibleBar(bar)) {
            return true;
        }
        ++bad_;
        return false;
    }
    // A record damaged beyond making a bar of it, counted like an implausible one.
    void Bad() { ++bad_; }
    // The file ends inside a record: its last bytes were no whole record.
    void EndsInsideARecord() { truncated_ = true; }

    // A reader's ReadComm over `next`, its own reading of the next plausible bar in file order
    // (1, or 0 at the end of the data): the bars kept, in rising order, one a call; 0 once they
    // have all been handed on, and then the damage is told (see Start). Once ended, `next` is
    // not called again in this opening: the end of the data may lie before the end of the file.
    //
    // A file can hold millions of records out of order (its years repeated): while the call
    // passes over them the host gets a turn every kRecordsPerKeepAlive records, and when it asks
    // to stop (the program is closing) the call ends the bars at once, telling nothing.
    template <class Next> int ReadInOrder(ReaderBar *out, Next next)
    {
        unsigned passed = 0;
        while (true) {
            if (count_ == kLookAhead || (ended_ && count_ > 0)) {
                if (TakeFront(out)) {
                    return 1;
                }
                continue;
            }
            if (ended_) {
                if (tellAtTheEnd_) {
                    Finish();
                }
                return 0;
            }
            // Read into a bar of the call's own, so that its moment is taken from the values
            // just decoded rather than loaded back from the window.
            ReaderBar bar;
            if (next(&bar) != 1) {
                ended_ = true;
                continue;
            }
            Enter(bar);
            if (++passed % kRecordsPerKeepAlive == 0 && HostAsksToStop()) {
                Abandon();
                return 0;
            }
        }
    }

    // At the close: the bars held back are dropped, and the damage told as by Finish.
    void Close()
    {
        count_ = 0;
        ended_ = true;
        Finish();
    }
    // At the end of the bars (or at the close): one message through ReportMessage, naming the
    // file, when anything was wrong; nothing more until the next Start.
    void Finish();
    // Whether this opening's damage has been told.
    bool Told() const { return told_; }
    // As Finish, but the message is handed back (empty when nothing was wrong) to a reader
    // that tells it its own way.
    std::string Finished();

    // Records a ReadInOrder call passes over between two turns of the host.
    static constexpr unsigned kRecordsPerKeepAlive = 4096;

  private:
    // The host's keep-alive (VarnakReaderKeepAlive, found by name in the host), given how far
    // into the file the reading is (0 to 1, or -1 when that is not known): whether the host
    // asks the reading to stop. False without such a host.
    bool HostAsksToStop() const;
    // The reading ends here at the host's request: no bar more, and no message.
    void Abandon();
    static constexpr unsigned kMask = kLookAhead - 1;
    static_assert((kLookAhead & kMask) == 0, "the window is a ring of a power of two");

    // A bar just read joins the window field by field: its fields are still in registers, and
    // a block copy would load them back from where they were just stored, which stalls.
    static void Place(ReaderBar &to, const ReaderBar &bar)
    {
        to.year = bar.year;
        to.month = bar.month;
        to.day = bar.day;
        to.date = bar.date;
        to.time = bar.time;
        to.open = bar.open;
        to.high = bar.high;
        to.low = bar.low;
        to.close = bar.close;
        to.volume = bar.volume;
        to.openInterest = bar.openInterest;
    }
    // A bar of the window, long since written, goes to the caller in three 16-byte moves (the
    // last overlapping the second). Spelt out, so that no copy routine is called for it.
    static void HandOn(ReaderBar *out, const ReaderBar &bar)
    {
        typedef int32_t Block __attribute__((vector_size(16), aligned(1), may_alias));
        const unsigned char *from = reinterpret_cast<const unsigned char *>(&bar);
        unsigned char *to = reinterpret_cast<unsigned char *>(out);
        const Block a = *reinterpret_cast<const Block *>(from);
        const Block b = *reinterpret_cast<const Block *>(from + 16);
        const Block c = *reinterpret_cast<const Block *>(from + 28);
        *reinterpret_cast<Block *>(to) = a;
        *reinterpret_cast<Block *>(to + 16) = b;
        *reinterpret_cast<Block *>(to + 28) = c;
    }
    // Date and time as one number that rises with both: the time (hhmm, 0 for a daily bar)
    // stays far inside the gap between two dates.
    static int64_t MomentOf(const ReaderBar &bar)
    {
        return int64_t(bar.date) * (int64_t(1) << 32) + int64_t(bar.time);
    }
    // The bar `next` wrote into the free slot joins the window, unless it can never be kept:
    // not later than the bar handed on last, or of the same moment as the bar before it (which
    // stands in for it in any rising run).
    void Enter(const ReaderBar &bar)
    {
        const unsigned slot = (head_ + count_) & kMask;
        const int64_t at = MomentOf(bar);
        if (at <= handedAt_) {
            ++outOfOrder_;
            return;
        }
        if (count_ > 0) {
            const int64_t before = at_[(slot - 1) & kMask];
            if (at <= before) {
                if (at == before) {
                    ++outOfOrder_;
                    return;
                }
                fallAt_ = entered_;
            }
        }
        Place(window_[slot], bar);
        at_[slot] = at;
        ++count_;
        ++entered_;
    }
    // The oldest bar of the window leaves it: handed on in `out` (true) or left out.
    bool TakeFront(ReaderBar *out)
    {
        const unsigned front = head_;
        const int64_t at = at_[front];
        // While the window rises throughout, its oldest bar begins the longest run.
        const bool rises = fallAt_ <= entered_ - count_;
        const bool keep = at > handedAt_ && (rises || FrontBeginsALongestRun());
        head_ = (head_ + 1) & kMask;
        --count_;
        if (!keep) {
            ++outOfOrder_;
            return false;
        }
        handedAt_ = at;
        HandOn(out, window_[front]);
        return true;
    }
    // Whether a longest rising run of the window's bars later than the bar handed on last can
    // begin with the window's oldest bar; of runs as long, the one with the older bars wins.
    bool FrontBeginsALongestRun() const;

    std::string path_;
    int64_t bad_ = 0;
    int64_t outOfOrder_ = 0;
    bool truncated_ = false;
    bool open_ = false;
    bool told_ = false;
    bool tellAtTheEnd_ = true;
    bool ended_ = false; // the reader's data has ended in this opening

    // The look-ahead: a ring of bars in file order, head_ the oldest, with their moments.
    ReaderBar window_[kLookAhead];
    int64_t at_[kLookAhead];
    unsigned head_ = 0, count_ = 0;
    uint64_t entered_ = 0; // bars that joined the window in this opening
    uint64_t fallAt_ = 0;  // the number of the last bar that joined below the one before
    int64_t handedAt_ = 0; // the moment of the bar handed on last
    const InputFile *file_ = nullptr;
    long long fileSize_ = -1;
};

// Records one ReadComm call passes over (empty, marked or undated) before it takes the data as
// damaged and ends the bars with a read error: a file of nothing but such records must not
// keep the host waiting.
constexpr int kMaxSkippedRecords = 100000;

// Creates `path` (which must not exist yet) holding exactly `data`; on any failure the partial
// file is removed and false is returned.
bool WriteNewFile(const std::string &path, const std::string &data);

} // namespace varnak::readers
