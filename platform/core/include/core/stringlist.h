#pragma once
// An ordered list of 8-bit text lines, loaded from and saved to text files.
#include "core/files.h"

#include <string>
#include <string_view>
#include <vector>

class TStringList
{
  public:
    int Count() const { return int(lines_.size()); }
    const std::string &operator[](int i) const { return lines_.at(size_t(i)); }
    std::string &operator[](int i) { return lines_.at(size_t(i)); }
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear() { lines_.clear(); }
    // First line equal to text without regard to case, or -1.
    int IndexOf(std::string_view text) const;
    void Sort(); // without regard to case, stable
    // Lines split at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(std::string_view text);
    std::string Text() const; // each line followed by CR LF
    // A text file the program keeps (an item list), read as far as it is whole (ReadWholeText;
    // `itemLine`: the shape of its lines). Throws Exception "Cannot open file <name>: <why>" when
    // it cannot be read.
    void LoadKeptFile(const std::string &path, const ItemLineShape &itemLine = {});
    // Throws Exception "Cannot open file <name>" when the file cannot be read.
    void LoadFromFile(const std::string &path);
    // Atomic; throws Exception when the file cannot be written.
    void SaveToFile(const std::string &path) const;
    const std::vector<std::string> &Lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};
