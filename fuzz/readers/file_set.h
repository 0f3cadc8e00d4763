// A set of vendor files packed into one fuzz input, and its unpacking into a folder.
//
// An input is a sequence of entries: a name ended by a NUL, a 32-bit little-endian length and
// that many bytes of content (a length beyond the input takes the rest). Names are made safe
// before use: at most 40 characters of letters, digits, '.', '_', '-' and blank, and at most one
// '/' that puts the file into a subfolder; "." and ".." become "_". A name beginning with '^'
// names a file of the program folder instead of the data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnak::fuzz
{

struct PackedFile {
    std::string name;
    std::string content;
};

std::string PackFileSet(const std::vector<PackedFile> &files);
std::vector<PackedFile> UnpackFileSet(const uint8_t *data, std::size_t size);

// A folder for this process's unpacked files, named `prefix` and the process id: in memory
// where /dev/shm is there, else in the temporary folder. It is removed when the process ends.
std::string RunFolder(const std::string &prefix);

// Empties `dataFolder` and `programFolder` and writes the files into them.
void WriteFileSet(const std::vector<PackedFile> &files, const std::string &dataFolder,
                  const std::string &programFolder);

} // namespace varnak::fuzz
