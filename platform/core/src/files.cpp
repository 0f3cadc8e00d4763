#include "core/files.h"

#include "core/error.h"
#include "core/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string g_programFolder;
long long g_failAfter = -1;
std::function<void(const std::string &)> g_writeObserver;
std::string g_readOnlyFolder;
std::vector<std::string> g_kept; // folders with a trailing '/', or files

// The path as a plain absolute text, for comparing where a file lies.
std::string Lexical(const std::string &path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec)
        p = fs::path(path);
    return p.lexically_normal().string();
}

// Throws when a write of `path` is refused by KeepUnchanged.
void RefuseKeptWrite(const std::string &path);

std::string ExecutableFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    return IncludeTrailingSlash(exe.parent_path().string());
}
} // namespace

std::string ProgramFolder()
{
    if (g_programFolder.empty())
        g_programFolder = ExecutableFolder();
    return g_programFolder;
}

void SetProgramFolder(const std::string &folder)
{
    g_programFolder = IncludeTrailingSlash(folder);
}

std::string IncludeTrailingSlash(std::string_view folder)
{
    std::string f(folder);
    if (f.empty() || f.back() != '/')
        f += '/';
    return f;
}

std::string WinToPosix(std::string_view name)
{
    std::string out(name);
    for (char &c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string ResolvePath(std::string_view folder, std::string_view relativeName)
{
    std::string current = IncludeTrailingSlash(folder);
    std::string rel = WinToPosix(relativeName);
    while (!rel.empty() && rel.front() == '/')
        rel.erase(rel.begin());
    bool trailingSlash = !rel.empty() && rel.back() == '/';
    std::stringstream ss(rel);
    std::string part;
    std::vector<std::string> parts;
    while (std::getline(ss, part, '/'))
        if (!part.empty())
            parts.push_back(part);
    std::string result = current;
    bool stillExisting = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string &p = parts[i];
        std::string chosen = p;
        if (stillExisting) {
            std::error_code ec;
            if (fs::exists(result + p, ec)) {
                chosen = p;
            } else {
                bool found = false;
                for (auto it = fs::directory_iterator(result, ec);
                     !ec && it != fs::directory_iterator(); it.increment(ec)) {
                    std::string name = it->path().filename().string();
                    if (SameText(name, p)) {
                        chosen = name;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    stillExisting = false;
            }
        }
        result += chosen;
        if (i + 1 < parts.size() || trailingSlash)
            result += '/';
    }
    return result;
}

std::string ProgramFile(std::string_view name)
{
    return ResolvePath(ProgramFolder(), name);
}

std::string ResolveAnyPath(std::string_view path)
{
    std::string p = WinToPosix(path);
    if (!p.empty() && p.front() == '/')
        return ResolvePath("/", p.substr(1));
    return ProgramFile(p);
}

bool FileExists(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string &path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool DeleteFile(const std::string &path)
{
    if (KeptUnchanged(path))
        return false;
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

std::string UnreadableReason(const std::string &path)
{
    struct stat link {
    };
    if (::lstat(path.c_str(), &link) != 0)
        return {};
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {}; // a link to nothing
        if (errno == ELOOP)
            return "it is a link that leads round in a loop";
        return std::string("it cannot be reached (") + std::strerror(errno) + ")";
    }
    if (S_ISDIR(st.st_mode))
        return "it is a folder";
    if (!S_ISREG(st.st_mode))
        return "it is no ordinary file";
    // Opened without waiting: nothing that is no regular file gets this far.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::string("it cannot be opened (") + std::strerror(errno) + ")";
    char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    const int error = errno;
    ::close(fd);
    if (n < 0)
        return std::string("reading it failed (") + std::strerror(error) + ")";
    return {};
}

std::string KeepAside(const std::string &path)
{
    RefuseKeptWrite(path);
    struct stat st {
    };
    for (int k = 1; k < 10000; ++k) {
        const std::string aside = path + ".bad" + (k == 1 ? std::string() : std::to_string(k));
        if (::lstat(aside.c_str(), &st) == 0)
            continue;
        // The name itself is moved, not what a link leads to.
        if (::rename(path.c_str(), aside.c_str()) == 0)
            return aside;
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            throw FolderNotWritable(ExtractFilePath(Lexical(path)), path);
        throw Exception("Unable to rename " + path + " to " + aside);
    }
    throw Exception("Unable to rename " + path);
}

namespace
{
std::string KeptForm(const std::string &path)
{
    std::string p = Lexical(path);
    if (!path.empty() && path.back() == '/')
        p = IncludeTrailingSlash(p);
    return p;
}
} // namespace

void KeepUnchanged(const std::string &path)
{
    if (!path.empty() && !KeptUnchanged(path))
        g_kept.push_back(KeptForm(path));
}

void StopKeepingUnchanged(const std::string &path)
{
    const std::string p = KeptForm(path);
    std::erase(g_kept, p);
}

bool KeptUnchanged(const std::string &path)
{
    if (g_kept.empty())
        return false;
    const std::string p = Lexical(path);
    for (const std::string &k : g_kept)
        if (k.back() == '/' ? IncludeTrailingSlash(p).starts_with(k) : p == k)
            return true;
    return false;
}

namespace
{
void RefuseKeptWrite(const std::string &path)
{
    if (!KeptUnchanged(path))
        return;
    const std::string p = Lexical(path);
    for (const std::string &k : g_kept)
        if (k.back() == '/' && IncludeTrailingSlash(p).starts_with(k))
            throw FolderNotWritable(k, path);
    throw Exception("Unable to write to " + path);
}
} // namespace

FolderClaim::FolderClaim(const std::string &folder)
{
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        granted_ = false;
}

FolderClaim::~FolderClaim()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ClaimFolderForThisProcess(const std::string &folder)
{
    static std::map<std::string, std::unique_ptr<FolderClaim>> held;
    const std::string key = KeptForm(IncludeTrailingSlash(folder));
    if (held.count(key))
        return true;
    auto claim = std::make_unique<FolderClaim>(folder);
    if (!claim->Granted())
        return false;
    held[key] = std::move(claim);
    return true;
}

std::string ExtractFilePath(std::string_view path)
{
    std::string p = WinToPosix(path);
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string ExtractFileName(std::string_view path)
{
    std::string p = WinToPosix(path);
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

void SetAtomicWriteFailureForTesting(long long bytes)
{
    g_failAfter = bytes;
}

void SetAtomicWriteObserverForTesting(std::function<void(const std::string &path)> observer)
{
    g_writeObserver = std::move(observer);
}

void SetReadOnlyFolderForTesting(const std::string &folder)
{
    g_readOnlyFolder = folder.empty() ? std::string() : IncludeTrailingSlash(folder);
}

FolderNotWritable::FolderNotWritable(const std::string &folder, const std::string &path)
    : Exception("Unable to write to " + path), folder_(folder)
{
}

namespace
{
// Every byte of the name is passed to the system as it stands: a name that is not UTF-8
// (a vendor's Latin-1 symbol) is written and read back under the very same bytes.
void ReplaceWhole(const std::string &given, std::string_view content, bool durable)
{
    // A link is followed: the file it names is replaced, and the link stays.
    std::string path = given;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path target = fs::weakly_canonical(path, ec);
        if (!ec)
            path = target.string();
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    // A short temporary name, so that a target whose own name is near the limit still fits.
    std::string temp = folder + ".~vk.XXXXXX";
    int fd = -1;
    RefuseKeptWrite(given);
    RefuseKeptWrite(path);
    if (!g_readOnlyFolder.empty() && folder.starts_with(g_readOnlyFolder))
        errno = EROFS;
    else
        fd = ::mkstemp(temp.data());
    if (fd < 0) {
        // A folder that takes no new file takes none of the later writes either.
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            throw FolderNotWritable(folder, given);
        throw Exception("Unable to write to " + given);
    }
    // The replacement keeps the permissions of the file it replaces; a new file gets the
    // ordinary ones.
    struct stat old {
    };
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    size_t limit = content.size();
    const bool injected = g_failAfter >= 0 && size_t(g_failAfter) < limit;
    if (injected)
        limit = size_t(g_failAfter);
    bool ok = true;
    for (size_t done = 0; ok && done < limit;) {
        const ssize_t n = ::write(fd, content.data() + done, limit - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // A full disk may show only when the data goes out: the sync and the close are checked.
    ok = ok && !injected && (!durable || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw Exception("Unable to write to " + given);
    }
}
} // namespace

void AtomicWriteFile(const std::string &path, std::string_view content)
{
    ReplaceWhole(path, content, true);
    if (g_writeObserver)
        g_writeObserver(path);
}

void WriteScratchFile(const std::string &path, std::string_view content)
{
    ReplaceWhole(path, content, false);
}

bool ReadWholeFile(const std::string &path, std::string &content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    content = ss.str();
    return !in.bad();
}
