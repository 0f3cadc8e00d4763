// The damage a reader meets in a data file: the plausibility test of a bar, and the report of
// one opening that keeps the bars in rising date order and tells once what it left out.
#pragma once

#include "reader_files.h"
#include "varnak_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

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
// implausible or out of date order, whether the file ends inside a record, whether its last
// line lacks the line end the lines before it have, and whether another program cut the file
// while it was read (see Watch). The good records still make bars.
//
// Bars come out in rising order of date and time (intraday bars of one day by their times). The
// bars kept are the longest rising run that the records hold in their order; of runs as long,
// the one with the older bars. No look-ahead of a few bars can tell that run: a file of two
// blocks in the wrong order rises throughout its first block, and only its second tells which
// block to keep. So the bars of the data are held until its end (at most kHoldLimit of them) and
// decided then: a file that rises throughout is handed on as it is, any other through the
// longest run of its dates, found in one pass over them.
class DamageReport
{
  public:
    // Bars held at most before they are decided. A file of more decides each hold of this many
    // as though its data ended there.
    static constexpr std::size_t kHoldLimit = std::size_t(1) << 22;

    DamageReport() = default;
    ~DamageReport();
    DamageReport(const DamageReport &) = delete;
    DamageReport &operator=(const DamageReport &) = delete;

    // The reader's opening of its file once more, from its start and with its state as at the
    // opening (its OpenComm again): true when the file is open and ready for its first bar.
    using Reopen = bool (*)();

    // A new opening of the file at `path`: nothing seen yet. With `tellAtTheEnd` ReadInOrder
    // tells the damage through ReportMessage once the bars have ended; without it the reader
    // takes the message from Finished. With `reopen`, a file found Changed (another program
    // wrote it anew while it was read) when its data ends, before any of its bars was handed
    // on, is read again from its start (at most kRereads times), once it has stayed as it is
    // for a moment; the bars of the reading before are dropped. Called by `reopen` itself, the
    // opening goes on as it was.
    void Start(const std::string &path, bool tellAtTheEnd = true, Reopen reopen = nullptr);
    // Readings of a changed file again from its start in one opening, at most: a file that
    // keeps changing shows the bars read before its change, and the damage says it was
    // rewritten while it was read.
    static constexpr int kRereads = 3;
    // The file of this opening as the reader reads it (after Start): the host's keep-alive is
    // told how far into it the reading is, and a cut of it meanwhile is told (see Watch).
    void ReadsFrom(const InputFile &file);
    // The file of this opening (after Start), which must outlive the opening: when a read of it
    // met its end before the size it had when it was opened (another program cut it while it was
    // read), the damage says so.
    void Watch(const InputFile &file) { watched_ = &file; }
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
    // The data comes from a file that kept changing while it was read whole by other means (a
    // server's): the damage says it was rewritten while it was read (after Start).
    void RewrittenWhileRead() { rewritten_ = true; }
    // A text file's last line ends without the line end that the lines before it have: the file
    // may have been cut inside that line, and no field of it need show it.
    void LastLineUnended() { unended_ = true; }
    // A text file's last line lacks its line end and fields that the lines before it hold: it
    // was cut while it was written, and it is left out.
    void LastLineCut() { lastLineCut_ = true; }

    // A reader's ReadComm over `next`, its own reading of the next plausible bar in file order
    // (1, or 0 at the end of the data): the bars kept, in rising order, one a call; 0 once they
    // have all been handed on, and then the damage is told (see Start). Once ended, `next` is
    // not called again in this opening: the end of the data may lie before the end of the file.
    //
    // While the call reads the data the host gets a turn every kRecordsPerKeepAlive records, and
    // when it asks to stop (the program is closing) the call ends the bars at once, telling
    // nothing.
    template <class Next> int ReadInOrder(ReaderBar *out, Next next)
    {
        // The call of nearly every bar takes it from the hold: with the reading kept apart, it
        // saves and restores none of the registers the reading loop needs. A reading given as a
        // function pointer stays inline, where the pointer is known and its function inlined.
        if (cursor_ < ready_) [[likely]] {
            HandOn(out, hold_[cursor_++]);
            return 1;
        }
        if constexpr (std::is_pointer_v<Next>) {
            return ReadOn(out, next);
        } else {
            return ReadOnApart(out, next);
        }
    }

    // ReadOn out of line, for a reading of its own type.
    template <class Next> [[gnu::noinline]] int ReadOnApart(ReaderBar *out, Next next)
    {
        return ReadOn(out, next);
    }

    // ReadInOrder once the bars read have all been handed on: the next hold is read.
    template <class Next> int ReadOn(ReaderBar *out, Next next)
    {
        while (true) {
            if (cursor_ < ready_) [[likely]] {
                HandOn(out, hold_[cursor_++]);
                return 1;
            }
            if (ended_) {
                Release();
                if (tellAtTheEnd_) {
                    Finish();
                }
                return 0;
            }
            // The next hold: the data up to its end, or kHoldLimit bars of it; over records
            // known to rise, the next kBatch bars.
            count_ = cursor_ = ready_ = 0;
            std::size_t limit = kBatch;
            hold_ = batch_;
            if (order_ != Order::Rising) {
                if (held_ == nullptr && !Grow()) {
                    ended_ = true; // no memory for a hold: the data ends here
                    continue;
                }
                limit = kHoldLimit;
                hold_ = held_;
            }
            rises_ = true;
            heldAt_ = handedAt_;
            while (count_ < limit) {
                // Read into a bar of the call's own, so that its moment is taken from the
                // values just decoded rather than loaded back from the hold.
                ReaderBar bar;
                if (next(&bar) != 1) {
                    ended_ = true;
                    break;
                }
                Enter(bar);
                if (++passed_ % kRecordsPerKeepAlive == 0 && HostAsksToStop()) {
                    Abandon();
                    return 0;
                }
            }
            if (hold_ == held_) {
                // What this hold filled is what the end of the file has to give back, whatever
                // the holds after it fill.
                reached_ = std::max(reached_, count_);
            }
            if (ended_ && ReadAgain()) [[unlikely]] {
                continue; // the file from its start: the bars held are another file's
            }
            Decide();
        }
    }

    // ReadInOrder for a reader of records of `recordSize` bytes in `file`. A file of more
    // records than fill the hold's reserved part is first looked at, read in blocks of its own
    // before its first bar: each record through `moment`, a number that orders the records as the
    // moments of their bars do. When they rise throughout, as the records of nearly every vendor
    // file do, nothing need be held to the end: the bars are read a few dozen at a time into a
    // small buffer that stays in the processor's cache, and handed on from there. Any other file,
    // and a smaller one (it stays in the caches, and goes through the hold faster than the look
    // would take), goes through the hold as above. The look may take a record that `next` leaves
    // out as damaged for a bar (then it only sends the file through the hold), never the other way
    // round. A bar that does not rise all the same (the file was written between the look and the
    // reading) is left out and counted.
    // Bars handed on as they are read cannot be read again from the start of a file changed
    // meanwhile: a change is checked against the bytes read (InputFile::VerifyChanges), and
    // only one that left them as they were lets the reading go on.
    template <class Next, class Moment>
    int ReadInOrder(ReaderBar *out, Next next, InputFile &file, std::size_t recordSize,
                    Moment moment)
    {
        if (cursor_ < ready_) [[likely]] {
            HandOn(out, hold_[cursor_++]);
            return 1;
        }
        if (order_ == Order::Unknown) [[unlikely]] {
            order_ = LookAtOrder(file, recordSize, moment);
        }
        return ReadInOrder(out, next);
    }

    // At the close: the bars held back are dropped, and the damage told as by Finish.
    void Close()
    {
        Release();
        count_ = cursor_ = ready_ = 0;
        ended_ = true;
        Finish();
    }
    // At the end of the bars (or at the close): one message through ReportMessage, naming the
    // file, when anything was wrong; nothing more until the next Start.
    void Finish();
    // Whether this opening's damage has been told.
    bool Told() const { return told_; }
    // An opening of `path` that ends before its first bar because `file` is too short for its
    // header: when another program cut the file while it was read, the cut is told (as the
    // damage of an opening of its own) and true returned; else nothing is told.
    bool ToldACut(const std::string &path, const InputFile &file);
    // As Finish, but the message is handed back (empty when nothing was wrong) to a reader
    // that tells it its own way.
    std::string Finished();

    // Records a ReadInOrder call reads between two turns of the host.
    static constexpr unsigned kRecordsPerKeepAlive = 4096;

  private:
    // What the look at a file's records found: not looked at, rising throughout, or to be read
    // through the hold.
    enum class Order { Unknown, Rising, Held };

    // Apart from the reading, which it comes before once in an opening.
    template <class Moment>
    [[gnu::noinline]] Order LookAtOrder(InputFile &file, std::size_t recordSize, Moment moment)
    {
        const long long size = file.Size();
        if (recordSize == 0 || size < 0 ||
            (size - file.Offset()) / (long long)recordSize <= (long long)kKeptHold) {
            return Order::Held;
        }
        // Read in blocks, not mapped: another program may cut the file meanwhile (see FileTail).
        FileTail tail(file, recordSize);
        int64_t last = INT64_MIN;
        std::size_t looked = 0, records = 0;
        while (const unsigned char *record = tail.Next(&records)) {
            for (const unsigned char *end = record + records * recordSize; record != end;
                 record += recordSize) {
                const int64_t at = moment(record);
                if (at <= last) {
                    return Order::Held;
                }
                last = at;
            }
            // A look over a very large file still gives the host its turns.
            const std::size_t before = looked;
            looked += records;
            if (before >> 16 != looked >> 16 && HostAsksToStop()) {
                return Order::Held;
            }
        }
        if (tail.Failed()) {
            return Order::Held;
        }
        file.VerifyChanges();
        return Order::Rising;
    }

    // The data has ended: when the file was Changed meanwhile, whether it is read again from
    // its start (see Start), the hold dropped; else the damage tells the rewrite.
    [[gnu::noinline]] bool ReadAgain();
    // Until the file under the path stays as it is for a few milliseconds, at most a quarter
    // of a second: an updater writes its file in blocks.
    void Settle() const;

    // The host's keep-alive (VarnakReaderKeepAlive, found by name in the host), given how far
    // into the file the reading is (0 to 1, or -1 when that is not known): whether the host
    // asks the reading to stop. False without such a host.
    bool HostAsksToStop() const;
    // The reading ends here at the host's request: no bar more, and no message.
    void Abandon();

    // A bar just read joins the hold field by field: its fields are still in registers, and a
    // block copy would load them back from where they were just stored, which stalls.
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
    // A bar of the hold, long since written, goes to the caller in three 16-byte moves (the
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
    // The bar `next` read joins the hold, unless it can never be kept: not later than the last
    // bar kept of the holds before (only after a hold of kHoldLimit bars), or of the same moment
    // as the bar held before it (which stands in for it in any rising run).
    void Enter(const ReaderBar &bar)
    {
        const int64_t at = MomentOf(bar);
        if (at <= heldAt_) [[unlikely]] {
            // Over records known to rise, such a bar comes only from a file changed since.
            if (at == heldAt_ || at <= handedAt_ || order_ == Order::Rising) {
                ++outOfOrder_;
                return;
            }
            rises_ = false;
        }
        Place(hold_[count_], bar);
        ++count_;
        heldAt_ = at;
    }
    // The hold is decided: the bars kept move to its front, ready_ of them, in file order.
    void Decide();
    // The hold's memory: kHoldLimit bars and a length for each, reserved at once in huge pages
    // (so that a file of a million bars costs a few dozen page faults, not thousands), and
    // filled only as far as a file's bars reach; false when there is no memory for it.
    bool Grow();
    // At the end of the bars: what a much larger file than a common one filled is given back.
    void Release();
    static constexpr std::size_t kKeptHold = std::size_t(1) << 17;

    std::string path_;
    int64_t bad_ = 0;
    int64_t outOfOrder_ = 0;
    bool truncated_ = false;
    bool unended_ = false;
    bool lastLineCut_ = false;
    bool open_ = false;
    bool told_ = false;
    bool tellAtTheEnd_ = true;
    bool ended_ = false; // the reader's data has ended in this opening
    Reopen reopen_ = nullptr;
    int rereads_ = 0;
    bool reopening_ = false; // inside reopen_: the reader's Start goes on with this opening
    bool handedAny_ = false; // bars of this opening have been handed on
    bool rewritten_ = false; // the file changed while it was read, and was not read again
    Order order_ = Order::Unknown;
    unsigned passed_ = 0; // records read in this opening, for the host's turns

    // The hold: the bars read, in file order; after Decide the ready_ bars kept, cursor_ the
    // next to hand on.
    ReaderBar *held_ = nullptr;
    static constexpr std::size_t kBatch = 64;
    ReaderBar batch_[kBatch];     // the hold over records known to rise
    ReaderBar *hold_ = batch_;    // the hold of this opening: held_ or batch_
    uint32_t *lengths_ = nullptr; // while a hold is decided: the longest run from each bar
    std::size_t capacity_ = 0, count_ = 0, ready_ = 0, cursor_ = 0;
    std::size_t reached_ = 0;      // bars of the hold's memory that a file has filled
    bool rises_ = true;            // every bar of the hold is later than the one before it
    int64_t heldAt_ = INT64_MIN;   // the moment of the bar held last
    int64_t handedAt_ = INT64_MIN; // the moment of the last bar kept of the holds before
    const InputFile *file_ = nullptr;
    long long fileSize_ = -1;
    const InputFile *watched_ = nullptr;
};

// What a reader's OpenComm was called with, kept for its opening once more (the damage
// report's Reopen).
struct Opening {
    std::string folder;
    int item = -1;
    void Keep(const char *given, int n)
    {
        if (given != folder.c_str()) {
            folder = given != nullptr ? given : "";
        }
        item = n;
    }
};

// Records one ReadComm call passes over (empty, marked or undated) before it takes the data as
// damaged and ends the bars with a read error: a file of nothing but such records must not
// keep the host waiting.
constexpr int kMaxSkippedRecords = 100000;

} // namespace varnak::readers
