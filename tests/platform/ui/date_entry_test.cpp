// The typed date of the dialogs: what makes a date and what is refused, never bent into
// another date.
#include "ui/date_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Runs ParseEntryDate over a table of texts against a fixed today, then checks that the text
// TDateEntry shows for a date is read back as that same date. Accepted texts must give the bare
// day, without a time.
TEST(DateEntry, TextsThatMakeADateAndTextsThatAreRefused)
{
    // The added 0.75 is 18:00; the "/" case expects today's date with that time dropped.
    const TDateTime today = EncodeDate(2026, 12, 16) + 0.75;
    // Two-digit years fall in the 2000s, so 99 is 2099. A month and day alone take today's year,
    // while a year of one or three digits is refused.
    struct Case {
        const char *text;
        int year, month, day; // 0: refused
    } cases[] = {
        {"12/11/26", 2026, 12, 11},
        {"1/2/04", 2004, 1, 2},
        {" 01/02/99 ", 2099, 1, 2},
        {"2/29/24", 2024, 2, 29},
        {"12/11/2026", 2026, 12, 11},
        {"3/5/1998", 1998, 3, 5},
        {"7/4", 2026, 7, 4},
        {"/", 2026, 12, 16},
        {"13/45/26", 0, 0, 0},
        {"12/32/26", 0, 0, 0},
        {"2/29/25", 0, 0, 0},
        {"0/10/26", 0, 0, 0},
        {"10/0/26", 0, 0, 0},
        {"12/11/6", 0, 0, 0},
        {"12/11/202", 0, 0, 0},
        {"12/11/26/1", 0, 0, 0},
        {"12", 0, 0, 0},
        {"", 0, 0, 0},
        {"//", 0, 0, 0},
        {"1a/2/26", 0, 0, 0},
        {"-1/2/26", 0, 0, 0},
        {"12-11-26", 0, 0, 0},
        {"99999999999/1/26", 0, 0, 0},
        {"12/11/0000", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted case gives -1, so it shows whether a refusal wrote to the result.
        TDateTime got = -1;
        const bool ok = ParseEntryDate(c.text, today, got);
        ASSERT_EQ(ok, c.year != 0);
        if (ok)
            EXPECT_EQ(got, EncodeDate(c.year, c.month, c.day));
        else
            EXPECT_EQ(got, -1) << "a refused text leaves the date alone";
    }
}

TEST(DateEntry, ShowsItsDateAsMonthDayYearAndReadsItBack)
{
    TDateEntry entry;
    for (TDateTime d :
         {EncodeDate(2026, 12, 11), EncodeDate(2004, 1, 5), EncodeDate(2000, 2, 29)}) {
        // Noon is set, yet the plain day must come back.
        entry.SetDate(d + 0.5);
        TDateTime back = 0;
        ASSERT_TRUE(entry.Date(back)) << entry.text().toStdString();
        EXPECT_EQ(back, d);
    }
    entry.SetDate(EncodeDate(2026, 12, 11));
    EXPECT_EQ(entry.text().toStdString(), "12/11/26");
}

} // namespace
