/*
 * Unpacks a ZIP archive in two passes. The first reads each accepted entry to its end into a
 * numbered file in a temporary folder, which makes libzip check its checksum; the second renames
 * the staged files to their final places. The map of staged files links the passes and is keyed by
 * lower-case name, so that names differing only in case count as one file. Any exception in the
 * first pass leaves before a file of the target folder is replaced.
 */
#include "net/unzip.h"

#include "core/error.h"
#include "core/files.h"

#include <QDir>
#include <QTemporaryDir>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace net
{
namespace
{

// The archive is only read, so it is discarded rather than closed; there are no changes to write.
struct ArchiveCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The path a bare name is written to: an existing file of the folder with that name in any
// letter case, else the name as given.
std::string TargetPath(const std::string &folder, const std::string &name)
{
    // With "rates.txt" in the folder, an entry "Rates.TXT" is written to "rates.txt" and no second
    // file appears beside it.
    const std::string wanted = Lower(name);
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
        if (Lower(entry.path().filename().string()) == wanted)
            return entry.path().string();
    return IncludeTrailingSlash(folder) + name;
}

} // namespace

std::string BareEntryName(std::string_view entryName)
{
    const size_t cut = entryName.find_last_of("/\\");
    std::string bare(cut == std::string_view::npos ? entryName : entryName.substr(cut + 1));
    if (bare == "." || bare == "..")
        return {};
    return bare;
}

UnzipResult ExtractArchive(const std::string &archivePath, const std::string &folder,
                           const UnzipOptions &options)
{
    const std::string label = ExtractFileName(archivePath);
    // Builds the exception and leaves the throw to the caller, so that the compiler sees where the
    // flow ends.
    auto fail = [&](const std::string &why) -> Exception {
        return Exception("Unable to unpack " + label + ": " + why);
    };
    if (!DirectoryExists(folder))
        throw fail("the folder " + folder + " does not exist");

    int code = 0;
    // The consistency flag makes libzip compare the local headers with the central directory and
    // refuse the archive when they disagree.
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw fail(why);
    }
    auto archiveError = [&] { return std::string(zip_strerror(archive.get())); };

    // Made inside the target folder so that the later renames stay on one file system. Its
    // destructor removes the folder with whatever is still in it, also when an exception is
    // thrown.
    QTemporaryDir staging(QDir(QString::fromStdString(folder)).filePath(".unpack-XXXXXX"));
    if (!staging.isValid())
        throw fail("no temporary folder could be made in " + folder);
    const std::string stagingPath = IncludeTrailingSlash(staging.path().toStdString());

    UnzipResult result;
    // Bare name (lower case) -> (name, staged file); a later entry of the same name wins.
    std::map<std::string, std::pair<std::string, std::string>> staged;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<char> buffer(64 * 1024);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *stored = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!stored)
            throw fail(archiveError());
        const std::string storedName = stored;
        if (!storedName.empty() && (storedName.back() == '/' || storedName.back() == '\\'))
            continue; // a folder entry: no folders are made
        const std::string bare = BareEntryName(storedName);
        if (bare.empty() || (options.accept && !options.accept(bare))) {
            result.skipped.push_back(storedName);
            continue;
        }
        std::unique_ptr<zip_file_t, EntryCloser> entry(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
        if (!entry)
            throw fail(storedName + ": " + archiveError());
        // Staged by index and not by name, so that entries sharing a name do not overwrite each
        // other and the stored name plays no part in the path.
        const std::string stagedPath = stagingPath + "entry" + std::to_string(i);
        std::unique_ptr<std::FILE, FileCloser> out(std::fopen(stagedPath.c_str(), "wb"));
        if (!out)
            throw fail("cannot write " + bare);
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (n < 0) // also a checksum that does not match the data
                throw fail(storedName + ": " + zip_file_strerror(entry.get()));
            if (n == 0)
                break;
            if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out.get()) !=
                static_cast<size_t>(n))
                throw fail("cannot write " + bare);
        }
        // Closed by hand because buffered data may fail to reach the disk only now, and FileCloser
        // would ignore that result. The release keeps the file from being closed twice.
        if (std::fclose(out.release()) != 0)
            throw fail("cannot write " + bare);
        // A new slot has an empty name, and a bare name here is not empty, so this tells a first
        // occurrence from a repeat. With "a.txt" and later "A.txt", the list keeps "a.txt" while
        // the slot takes the later name and data.
        auto &slot = staged[Lower(bare)];
        if (slot.first.empty())
            result.written.push_back(bare);
        slot = {bare, stagedPath};
        // Entries passed over by a continue above make no call but still count: of three entries
        // with a folder last, the calls are 1 of 3 and 2 of 3, and the call after the renames
        // gives 3 of 3.
        if (options.progress)
            options.progress(static_cast<int>(i + 1), static_cast<int>(count));
    }

    // Every entry is whole: now the files are replaced, each by a rename within the folder.
    for (const std::string &bare : result.written) {
        const auto &slot = staged[Lower(bare)];
        std::error_code ec;
        std::filesystem::rename(slot.second, TargetPath(folder, slot.first), ec);
        if (ec)
            throw fail("cannot replace " + slot.first + ": " + ec.message());
    }
    if (options.progress)
        options.progress(static_cast<int>(count), static_cast<int>(count));
    return result;
}

} // namespace net
