#pragma once
// The astronomy the program shows: lunar phases, equinoxes and solstices, positions of the Sun,
// the Moon and the planets, sidereal time, and the rise and set of the Sun and the Moon.
//
// Every instant is a Julian day in Universal Time (UT); DateSerialToJulian converts the
// program's day serials (days since 1899-12-30). The computations are libnova's: its VSOP87 and
// ELP 2000-82B theories give the phases and the seasons within about a minute of the almanac
// figures for the years 1800 to 2200.
#include <string>

namespace astro
{

inline constexpr double kJulianOfSerialZero = 2415018.5; // 1899-12-30 0:00 UT

inline double DateSerialToJulian(double serial)
{
    return serial + kJulianOfSerialZero;
}
inline double JulianToDateSerial(double jd)
{
    return jd - kJulianOfSerialZero;
}
// 0:00 UT of a calendar date (proleptic Gregorian), plus `hours`.
double JulianDay(int year, int month, int day, double hours = 0);
// The calendar date and the time of an instant, rounded to the minute when `roundToMinute`.
struct CalendarTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
};
CalendarTime CalendarOf(double jd, bool roundToMinute = true);

enum class Phase { NewMoon, FirstQuarter, FullMoon, LastQuarter };
// The first instant of the phase after `jd`, and the last one before it.
double NextPhase(Phase phase, double jd);
double PreviousPhase(Phase phase, double jd);
// The Moon's elongation east of the Sun lies below 180 degrees (new moon to full moon).
bool MoonWaxing(double jd);
// The UT day of the first full moon after 0:00 UT of day `serial` (a day serial): the day of
// NextPhase(Phase::FullMoon, DateSerialToJulian(serial)), the whole day its serial falls in
// (the floor, also before 1899-12-30), always. For the years 1800 to 2200 the instant comes
// from the mean lunation and its periodic terms, which keep within two minutes of NextPhase's
// there, thousands of times faster; an instant that falls within a few minutes of the start of
// a day, and every date outside those years, is searched for by NextPhase itself, once per day
// serial.
int FullMoonDayAfter(int serial);

enum class Season { MarchEquinox, JuneSolstice, SeptemberEquinox, DecemberSolstice };
// The instant the Sun reaches the season's apparent ecliptic longitude (0, 90, 180, 270 degrees
// of the equinox of date) in `year`.
double SeasonStart(int year, Season season);

enum class Body { Sun, Moon, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto };
// Apparent geocentric right ascension (hours, 0 to 24) and declination (degrees).
struct Equatorial {
    double rightAscension = 0;
    double declination = 0;
};
Equatorial PositionOf(Body body, double jd);

// Apparent sidereal time at Greenwich, in degrees (0 to 360).
double SiderealDegrees(double jd);

// Rise and set on the UT day that holds `jd`, for a place at `longitude` (degrees, east
// positive) and `latitude` (degrees, north positive). A body that stays above or below the
// horizon all day has no rise and no set.
struct RiseSet {
    enum Kind { Normal, AlwaysAbove, AlwaysBelow } kind = Normal;
    double rise = 0; // instants (UT), valid with Normal
    double set = 0;
};
RiseSet SunRiseSet(double jd, double longitude, double latitude);
RiseSet MoonRiseSet(double jd, double longitude, double latitude);
// Astronomical twilight: the Sun 18 degrees below the horizon in the morning and the evening.
RiseSet AstronomicalTwilight(double jd, double longitude, double latitude);

// Easter Sunday of a Gregorian year: month and day.
void EasterSunday(int year, int &month, int &day);

} // namespace astro
