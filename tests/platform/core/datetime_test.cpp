#include "core/datetime.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

TEST(DateTime, DayNumbersRoundTrip)
{
    struct {
        int y, m, d;
        double n;
    } cases[] = {{1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2},   {1900, 3, 1, 61},
                 {2000, 2, 29, 36585}, {2026, 12, 15, 46371}, {1800, 1, 1, -36522}, {9999, 12, 31, 2958465}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.n) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.n, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.n;
    }
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 15)), 3); // a Tuesday
    EXPECT_EQ(DayOfWeek(0), 7);
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 3, 15), -14), EncodeDate(2023, 1, 15));
    EXPECT_EQ(DateToYmd(EncodeDate(2015, 1, 2)), 20150102);
}

TEST(DateTime, TimesAndPictures)
{
    TDateTime t = EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ(h * 10000 + n * 100 + s, 140709);
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy", t), "03/05/2026");
    EXPECT_EQ(FormatDateTime("d mmm yy", t), "5 Mar 26");
    EXPECT_EQ(FormatDateTime("hh:mm", t), "14:07");
    EXPECT_EQ(FormatDateTime("h:nn am/pm", t), "2:07 pm");
    EXPECT_EQ(FormatDateTime("dddd', week 'd", t), "Thursday, week 5");
    EXPECT_EQ(DateToStr(t), "3/5/2026");
    // "c": the date and the time, the time left out at midnight (a daily bar's moment).
    EXPECT_EQ(FormatDateTime("c", t), "3/5/2026 2:07:09 PM");
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2026, 3, 5)), "3/5/2026");
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2026, 3, 5) + EncodeTime(9, 30, 0, 0)),
              "3/5/2026 9:30:00 AM");
}

// A clock set by a test is the machine clock: Now() and Date() are its moment in the machine's
// zone, summer hour included; without one they follow the system clock again.
TEST(DateTime, TheMachineClockCanBeSet)
{
    const char *const zone = std::getenv("TZ");
    const std::string oldZone = zone ? zone : "";
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    struct {
        int64_t seconds;
        double local;
    } const cases[] = {
        // 15 July 2026 15:20:30 UTC, 11:20:30 summer time.
        {1784128830, EncodeDate(2026, 7, 15) + EncodeTime(11, 20, 30, 0)},
        // 9 December 2026 15:20:30 UTC, 10:20:30 standard time.
        {1796829630, EncodeDate(2026, 12, 9) + EncodeTime(10, 20, 30, 0)},
        // 1 January 2027 02:00 UTC, still the last evening of 2026 there.
        {1798768800, EncodeDate(2026, 12, 31) + EncodeTime(21, 0, 0, 0)},
    };
    for (const auto &c : cases) {
        SetMachineClock([&c] { return c.seconds; });
        EXPECT_EQ(ClockSeconds(), c.seconds);
        EXPECT_NEAR(Now(), c.local, 1e-9) << c.seconds;
        EXPECT_DOUBLE_EQ(Date(), std::trunc(c.local)) << c.seconds;
    }
    SetMachineClock(nullptr);
    EXPECT_NEAR(double(ClockSeconds()), double(std::time(nullptr)), 2);
    if (zone)
        setenv("TZ", oldZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
