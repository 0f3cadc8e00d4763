/*
 * Turns one flat byte buffer into a small tree of files on disk, and builds such buffers from
 * lists of files. Unpacking cuts the bytes into entries and rewrites their names, and writing then
 * uses those names as paths without checking them again. Packing stores names as given, so a name
 * that unpacking rewrites does not survive a round trip. Writing starts by deleting both target
 * folders, so nothing from an earlier set remains to affect the next one.
 */
#include "file_set.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace varnak::fuzz
{

// Only composes and records the path; the folder itself is first made by WriteFileSet.
std::string RunFolder(const std::string &prefix)
{
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    static std::vector<std::string> folders;
    // Registered once, after the static vector is constructed, so at exit the handler runs before
    // the vector is destroyed.
    if (folders.empty())
        std::atexit([] {
            std::error_code ignored;
            for (const std::string &folder : folders)
                fs::remove_all(folder, ignored);
        });
    folders.push_back((base / (prefix + std::to_string(::getpid()))).string());
    return folders.back();
}

std::string PackFileSet(const std::vector<PackedFile> &files)
{
    std::string out;
    for (const PackedFile &file : files) {
        out += file.name;
        out += '\0';
        const uint32_t length = uint32_t(file.content.size());
        // Lowest byte first, whatever the host's byte order: a length of 300 is stored as 2C 01 00
        // 00.
        for (int k = 0; k < 4; ++k) {
            out += char((length >> (8 * k)) & 0xFF);
        }
        out += file.content;
    }
    return out;
}

namespace
{
std::string SafeComponent(const std::string &text)
{
    std::string out;
    for (char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == ' ';
        out += plain ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") {
        out = "_";
    }
    return out;
}

// The safe form of a packed name; empty when the entry names nothing.
std::string SafeName(std::string name)
{
    if (name.size() > 40) {
        name.resize(40);
    }
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) {
        return name.empty() ? name : SafeComponent(name);
    }
    // Only the first slash separates; a later one becomes '_', so "a/b/c" gives "a/b_c" and "a/"
    // gives "a/_".
    return SafeComponent(name.substr(0, slash)) + "/" + SafeComponent(name.substr(slash + 1));
}
} // namespace

std::vector<PackedFile> UnpackFileSet(const uint8_t *data, std::size_t size)
{
    std::vector<PackedFile> files;
    std::size_t at = 0;
    while (at < size && files.size() < 64) {
        std::size_t end = at;
        while (end < size && data[end] != 0) {
            ++end;
        }
        PackedFile file;
        file.name.assign(reinterpret_cast<const char *>(data + at), end - at);
        at = end + 1;
        uint32_t length = 0;
        // A length cut off by the end of the input keeps the bytes it has, the absent high ones
        // counting as zero.
        for (int k = 0; k < 4 && at < size; ++k, ++at) {
            length |= uint32_t(data[at]) << (8 * k);
        }
        const std::size_t take = at < size ? std::min<std::size_t>(length, size - at) : 0;
        file.content.assign(reinterpret_cast<const char *>(data + at), take);
        at += take;
        const bool program = !file.name.empty() && file.name[0] == '^';
        // The '^' is taken off first because SafeComponent would turn it into '_'. An entry left
        // without a name is dropped, but its content has already been stepped over.
        file.name = SafeName(program ? file.name.substr(1) : file.name);
        if (!file.name.empty()) {
            if (program) {
                file.name = "^" + file.name;
            }
            files.push_back(std::move(file));
        }
    }
    return files;
}

void WriteFileSet(const std::vector<PackedFile> &files, const std::string &dataFolder,
                  const std::string &programFolder)
{
    std::error_code error;
    for (const std::string &folder : {dataFolder, programFolder}) {
        fs::remove_all(folder, error);
        fs::create_directories(folder, error);
    }
    for (const PackedFile &file : files) {
        const bool program = file.name[0] == '^';
        const fs::path path = fs::path(program ? programFolder : dataFolder) /
                              (program ? file.name.substr(1) : file.name);
        fs::create_directories(path.parent_path(), error);
        // Of two entries with the same path the later one wins. Where "a" is already a file, "a/b"
        // cannot be opened and is skipped silently.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.content.data(), std::streamsize(file.content.size()));
    }
}

} // namespace varnak::fuzz
