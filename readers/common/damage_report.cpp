#include "damage_report.h"
#include "reader_common.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <vector>

namespace varnak::readers
{

void DamageReport::Start(const std::string &path, bool tellAtTheEnd, Reopen reopen)
{
    path_ = path;
    if (reopening_) {
        return;
    }
    reopen_ = reopen;
    rereads_ = 0;
    handedAny_ = false;
    rewritten_ = false;
    bad_ = 0;
    outOfOrder_ = 0;
    truncated_ = false;
    unended_ = false;
    lastLineCut_ = false;
    open_ = true;
    told_ = false;
    tellAtTheEnd_ = tellAtTheEnd;
    ended_ = false;
    order_ = Order::Unknown;
    passed_ = 0;
    count_ = ready_ = cursor_ = 0;
    handedAt_ = INT64_MIN;
    file_ = nullptr;
    fileSize_ = -1;
    watched_ = nullptr;
}

void DamageReport::ReadsFrom(const InputFile &file)
{
    file_ = &file;
    fileSize_ = file.Size();
    watched_ = &file;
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
    Release();
    count_ = ready_ = cursor_ = 0;
    open_ = false;
    told_ = true; // nothing is to be told of a reading the host has given up
}

namespace
{
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// The hold's memory: kHoldLimit bars, then a length for each, whole huge pages.
constexpr std::size_t kLengthsAt =
    (DamageReport::kHoldLimit * sizeof(ReaderBar) + kHugePage - 1) / kHugePage * kHugePage;
constexpr std::size_t kHoldBytes =
    kLengthsAt +
    (DamageReport::kHoldLimit * sizeof(uint32_t) + kHugePage - 1) / kHugePage * kHugePage;
} // namespace

DamageReport::~DamageReport()
{
    if (held_ != nullptr) {
        ::munmap(held_, kHoldBytes);
    }
}

bool DamageReport::Grow()
{
    if (held_ != nullptr) {
        return false; // the hold is as large as it gets
    }
    // Address space only, on a huge-page boundary: the pages are there once they are written.
    void *area = ::mmap(nullptr, kHoldBytes + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) {
        return false;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > at) {
        ::munmap(area, aligned - at);
    }
    ::munmap(reinterpret_cast<void *>(aligned + kHoldBytes), at + kHugePage - aligned);
    void *hold = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(hold, kHoldBytes, MADV_HUGEPAGE);
#endif
    held_ = static_cast<ReaderBar *>(hold);
    lengths_ = reinterpret_cast<uint32_t *>(static_cast<unsigned char *>(hold) + kLengthsAt);
    capacity_ = kHoldLimit;
    return true;
}

void DamageReport::Release()
{
    reached_ = std::max(reached_, count_); // a hold the host stopped halfway
    // The pages of a common file's hold are kept for the next opening; those a much larger file
    // filled are given back (they read as zeros when next written).
    if (held_ == nullptr || reached_ <= kKeptHold) {
        return;
    }
    const std::size_t kept =
        (kKeptHold * sizeof(ReaderBar) + kHugePage - 1) / kHugePage * kHugePage;
    ::madvise(reinterpret_cast<unsigned char *>(held_) + kept, kHoldBytes - kept, MADV_DONTNEED);
    reached_ = kKeptHold;
}

void DamageReport::Decide()
{
    cursor_ = 0;
    if (rises_ || count_ < 2) {
        ready_ = count_;
    } else {
        // From the last bar back: the length of the longest rising run that begins with each
        // bar, through the latest first moment of a run of each length among the bars after it
        // (negated, so that the list rises and a binary search finds the place of a bar).
        uint32_t *const length = lengths_;
        std::vector<int64_t> firsts;
        // Inside a rising run the place is the one after the place of the bar after it: tried
        // first, so that most bars of a damaged file need no search.
        std::size_t place = 0;
        for (std::size_t i = count_; i-- > 0;) {
            const int64_t negated = -MomentOf(hold_[i]);
            const std::size_t n = firsts.size();
            const std::size_t next = place + 1;
            if (next <= n && firsts[place] < negated && (next == n || negated <= firsts[next])) {
                place = next;
            } else {
                place = std::size_t(std::lower_bound(firsts.begin(), firsts.end(), negated) -
                                    firsts.begin());
            }
            length[i] = uint32_t(place) + 1;
            if (place == n) {
                firsts.push_back(negated);
            } else {
                firsts[place] = negated;
            }
        }
        // The run itself, oldest bar first: at each step the first bar that begins a run as
        // long as the rest must be and lies above the bar taken before, so that of runs as long
        // the one with the older bars is kept. The bars kept move to the front of the hold.
        std::size_t need = firsts.size(), kept = 0;
        int64_t last = handedAt_;
        for (std::size_t i = 0; i < count_ && need > 0; ++i) {
            const int64_t at = MomentOf(hold_[i]);
            if (length[i] == need && at > last) {
                if (kept != i) {
                    hold_[kept] = hold_[i];
                }
                ++kept;
                last = at;
                --need;
            }
        }
        outOfOrder_ += int64_t(count_ - kept);
        ready_ = kept;
    }
    if (ready_ > 0) {
        handedAt_ = MomentOf(hold_[ready_ - 1]);
        handedAny_ = true;
    }
}

bool DamageReport::ReadAgain()
{
    if (watched_ == nullptr || !watched_->LookAgain()) {
        return false;
    }
    if (handedAny_ || reopen_ == nullptr || rereads_ >= kRereads) {
        rewritten_ = true;
        return false;
    }
    ++rereads_;
    Settle();
    // The reader's own messages of its opening are not told: a file that cannot be opened as
    // it was is told as rewritten, with the bars of the reading before.
    reopening_ = true;
    HushReports(true);
    const bool reopened = reopen_();
    HushReports(false);
    reopening_ = false;
    if (!reopened) {
        rewritten_ = true;
        return false;
    }
    bad_ = outOfOrder_ = 0;
    truncated_ = unended_ = lastLineCut_ = false;
    count_ = cursor_ = ready_ = 0;
    heldAt_ = handedAt_ = INT64_MIN;
    rises_ = true;
    ended_ = false;
    // Through the hold: the look at the file's order was of the file as it was.
    order_ = Order::Held;
    return true;
}

void DamageReport::Settle() const
{
    const auto look = [this](struct stat &info) { return ::stat(path_.c_str(), &info) == 0; };
    const auto same = [](const struct stat &a, const struct stat &b) {
        return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
               a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    };
    struct stat before;
    bool was = look(before);
    for (int k = 0; k < 50; ++k) {
        const struct timespec pause = {0, 5000000};
        ::nanosleep(&pause, nullptr);
        struct stat now;
        const bool is = look(now);
        if (is == was && (!is || same(now, before))) {
            return;
        }
        before = now;
        was = is;
    }
}

bool DamageReport::ToldACut(const std::string &path, const InputFile &file)
{
    if (reopening_) {
        return true; // told, if need be, as the rewrite of the opening that reads again
    }
    if (!file.Cut()) {
        return false;
    }
    Start(path);
    Watch(file);
    Close();
    return true;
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
    if (rewritten_) {
        // What else the reading met came of the change (a record or line cut at its place), not
        // of the file: the next opening tells the file's own damage.
        told_ = true;
        return "Damaged data: the file was rewritten while it was read (another program wrote it "
               "anew); the bars after the change are missing\n" +
               path_;
    }
    const int64_t leftOut = bad_ + outOfOrder_;
    const bool cut = watched_ != nullptr && watched_->Cut();
    if (leftOut == 0 && !truncated_ && !unended_ && !lastLineCut_ && !cut) {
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
    if (unended_) {
        text += leftOut > 0 || truncated_ ? ", and " : "";
        text += "the file's last line ends without a line end and may be cut";
    }
    if (lastLineCut_) {
        text += leftOut > 0 || truncated_ || unended_ ? ", and " : "";
        text += "the file's last line is cut short (it ends without a line end before the fields "
                "the lines above it hold); it was left out";
    }
    if (cut) {
        text += leftOut > 0 || truncated_ || unended_ || lastLineCut_ ? ", and " : "";
        text += "the file got shorter while it was read (another program may be writing it "
                "anew); the bars after the cut are missing";
    }
    // The whole text: the file's name must not be cut however long its path is.
    text += "\n" + path_;
    told_ = true;
    return text;
}

} // namespace varnak::readers
