#include "astro/astro.h"

#include <libnova/libnova.h>

#include <cmath>

namespace astro
{
namespace
{
// Mean rates of the Sun's longitude and of the Moon's elongation, degrees a day: the steps of
// the searches below, which then converge on libnova's positions.
constexpr double kSunRate = 360.0 / 365.2422;
constexpr double kElongationRate = 360.0 / 29.530589;
constexpr double kTolerance = 1e-7; // degrees, about a millisecond of the Moon's motion
// A found instant closer than this to the search's start is the start itself (a search from
// one phase instant finds the one after it).
constexpr double kSameInstant = 1e-5; // days, under a second

// An angle brought into (-180, 180].
double Signed(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

// An angle brought into [0, 360).
double Positive(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360 : d;
}

double ToEphemeris(double jdUT)
{
    return jdUT + ln_get_dynamical_time_diff(jdUT) / 86400.0;
}

double ToUniversal(double jde)
{
    return jde - ln_get_dynamical_time_diff(jde) / 86400.0;
}

// Apparent ecliptic longitude of the Sun referred to the equinox of date: libnova's equatorial
// position precessed from J2000 to the date, with the annual aberration.
double SunLongitudeOfDate(double jde)
{
    ln_equ_posn mean{}, ofDate{}, apparent{};
    ln_get_solar_equ_coords(jde, &mean);
    ln_get_equ_prec2(&mean, JD2000, jde, &ofDate);
    ln_get_equ_aber(&ofDate, jde, &apparent);
    ln_lnlat_posn ecl{};
    ln_get_ecl_from_equ(&apparent, jde, &ecl);
    return ecl.lng;
}

// The Moon's elongation east of the Sun: both longitudes in libnova's common ecliptic frame,
// so that the frame drops out of the difference.
double Elongation(double jde)
{
    ln_lnlat_posn moon{}, sun{};
    ln_get_lunar_ecl_coords(jde, &moon, 0);
    ln_get_solar_ecl_coords(jde, &sun);
    return Positive(moon.lng - sun.lng);
}

// Refines a first guess of the instant (ephemeris time) at which `angle` reaches `target`,
// `rate` being its mean motion.
template <class Angle> double Converge(Angle angle, double target, double rate, double jde)
{
    for (int k = 0; k < 60; ++k) {
        const double miss = Signed(angle(jde) - target);
        jde -= miss / rate;
        if (std::fabs(miss) < kTolerance)
            break;
    }
    return jde;
}

double PhaseAngle(Phase phase)
{
    return 90.0 * static_cast<int>(phase);
}

void Observer(double longitude, double latitude, ln_lnlat_posn &at)
{
    at.lng = longitude;
    at.lat = latitude;
}

RiseSet FromRst(int result, const ln_rst_time &rst)
{
    RiseSet out;
    if (result == 1) {
        out.kind = RiseSet::AlwaysAbove;
    } else if (result != 0) {
        out.kind = RiseSet::AlwaysBelow;
    } else {
        out.rise = rst.rise;
        out.set = rst.set;
    }
    return out;
}

// 0:00 UT of the day holding jd.
double DayStart(double jd)
{
    return std::floor(jd - 0.5) + 0.5;
}
} // namespace

double JulianDay(int year, int month, int day, double hours)
{
    ln_date date{};
    date.years = year;
    date.months = month;
    date.days = day;
    return ln_get_julian_day(&date) + hours / 24.0;
}

CalendarTime CalendarOf(double jd, bool roundToMinute)
{
    ln_date date{};
    // Half a minute later and the seconds dropped is the time rounded to the minute.
    ln_get_date(roundToMinute ? jd + 0.5 / 1440.0 : jd, &date);
    CalendarTime t;
    t.year = date.years;
    t.month = date.months;
    t.day = date.days;
    t.hour = date.hours;
    t.minute = date.minutes;
    t.second = roundToMinute ? 0 : date.seconds;
    return t;
}

double NextPhase(Phase phase, double jd)
{
    const double target = PhaseAngle(phase);
    double from = jd;
    for (;;) {
        const double jde = ToEphemeris(from);
        double ahead = Positive(target - Elongation(jde));
        if (ahead == 0)
            ahead = 360;
        const double found = ToUniversal(
            Converge(Elongation, target, kElongationRate, jde + ahead / kElongationRate));
        if (found > jd + kSameInstant)
            return found;
        // The guess fell back onto the instant at jd or before it: look again from after it.
        from = found + 1;
    }
}

double PreviousPhase(Phase phase, double jd)
{
    const double target = PhaseAngle(phase);
    double from = jd;
    for (;;) {
        const double jde = ToEphemeris(from);
        double behind = Positive(Elongation(jde) - target);
        if (behind == 0)
            behind = 360;
        const double found = ToUniversal(
            Converge(Elongation, target, kElongationRate, jde - behind / kElongationRate));
        if (found < jd - kSameInstant)
            return found;
        from = found - 1;
    }
}

bool MoonWaxing(double jd)
{
    return Elongation(ToEphemeris(jd)) < 180.0;
}

double SeasonStart(int year, Season season)
{
    const int index = static_cast<int>(season);
    // Near the 20th of March, June, September and December.
    const double guess = ToEphemeris(JulianDay(year, 3 + 3 * index, 21));
    return ToUniversal(Converge(SunLongitudeOfDate, 90.0 * index, kSunRate, guess));
}

Equatorial PositionOf(Body body, double jd)
{
    const double jde = ToEphemeris(jd);
    ln_equ_posn p{};
    switch (body) {
    case Body::Sun:
        ln_get_solar_equ_coords(jde, &p);
        break;
    case Body::Moon:
        ln_get_lunar_equ_coords(jde, &p);
        break;
    case Body::Mercury:
        ln_get_mercury_equ_coords(jde, &p);
        break;
    case Body::Venus:
        ln_get_venus_equ_coords(jde, &p);
        break;
    case Body::Mars:
        ln_get_mars_equ_coords(jde, &p);
        break;
    case Body::Jupiter:
        ln_get_jupiter_equ_coords(jde, &p);
        break;
    case Body::Saturn:
        ln_get_saturn_equ_coords(jde, &p);
        break;
    case Body::Uranus:
        ln_get_uranus_equ_coords(jde, &p);
        break;
    case Body::Neptune:
        ln_get_neptune_equ_coords(jde, &p);
        break;
    case Body::Pluto:
        ln_get_pluto_equ_coords(jde, &p);
        break;
    }
    // libnova's positions are referred to J2000; the sky of the date is what is shown.
    ln_equ_posn ofDate{};
    ln_get_equ_prec2(&p, JD2000, jde, &ofDate);
    Equatorial out;
    out.rightAscension = Positive(ofDate.ra) / 15.0;
    out.declination = ofDate.dec;
    return out;
}

double SiderealDegrees(double jd)
{
    return Positive(ln_get_apparent_sidereal_time(jd) * 15.0);
}

RiseSet SunRiseSet(double jd, double longitude, double latitude)
{
    ln_lnlat_posn at{};
    Observer(longitude, latitude, at);
    ln_rst_time rst{};
    const int r = ln_get_solar_rst(DayStart(jd), &at, &rst);
    return FromRst(r, rst);
}

RiseSet MoonRiseSet(double jd, double longitude, double latitude)
{
    ln_lnlat_posn at{};
    Observer(longitude, latitude, at);
    ln_rst_time rst{};
    const int r = ln_get_lunar_rst(DayStart(jd), &at, &rst);
    return FromRst(r, rst);
}

RiseSet AstronomicalTwilight(double jd, double longitude, double latitude)
{
    ln_lnlat_posn at{};
    Observer(longitude, latitude, at);
    ln_rst_time rst{};
    const int r = ln_get_solar_rst_horizon(DayStart(jd), &at, LN_SOLAR_ASTRONOMICAL_HORIZON, &rst);
    return FromRst(r, rst);
}

void EasterSunday(int year, int &month, int &day)
{
    // The Gregorian computus (the anonymous algorithm of 1876): golden number, century
    // corrections, epact, and the Sunday after the paschal full moon.
    const int a = year % 19;
    const int b = year / 100, c = year % 100;
    const int d = b / 4, e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    month = (h + l - 7 * m + 114) / 31;
    day = (h + l - 7 * m + 114) % 31 + 1;
}

} // namespace astro
