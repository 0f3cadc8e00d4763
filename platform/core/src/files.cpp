#include "core/files.h"

#include "core/error.h"
#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
std::function<int(const std::string &)> g_openFailure;
std::function<void(const std::string &)> g_damageReporter;

// Every open of a file for reading: never waits (a pipe without a writer, a device), and goes
// through the test hook.
int OpenForReading(const std::string &path)
{
    if (g_openFailure)
        if (const int error = g_openFailure(path)) {
            errno = error;
            return -1;
        }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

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

bool WriteProtected(const std::string &path)
{
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
        return true;
    // The system lets root write any file: what its owner allows himself tells the protection.
    return ::geteuid() == 0 && (st.st_mode & S_IWUSR) == 0;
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
    const int fd = OpenForReading(path);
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

void SetFileOpenFailureForTesting(std::function<int(const std::string &path)> fail)
{
    g_openFailure = std::move(fail);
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
// The file a name leads to through its links; false for a link that leads round in a loop or
// cannot be read.
bool LinkEnd(const std::string &given, std::string &path)
{
    path = given;
    for (int hops = 0;; ++hops) {
        struct stat link {
        };
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;
        if (hops == 40)
            return false;
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            return false;
        path = target.is_absolute() ? target.string()
                                    : (fs::path(path).parent_path() / target).string();
    }
}

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}
} // namespace

std::string LinkIntoMissingFolder(const std::string &path)
{
    std::string end;
    if (!LinkEnd(path, end) || end == path || DirectoryExists(FolderOf(end)))
        return {};
    return "it is a link to " + end + ", in a folder that does not exist";
}

namespace
{
// Every byte of the name is passed to the system as it stands: a name that is not UTF-8
// (a vendor's Latin-1 symbol) is written and read back under the very same bytes.
void ReplaceWhole(const std::string &given, std::string_view content, bool durable)
{
    // A link is followed: the file it leads to is replaced, or made when there is none yet
    // (a drive not mounted at the moment), and the link stays.
    std::string path;
    if (!LinkEnd(given, path))
        throw Exception("Unable to write to " + given +
                        ": it is a link that leads round in a "
                        "loop");
    const std::string folder = FolderOf(path);
    if (const std::string why = LinkIntoMissingFolder(given); !why.empty())
        throw Exception("Unable to write to " + given + ": " + why);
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

namespace
{
std::string CopyAside(const std::string &path, std::string_view content, const struct stat &found)
{
    struct stat st {
    };
    for (int k = 1; k < 10000; ++k) {
        const std::string aside = path + ".bad" + (k == 1 ? std::string() : std::to_string(k));
        if (::lstat(aside.c_str(), &st) == 0)
            continue;
        ReplaceWhole(aside, content, true);
        const struct timespec times[2] = {found.st_atim, found.st_mtim};
        ::utimensat(AT_FDCWD, aside.c_str(), times, 0);
        return aside;
    }
    throw Exception("Unable to write to " + path + ".bad");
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
    content.clear();
    const int fd = OpenForReading(path);
    if (fd < 0)
        return false;
    // What is opened is what is read: a name swapped for a pipe after a check is still refused.
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string data;
    data.resize(size_t(st.st_size));
    size_t done = 0;
    bool ok = true;
    for (;;) {
        if (done == data.size())
            data.resize(data.size() + 65536); // a file that grows while it is read
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        done += size_t(n);
    }
    ::close(fd);
    if (!ok)
        return false;
    data.resize(done);
    content = std::move(data);
    return true;
}

bool TextDamage::NoText() const
{
    return foreignLines.size() > wholeLines + sectionLines ||
           (nulTail > 0 && wholeLines == 0 && cutLine == 0);
}

namespace
{
// "a", "a and b", "a, b and c"; past five names, the count of the rest.
std::string Listed(const std::vector<std::string> &items)
{
    std::string out;
    const size_t shown = std::min<size_t>(items.size(), 5);
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0)
            out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    if (shown < items.size())
        out += " and " + std::to_string(items.size() - shown) + " more";
    return out;
}
} // namespace

std::string TextDamage::Describe() const
{
    std::vector<std::string> parts;
    if (!foreignLines.empty()) {
        std::vector<std::string> numbers;
        for (const size_t n : foreignLines)
            numbers.push_back(std::to_string(n));
        const std::string lines = Listed(numbers);
        parts.push_back(foreignLines.size() == 1
                            ? "line " + lines + " holds a byte that no text holds"
                            : "lines " + lines + " hold bytes that no text holds");
    }
    if (!strayLines.empty()) {
        std::vector<std::string> numbers;
        for (const size_t n : strayLines)
            numbers.push_back(std::to_string(n));
        const std::string lines = Listed(numbers);
        parts.push_back(strayLines.size() == 1
                            ? "line " + lines + " is neither a section header, a key nor a comment"
                            : "lines " + lines + " are neither section headers, keys nor comments");
    }
    std::vector<std::string> names;
    for (const LostSection &lost : sectionsLeftOut)
        if (!lost.name.empty())
            names.push_back("[" + lost.name + "]");
    if (!names.empty())
        parts.push_back(
            names.size() == 1
                ? "the keys of the section " + names[0] + " are left out with its header"
                : "the keys of the sections " + Listed(names) + " are left out with their headers");
    // A header not whole enough to name: what went with it is said by its line.
    for (const LostSection &lost : sectionsLeftOut)
        if (lost.name.empty() && !lost.lines.empty())
            parts.push_back(
                "line " + std::to_string(lost.line) + " may have been a section header: the " +
                (lost.lines.size() == 1 ? std::string("line")
                                        : std::to_string(lost.lines.size()) + " lines") +
                " after it, up to the next header, " + (lost.lines.size() == 1 ? "is" : "are") +
                " left out");
    if (cutLine > 0)
        parts.push_back("its last line (line " + std::to_string(cutLine) + ") " +
                        (cutLineUsed ? "has no line end" : "is cut short"));
    if (nulTail > 0)
        parts.push_back("it ends in " + std::to_string(nulTail) + " NUL bytes");
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : "; ") + p;
    return out;
}

namespace
{
bool ForeignByte(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 && c != '\t' && c != 0x1A;
}

bool Foreign(std::string_view line)
{
    return std::any_of(line.begin(), line.end(), ForeignByte);
}

std::string_view Trimmed(std::string_view s)
{
    const size_t first = s.find_first_not_of(" \t\x1A");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\x1A") - first + 1);
}

// A section header as the program writes it: '[', the name, ']' (text after it is kept too).
bool WholeHeader(std::string_view t)
{
    return !t.empty() && t.front() == '[' && t.find(']') != std::string_view::npos;
}

// What a line of an INI file is, by its text alone.
enum class IniLine { Blank, Header, Key, Comment, HeaderLike, Stray };

IniLine KindOf(std::string_view t)
{
    if (t.empty())
        return IniLine::Blank;
    if (t.front() == '[')
        return WholeHeader(t) ? IniLine::Header : IniLine::HeaderLike;
    const bool endsAsHeader = t.back() == ']' && t.find('=') == std::string_view::npos;
    if (t.front() == ';')
        // A header whose '[' turned into ';' reads as a comment, and its keys would fall under
        // the section above: a comment that ends like a header without opening one is taken
        // for such a header.
        return endsAsHeader && t.find('[') == std::string_view::npos ? IniLine::HeaderLike
                                                                     : IniLine::Comment;
    if (const size_t eq = t.find('='); eq != std::string_view::npos && eq > 0)
        return IniLine::Key;
    // No key ("=Params]" is a header whose '[' turned into '='): what ends as a header was one.
    return t.back() == ']' ? IniLine::HeaderLike : IniLine::Stray;
}

// An item line is the item's name in 20 columns, a blank, its symbol in 6 columns (13 for the
// wide symbols), a blank, its period letter and its contract month in 5 columns, the blanks at
// its end removed. Without the shape of the list's data type, a last line without its line end
// is whole when it ends where such a line ends with all its columns: after the month's last
// column, or after the period letter where no line before it holds a month (a list of items
// without months). Any other end may be a cut, and a cut line charts another item or none.
bool CommonItemLine(std::string_view line, size_t longestBefore)
{
    if (line.empty() || line.back() == ' ')
        return false;
    for (const size_t symbolWidth : {size_t(6), size_t(13)}) {
        const size_t letter = 20 + 1 + symbolWidth + 1; // the period letter's index
        if (line.size() <= letter || line[20] != ' ' || line[letter - 1] != ' ')
            continue;
        if (line.size() == letter + 6 || (line.size() == letter + 1 && longestBefore <= letter + 1))
            return true;
    }
    return false;
}

// The header at the end of a damaged line ("ab\x01[Children]"), whole after the damage: the
// section begins there as written.
std::string_view HeaderAtEnd(std::string_view line)
{
    const std::string_view t = Trimmed(line);
    const size_t open = t.rfind('[');
    if (open == std::string_view::npos || t.back() != ']')
        return {};
    const std::string_view header = t.substr(open);
    if (Foreign(header) || header.find(']') + 1 != header.size())
        return {};
    return header;
}
} // namespace

std::string WholeText(std::string_view text, TextDamage &damage, TextKind kind,
                      const ItemLineShape &itemLine)
{
    damage = TextDamage{};
    const bool ini = kind == TextKind::Ini;
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '\0')
        --end;
    damage.nulTail = text.size() - end;
    const std::string_view body = text.substr(0, end);
    // The common case, an intact file, is handed back as it is.
    bool intact = damage.nulTail == 0;
    // Inside a section whose header was lost, or may have been: its keys go with it, up to the
    // next whole header, so that none of them is ever read under the section above.
    bool headerLost = false;
    std::string out;
    size_t pos = 0, number = 0, longestLine = 0;
    std::string section; // of the line, as the last whole header names it
    const auto nameOf = [](std::string_view header) {
        const std::string_view inner = header.substr(1);
        return std::string(Trimmed(inner.substr(0, inner.find(']'))));
    };
    while (pos < body.size()) {
        ++number;
        const size_t stop = body.find_first_of("\r\n", pos);
        const bool ended = stop != std::string_view::npos;
        size_t next = body.size();
        if (ended) {
            const bool crLf =
                body[stop] == '\r' && stop + 1 < body.size() && body[stop + 1] == '\n';
            next = stop + (crLf ? 2 : 1);
        }
        std::string_view line = body.substr(pos, (ended ? stop : body.size()) - pos);
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        const std::string_view trimmed = Trimmed(line);
        const size_t lineStop = ended ? stop : body.size();
        const std::string_view lineEnd = body.substr(lineStop, next - lineStop);
        bool keep = true;
        // A damaged line's own header, kept in its place.
        std::string_view header;
        // The damaged line was, or may have been, the header of the lines that follow it.
        bool startsLost = false;
        std::string lostName;
        if (Foreign(line)) {
            damage.foreignLines.push_back(number);
            keep = false;
            if (ini) {
                const size_t first =
                    size_t(std::find_if(line.begin(), line.end(), ForeignByte) - line.begin());
                const size_t last =
                    line.size() - 1 -
                    size_t(std::find_if(line.rbegin(), line.rend(), ForeignByte) - line.rbegin());
                const std::string_view head = Trimmed(line.substr(0, first));
                const std::string_view tail = Trimmed(line.substr(last + 1));
                std::string textBytes; // the line without the bytes no text holds
                for (const char ch : line)
                    if (!ForeignByte(ch))
                        textBytes += ch;
                const std::string_view t = Trimmed(textBytes);
                header = HeaderAtEnd(line);
                // Damage of one or two bytes cannot hold a line end and a whole header: unless
                // what is left shows a header's '[' or its end, the line goes alone and the
                // lines after it stay in their section. Any longer damage may have swallowed a
                // header, and then the keys after it are another section's.
                const bool tailEndsAsHeader =
                    !tail.empty() && tail.back() == ']' && tail.find('=') == std::string_view::npos;
                const bool inValue = last - first < 2 && !(!t.empty() && t.front() == '[') &&
                                     !tailEndsAsHeader && tail.find('[') == std::string_view::npos;
                if (header.empty() && !inValue) {
                    startsLost = true;
                    if (WholeHeader(t)) {
                        std::string_view inner = t.substr(1);
                        lostName = Trimmed(inner.substr(0, inner.find(']')));
                    } else if (head.empty() && first == last && !tail.empty() &&
                               tail.back() == ']' &&
                               tail.find_first_of("=[") == std::string_view::npos) {
                        // Only the '[' is lost.
                        lostName = Trimmed(tail.substr(0, tail.size() - 1));
                    }
                }
            }
        } else if (!ended && !trimmed.empty()) {
            // The program ends every line it writes: a last line without its end is nearly
            // always cut short, and a cut value cannot be told from a whole one. A header or a
            // comment stores no value and is kept, and so is an item line that ends with its
            // columns; a key's line is left out. A line that runs into NUL bytes lost its end
            // with them.
            damage.cutLine = number;
            damage.cutLineText = trimmed;
            damage.cutLineSection = section;
            const IniLine form = KindOf(trimmed);
            damage.cutLineUsed =
                damage.nulTail == 0 && (ini ? form == IniLine::Header || form == IniLine::Comment
                                        : itemLine ? itemLine(line, longestLine)
                                                   : CommonItemLine(line, longestLine));
            keep = damage.cutLineUsed;
            if (keep && ini && form == IniLine::Header)
                headerLost = false;
        } else if (ini) {
            switch (KindOf(trimmed)) {
            case IniLine::Header:
                headerLost = false;
                section = nameOf(trimmed);
                break;
            case IniLine::HeaderLike:
                damage.strayLines.push_back(number);
                keep = false;
                header = HeaderAtEnd(line);
                startsLost = header.empty();
                break;
            case IniLine::Stray:
                damage.strayLines.push_back(number);
                keep = false;
                break;
            default:
                break;
            }
        }
        if (!header.empty()) {
            headerLost = false;
            section = nameOf(header);
        } else if (startsLost) {
            headerLost = true;
            section.clear();
            damage.sectionsLeftOut.push_back({number, lostName, {}});
        } else if (keep && headerLost) {
            if (!trimmed.empty()) {
                ++damage.sectionLines;
                damage.sectionsLeftOut.back().lines.emplace_back(trimmed);
            }
            keep = false;
        }
        if (keep)
            longestLine = std::max(longestLine, line.size());
        // A line that comes first in the whole part only because the lines before it are left
        // out would lose bytes that read as a byte order mark: a blank line keeps it second.
        if (ini && keep && !intact && out.empty() && number > 1 &&
            body.substr(pos).starts_with("\xEF\xBB\xBF"))
            out = "\r\n";
        if (keep && damage.cutLine == number) {
            // Used, with the line end it lost.
            ++damage.wholeLines;
            if (intact) {
                intact = false;
                out.assign(body.substr(0, pos));
            }
            out.append(body.substr(pos, lineStop - pos));
            out.append("\r\n");
        } else if (keep) {
            ++damage.wholeLines;
            if (!intact)
                out.append(body.substr(pos, next - pos));
        } else {
            if (intact) {
                intact = false;
                out.assign(body.substr(0, pos));
            }
            if (!header.empty()) {
                ++damage.wholeLines;
                out.append(header);
                out.append(lineEnd.empty() ? std::string_view("\r\n") : lineEnd);
            }
        }
        pos = next;
    }
    if (intact)
        return std::string(text);
    return out;
}

bool SomethingToRead(const std::string &path)
{
    struct stat st {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

void SetDamagedFileReporter(std::function<void(const std::string &message)> reporter)
{
    g_damageReporter = std::move(reporter);
}

namespace
{
// The damaged files met so far, each with the state it was met in: a file is told once, and
// again only when it has changed and is damaged anew.
struct SeenDamage {
    unsigned long long device, inode, size;
    long long mtimeNs;
    bool operator==(const SeenDamage &) const = default;
};
std::map<std::string, SeenDamage> g_damageSeen;

// A copy of the file as found, at the first free name of KeepAside's.
std::string CopyAside(const std::string &path, std::string_view content, const struct stat &found);
// The copy of the file made last: the one before the first free name; empty when none.
std::string LastCopyAside(const std::string &path)
{
    struct stat st {
    };
    std::string last;
    for (int k = 1; k < 10000; ++k) {
        const std::string aside = path + ".bad" + (k == 1 ? std::string() : std::to_string(k));
        if (::lstat(aside.c_str(), &st) != 0)
            break;
        last = aside;
    }
    return last;
}
} // namespace

void ForgetToldDamageForTesting()
{
    g_damageSeen.clear();
}

bool ReadWholeText(const std::string &path, std::string &text, std::string *why, TextKind kind,
                   const DamageCost &cost, const ItemLineShape &itemLine)
{
    text.clear();
    std::string raw;
    if (!ReadWholeFile(path, raw)) {
        if (why) {
            *why = UnreadableReason(path);
            if (why->empty())
                *why =
                    std::string("it cannot be read (") + std::strerror(errno ? errno : EIO) + ")";
        }
        return false;
    }
    TextDamage damage;
    text = WholeText(raw, damage, kind, itemLine);
    if (!damage.Any())
        return true;
    if (damage.NoText()) {
        text.clear();
        if (why)
            *why = "it is no text file";
        return false;
    }
    struct stat st {
    };
    SeenDamage seen{};
    if (::stat(path.c_str(), &st) == 0)
        seen = {static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino),
                static_cast<unsigned long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    const std::string key = Lexical(path);
    if (auto it = g_damageSeen.find(key); it != g_damageSeen.end() && it->second == seen)
        return true;
    g_damageSeen[key] = seen;
    // Met so at an earlier start, the file unchanged since (a file the program does not write
    // back): its copy stands, and one line says so. The copy keeps the modification time of
    // the file it copies, so that the same damage met again after a whole write in between is
    // told again.
    if (const std::string last = LastCopyAside(path); !last.empty()) {
        std::string copy;
        struct stat kept {
        };
        if (::stat(last.c_str(), &kept) == 0 && kept.st_mtim.tv_sec == st.st_mtim.tv_sec &&
            kept.st_mtim.tv_nsec == st.st_mtim.tv_nsec && ReadWholeFile(last, copy) &&
            copy == raw) {
            std::fprintf(stderr,
                         "%s is damaged as when it was kept as %s; its whole part is used.\n",
                         path.c_str(), last.c_str());
            return true;
        }
    }
    std::string message = "The file " + path + " is damaged: " + damage.Describe() + ".";
    if (cost)
        if (std::string more = cost(damage, text); !more.empty()) {
            more[0] = char(std::toupper(static_cast<unsigned char>(more[0])));
            message += " " + more + ".";
        }
    message += "\r\rThe program uses the " + std::to_string(damage.wholeLines) +
               (damage.wholeLines == 1 ? " line" : " lines") + " of it that are whole. ";
    try {
        message += "The file as found has been kept as " + CopyAside(path, raw, st) + ".";
    } catch (const std::exception &) {
        KeepUnchanged(path);
        message += "It is left as it is: nothing is written over it.";
    }
    if (g_damageReporter)
        g_damageReporter(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
    return true;
}
