// The damage a reader meets in a data file: the plausibility test of a bar, and the report of
// one opening that keeps the bars in rising date order and tells once what it left out.
#pragma once

#include "reader_files.h"
#include "varnak_reader.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace varnak::readers
{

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

} // namespace varnak::readers
