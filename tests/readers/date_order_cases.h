// Bars out of date order, as every reader meets them in damaged files and server data: a bar
// whose date and time are not later than the bar kept before it is left out and counted in the
// one message; a single stray bar far ahead is the one left out, not every bar after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace readers_test
{

struct Moment {
    int32_t date; // yyyymmdd
    int32_t time; // hhmm, 0 for a daily bar
};

struct OrderCase {
    const char *what;
    std::vector<Moment> moments; // in the order of the file; bar k closes at k + 1
    std::vector<int> kept;       // the bars that stay, by their place in the file
    bool intraday;               // only for readers of intraday data
};

inline std::vector<OrderCase> OrderCases()
{
    std::vector<OrderCase> cases = {
        {"a date that goes back",
         {{20260105, 0}, {20260106, 0}, {20260107, 0}, {20260102, 0}, {20260108, 0}},
         {0, 1, 2, 4},
         false},
        {"a date repeated",
         {{20260105, 0}, {20260106, 0}, {20260106, 0}, {20260107, 0}},
         {0, 1, 3},
         false},
        {"one record far ahead among the others",
         {{20260105, 0}, {20720106, 0}, {20260106, 0}, {20260107, 0}},
         {0, 2, 3},
         false},
        {"a file that starts far ahead",
         {{20720106, 0}, {20260105, 0}, {20260106, 0}},
         {1, 2},
         false},
        {"the years 2000 to 2026 over and over", {}, {}, false},
        {"intraday bars of one day with rising times",
         {{20260105, 930}, {20260105, 935}, {20260105, 1000}, {20260106, 930}},
         {0, 1, 2, 3},
         true},
        {"an intraday time that goes back",
         {{20260105, 930}, {20260105, 1000}, {20260105, 1030}, {20260105, 945}, {20260106, 930}},
         {0, 1, 2, 4},
         true},
    };
    OrderCase &repeat = cases[4];
    for (int run = 0; run < 3; ++run) {
        for (int year = 2000; year <= 2026; ++year) {
            repeat.moments.push_back({year * 10000 + 105, 0});
        }
    }
    for (int k = 0; k <= 26; ++k) {
        repeat.kept.push_back(k);
    }
    return cases;
}

// The one message of an opening whose only damage is the date order.
inline std::string OrderMessage(const OrderCase &c, const std::string &source)
{
    const std::size_t out = c.moments.size() - c.kept.size();
    return "Damaged data: " + std::to_string(out) + (out == 1 ? " record" : " records") +
           " left out (a date not later than the bar before)\n" + source;
}

} // namespace readers_test
