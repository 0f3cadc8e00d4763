/*
 * Reads and shows dates typed month first, as in 7/4/25. ParseEntryDate splits the text at the
 * slashes, takes a missing year from today and leaves it to TryEncodeDate whether the day exists.
 * A lone slash means today.
 */
#include "ui/date_entry.h"

#include "core/text.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// The first year of the hundred that two-digit years fall in.
constexpr int kEpoch = 2000;

// A run of 1 to `most` digits, or -1.
int Number(const std::string &s, size_t most)
{
    if (s.empty() || s.size() > most)
        return -1;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}
} // namespace

bool ParseEntryDate(const std::string &text, TDateTime today, TDateTime &date)
{
    const std::string s = Trim(text);
    if (s == "/") {
        date = std::floor(today);
        return true;
    }
    // Starting with one empty part makes 7/ a month and an empty day, which Number refuses.
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    const int month = Number(parts[0], 2);
    const int day = Number(parts[1], 2);
    int year = 0;
    int m = 0, d = 0;
    DecodeDate(today, year, m, d);
    if (parts.size() == 3) {
        const std::string &y = parts[2];
        // Number alone would also take one or three digits, so the length is checked first.
        if (y.size() != 2 && y.size() != 4)
            return false;
        year = Number(y, 4);
        if (year < 0)
            return false;
        // Two digits land in 2000 to 2099: 25 becomes 2025.
        if (y.size() == 2)
            year += kEpoch;
    }
    if (month < 1 || day < 1)
        return false;
    return TryEncodeDate(year, month, day, date);
}

TDateEntry::TDateEntry(QWidget *parent) : QLineEdit(parent) {}

void TDateEntry::SetDate(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", m, d, y % 100);
    setText(QString::fromLatin1(text));
}

bool TDateEntry::Date(TDateTime &date) const
{
    // The :: is needed because the member Date hides the free function.
    return ParseEntryDate(FromQString(text()), ::Date(), date);
}
