#include "reader_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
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
    openedSize_ = (long long)info.st_size;
    cut_ = false;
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

namespace
{
// Of the `got` bytes just read up to `end`, those beyond the file's size now.
long long BeyondTheEnd(int fd, long long end, long long got)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || (long long)info.st_size >= end) {
        return 0;
    }
    return std::min(end - (long long)info.st_size, got);
}
} // namespace

void InputFile::Fill(std::size_t size)
{
    const std::size_t kept = std::size_t(end_ - next_);
    std::memmove(buffer_.get(), next_, kept);
    next_ = buffer_.get();
    end_ = next_ + kept;
    while (std::size_t(end_ - next_) < size && !failed_) {
        BeforeRead(fd_, endOffset_, kBlock - std::size_t(end_ - next_));
        const ssize_t n = ::read(fd_, end_, kBlock - std::size_t(end_ - next_));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed_ = true;
        } else if (n == 0) {
            // The end of the file: before the size it had when it was opened only when another
            // program has cut it since.
            cut_ = cut_ || endOffset_ < openedSize_;
            break;
        } else {
            AfterRead(fd_, endOffset_, end_, std::size_t(n));
            end_ += n;
            endOffset_ += n;
            // A read racing another program's cut can copy the zeroed tail of the page at the
            // file's new end: only what the file still holds after the read is kept. The next
            // read then meets the new end, and tells the cut, only when the bytes asked for
            // reach beyond it: a cut of bytes read ahead and never asked for costs nothing.
            const long long extra = BeyondTheEnd(fd_, endOffset_, n);
            if (extra > 0) {
                end_ -= extra;
                endOffset_ -= extra;
                // The next read starts at the new end, where a file written anew goes on.
                if (::lseek(fd_, off_t(endOffset_), SEEK_SET) < 0) {
                    failed_ = true;
                }
            }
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
    // As in InputFile: what a read racing a cut copied from beyond the new end is not a record.
    const long long extra = BeyondTheEnd(fd_, at_ + (long long)got, (long long)got);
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
