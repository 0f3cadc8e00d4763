#include "reader_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace varnak::readers
{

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

namespace
{
// The entry of `folder` named `name` in any case that `fits`: the exact spelling first, else of
// several spellings the smallest in byte order, so the choice is stable.
template <typename Fits>
std::string FindNoCase(const std::string &folder, const std::string &name, Fits fits)
{
    const std::string exact = JoinPath(folder, name);
    if (fits(exact)) {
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
        if (fits(candidate) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    ::closedir(dir);
    return best;
}

bool IsFolder(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

std::string FindFileNoCase(const std::string &folder, const std::string &name)
{
    return FindNoCase(folder, name, IsRegularFile);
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

std::string FindFolderNoCase(const std::string &folder, const std::string &name)
{
    return FindNoCase(folder, name, IsFolder);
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

namespace
{
long long Nanoseconds(const struct timespec &t)
{
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Whether another change of the file could leave its times as `info` shows them: its last change
// lies within the grain of the file system's times, which is the clock's tick on most (its
// times carry nanoseconds, though they step by the tick), and up to two seconds on one of whole
// seconds. Such a file is watched through the kernel's notices of writes as well.
bool JustChanged(const struct stat &info)
{
    struct timespec now, tick;
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 ||
        ::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) {
        return true;
    }
    const bool wholeSeconds = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0;
    const long long grain = wholeSeconds ? 3000000000LL : 2 * Nanoseconds(tick) + 1000000;
    const long long last = std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
    return Nanoseconds(now) - last < grain;
}

// The kernel's notices of writes (inotify) to the files a reader opened just after they were
// changed: one instance for the library, made at the first such file and kept (closing one
// waits for the kernel), each file's writes counted under its watch. Without notices (a limit
// reached, a file system that gives none) a file is looked at by its times and size alone.
class WriteNotices
{
  public:
    WriteNotices() = default;
    WriteNotices(const WriteNotices &) = delete;
    WriteNotices &operator=(const WriteNotices &) = delete;
    ~WriteNotices()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A watch of the open file `fileFd` (its inode, whatever its name is now); -1 when none.
    int Watch(int fileFd)
    {
        if (fd_ < 0 && !failed_) {
            fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            failed_ = fd_ < 0;
        }
        if (fd_ < 0) {
            return -1;
        }
        char path[40];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fileFd);
        const int wd = ::inotify_add_watch(fd_, path, IN_MODIFY);
        if (wd < 0) {
            return -1;
        }
        for (Watched &w : watched_) {
            if (w.wd == wd) {
                ++w.users; // the same file, open twice
                return wd;
            }
        }
        watched_.push_back({wd, 1, 0});
        return wd;
    }
    void Unwatch(int wd)
    {
        for (std::size_t k = 0; k < watched_.size(); ++k) {
            if (watched_[k].wd == wd && --watched_[k].users == 0) {
                ::inotify_rm_watch(fd_, wd);
                watched_.erase(watched_.begin() + std::ptrdiff_t(k));
                return;
            }
        }
    }
    // The writes told of the watched file so far.
    unsigned long long Writes(int wd)
    {
        alignas(struct inotify_event) char events[4096];
        ssize_t n;
        while ((n = ::read(fd_, events, sizeof events)) > 0) {
            for (const char *at = events; at < events + n;) {
                struct inotify_event event;
                std::memcpy(&event, at, sizeof event);
                for (Watched &w : watched_) {
                    // Notices lost to a full queue count as a write to every file.
                    w.writes += (event.mask & IN_Q_OVERFLOW) != 0 ||
                                (w.wd == event.wd && (event.mask & IN_MODIFY) != 0);
                }
                at += sizeof event + event.len;
            }
        }
        for (const Watched &w : watched_) {
            if (w.wd == wd) {
                return w.writes;
            }
        }
        return 0;
    }

  private:
    struct Watched {
        int wd, users;
        unsigned long long writes;
    };
    int fd_ = -1;
    bool failed_ = false;
    std::vector<Watched> watched_;
};

WriteNotices &Notices()
{
    static WriteNotices notices;
    return notices;
}

// The fingerprint of the bytes of file offsets [from, to) at `bytes`: the words at the offsets
// of multiples of 64 wholly inside, each mixed with its offset.
uint64_t SampleSum(const unsigned char *bytes, long long from, long long to)
{
    uint64_t sum = 0;
    for (long long at = (from + 63) / 64 * 64; at + 8 <= to; at += 64) {
        uint64_t word;
        std::memcpy(&word, bytes + (at - from), sizeof word);
        word = (word ^ uint64_t(at)) * 0x9E3779B97F4A7C15u;
        sum += word ^ (word >> 29);
    }
    return sum;
}

// Fingerprint checks in one opening at most: a file that keeps changing is read on no longer.
constexpr int kVerifications = 8;
} // namespace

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
    if (JustChanged(info)) {
        // The file as it is once it is watched: a write after this look is told of.
        notice_ = Notices().Watch(fd);
        if (notice_ >= 0) {
            notices_ = Notices().Writes(notice_);
            ::fstat(fd, &info);
        }
    }
    Take(info);
    openedSize_ = (long long)info.st_size;
    cut_ = false;
    changed_ = false;
    whole_ = false;
    taken_ = 0;
    prints_.clear();
    printing_ = false;
    verifications_ = 0;
    buffer_ = std::make_unique<unsigned char[]>(kBlock);
    next_ = end_ = buffer_.get();
    endOffset_ = 0;
    failed_ = false;
    return true;
}

void InputFile::Close()
{
    if (fd_ >= 0) {
        LookAgain();
        if (notice_ >= 0) {
            Notices().Unwatch(notice_);
            notice_ = -1;
        }
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.reset();
    next_ = end_ = nullptr;
    endOffset_ = 0;
    failed_ = false;
}

void InputFile::Take(const struct stat &info) const
{
    size_ = (long long)info.st_size;
    modified_[0] = info.st_mtim.tv_sec;
    modified_[1] = info.st_mtim.tv_nsec;
    changedAt_[0] = info.st_ctim.tv_sec;
    changedAt_[1] = info.st_ctim.tv_nsec;
    links_ = info.st_nlink;
    if (notice_ >= 0) {
        notices_ = Notices().Writes(notice_);
    }
}

bool InputFile::Differs(const struct stat &info) const
{
    if (notice_ >= 0 && Notices().Writes(notice_) != notices_) {
        return true;
    }
    // The change time alone moves with a rename over the file (which drops its links) as with
    // a write that put its modification time back (an update keeping its source's times).
    return (long long)info.st_size != size_ || info.st_mtim.tv_sec != modified_[0] ||
           info.st_mtim.tv_nsec != modified_[1] ||
           ((info.st_ctim.tv_sec != changedAt_[0] || info.st_ctim.tv_nsec != changedAt_[1]) &&
            info.st_nlink == links_);
}

bool InputFile::Survives(const struct stat &info) const
{
    if (++verifications_ > kVerifications) {
        return false;
    }
    if (taken_ == 0) {
        // Nothing read yet: the file as it is now is the one read.
        Take(info);
        return true;
    }
    if (!printing_) {
        return false;
    }
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t room = 0;
    for (const Print &p : prints_) {
        if (p.to > (long long)info.st_size) {
            continue; // cut off since: the cut is told as such
        }
        const std::size_t size = std::size_t(p.to - p.from);
        if (size > room) {
            room = std::max(size, std::size_t(kBlock));
            bytes = std::make_unique<unsigned char[]>(room);
        }
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd_, bytes.get() + got, size - got, off_t(p.from) + got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            got += std::size_t(n);
        }
        if (SampleSum(bytes.get(), p.from, p.to) != p.sum) {
            return false;
        }
    }
    Take(info);
    return true;
}

void InputFile::Fingerprint(long long from, long long to)
{
    if (printing_ && to > from) {
        const unsigned char *bytes = end_ - (endOffset_ - from);
        prints_.push_back({from, to, SampleSum(bytes, from, to)});
    }
}

void InputFile::VerifyChanges()
{
    if (fd_ < 0 || printing_) {
        return;
    }
    printing_ = true;
    prints_.clear();
    Fingerprint(endOffset_ - (end_ - buffer_.get()), endOffset_);
}

bool InputFile::LookAgain() const
{
    struct stat info;
    if (fd_ >= 0 && !changed_ && !whole_ && ::fstat(fd_, &info) == 0 && Differs(info) &&
        !Survives(info)) {
        changed_ = true;
    }
    return changed_;
}

void InputFile::Fill(std::size_t size)
{
    const std::size_t kept = std::size_t(end_ - next_);
    std::memmove(buffer_.get(), next_, kept);
    next_ = buffer_.get();
    end_ = next_ + kept;
    while (std::size_t(end_ - next_) < size && !failed_ && !changed_) {
        BeforeRead(fd_, endOffset_, kBlock - std::size_t(end_ - next_));
        const ssize_t n = ::read(fd_, end_, kBlock - std::size_t(end_ - next_));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed_ = true;
            break;
        }
        if (n > 0) {
            AfterRead(fd_, endOffset_, end_, std::size_t(n));
        } else if (endOffset_ >= size_ && endOffset_ >= openedSize_) {
            // The end of the file as it was taken last, every byte before it read before any
            // change: the file was read whole, whatever is done to it from now on.
            whole_ = true;
            break;
        }
        // The file as it is after the read: written since the last look, the read may hold
        // another file's bytes, and it is dropped. When the bytes read before it are still the
        // file's (or there are none), it is made again, of the file as it is now.
        struct stat info;
        const bool looked = ::fstat(fd_, &info) == 0;
        if (looked && Differs(info)) {
            if (Survives(info) && ::lseek(fd_, off_t(endOffset_), SEEK_SET) >= 0) {
                continue;
            }
            changed_ = true;
            break;
        }
        if (n == 0) {
            // The end of the file: before the size it had when it was opened only when another
            // program has cut it since.
            cut_ = cut_ || endOffset_ < openedSize_;
            break;
        }
        end_ += n;
        endOffset_ += n;
        taken_ += n;
        // A read racing another program's cut can copy the zeroed tail of the page at the
        // file's new end: only what the file still holds after the read is kept. The next
        // read then meets the new end, and tells the cut, only when the bytes asked for
        // reach beyond it: a cut of bytes read ahead and never asked for costs nothing.
        const long long extra = looked && (long long)info.st_size < endOffset_
                                    ? std::min(endOffset_ - (long long)info.st_size, (long long)n)
                                    : 0;
        if (extra > 0) {
            end_ -= extra;
            endOffset_ -= extra;
            // The next read starts at the new end, where a file written anew goes on.
            if (::lseek(fd_, off_t(endOffset_), SEEK_SET) < 0) {
                failed_ = true;
            }
        }
        Fingerprint(endOffset_ - (n - extra), endOffset_);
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

long long InputFile::Size() const
{
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        return -1;
    }
    cut_ = cut_ || (long long)info.st_size < openedSize_;
    return (long long)info.st_size;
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
    // The fingerprints hold one run of the file from its start: a reading that moves about in
    // it cannot check a change against them.
    printing_ = false;
    prints_.clear();
    whole_ = false;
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

void BeforeRead(int fd, long long offset, std::size_t size)
{
    using HostLook = void (*)(int, long long, std::size_t);
    static const auto look = reinterpret_cast<HostLook>(dlsym(RTLD_DEFAULT, "VarnakReaderReads"));
    if (look != nullptr) [[unlikely]] {
        look(fd, offset, size);
    }
}

void AfterRead(int fd, long long offset, unsigned char *got, std::size_t size)
{
    using HostLook = void (*)(int, long long, unsigned char *, std::size_t);
    static const auto look = reinterpret_cast<HostLook>(dlsym(RTLD_DEFAULT, "VarnakReaderHasRead"));
    if (look != nullptr) [[unlikely]] {
        look(fd, offset, got, size);
    }
}

FileTail::FileTail(const InputFile &file, std::size_t recordSize)
{
    struct stat info;
    const int fd = file.Descriptor();
    if (fd < 0 || recordSize == 0 || recordSize > kBlock || ::fstat(fd, &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        failed_ = true;
        return;
    }
    fd_ = fd;
    file_ = &file;
    recordSize_ = recordSize;
    blockBytes_ = kBlock / recordSize * recordSize;
    at_ = file.Offset();
    end_ = (long long)info.st_size;
}

const unsigned char *FileTail::Next(std::size_t *records)
{
    *records = 0;
    if (fd_ < 0 || end_ - at_ < (long long)recordSize_) {
        return nullptr;
    }
    if (buffer_ == nullptr) {
        buffer_.reset(new unsigned char[blockBytes_]);
    }
    const std::size_t want = std::size_t(std::min<long long>((long long)blockBytes_, end_ - at_));
    std::size_t got = 0;
    while (got < want) {
        BeforeRead(fd_, at_ + (long long)got, want - got);
        const ssize_t n = ::pread(fd_, buffer_.get() + got, want - got, off_t(at_ + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A read error, or the end of a file cut since the look began: the look ends here.
            failed_ = n < 0;
            end_ = at_ + (long long)got;
            break;
        }
        AfterRead(fd_, at_ + (long long)got, buffer_.get() + got, std::size_t(n));
        got += std::size_t(n);
    }
    struct stat info;
    const bool looked = ::fstat(fd_, &info) == 0;
    // A file written since it was opened: the look ends, and the file is Changed, to be read
    // again from its start before any of its bars is handed on.
    if (looked && file_->Differs(info)) {
        file_->changed_ = true;
        failed_ = true;
        end_ = at_;
        return nullptr;
    }
    // As in InputFile: what a read racing a cut copied from beyond the new end is not a record.
    const long long extra =
        looked && (long long)info.st_size < at_ + (long long)got
            ? std::min(at_ + (long long)got - (long long)info.st_size, (long long)got)
            : 0;
    if (extra > 0) {
        got -= std::size_t(extra);
        end_ = at_ + (long long)got;
    }
    at_ += (long long)got;
    *records = got / recordSize_;
    return *records > 0 ? buffer_.get() : nullptr;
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
