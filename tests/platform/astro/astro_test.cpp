// The astronomy layer against published figures.
//
// Phases and seasons: the "Phases of the Moon" and "Earth's Seasons: Equinoxes, Solstices,
// Perihelion, and Aphelion" tables of the Astronomical Applications Department of the U.S.
// Naval Observatory (aa.usno.navy.mil/data), in Universal Time, rounded to the minute.
// libnova's VSOP87 and ELP 2000-82B series place the Sun and the Moon to a few arcseconds, which
// with its Delta T model and the table's rounding gives instants within a minute or so of the
// table; two minutes is allowed.
#include "astro/astro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kAllowed = 2 * kMinute;

struct Published {
    int year, month, day, hour, minute;
    double Julian() const { return astro::JulianDay(year, month, day, hour + minute / 60.0); }
};

std::string Show(double jd)
{
    const astro::CalendarTime t = astro::CalendarOf(jd);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

struct PhaseCase {
    astro::Phase phase;
    Published when;
};

const PhaseCase kPhases[] = {
    {astro::Phase::NewMoon, {2000, 1, 6, 18, 14}},
    {astro::Phase::FullMoon, {2000, 1, 21, 4, 40}},
    {astro::Phase::NewMoon, {2000, 2, 5, 13, 3}},
    {astro::Phase::FullMoon, {2000, 2, 19, 16, 27}},
    {astro::Phase::LastQuarter, {2024, 1, 4, 3, 30}},
    {astro::Phase::NewMoon, {2024, 1, 11, 11, 57}},
    {astro::Phase::FirstQuarter, {2024, 1, 18, 3, 53}},
    {astro::Phase::FullMoon, {2024, 1, 25, 17, 54}},
    {astro::Phase::NewMoon, {2024, 2, 9, 22, 59}},
    {astro::Phase::FullMoon, {2024, 2, 24, 12, 30}},
    {astro::Phase::NewMoon, {2024, 3, 10, 9, 0}},
    {astro::Phase::FullMoon, {2024, 3, 25, 7, 0}},
    {astro::Phase::NewMoon, {2024, 4, 8, 18, 21}},
    {astro::Phase::FullMoon, {2024, 4, 23, 23, 49}},
};

TEST(AstroPhases, NextAndPreviousMeetThePublishedInstants)
{
    for (const PhaseCase &c : kPhases) {
        const double published = c.when.Julian();
        SCOPED_TRACE(Show(published));
        // From three days before and from a few hours before, the next one is this one; from
        // three days and a few hours after, the previous one is.
        for (double lead : {3.0, 0.2}) {
            EXPECT_NEAR(astro::NextPhase(c.phase, published - lead), published, kAllowed);
            EXPECT_NEAR(astro::PreviousPhase(c.phase, published + lead), published, kAllowed);
        }
    }
}

TEST(AstroPhases, StepsFromOneInstantToTheNeighbours)
{
    // From the instant itself the search moves on: next and previous are a lunation apart.
    const double full = astro::NextPhase(astro::Phase::FullMoon, astro::JulianDay(2024, 1, 20));
    const double next = astro::NextPhase(astro::Phase::FullMoon, full);
    const double previous = astro::PreviousPhase(astro::Phase::FullMoon, full);
    const double published = Published{2024, 2, 24, 12, 30}.Julian();
    EXPECT_NEAR(next, published, kAllowed);
    EXPECT_GT(full - previous, 29.0);
    EXPECT_LT(full - previous, 30.0);
}

TEST(AstroPhases, WaxingFromNewToFull)
{
    const double nm = Published{2024, 1, 11, 11, 57}.Julian();
    const double fm = Published{2024, 1, 25, 17, 54}.Julian();
    EXPECT_TRUE(astro::MoonWaxing(nm + 0.1));
    EXPECT_TRUE(astro::MoonWaxing(fm - 0.1));
    EXPECT_FALSE(astro::MoonWaxing(fm + 0.1));
    EXPECT_FALSE(astro::MoonWaxing(nm - 0.1));
}

struct SeasonCase {
    int year;
    astro::Season season;
    Published when;
};

const SeasonCase kSeasons[] = {
    {2000, astro::Season::MarchEquinox, {2000, 3, 20, 7, 35}},
    {2000, astro::Season::JuneSolstice, {2000, 6, 21, 1, 48}},
    {2000, astro::Season::SeptemberEquinox, {2000, 9, 22, 17, 27}},
    {2000, astro::Season::DecemberSolstice, {2000, 12, 21, 13, 37}},
    {2020, astro::Season::MarchEquinox, {2020, 3, 20, 3, 50}},
    {2020, astro::Season::JuneSolstice, {2020, 6, 20, 21, 44}},
    {2020, astro::Season::SeptemberEquinox, {2020, 9, 22, 13, 31}},
    {2020, astro::Season::DecemberSolstice, {2020, 12, 21, 10, 2}},
    {2024, astro::Season::MarchEquinox, {2024, 3, 20, 3, 6}},
    {2024, astro::Season::JuneSolstice, {2024, 6, 20, 20, 51}},
    {2024, astro::Season::SeptemberEquinox, {2024, 9, 22, 12, 44}},
    {2024, astro::Season::DecemberSolstice, {2024, 12, 21, 9, 20}},
};

TEST(AstroSeasons, EquinoxesAndSolsticesMeetThePublishedInstants)
{
    for (const SeasonCase &c : kSeasons) {
        const double published = c.when.Julian();
        SCOPED_TRACE(Show(published));
        EXPECT_NEAR(astro::SeasonStart(c.year, c.season), published, kAllowed);
    }
}

TEST(AstroPositions, TheSunAtTheSeasonsAndTheMoonAtAnEclipse)
{
    // At the March equinox the Sun crosses the equator at 0h; at the June solstice it stands at
    // the obliquity of the ecliptic (23.44 degrees) and 6h.
    const auto march =
        astro::PositionOf(astro::Body::Sun, astro::SeasonStart(2024, astro::Season::MarchEquinox));
    EXPECT_NEAR(std::fmod(march.rightAscension + 12, 24) - 12, 0, 0.002);
    EXPECT_NEAR(march.declination, 0, 0.01);
    const auto june =
        astro::PositionOf(astro::Body::Sun, astro::SeasonStart(2024, astro::Season::JuneSolstice));
    EXPECT_NEAR(june.rightAscension, 6, 0.002);
    EXPECT_NEAR(june.declination, 23.44, 0.01);
    // The total solar eclipse of 2024-04-08 (greatest at 18:17 UT): the Moon's centre within
    // a degree of the Sun's as seen from the Earth's centre.
    const double eclipse = astro::JulianDay(2024, 4, 8, 18 + 17 / 60.0);
    const auto sun = astro::PositionOf(astro::Body::Sun, eclipse);
    const auto moon = astro::PositionOf(astro::Body::Moon, eclipse);
    EXPECT_NEAR(moon.rightAscension, sun.rightAscension, 1.0 / 15);
    EXPECT_NEAR(moon.declination, sun.declination, 1.0);
    // Every planet has a position in range.
    for (auto body :
         {astro::Body::Mercury, astro::Body::Venus, astro::Body::Mars, astro::Body::Jupiter,
          astro::Body::Saturn, astro::Body::Uranus, astro::Body::Neptune, astro::Body::Pluto}) {
        const auto p = astro::PositionOf(body, eclipse);
        EXPECT_GE(p.rightAscension, 0);
        EXPECT_LT(p.rightAscension, 24);
        EXPECT_LE(std::fabs(p.declination), 30);
    }
}

TEST(AstroTime, SiderealTimeAtJ2000)
{
    // Greenwich mean sidereal time at 2000-01-01 12:00 UT is 18h 41m 50.5s (280.46 degrees);
    // the apparent time differs by under a second.
    EXPECT_NEAR(astro::SiderealDegrees(2451545.0), 280.46, 0.01);
    EXPECT_DOUBLE_EQ(astro::JulianDay(1899, 12, 30), astro::DateSerialToJulian(0));
}

TEST(AstroRiseSet, EquatorDayAndPolarDayAndNight)
{
    // On the equator at the Greenwich meridian near the March equinox: a day of a little over
    // twelve hours (refraction and the Sun's radius), centred on the solar noon, 12:07 UT.
    const double day = astro::JulianDay(2024, 3, 20);
    const auto sun = astro::SunRiseSet(day, 0, 0);
    ASSERT_EQ(sun.kind, astro::RiseSet::Normal);
    const double length = (sun.set - sun.rise) * 24;
    EXPECT_GT(length, 12.0);
    EXPECT_LT(length, 12.25);
    EXPECT_NEAR((sun.rise + sun.set) / 2, day + (12 + 7.5 / 60) / 24, 3 * kMinute);
    // Twilight starts before sunrise and ends after sunset.
    const auto twilight = astro::AstronomicalTwilight(day, 0, 0);
    ASSERT_EQ(twilight.kind, astro::RiseSet::Normal);
    EXPECT_LT(twilight.rise, sun.rise);
    EXPECT_GT(twilight.set, sun.set);
    // At 80 degrees north the midsummer Sun never sets and the midwinter Sun never rises.
    EXPECT_EQ(astro::SunRiseSet(astro::JulianDay(2024, 6, 21), 15, 80).kind,
              astro::RiseSet::AlwaysAbove);
    EXPECT_EQ(astro::SunRiseSet(astro::JulianDay(2024, 12, 21), 15, 80).kind,
              astro::RiseSet::AlwaysBelow);
    // The Moon rises and sets on an ordinary day at a middle latitude.
    EXPECT_EQ(astro::MoonRiseSet(day, -105.27, 38.87).kind, astro::RiseSet::Normal);
}

TEST(AstroCalendar, EasterSundays)
{
    struct {
        int year, month, day;
    } const cases[] = {{1818, 3, 22}, {2000, 4, 23}, {2019, 4, 21},
                       {2024, 3, 31}, {2025, 4, 20}, {2038, 4, 25}};
    for (const auto &c : cases) {
        int m = 0, d = 0;
        astro::EasterSunday(c.year, m, d);
        EXPECT_EQ(m * 100 + d, c.month * 100 + c.day) << c.year;
    }
}
} // namespace
