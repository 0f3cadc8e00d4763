#include "astro/astro.h"

#include <libnova/libnova.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <unordered_map>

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

namespace
{
constexpr double kMeanLunation = 29.530588861;  // days
constexpr double kLunationZero = 2451550.09766; // mean new moon of 2000-01-06 (JDE)

// The full moon of lunation `k` (counted from the new moon of 2000-01-06) in ephemeris time:
// the mean lunation corrected by the periodic terms of the Sun's and the Moon's mean anomalies
// (M, Mm), the Moon's argument of latitude (F) and node, and by fourteen planetary arguments.
double FullMoonSeries(double k)
{
    k += 0.5;
    const double t = k / 1236.85; // Julian centuries from 2000
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    const double rad = std::numbers::pi / 180.0;
    const double e = 1 - 0.002516 * t - 0.0000074 * t2; // the Earth's eccentricity, relative
    const double m = (2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3) * rad;
    const double mm =
        (201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4) * rad;
    const double f =
        (160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4) * rad;
    const double node = (124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3) * rad;
    double jde =
        kLunationZero + kMeanLunation * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
    jde += -0.40614 * std::sin(mm) + 0.17302 * e * std::sin(m) + 0.01614 * std::sin(2 * mm) +
           0.01043 * std::sin(2 * f) + 0.00734 * e * std::sin(mm - m) -
           0.00515 * e * std::sin(mm + m) + 0.00209 * e * e * std::sin(2 * m) -
           0.00111 * std::sin(mm - 2 * f) - 0.00057 * std::sin(mm + 2 * f) +
           0.00056 * e * std::sin(2 * mm + m) - 0.00042 * std::sin(3 * mm) +
           0.00042 * e * std::sin(m + 2 * f) + 0.00038 * e * std::sin(m - 2 * f) -
           0.00024 * e * std::sin(2 * mm - m) - 0.00017 * std::sin(node) -
           0.00007 * std::sin(mm + 2 * m) + 0.00004 * std::sin(2 * mm - 2 * f) +
           0.00004 * std::sin(3 * m) + 0.00003 * std::sin(mm + m - 2 * f) +
           0.00003 * std::sin(2 * mm + 2 * f) - 0.00003 * std::sin(mm + m + 2 * f) +
           0.00003 * std::sin(mm - m + 2 * f) - 0.00002 * std::sin(mm - m - 2 * f) -
           0.00002 * std::sin(3 * mm + m) + 0.00002 * std::sin(4 * mm);
    struct Argument {
        double at2000, perLunation, amplitude; // degrees, degrees, days
    };
    static constexpr Argument kPlanetary[] = {
        {299.77, 0.107408, 0.000325},  {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
        {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
        {207.14, 2.453732, 0.000060},  {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},
        {207.19, 0.121824, 0.000042},  {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
        {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023}};
    for (const Argument &a : kPlanetary) {
        double angle = a.at2000 + a.perLunation * k;
        if (&a == kPlanetary)
            angle -= 0.009173 * t2;
        jde += a.amplitude * std::sin(angle * rad);
    }
    return jde;
}

// The series keeps within a minute and a half of NextPhase's instants from 1800 to 2200; a day
// is taken from it only where both lie this far from a day's start and from the search's own
// start.
constexpr double kSeriesMargin = 10.0 / 1440; // days

// The day serial of the day holding an instant: the floor, since a cast would round the instants
// of the days before 1899-12-30 (negative serials) up to the day after.
int DayOfSerial(double serial)
{
    return static_cast<int>(std::floor(serial));
}

// The day by NextPhase's search, kept per day serial: a chart asks for the same days on every
// repaint.
int SearchedFullMoonDay(int serial)
{
    static std::mutex lock;
    static std::unordered_map<int, int> days;
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto it = days.find(serial);
        if (it != days.end())
            return it->second;
    }
    const double full = NextPhase(Phase::FullMoon, DateSerialToJulian(serial));
    const int day = DayOfSerial(JulianToDateSerial(full));
    const std::lock_guard<std::mutex> hold(lock);
    days.emplace(serial, day);
    return day;
}
} // namespace

int FullMoonDayAfter(int serial)
{
    static const double first = JulianDay(1800, 1, 1), last = JulianDay(2199, 11, 1);
    const double jd = DateSerialToJulian(serial);
    if (jd < first || jd > last)
        return SearchedFullMoonDay(serial);
    // The series' last full moon at or before jd and its first one after it; lunation k lies
    // within a day of its mean instant, so k starts two lunations back.
    double k = std::floor((jd - kLunationZero) / kMeanLunation) - 2;
    double before = ToUniversal(FullMoonSeries(k));
    double after = before;
    while (after <= jd) {
        before = after;
        after = ToUniversal(FullMoonSeries(++k));
    }
    const double intoDay = after - DayStart(after);
    if (jd - before < kSeriesMargin || after - jd < kSeriesMargin || intoDay < kSeriesMargin ||
        1 - intoDay < kSeriesMargin)
        return SearchedFullMoonDay(serial);
    // No day's start lies between this instant and NextPhase's, so both fall on one day.
    return DayOfSerial(JulianToDateSerial(after));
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
