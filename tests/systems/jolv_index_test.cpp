// The Jolv system's searches through its indexes against the plain walks over the bar store
// that they replace, over series that break the usual order: dates out of order, a series
// repeated, random dates, few or no bars with a close, and bar slots written again.
#include "jolv_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

using tradesys::JolvBar;
using tradesys::JolvIndex;

// Walks back from k - 1 to a close above 0. The bar at `floor` is the answer when none is found,
// whatever its close, and the max covers a start below it: k = 1 with floor 1 begins at 0 and
// gives 1.
int PlainPreviousWithClose(const std::vector<JolvBar> &bars, int k, int floor)
{
    int j = k - 1;
    while (j > floor && bars[j].close <= 0)
        --j;
    return std::max(j, floor);
}

// Scores the bars from 1 on that have a close and a date from `fromDate`, and tells whether the
// sum comes to `need`. The walk ends at the first bar dated 0 or after `toDate`, even if later
// bars fall back into the range. Going up, a bias of 1 and then a low of 111 over the last high of
// 110 make 1 + 2 = 3.
bool PlainCountReached(JolvIndex::Side side, const std::vector<JolvBar> &bars,
                       const std::vector<std::int32_t> &bias, std::int32_t fromDate,
                       std::int32_t toDate, int n, int need)
{
    const bool up = side == JolvIndex::Side::Up;
    int count = 0;
    double last = 0;
    for (int k = 1; k <= n && bars[k].date != 0 && bars[k].date <= toDate; ++k) {
        if (bars[k].close <= 0 || bars[k].date < fromDate)
            continue;
        // `last` is 0 until one bar has passed the filter, so the first such bar can score by its
        // bias alone.
        if (last > 0 && (up ? bars[k].low > last : bars[k].high < last))
            count += 2;
        else if (up ? bias[k] > 0 : bias[k] < 0)
            count += 1;
        if (count >= need)
            return true;
        // Taken from each bar that passed the filter, whether it scored or not; skipped bars leave
        // it as it was.
        last = up ? bars[k].high : bars[k].low;
    }
    return false;
}

enum class Dates { OneOutOfOrder, Repeated, ShuffledWeeks, Random };
enum class Closes { Most, FewPositive, NegativeOrZero };

struct Series {
    std::vector<JolvBar> bars;
    std::vector<std::int32_t> bias;
};

// Only the close is overwritten by the roll. FewPositive leaves about 3 bars in 100 with a close
// above 0, and Most sets about 5 in 100 to 0.
JolvBar MakeBar(std::mt19937 &rng, std::int32_t date, Closes closes)
{
    std::uniform_real_distribution<double> price(90, 110);
    const double a = price(rng), b = price(rng);
    JolvBar bar{date, a, std::max(a, b) + 0.5, std::min(a, b) - 0.5, b};
    const int roll = static_cast<int>(rng() % 100);
    if (closes == Closes::FewPositive && roll < 97)
        bar.close = roll < 50 ? 0 : -bar.close;
    if (closes == Closes::NegativeOrZero)
        bar.close = roll < 50 ? 0 : -bar.close;
    if (closes == Closes::Most && roll < 5)
        bar.close = 0;
    return bar;
}

// The dates are plain rising numbers, not calendar days. With 700 bars, OneOutOfOrder sets bar 233
// back to 19960193, Repeated starts again from 19960000 at bar 350, and ShuffledWeeks mixes dates,
// with repeats, inside each group of five.
std::int32_t DateOf(std::mt19937 &rng, Dates kind, int k, int bars)
{
    switch (kind) {
    case Dates::OneOutOfOrder:
        return 19960000 + (k == bars / 3 ? k - 40 : k);
    case Dates::Repeated:
        return 19960000 + k % (bars / 2);
    case Dates::ShuffledWeeks:
        return 19960000 + (k / 5) * 5 + static_cast<int>(rng() % 5);
    case Dates::Random:
        return 19960000 + static_cast<int>(rng() % static_cast<unsigned>(bars));
    }
    return 0;
}

} // namespace

TEST(JolvIndex, SearchesAnswerAsThePlainWalks)
{
    constexpr int kBars = 700;
    for (Dates dates :
         {Dates::OneOutOfOrder, Dates::Repeated, Dates::ShuffledWeeks, Dates::Random}) {
        for (Closes closes : {Closes::Most, Closes::FewPositive, Closes::NegativeOrZero}) {
            SCOPED_TRACE(::testing::Message()
                         << "dates " << int(dates) << " closes " << int(closes));
            // A seed of its own for each pair of kinds (2 and 1 give 21), so that a rerun meets
            // the same series.
            std::mt19937 rng(static_cast<unsigned>(int(dates) * 10 + int(closes)));
            Series s;
            s.bars.resize(kBars);
            s.bias.resize(kBars);
            JolvIndex index;
            int mismatches = 0;
            for (int n = 0; n < kBars; ++n) {
                // Now and then a slot is written first with a bar that is then replaced.
                const int tries = rng() % 10 == 0 ? 2 : 1;
                for (int t = 0; t < tries; ++t) {
                    s.bars[n] = MakeBar(rng, DateOf(rng, dates, n, kBars), closes);
                    s.bias[n] = static_cast<std::int32_t>(rng() % 3) - 1;
                    // On a second try the slot is already in the index with the bar just replaced,
                    // so it is taken out before the new one is added.
                    index.forget(n);
                    mismatches +=
                        index.previousWithClose(n, 1) != PlainPreviousWithClose(s.bars, n, 1);
                    index.add(s.bars, s.bias, n);
                }
                // Asked from n + 1, the search has to see the bar just added.
                mismatches +=
                    index.previousWithClose(n + 1, 1) != PlainPreviousWithClose(s.bars, n + 1, 1);
                // The remainder by n below needs n above 0.
                if (n < 2)
                    continue;
                for (int q = 0; q < 6; ++q) {
                    // From the date of a bar in the last weeks (sometimes any bar) to this bar's.
                    const int back =
                        q < 4 ? static_cast<int>(rng() % 30) : static_cast<int>(rng() % n);
                    // Slot 0 is kept out, as the walks begin at 1. With dates out of order `from`
                    // can lie after `to`: in the Repeated series at n = 350, 10 bars back gives
                    // 19960340 against 19960000, and both sides must answer false.
                    const std::int32_t from = s.bars[std::max(1, n - back)].date;
                    const std::int32_t to = q == 5 ? from + 7 : s.bars[n].date;
                    const int need = 1 + static_cast<int>(rng() % 8);
                    for (auto side : {JolvIndex::Side::Up, JolvIndex::Side::Down})
                        mismatches += index.countReached(side, s.bars, s.bias, from, to, n, need) !=
                                      PlainCountReached(side, s.bars, s.bias, from, to, n, need);
                }
            }
            // Mismatches are summed and checked once, so a broken search gives one failure for
            // each pair of kinds instead of thousands.
            EXPECT_EQ(mismatches, 0);
            // The closes the index keeps are every bar from 1 on with a close above 0.
            std::vector<int> expected;
            for (int k = 1; k < kBars; ++k)
                if (s.bars[k].close > 0)
                    expected.push_back(k);
            // Compares order and number as well, so a rewritten slot that is kept twice or left
            // behind after losing its close shows here.
            EXPECT_EQ(std::vector<int>(index.closes().begin(), index.closes().end()), expected);
        }
    }
}
