#include "core/files.h"

#include "core/error.h"
#include "core/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string g_programFolder;
long long g_failAfter = -1;
std::function<void(const std::string &)> g_writeObserver;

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
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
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

void AtomicWriteFile(const std::string &path, std::string_view content)
{
    QSaveFile file(QString::fromStdString(path));
    // Files on a folder we may not create temporaries in still get a whole write or none.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception("Unable to write to " + path);
    qint64 limit = qint64(content.size());
    bool injected = g_failAfter >= 0 && g_failAfter < limit;
    if (injected)
        limit = g_failAfter;
    const qint64 written = file.write(content.data(), limit);
    // The write only fills the file's buffer: a full disk shows first when the buffer goes
    // out, and this Qt's commit() does not look at that result, so the flush is checked here.
    const bool flushed = !injected && written == qint64(content.size()) && file.flush() &&
                         file.error() == QFileDevice::NoError;
    if (!flushed) {
        file.cancelWriting();
        file.commit();
        throw Exception("Unable to write to " + path);
    }
    if (!file.commit())
        throw Exception("Unable to write to " + path);
    if (g_writeObserver)
        g_writeObserver(path);
}

void WriteScratchFile(const std::string &path, std::string_view content)
{
    QTemporaryFile file(QString::fromStdString(path) + ".XXXXXX");
    if (!file.open())
        throw Exception("Unable to write to " + path);
    qint64 limit = qint64(content.size());
    const bool injected = g_failAfter >= 0 && g_failAfter < limit;
    if (injected)
        limit = g_failAfter;
    const qint64 written = file.write(content.data(), limit);
    const bool flushed = file.flush();
    file.close();
    if (injected || written != qint64(content.size()) || !flushed || file.error() != QFile::NoError)
        throw Exception("Unable to write to " + path);
    std::error_code ec;
    fs::rename(file.fileName().toStdString(), path, ec);
    if (ec)
        throw Exception("Unable to write to " + path);
    file.setAutoRemove(false);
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
