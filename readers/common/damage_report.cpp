#include "damage_report.h"
#include "reader_common.h"

#include <algorithm>
#include <dlfcn.h>

namespace varnak::readers
{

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

} // namespace varnak::readers
