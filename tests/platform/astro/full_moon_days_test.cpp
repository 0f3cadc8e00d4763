// The day of every full moon from 1800 to 2200 as the quick series and the search give it, held
// against a reference built here on libnova's own positions: the Moon's ecliptic longitude
// (ELP 2000-82B, its series cut at 1e-7 radians, which keeps it within a second of the Moon's
// motion of the full series and twenty times faster) opposite the Sun's, the instant turned into
// Universal Time by libnova's Delta T and into a calendar date by libnova's own calendar, not by
// the program's day serials.
#include "astro/astro.h"

#include <libnova/libnova.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr double kSynodicRate = 360.0 / 29.530589; // degrees of elongation a day, mean

// The Moon's longitude less the Sun's less 180 degrees, in (-180, 180].
double FromOpposition(double jde)
{
    ln_lnlat_posn moon{}, sun{};
    ln_get_lunar_ecl_coords(jde, &moon, 1e-7);
    ln_get_solar_ecl_coords(jde, &sun);
    double d = std::fmod(moon.lng - sun.lng - 180.0, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

// The first full moon after `jde` (ephemeris time), by a secant search on the opposition.
double NextOpposition(double jde)
{
    double behind = -FromOpposition(jde);
    if (behind <= 0)
        behind += 360;
    double a = jde, fa = -behind;
    double b = jde + behind / kSynodicRate, fb = FromOpposition(b);
    for (int k = 0; k < 40 && std::fabs(fb) > 1e-8; ++k) {
        const double next = b - fb * (b - a) / (fb - fa);
        a = b;
        fa = fb;
        b = next;
        fb = FromOpposition(b);
    }
    return b;
}

struct Day {
    int year, month, day;
};

Day CalendarDay(double jdUT)
{
    ln_date d{};
    ln_get_date(jdUT, &d);
    return {d.years, d.months, d.days};
}

// The program's day serial of a calendar date: days from 1899-12-30, counted by libnova.
int SerialOf(const Day &d)
{
    ln_date date{};
    date.years = d.year;
    date.months = d.month;
    date.days = d.day;
    return static_cast<int>(std::lround(ln_get_julian_day(&date) - 2415018.5));
}

std::string Iso(const Day &d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

TEST(FullMoonDays, EveryFullMoonFrom1800To2200FallsOnItsDay)
{
    ln_date start{};
    start.years = 1800;
    start.months = 1;
    start.days = 1;
    const double first = ln_get_julian_day(&start);
    start.years = 2200;
    const double last = ln_get_julian_day(&start);
    double jde = first + ln_get_dynamical_time_diff(first) / 86400.0;
    int lunations = 0, beforeSerialZero = 0;
    Day previous{0, 0, 0};
    for (;;) {
        jde = NextOpposition(jde + 1e-4);
        const double ut = jde - ln_get_dynamical_time_diff(jde) / 86400.0;
        if (ut >= last)
            break;
        const Day day = CalendarDay(ut);
        const int serial = SerialOf(day);
        SCOPED_TRACE(Iso(day));
        ++lunations;
        beforeSerialZero += serial < 0;
        // Asked for the day before, for its own day (the full moon comes after its 0:00) and,
        // from the lunation before, for the day after that one's.
        EXPECT_EQ(astro::FullMoonDayAfter(serial - 1), serial);
        EXPECT_EQ(astro::FullMoonDayAfter(serial), serial);
        if (previous.year != 0) {
            EXPECT_EQ(astro::FullMoonDayAfter(SerialOf(previous) + 1), serial);
        }
        previous = day;
    }
    // About 12.37 lunations a year, a quarter of them before 1899-12-30.
    EXPECT_NEAR(lunations, 400 * 12.368, 2);
    EXPECT_NEAR(beforeSerialZero, 100 * 12.368, 2);
}

// Dates well outside the series' years go to the search, whose instant falls on its day too.
TEST(FullMoonDays, DatesOutsideTheSeriesYearsAreSearched)
{
    for (const Day &from : {Day{1650, 3, 1}, Day{1790, 12, 20}, Day{2210, 7, 4}}) {
        SCOPED_TRACE(Iso(from));
        ln_date d{};
        d.years = from.year;
        d.months = from.month;
        d.days = from.day;
        const double jd = ln_get_julian_day(&d);
        const double jde = NextOpposition(jd + ln_get_dynamical_time_diff(jd) / 86400.0);
        const Day full = CalendarDay(jde - ln_get_dynamical_time_diff(jde) / 86400.0);
        EXPECT_EQ(astro::FullMoonDayAfter(SerialOf(from)), SerialOf(full)) << Iso(full);
    }
}

// The full moons of the first months of 1890 (U.S. Naval Observatory, "Phases of the Moon"):
// the day each falls on, not the day after.
TEST(FullMoonDays, The1890FullMoonsOnTheirPublishedDays)
{
    const Day published[] = {{1890, 1, 6}, {1890, 2, 5}, {1890, 3, 6}};
    int from = SerialOf({1890, 1, 1});
    for (const Day &full : published) {
        const int day = astro::FullMoonDayAfter(from);
        EXPECT_EQ(day, SerialOf(full)) << Iso(full);
        from = day + 1;
    }
}
} // namespace
