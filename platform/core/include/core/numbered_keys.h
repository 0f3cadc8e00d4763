#pragma once
// Numbered keys ("Item0", "Line12", ...) by what a section holds, so that a count stored beside
// them bounds nothing but the numbers taken: a damaged count costs no pass over numbers that
// are not there.
#include "core/ini.h"
#include "core/text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The numbers N below `below` of the keys `prefix`N in `section`, in the program's own
// spelling of N (no sign, no leading zeros), highest first.
inline std::vector<int> NumberedKeys(TCustomIniFile &ini, std::string_view section,
                                     std::string_view prefix, int below)
{
    std::vector<int> numbers;
    for (const std::string &key : ini.ReadSection(section)) {
        if (key.size() <= prefix.size() || !SameText(key.substr(0, prefix.size()), prefix))
            continue;
        const std::string digits = key.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
            (digits.size() > 1 && digits[0] == '0'))
            continue;
        const int n = std::stoi(digits);
        if (n < below)
            numbers.push_back(n);
    }
    std::sort(numbers.rbegin(), numbers.rend());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}
