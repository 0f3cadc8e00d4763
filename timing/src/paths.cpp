/*
 * Maps a Windows-style name to an existing path by walking it part by part and searching a folder
 * only when the exact spelling is absent. The disk is read afresh on every call, and nothing is
 * created.
 */
#include "paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace zarvo
{

namespace
{

bool Exists(const std::string &path)
{
    // lstat does not follow links, so a symbolic link counts as present even when its target is
    // gone.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The name of an entry of folder equal to name without regard to case, or empty.
std::string FindInFolder(const std::string &folder, const std::string &name)
{
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent *entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            // Copied before closedir, which releases the entry. With several names differing only
            // in case, the first one readdir delivers wins.
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

std::string ResolvePath(const std::string &given)
{
    std::string path = given;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || Exists(path))
        return path;

    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets a trailing separator yield a final empty part: "rot/" splits into "rot" and "".
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }

    const bool absolute = path[0] == '/';
    std::string result = absolute ? "/" : "";
    bool resolving = true;
    for (std::size_t i = absolute ? 1 : 0; i < parts.size(); ++i) {
        const std::string &part = parts[i];
        if (part.empty()) {
            // A trailing separator, or a doubled one: keep it as written.
            if (i + 1 == parts.size() && !result.empty() && result.back() != '/')
                result += '/';
            continue;
        }
        if (!result.empty() && result.back() != '/')
            result += '/';
        std::string candidate = result + part;
        // After the first part without a match nothing below it can exist, so the remaining parts
        // are appended as given without further searches.
        if (resolving && !Exists(candidate) && part != "." && part != "..") {
            std::string match = FindInFolder(result.empty() ? "." : result, part);
            if (!match.empty())
                candidate = result + match;
            else
                resolving = false;
        }
        result = candidate;
    }
    return result;
}

} // namespace zarvo
