/*
 * Shows the sky's data for one date and place: clock and sidereal time, positions, rise and set,
 * moon phases, Easter and the seasons. The constructor builds the fields, FormCreate fills the
 * entries with the current date and a preset place, and Button1Click turns entries into results.
 * It checks them, stores the date and second in use, then runs DoFixedCalcs for what does not
 * depend on the place and DoCalcs for what does. Both work from the stored date, not from the
 * entry boxes. A timer calls DoCalcTimes each second to refresh the two time fields.
 */
#include "TfrmAstCalU.h"

#include "astro/astro.h"
#include "core/text.h"
#include "ui/messagebox.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace
{
// One clock for all forms of the class, created on first use. While none is installed it tests as
// false and Now falls back to the system time.
TfrmAstCalU::Clock &InstalledClock()
{
    static TfrmAstCalU::Clock clock;
    return clock;
}

// The rows of kPhasePrefixes, kPhaseRows and kPhases share one index and must stay in the same
// order, or a phase's instants would appear beside another phase's name.
const char *const kPhasePrefixes[4] = {"NM", "FQ", "FM", "LQ"};
const char *const kPhaseRows[4] = {"New Moon", "First Quarter", "Full Moon", "Last Quarter"};
const char *const kPhaseColumns[4] = {"First", "Second", "Previous", "Next"};
const astro::Phase kPhases[4] = {astro::Phase::NewMoon, astro::Phase::FirstQuarter,
                                 astro::Phase::FullMoon, astro::Phase::LastQuarter};

// An entry that holds no number: the computation stops with the one box for illegal data.
struct IllegalEntry : std::runtime_error {
    IllegalEntry() : std::runtime_error("illegal entry") {}
};

// Blanks around the number are allowed. Empty text, a fraction or a value too large for an int
// fails the conversion and throws.
int IntegerOf(const QLineEdit *edit)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok)
        throw IllegalEntry();
    return v;
}

double NumberOf(const QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw IllegalEntry();
    return v;
}

void Inform(const std::string &text)
{
    MessageBox(text, "Astronomical Calendar", MB_OK | MB_ICONINFORMATION);
}

// The format must hold exactly two int conversions, since the compiler cannot check a format
// passed in as a variable. Text past 31 characters is cut.
QString Two(const char *format, int a, int b)
{
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return QString::fromLatin1(text);
}

// "mm/dd" and "hh:mm" of an instant, rounded to the minute.
QString DateText(double jd)
{
    const astro::CalendarTime t = astro::CalendarOf(jd);
    return Two("%02d/%02d", t.month, t.day);
}
QString TimeText(double jd)
{
    const astro::CalendarTime t = astro::CalendarOf(jd);
    return Two("%02d:%02d", t.hour, t.minute);
}
QString ClockText(long long seconds)
{
    // Brings any count into 0 to 86399. The % of a negative number is negative in C++, hence the
    // added day: -30 becomes 86370, shown as 23:59:30, and a full 86400 becomes 00:00:00.
    seconds = ((seconds % 86400) + 86400) % 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return QString::fromLatin1(text);
}

// Right ascension as hours and minutes, declination as signed degrees and minutes.
std::string HoursMin(double hours)
{
    // Rounding the total before splitting it avoids a "60m", and the remainder turns a rounded-up
    // 24 hours into zero: 23.995 hours is 1439.7 minutes, rounds to 1440 and shows as 00h00m. 6.75
    // hours gives 405 minutes, 06h45m.
    long minutes = std::lround(hours * 60) % (24 * 60);
    char text[32];
    std::snprintf(text, sizeof text, "%02ldh%02ldm", minutes / 60, minutes % 60);
    return text;
}
std::string DegsMin(double degrees)
{
    // The sign is taken from the value itself, not from the whole degrees, so that it survives
    // between -1 and 0: -0.5 gives 30 minutes and "-00:30". -23.44 gives 1406 minutes and
    // "-23:26".
    const long minutes = std::lround(std::fabs(degrees) * 60);
    char text[32];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", degrees < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

// A result cannot be edited or take the focus, so the Tab key moves between the entries and
// buttons and passes over it.
QLineEdit *ResultField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("Courier New"), 8);
    // Asks for another typewriter face where Courier New is not installed.
    font.setStyleHint(QFont::TypeWriter);
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    edit->setPalette(palette);
    edit->setMinimumWidth(48);
    return edit;
}

// The hint tells the user the range that Button1Click enforces; change the two together.
QLineEdit *EntryField(QWidget *parent, const char *name, const char *hint)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(QString::fromLatin1(hint));
    return edit;
}

QLabel *Label(QWidget *parent, const char *text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

void Show(QLineEdit *date, QLineEdit *time, double jd)
{
    date->setText(DateText(jd));
    time->setText(TimeText(jd));
}

void ShowRiseSet(QLineEdit *rise, QLineEdit *set, const astro::RiseSet &rs)
{
    // A day without the event (the body above or below the horizon all day) shows dashes.
    if (rs.kind != astro::RiseSet::Normal) {
        rise->setText(QStringLiteral("--:--"));
        set->setText(QStringLiteral("--:--"));
        return;
    }
    rise->setText(TimeText(rs.rise));
    set->setText(TimeText(rs.set));
}
} // namespace

// Since Now looks the clock up at every call, forms already open follow a new one from their next
// reading. To govern the date a form starts with, it must be set before the form is constructed,
// because the constructor already reads the time.
void TfrmAstCalU::SetClock(Clock clock)
{
    InstalledClock() = std::move(clock);
}

QDateTime TfrmAstCalU::Now() const
{
    if (const Clock &clock = InstalledClock())
        return clock();
    return QDateTime::currentDateTime();
}

TfrmAstCalU::TfrmAstCalU(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAstCalU"));
    setWindowTitle(QStringLiteral("Astronomical Calendar"));
    auto *outer = new QVBoxLayout(this);

    auto *entries = new QHBoxLayout;
    MonthEF = EntryField(this, "MonthEF", "1 to 12");
    DateEF = EntryField(this, "DateEF", "1 to 31");
    YearEF = EntryField(this, "YearEF", "1800 to 2200");
    LongEF = EntryField(this, "LongEF", "-180 to 180 (DDD.dd)");
    LatEF = EntryField(this, "LatEF", "-90 to 90 (DD.dd)");
    entries->addWidget(Label(this, "Date"));
    entries->addWidget(Label(this, "M"));
    entries->addWidget(MonthEF);
    entries->addWidget(Label(this, "D"));
    entries->addWidget(DateEF);
    entries->addWidget(Label(this, "Y"));
    entries->addWidget(YearEF);
    entries->addWidget(Label(this, "Long."));
    entries->addWidget(LongEF);
    entries->addWidget(Label(this, "Lat."));
    entries->addWidget(LatEF);
    Button1 = new QPushButton(QStringLiteral("&Compute"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Generate Data"));
    Button1->setDefault(true);
    entries->addWidget(Button1);
    outer->addLayout(entries);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *timeBox = new QGroupBox(QStringLiteral(" Time "), this);
    auto *timeGrid = new QGridLayout(timeBox);
    LocalTimeEF = ResultField(timeBox, "LocalTimeEF");
    SiderealTimeEF = ResultField(timeBox, "SiderealTimeEF");
    timeGrid->addWidget(Label(timeBox, "UTC"), 0, 0);
    timeGrid->addWidget(LocalTimeEF, 0, 1);
    timeGrid->addWidget(Label(timeBox, "Sidereal"), 1, 0);
    timeGrid->addWidget(SiderealTimeEF, 1, 1);
    left->addWidget(timeBox);

    auto *riseBox = new QGroupBox(QStringLiteral(" Rise/Set/Twilight "), this);
    auto *riseGrid = new QGridLayout(riseBox);
    riseGrid->addWidget(Label(riseBox, "Rise/Start"), 0, 1);
    riseGrid->addWidget(Label(riseBox, "Set/End"), 0, 2);
    SunRiseEF = ResultField(riseBox, "SunRiseEF");
    SunSetEF = ResultField(riseBox, "SunSetEF");
    MoonRiseEF = ResultField(riseBox, "MoonRiseEF");
    MoonSetEF = ResultField(riseBox, "MoonSetEF");
    TwiStartEF = ResultField(riseBox, "TwiStartEF");
    TwiEndEF = ResultField(riseBox, "TwiEndEF");
    QLineEdit *const riseRows[3][2] = {
        {SunRiseEF, SunSetEF}, {MoonRiseEF, MoonSetEF}, {TwiStartEF, TwiEndEF}};
    const char *const riseNames[3] = {"Sun", "Moon", "Twilight"};
    for (int r = 0; r < 3; ++r) {
        riseGrid->addWidget(Label(riseBox, riseNames[r]), r + 1, 0);
        riseGrid->addWidget(riseRows[r][0], r + 1, 1);
        riseGrid->addWidget(riseRows[r][1], r + 1, 2);
    }
    left->addWidget(riseBox);
    middle->addLayout(left);

    auto *positionsBox = new QGroupBox(QStringLiteral(" Positions "), this);
    auto *positionsLayout = new QVBoxLayout(positionsBox);
    // A header on its own, above a plain list. It only labels the list: the columns below come
    // from padding each line with blanks, which is why the list needs a fixed-pitch font.
    auto *header = new QHeaderView(Qt::Horizontal, positionsBox);
    auto *headerModel = new QStandardItemModel(0, 3, header);
    headerModel->setHorizontalHeaderLabels(
        {QStringLiteral("Object"), QStringLiteral("RA"), QStringLiteral("Dec")});
    header->setModel(headerModel);
    positionsLayout->addWidget(header);
    PositionsLB = new QListWidget(positionsBox);
    PositionsLB->setObjectName(QStringLiteral("PositionsLB"));
    QFont fixed(QStringLiteral("Courier New"), 8);
    fixed.setStyleHint(QFont::TypeWriter);
    PositionsLB->setFont(fixed);
    positionsLayout->addWidget(PositionsLB);
    middle->addWidget(positionsBox);
    outer->addLayout(middle);

    auto *phasesBox = new QGroupBox(QStringLiteral(" Phases "), this);
    auto *phaseGrid = new QGridLayout(phasesBox);
    PhaseLabel = new QLabel(QStringLiteral("Phase"), phasesBox);
    PhaseLabel->setObjectName(QStringLiteral("PhaseLabel"));
    phaseGrid->addWidget(PhaseLabel, 0, 0);
    // Each heading spans the two grid columns of its date and time fields: column 0 covers grid
    // columns 1 and 2, column 3 covers 7 and 8. Grid column 0 is left for the phase names.
    for (int col = 0; col < 4; ++col)
        phaseGrid->addWidget(Label(phasesBox, kPhaseColumns[col]), 0, 1 + 2 * col, 1, 2);
    for (int row = 0; row < 4; ++row) {
        phaseGrid->addWidget(Label(phasesBox, kPhaseRows[row]), row + 1, 0);
        for (int col = 0; col < 4; ++col) {
            const std::string base = std::string(kPhasePrefixes[row]) + kPhaseColumns[col];
            // "NMPrevious" is named "NMPrev" like its siblings' fields.
            const std::string name = col == 2 ? std::string(kPhasePrefixes[row]) + "Prev" : base;
            // Columns 0 and 1 are the phases within the month, 2 and 3 the nearest ones before and
            // after the date; DoFixedCalcs fills them by these numbers. The object names follow
            // the pattern "FQFirstDate" and "FQPrevTime".
            PhaseDate[row][col] = ResultField(phasesBox, (name + "Date").c_str());
            PhaseTime[row][col] = ResultField(phasesBox, (name + "Time").c_str());
            phaseGrid->addWidget(PhaseDate[row][col], row + 1, 1 + 2 * col);
            phaseGrid->addWidget(PhaseTime[row][col], row + 1, 2 + 2 * col);
        }
    }
    outer->addWidget(phasesBox);

    auto *otherBox = new QGroupBox(QStringLiteral(" Other Events "), this);
    auto *otherGrid = new QGridLayout(otherBox);
    SunlightEF = ResultField(otherBox, "SunlightEF");
    EasterEF = ResultField(otherBox, "EasterEF");
    otherGrid->addWidget(Label(otherBox, "Sunlight"), 0, 0);
    otherGrid->addWidget(SunlightEF, 0, 1);
    otherGrid->addWidget(Label(otherBox, "Easter"), 1, 0);
    otherGrid->addWidget(EasterEF, 1, 1);
    SpringDate = ResultField(otherBox, "SpringDate");
    SpringTime = ResultField(otherBox, "SpringTime");
    SummerDate = ResultField(otherBox, "SummerDate");
    SummerTime = ResultField(otherBox, "SummerTime");
    FallDate = ResultField(otherBox, "FallDate");
    FallTime = ResultField(otherBox, "FallTime");
    WinterDate = ResultField(otherBox, "WinterDate");
    WinterTime = ResultField(otherBox, "WinterTime");
    QLineEdit *const seasons[4][2] = {{SpringDate, SpringTime},
                                      {SummerDate, SummerTime},
                                      {FallDate, FallTime},
                                      {WinterDate, WinterTime}};
    const char *const seasonNames[4] = {"Spring", "Summer", "Fall", "Winter"};
    for (int s = 0; s < 4; ++s) {
        otherGrid->addWidget(Label(otherBox, seasonNames[s]), s, 2);
        otherGrid->addWidget(seasons[s][0], s, 3);
        otherGrid->addWidget(seasons[s][1], s, 4);
    }
    outer->addWidget(otherBox);

    Button2 = new QPushButton(QStringLiteral("OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    outer->addWidget(Button2, 0, Qt::AlignRight);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Comes after all the fields exist, because it writes to them and runs a full computation.
    FormCreate();
    Timer1->start();
}

// Sets the date and second in use before DoCalcTimes, which needs them for the sidereal time. The
// preset entries are then read back from their boxes by Button1Click and go through the same
// checks as typed ones.
void TfrmAstCalU::FormCreate()
{
    const QDateTime now = Now();
    dateInUse_ = now.date();
    secondsInUse_ = now.time().msecsSinceStartOfDay() / 1000;
    MonthEF->setText(QString::number(dateInUse_.month()));
    DateEF->setText(QString::number(dateInUse_.day()));
    YearEF->setText(QString::number(dateInUse_.year()));
    LongEF->setText(QStringLiteral("-105.27"));
    LatEF->setText(QStringLiteral("38.87"));
    DoCalcTimes();
    Button1Click();
}

void TfrmAstCalU::Timer1Timer()
{
    DoCalcTimes();
}

// The date without a time of day, taken as a UT day with no shift from the local zone. Rise, set
// and the neighbouring phases are reckoned from it, while positions use InstantInUse.
double TfrmAstCalU::DayInUse() const
{
    return astro::JulianDay(dateInUse_.year(), dateInUse_.month(), dateInUse_.day());
}

double TfrmAstCalU::InstantInUse() const
{
    // The time of day in use is the local clock's; the astronomy runs on UT.
    const QDateTime local(dateInUse_, QTime(0, 0).addSecs(secondsInUse_));
    // The conversion can change the date as well as the hour, so both are taken from the UTC
    // value: 20:00 in a zone seven hours behind UT is 03:00 of the next day.
    const QDateTime utc = local.toUTC();
    const QDate d = utc.date();
    return astro::JulianDay(d.year(), d.month(), d.day(),
                            utc.time().msecsSinceStartOfDay() / 3600000.0);
}

void TfrmAstCalU::DoCalcTimes()
{
    const QDateTime utc = Now().toUTC();
    LocalTimeEF->setText(utc.time().toString(QStringLiteral("hh:mm:ss")));
    // A failed Compute can leave an invalid date in use, such as April 31, and the timer still
    // calls here every second. There is no instant to convert then, so the field is emptied.
    if (!dateInUse_.isValid()) {
        SiderealTimeEF->clear();
        return;
    }
    const double degrees = astro::SiderealDegrees(InstantInUse());
    // A full turn of 360 degrees is 86400 seconds, so one degree is 240: 100.5 degrees gives 24120
    // seconds, 06:42:00. A value that rounds up to 86400 is wrapped to zero by ClockText.
    SiderealTimeEF->setText(ClockText(static_cast<long long>(std::floor(degrees * 240 + 0.5))));
}

// Checks the entries in turn and stops at the first bad one with a single message. The computed
// results are replaced only after all have passed, so a refused entry leaves the earlier ones on
// show.
void TfrmAstCalU::Button1Click()
{
    try {
        month_ = IntegerOf(MonthEF);
        if (month_ < 1 || month_ > 12)
            return Inform("Month value out of range (1..12)");
        day_ = IntegerOf(DateEF);
        if (day_ < 1 || day_ > 31)
            return Inform("Date value out of range (1..31)");
        year_ = IntegerOf(YearEF);
        if (year_ < 1800 || year_ > 2200)
            return Inform("Year value out of range (1800..2200)");
        // The new date is in use from here on, even when a later entry fails.
        dateInUse_ = QDate(year_, month_, day_);
        // Catches days that pass the range of 1 to 31 but are not in the month, such as February
        // 30.
        if (!dateInUse_.isValid())
            return Inform("Invalid date");
        // Pairs the chosen date with the present time of day, so computing the same date again
        // later moves the positions on.
        secondsInUse_ = Now().time().msecsSinceStartOfDay() / 1000;
        longitude_ = NumberOf(LongEF);
        if (longitude_ < -180 || longitude_ > 180)
            return Inform("Longitude out of range (-180..180)");
        latitude_ = NumberOf(LatEF);
        if (latitude_ < -90 || latitude_ > 90)
            return Inform("Latitude out of range (-90..90)");
        // DoFixedCalcs appends its lines, so without this each Compute would add ten more to the
        // list.
        PositionsLB->clear();
        DoFixedCalcs();
        DoCalcs(longitude_, latitude_);
    } catch (const IllegalEntry &) {
        Inform("One or more entry fields has illegal data");
    }
}

void TfrmAstCalU::DoFixedCalcs()
{
    const double instant = InstantInUse();
    const char *const names[] = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                 "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};
    // The index is cast straight to astro::Body, so the names must stand in the order of that
    // enumeration.
    for (int b = 0; b < 10; ++b) {
        const astro::Equatorial p = astro::PositionOf(static_cast<astro::Body>(b), instant);
        std::string line = names[b];
        // Pads the name to 11 characters so that the right ascensions line up. The longest names
        // here have 7; one of more than 11 would be cut.
        line.resize(11, ' ');
        line += HoursMin(p.rightAscension) + "    " + DegsMin(p.declination);
        PositionsLB->addItem(ToQString(line));
    }
    PhaseLabel->setText(astro::MoonWaxing(instant) ? QStringLiteral("Waxing")
                                                   : QStringLiteral("Waning"));

    // The phases of the month of the date (one or two of each, seldom none), and the ones
    // before and after 0:00 UT of the date.
    const double monthStart = astro::JulianDay(dateInUse_.year(), dateInUse_.month(), 1);
    // addMonths carries December over into January of the next year.
    const QDate next = QDate(dateInUse_.year(), dateInUse_.month(), 1).addMonths(1);
    const double monthEnd = astro::JulianDay(next.year(), next.month(), 1);
    const double day = DayInUse();
    for (int row = 0; row < 4; ++row) {
        const astro::Phase phase = kPhases[row];
        double inMonth[2] = {0, 0};
        // Starts just before the month so that a phase falling exactly at its first instant can be
        // found. The step is tiny but still larger than the spacing of doubles near a present-day
        // Julian day, about 5e-10, so it is not lost in rounding.
        double at = monthStart - 1e-9;
        // Looks for up to two instants, each search starting from the last one found. The same
        // phase returns after about 29.5 days, so one at noon on the 1st comes again early on the
        // 31st, and a third cannot fit. Zero marks an empty slot; once a search passes the month's
        // end the rest stay zero.
        for (double &instantInMonth : inMonth) {
            at = astro::NextPhase(phase, at);
            instantInMonth = at < monthEnd ? at : 0;
            if (!instantInMonth)
                break;
        }
        for (int col = 0; col < 2; ++col) {
            if (inMonth[col])
                Show(PhaseDate[row][col], PhaseTime[row][col], inMonth[col]);
            else {
                // Clears what an earlier date may have left, since not every month has a second
                // phase of a kind.
                PhaseDate[row][col]->clear();
                PhaseTime[row][col]->clear();
            }
        }
        // Measured from the date, not the month, so these may repeat an instant already shown in
        // the first two columns.
        Show(PhaseDate[row][2], PhaseTime[row][2], astro::PreviousPhase(phase, day));
        Show(PhaseDate[row][3], PhaseTime[row][3], astro::NextPhase(phase, day));
    }

    int easterMonth = 0, easterDay = 0;
    astro::EasterSunday(dateInUse_.year(), easterMonth, easterDay);
    EasterEF->setText(Two("%02d/%02d", easterMonth, easterDay));
    const int year = dateInUse_.year();
    // The fields carry the northern names of the seasons whatever the latitude entered.
    Show(SpringDate, SpringTime, astro::SeasonStart(year, astro::Season::MarchEquinox));
    Show(SummerDate, SummerTime, astro::SeasonStart(year, astro::Season::JuneSolstice));
    Show(FallDate, FallTime, astro::SeasonStart(year, astro::Season::SeptemberEquinox));
    Show(WinterDate, WinterTime, astro::SeasonStart(year, astro::Season::DecemberSolstice));
}

// Both arguments are doubles, so swapping longitude and latitude would compile without complaint;
// every call here passes longitude first.
void TfrmAstCalU::DoCalcs(double longitude, double latitude)
{
    const double day = DayInUse();
    const astro::RiseSet sun = astro::SunRiseSet(day, longitude, latitude);
    if (sun.kind == astro::RiseSet::Normal) {
        // Within one UT day the set can come before the rise, which makes the difference negative.
        // Adding 48 hours before the remainder brings it into 0 to 24: a rise at 12:00 and a set
        // at 01:00 give -11, then 37, then 13 hours of sunlight.
        const double hours = std::fmod((sun.set - sun.rise) * 24 + 48, 24);
        const long minutes = std::lround(hours * 60);
        SunlightEF->setText(
            Two("%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60)));
    } else {
        // Without a rise and set the sun is up either all day or not at all, and the kind tells
        // which.
        SunlightEF->setText(sun.kind == astro::RiseSet::AlwaysAbove ? QStringLiteral("24:00")
                                                                    : QStringLiteral("00:00"));
    }
    ShowRiseSet(SunRiseEF, SunSetEF, sun);
    ShowRiseSet(MoonRiseEF, MoonSetEF, astro::MoonRiseSet(day, longitude, latitude));
    // The start of twilight goes into the rise column and its end into the set column, with the
    // same dashes when the day has neither.
    ShowRiseSet(TwiStartEF, TwiEndEF, astro::AstronomicalTwilight(day, longitude, latitude));
}
