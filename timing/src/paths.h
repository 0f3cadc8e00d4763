// File names of the rotation folder: Windows-style names map to '/' paths, and every part of a
// path is matched without regard to letter case, because folders copied from Windows come in
// any case.
#pragma once

#include <string>

namespace zarvo
{

// The path of an existing file or folder whose name equals path but for letter case (and '\'
// separators). When nothing matches, the parts that do exist are resolved and the rest is kept
// as given, so the result is also the name to create.
std::string ResolvePath(const std::string &path);

} // namespace zarvo
