#pragma once
// Extraction of a ZIP archive into one folder. Every entry is written by its bare file name
// (folder paths in the archive, with '/' or '\\', are dropped), so nothing can land outside
// the folder. The entries are unpacked and checked in a temporary folder inside the target
// first and moved over the files of the same names only when every one of them is whole: a
// damaged or partial archive leaves the folder as it was.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace net
{

struct UnzipOptions {
    // Answers whether an entry, by its bare name, may be written; a refused entry is skipped
    // and listed in the result. Empty: every entry is written.
    std::function<bool(const std::string &bareName)> accept;
    // After each entry checked: (entries done, entries in all).
    std::function<void(int done, int total)> progress;
};

struct UnzipResult {
    std::vector<std::string> written; // bare names, in archive order, each once
    std::vector<std::string> skipped; // entries refused or without a usable name, as stored
};

// The file name an entry is written under: what follows its last '/' or '\\'; empty when
// that is empty, "." or "..".
std::string BareEntryName(std::string_view entryName);

// Throws Exception with the reason ("Unable to unpack rotations.zip: Not a zip archive").
// A file of the folder whose name matches an entry without regard to case is replaced under
// its own name.
UnzipResult ExtractArchive(const std::string &archivePath, const std::string &folder,
                           const UnzipOptions &options = {});

} // namespace net
