#pragma once
// Writing ZIP archives (libzip).
#include <string>
#include <vector>

namespace mailing
{

// Writes `archive` anew with each of `files` stored under its bare file name; of two files with
// the same name the later one's entry replaces the earlier. Throws Exception with libzip's
// message when a file cannot be read or the archive cannot be written; a failed archive is
// not left behind.
void WriteZip(const std::string &archive, const std::vector<std::string> &files);

} // namespace mailing
