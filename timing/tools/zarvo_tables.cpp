// zarvo-tables: encodes rotation tables from a plain text description.
//
//   zarvo-tables SOURCE OUTPUT-FOLDER
//
// SOURCE holds blocks; '#' starts a comment. A day table:
//   day FILE0.IMT header 1 stamp 20261211
//   20150105 1 101          (cycle date yyyymmdd, phase, run number), one line per entry
// The term is the extension of the file name; each date becomes its day offset from the term's
// base date, and an end entry is added. A term table:
//   term FILE1.IMT
//   1 0 3 .57 .61 .99       (up to 6 fields for IMT, 7 for MDM and LNG, each at most 4 chars)
//   end 12 1                (the end row: AR value and long-term variant)

#include "calendar.h"
#include "tables.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace zarvo;

// One block of the source, filled by Parse and encoded by main. isDay decides which list is in
// use: entries for a day table, rows for a term table; the other stays empty.
struct Table {
    std::string name;
    bool isDay = false;
    int term = kImt;
    int header = 1;
    // Without a stamp word the day table gets stamp number 1, the number of 20000101.
    int stamp = kStampBase;
    std::vector<DayEntry> entries;
    std::vector<std::vector<std::string>> rows;
    // Set by the end row of a term block; day blocks leave it false.
    bool ended = false;
    // Line of the block's first word, kept for errors found only after the block has been read.
    int line = 0;
};

// Matches the text after the last dot, case included, against IMT, MDM and LNG. SHT, or a name
// without a dot, gives -1.
int TermOfName(const std::string &name)
{
    std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (int t = kImt; t <= kLng; ++t)
        if (ext == InfoOfTerm(t).name)
            return t;
    return -1;
}

// Creates each missing level in turn: "a/b" makes "a" at the slash, then "a/b" at the end. On
// failure errno still holds mkdir's reason, which main prints.
bool MakeFolder(const std::string &path)
{
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // The empty part before a leading slash is skipped, and a level that already exists is
            // no error.
            if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
        if (i < path.size())
            part += path[i];
    }
    return true;
}

// Returns false so that a caller can report and give up in one statement.
bool Fail(const std::string &source, int line, const std::string &message)
{
    std::cerr << source << ":" << line << ": " << message << "\n";
    return false;
}

// Appends a Table per day or term line; the lines below it belong to tables.back() until the next
// such line. Numbers go through std::stoi, whose exceptions main catches.
bool Parse(const std::string &source, std::vector<Table> &tables)
{
    std::ifstream in(source);
    if (!in)
        return Fail(source, 0, "cannot be read");
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty())
            continue;
        if (w[0] == "day" || w[0] == "term") {
            if (w.size() < 2)
                return Fail(source, line, "a file name must follow " + w[0]);
            Table t;
            t.name = w[1];
            t.isDay = w[0] == "day";
            t.term = TermOfName(t.name);
            t.line = line;
            if (t.term < 0)
                return Fail(source, line, "the extension must be IMT, MDM or LNG");
            for (std::size_t k = 2; k + 1 < w.size(); k += 2) {
                if (w[k] == "header")
                    t.header = std::stoi(w[k + 1]);
                else if (w[k] == "stamp")
                    t.stamp = std::stoi(w[k + 1]);
                else
                    return Fail(source, line, "unknown word " + w[k]);
            }
            if (!IsValidDate(t.stamp))
                return Fail(source, line, "the stamp is not a date");
            tables.push_back(t);
            continue;
        }
        if (tables.empty())
            return Fail(source, line, "a day or term block must come first");
        // Fetched anew for each line, because push_back may move the tables.
        Table &t = tables.back();
        if (t.isDay) {
            if (w.size() != 3)
                return Fail(source, line, "a day entry is: date phase run");
            int date = std::stoi(w[0]);
            if (!IsValidDate(date))
                return Fail(source, line, w[0] + " is not a date");
            // Days from the term's base date, negative for earlier dates: with base 19821231,
            // 19830101 becomes 1.
            int offset = DateToDayNumber(date) - DateToDayNumber(InfoOfTerm(t.term).baseDate);
            t.entries.push_back({offset, std::stoi(w[1]), std::stoi(w[2])});
        } else if (w[0] == "end") {
            if (w.size() != 3)
                return Fail(source, line, "the end row is: end AR variant");
            // Stored as the last row; the library recognizes it by its first field, 9.
            t.rows.push_back(EndRow(std::stoi(w[1]), std::stoi(w[2])));
            t.ended = true;
        } else {
            // The library stops reading at the end row, so rows behind it would be lost.
            if (t.ended)
                return Fail(source, line, "rows after the end row");
            // Kept as text; widths are checked later by TermTableBytes.
            t.rows.push_back(w);
        }
    }
    // Checked after the loop, since a block is closed only by the next one or the end of the
    // source.
    for (const Table &t : tables)
        if (!t.isDay && !t.ended)
            return Fail(source, t.line, t.name + " has no end row");
    return true;
}

} // namespace

// Parses the whole source before creating anything, so a source error leaves the output folder
// untouched. Returns 2 for wrong usage and 1 for other failures.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: zarvo-tables SOURCE OUTPUT-FOLDER\n";
        return 2;
    }
    const std::string source = argv[1];
    std::string folder = argv[2];
    std::vector<Table> tables;
    try {
        if (!Parse(source, tables))
            return 1;
    } catch (const std::exception &) {
        std::cerr << source << ": a number could not be read\n";
        return 1;
    }
    if (!MakeFolder(folder)) {
        std::cerr << folder << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    // Table names are appended directly to the folder.
    if (folder.back() != '/')
        folder += '/';
    for (const Table &t : tables) {
        std::string bytes;
        std::string error;
        if (t.isDay) {
            // The final true adds the end entry, which the source does not list.
            bytes = DayTableBytes(t.header, StampNumberOfDate(t.stamp), t.entries, true);
        } else if (!TermTableBytes(t.term, t.rows, bytes, error)) {
            std::cerr << source << ":" << t.line << ": " << error << "\n";
            return 1;
        }
        if (!WriteFileBytes(folder + t.name, bytes, error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    return 0;
}
