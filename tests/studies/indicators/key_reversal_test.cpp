// Key reversal bars over small tables: the bearish and bullish tests, equal extremes, the
// look-back over blank bars and near the start, and the TCI colour filter.
#include "studies/indicators/key_reversal.h"

#include <gtest/gtest.h>

#include <vector>

using namespace indicators;

namespace
{
struct Bars {
    std::vector<double> open, high, low, close;
    void Add(double o, double h, double l, double c)
    {
        open.push_back(o);
        high.push_back(h);
        low.push_back(l);
        close.push_back(c);
    }
};

// Five quiet bars (high 10, low 8, close 9), then `last`.
Bars Quiet(double o, double h, double l, double c)
{
    Bars b;
    for (int i = 0; i < 5; ++i)
        b.Add(9, 10, 8, 9);
    b.Add(o, h, l, c);
    return b;
}

std::vector<KeyReversalMark> Marks(const Bars &b, std::vector<int> sides = {})
{
    return KeyReversals(b.open, b.high, b.low, b.close, sides);
}
} // namespace

TEST(KeyReversal, BearishAndBullishBars)
{
    struct Case {
        const char *name;
        double o, h, l, c;
        bool marked, bearish;
        double markHigh, markLow;
    };
    const Case cases[] = {
        // A new high, closing below the open and the previous close: the upper half.
        {"bearish", 9.5, 11, 8.5, 8.8, true, true, 11, 9.75},
        // A new low, closing above both: the lower half.
        {"bullish", 8.5, 9.5, 7, 9.2, true, false, 8.25, 7},
        {"high only equal", 9.5, 10, 8.5, 8.8, false, false, 0, 0},
        {"low only equal", 8.5, 9.5, 8, 9.2, false, false, 0, 0},
        {"closes above the previous close", 9.5, 11, 8.5, 9.2, false, false, 0, 0},
        // The open test weighs the previous close by a tenth of the previous range (0.2): an
        // open not above 9 - 1.8 fails.
        {"open below the weighted close", 7.2, 11, 7, 7.1, false, false, 0, 0},
    };
    for (const Case &c : cases) {
        const auto marks = Marks(Quiet(c.o, c.h, c.l, c.c));
        ASSERT_EQ(marks.size(), c.marked ? 1u : 0u) << c.name;
        if (!c.marked)
            continue;
        EXPECT_EQ(marks[0].bar, 5) << c.name;
        EXPECT_EQ(marks[0].bearish, c.bearish) << c.name;
        EXPECT_DOUBLE_EQ(marks[0].open, c.o) << c.name;
        EXPECT_DOUBLE_EQ(marks[0].close, c.c) << c.name;
        EXPECT_DOUBLE_EQ(marks[0].high, c.markHigh) << c.name;
        EXPECT_DOUBLE_EQ(marks[0].low, c.markLow) << c.name;
    }
}

TEST(KeyReversal, LookBackStartAndBlankBars)
{
    // The first bar with a close is never marked; near the start fewer bars are looked at.
    Bars start;
    start.Add(9.5, 11, 8.5, 8.8);
    start.Add(9, 12, 8.6, 8.7);
    EXPECT_EQ(Marks(start).size(), 1u);
    EXPECT_EQ(Marks(start)[0].bar, 1);

    // A blank bar is not counted: the look-back reaches one bar further back, to a higher high.
    Bars far;
    far.Add(9, 10.5, 8, 9);
    for (int i = 0; i < 4; ++i)
        far.Add(9, 10, 8, 9);
    far.Add(9.5, 10.2, 8.5, 8.8);
    EXPECT_EQ(Marks(far).size(), 0u);
    Bars skipped = far;
    skipped.open.erase(skipped.open.begin());
    skipped.high.erase(skipped.high.begin());
    skipped.low.erase(skipped.low.begin());
    skipped.close.erase(skipped.close.begin());
    EXPECT_EQ(Marks(skipped).size(), 1u); // the higher bar is now six bars back
    Bars blank = far;
    blank.open.insert(blank.open.begin() + 3, 0);
    blank.high.insert(blank.high.begin() + 3, 0);
    blank.low.insert(blank.low.begin() + 3, 0);
    blank.close.insert(blank.close.begin() + 3, 0);
    EXPECT_EQ(Marks(blank).size(), 0u);
}

TEST(KeyReversal, TciColoursMarkOnlyReversalsAgainstThem)
{
    const Bars bear = Quiet(9.5, 11, 8.5, 8.8);
    const Bars bull = Quiet(8.5, 9.5, 7, 9.2);
    const std::vector<int> up(6, 1), down(6, -1), other(6, 0);
    EXPECT_EQ(Marks(bear, up).size(), 1u);
    EXPECT_EQ(Marks(bear, down).size(), 0u);
    EXPECT_EQ(Marks(bull, down).size(), 1u);
    EXPECT_EQ(Marks(bull, up).size(), 0u);
    EXPECT_EQ(Marks(bear, other).size(), 0u);
    EXPECT_EQ(Marks(bull, other).size(), 0u);
}
