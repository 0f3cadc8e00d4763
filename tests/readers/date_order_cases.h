// Bars out of date order, as every reader meets them in damaged files and server data: the
// bars kept are the longest rising run the records hold in their order, so a record or a run of
// records out of line, of any length, dated ahead or back, at the start, inside or at the end,
// is left out alone and counted in the one message; every good bar stays. Of blocks of bars in
// the wrong order the blocks that make the longest run stay.
#pragma once

#include "reader_common.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace readers_test
{

struct Moment {
    int32_t date; // yyyymmdd
    int32_t time; // hhmm, 0 for a daily bar
};

struct OrderCase {
    std::string what;
    std::vector<Moment> moments; // in the order of the file
    std::vector<int> kept;       // the bars that stay, by their place in the file, oldest first
    bool intraday = false;       // only for readers of intraday data
    // The bars that stay where a reader takes a file whose dates fall throughout in rising
    // order (the ASCII reader: exports newest first are common); empty: as `kept`.
    std::vector<int> keptReadBack = {};
};

namespace order_detail
{

// `count` calendar days from the date on, one a bar.
inline std::vector<Moment> Days(int32_t from, int count)
{
    const int64_t first =
        varnak::readers::DaysFromCivil(from / 10000, from / 100 % 100, from % 100);
    std::vector<Moment> moments;
    for (int k = 0; k < count; ++k) {
        moments.push_back({varnak::readers::CivilFromDays(first + k), 0});
    }
    return moments;
}

// A file of good bars with stray records put in: `strays[k]` goes in before good bar `at[k]`
// (at the end for an `at` past the last). The strays are what is left out.
struct Built {
    std::vector<Moment> moments;
    std::vector<int> kept;
};

inline Built Put(const std::vector<Moment> &good, const std::vector<int> &at,
                 const std::vector<std::vector<Moment>> &strays)
{
    Built b;
    for (std::size_t g = 0; g <= good.size(); ++g) {
        for (std::size_t s = 0; s < at.size(); ++s) {
            if (std::size_t(at[s]) == g || (g == good.size() && std::size_t(at[s]) > g)) {
                b.moments.insert(b.moments.end(), strays[s].begin(), strays[s].end());
            }
        }
        if (g < good.size()) {
            b.kept.push_back(int(b.moments.size()));
            b.moments.push_back(good[g]);
        }
    }
    return b;
}

inline OrderCase Make(const std::string &what, const std::vector<Moment> &good,
                      const std::vector<int> &at, const std::vector<std::vector<Moment>> &strays)
{
    Built b = Put(good, at, strays);
    OrderCase c;
    c.what = what;
    c.moments = std::move(b.moments);
    c.kept = std::move(b.kept);
    return c;
}

// The good bars cut into blocks, good[from, to) each, laid out in the order given: the blocks
// `keptBlocks` (by their place in the file) are the ones that stay.
inline OrderCase Blocks(const std::string &what, const std::vector<Moment> &good,
                        const std::vector<std::pair<int, int>> &blocks,
                        const std::vector<int> &keptBlocks)
{
    OrderCase c;
    c.what = what;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const bool kept =
            std::find(keptBlocks.begin(), keptBlocks.end(), int(b)) != keptBlocks.end();
        for (int g = blocks[b].first; g < blocks[b].second; ++g) {
            if (kept) {
                c.kept.push_back(int(c.moments.size()));
            }
            c.moments.push_back(good[std::size_t(g)]);
        }
    }
    return c;
}

} // namespace order_detail

inline std::vector<OrderCase> OrderCases()
{
    using namespace order_detail;
    const std::vector<Moment> good = Days(20260105, 30);
    const std::vector<Moment> ahead = Days(20720106, 20); // far in the future, rising
    const std::vector<Moment> back = Days(19900106, 10);  // years back, rising
    const auto first = [](const std::vector<Moment> &m, int n) {
        return std::vector<Moment>(m.begin(), m.begin() + n);
    };
    std::vector<OrderCase> cases = {
        {"a date that goes back",
         {{20260105, 0}, {20260106, 0}, {20260107, 0}, {20260102, 0}, {20260108, 0}},
         {0, 1, 2, 4}},
        {"a date repeated",
         {{20260105, 0}, {20260106, 0}, {20260106, 0}, {20260107, 0}},
         {0, 1, 3}},
        Make("one record dated ahead inside the file", good, {10}, {first(ahead, 1)}),
        // As a CSI file whose two records were given the file's last two dates.
        Make("two records dated ahead inside the file", good, {10}, {{good[28], good[29]}}),
        Make("three records dated ahead inside the file", good, {10}, {first(ahead, 3)}),
        Make("twenty records dated ahead inside the file", Days(20260105, 45), {10}, {ahead}),
        Make("two records dated ahead at the start", good, {0}, {first(ahead, 2)}),
        Make("one record dated back as the second", good, {1}, {first(back, 1)}),
        Make("one record dated back in the middle", good, {15}, {first(back, 1)}),
        Make("one record dated back as the last", good, {30}, {first(back, 1)}),
        Make("a run of records dated back", good, {12}, {back}),
        // Strays all through a long file.
        Make("strays all through a long file", Days(20000103, 600), {40, 150, 260, 330, 420, 560},
             {first(ahead, 1), first(ahead, 3), ahead, first(back, 1), back, first(ahead, 2)}),
        // Runs longer than a look-ahead of some bars could tell: 500 good bars, a rising run of
        // strays dated ahead, and more good bars after it than the run holds.
        Make("a run of 64 records dated ahead inside the file", Days(20000103, 1000), {500},
             {Days(20400102, 64)}),
        Make("a run of 127 records dated ahead inside the file", Days(20000103, 1000), {500},
             {Days(20400102, 127)}),
        Make("a run of 128 records dated ahead inside the file", Days(20000103, 1000), {500},
             {Days(20400102, 128)}),
        Make("a run of 129 records dated ahead inside the file", Days(20000103, 1000), {500},
             {Days(20400102, 129)}),
        Make("a run of 130 records dated ahead inside the file", Days(20000103, 1000), {500},
             {Days(20400102, 130)}),
        Make("a run of 300 records dated ahead inside the file", Days(20000103, 1000), {500},
             {Days(20400102, 300)}),
        Make("a run of 5,000 records dated ahead inside the file", Days(20000103, 11000), {500},
             {Days(20400102, 5000)}),
        Make("a run of 300 records dated back inside the file", Days(20000103, 1000), {500},
             {Days(19900102, 300)}),
        // Blocks of a file in the wrong order, of hundreds of bars each: the first block rises
        // throughout, and only the blocks after it tell whether it stays.
        Blocks("two blocks swapped", Days(20000103, 1000), {{600, 1000}, {0, 600}}, {1}),
        Blocks("three blocks, the middle one out of place", Days(20000103, 1000),
               {{0, 300}, {700, 1000}, {300, 700}}, {0, 2}),
        Blocks("three blocks, the first one out of place", Days(20000103, 1000),
               {{400, 700}, {0, 400}, {700, 1000}}, {1, 2}),
        {"a file that starts far ahead", {{20720106, 0}, {20260105, 0}, {20260106, 0}}, {1, 2}},
        {"the years 2000 to 2026 over and over", {}, {}},
        {"a file in falling order",
         {{20260109, 0}, {20260108, 0}, {20260107, 0}, {20260106, 0}, {20260105, 0}},
         {0},
         false,
         {4, 3, 2, 1, 0}},
        {"intraday bars of one day with rising times",
         {{20260105, 930}, {20260105, 935}, {20260105, 1000}, {20260106, 930}},
         {0, 1, 2, 3},
         true},
        {"an intraday time that goes back",
         {{20260105, 930}, {20260105, 1000}, {20260105, 1030}, {20260105, 945}, {20260106, 930}},
         {0, 1, 2, 4},
         true},
    };
    // A record dated back as the first of the file is no stray: the file rises throughout.
    {
        OrderCase c = Make("one record dated back as the first", good, {0}, {first(back, 1)});
        c.kept.insert(c.kept.begin(), 0);
        cases.push_back(c);
    }
    for (OrderCase &repeat : cases) {
        if (repeat.what != "the years 2000 to 2026 over and over") {
            continue;
        }
        for (int run = 0; run < 3; ++run) {
            for (int year = 2000; year <= 2026; ++year) {
                repeat.moments.push_back({year * 10000 + 105, 0});
            }
        }
        for (int k = 0; k <= 26; ++k) {
            repeat.kept.push_back(k);
        }
    }
    return cases;
}

// The bars a reader keeps of the case: `readsBack` for a reader that takes a file whose dates
// fall throughout in rising order.
inline const std::vector<int> &KeptBy(const OrderCase &c, bool readsBack)
{
    return readsBack && !c.keptReadBack.empty() ? c.keptReadBack : c.kept;
}

// The one message of an opening whose only damage is the date order; empty when every record
// stays.
inline std::string OrderMessage(const OrderCase &c, const std::string &source, bool readsBack)
{
    const std::size_t out = c.moments.size() - KeptBy(c, readsBack).size();
    if (out == 0) {
        return "";
    }
    return "Damaged data: " + std::to_string(out) + (out == 1 ? " record" : " records") +
           " left out (a date out of order)\n" + source;
}

} // namespace readers_test
