/*
 * Holds a text as separate lines and moves it to and from files. Both loads split the content
 * through SetText, and saving writes what Text joins. Searching and sorting ignore the case of
 * ASCII letters.
 */
#include "core/stringlist.h"

#include "core/error.h"
#include "core/files.h"
#include "core/text.h"

#include <algorithm>

void TStringList::Insert(int index, std::string line)
{
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    lines_.insert(lines_.begin() + index, std::move(line));
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    lines_.erase(lines_.begin() + index);
}

int TStringList::IndexOf(std::string_view text) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (SameText(lines_[i], text))
            return int(i);
    return -1;
}

void TStringList::Sort()
{
    // Lines that differ only in case compare equal, and the stable sort keeps their order.
    std::stable_sort(lines_.begin(), lines_.end(), [](const std::string &a, const std::string &b) {
        return CompareText(a, b) < 0;
    });
}

void TStringList::SetText(std::string_view text)
{
    lines_.clear();
    size_t i = 0;
    std::string line;
    while (i < text.size()) {
        char c = text[i++];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break, a lone CR or LF as one too: "a\r\n\nb" gives "a", "" and
            // "b".
            if (c == '\r' && i < text.size() && text[i] == '\n')
                ++i;
            lines_.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A final break adds no empty line, so "a" and "a\n" both give one line.
    if (!line.empty())
        lines_.push_back(line);
}

std::string TStringList::Text() const
{
    std::string out;
    for (const auto &l : lines_)
        out += l + "\r\n";
    return out;
}

void TStringList::LoadFromFile(const std::string &path)
{
    std::string content;
    if (!ReadWholeFile(path, content))
        throw Exception("Cannot open file \"" + path + "\". No such file or directory");
    SetText(content);
}

void TStringList::LoadKeptFile(const std::string &path, const ItemLineShape &itemLine)
{
    std::string content, why;
    // Reading into a local first leaves the list unchanged when the load fails.
    if (!ReadWholeText(path, content, &why, TextKind::ItemList, {}, itemLine))
        throw Exception("Cannot open file \"" + path + "\": " + why);
    SetText(content);
}

void TStringList::SaveToFile(const std::string &path) const
{
    AtomicWriteFile(path, Text());
}
