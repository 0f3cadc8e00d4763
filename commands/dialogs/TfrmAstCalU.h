#pragma once
// The astronomical calendar: for a date and a place, the positions of the Sun, the Moon and
// the planets, the rise and set of the Sun and the Moon, astronomical twilight, the hours of
// sunlight, the lunar phases around the date, Easter and the year's equinoxes and solstices,
// with a running UTC clock and the sidereal time. Dates and times shown are UT.
#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class TfrmAstCalU : public QDialog
{
  public:
    // The clock the dialog reads: the system's unless one is set (an empty one restores it).
    using Clock = std::function<QDateTime()>;
    static void SetClock(Clock clock);

    explicit TfrmAstCalU(QWidget *parent = nullptr);

    // Initial entries (today, the default place) and the first computation.
    void FormCreate();
    void Timer1Timer();
    // The UTC clock and the sidereal time of the date-time in use.
    void DoCalcTimes();
    // "&Compute": the entries checked in order, then the computations.
    void Button1Click();
    // Positions, phases and the year's events for the date-time in use.
    void DoFixedCalcs();
    // The place's rise, set, twilight and sunlight on the day in use.
    void DoCalcs(double longitude, double latitude);

    // Entry panel.
    QLineEdit *MonthEF = nullptr;
    QLineEdit *DateEF = nullptr;
    QLineEdit *YearEF = nullptr;
    QLineEdit *LongEF = nullptr;
    QLineEdit *LatEF = nullptr;
    QPushButton *Button1 = nullptr;
    // Time.
    QLineEdit *LocalTimeEF = nullptr;
    QLineEdit *SiderealTimeEF = nullptr;
    // Rise, set and twilight.
    QLineEdit *SunRiseEF = nullptr, *SunSetEF = nullptr;
    QLineEdit *MoonRiseEF = nullptr, *MoonSetEF = nullptr;
    QLineEdit *TwiStartEF = nullptr, *TwiEndEF = nullptr;
    // Positions.
    QListWidget *PositionsLB = nullptr;
    // Phases: per phase (NM, FQ, FM, LQ) a date and a time field in the columns First, Second,
    // Previous and Next; row 0..3 and column 0..3 as in PhaseField.
    QLabel *PhaseLabel = nullptr;
    QLineEdit *PhaseDate[4][4] = {};
    QLineEdit *PhaseTime[4][4] = {};
    // Other events.
    QLineEdit *SunlightEF = nullptr;
    QLineEdit *EasterEF = nullptr;
    QLineEdit *SpringDate = nullptr, *SpringTime = nullptr;
    QLineEdit *SummerDate = nullptr, *SummerTime = nullptr;
    QLineEdit *FallDate = nullptr, *FallTime = nullptr;
    QLineEdit *WinterDate = nullptr, *WinterTime = nullptr;
    QPushButton *Button2 = nullptr;
    QTimer *Timer1 = nullptr;

  private:
    QDateTime Now() const;
    // The instant in use as a Julian day (UT), from the date and the local time of day in use.
    double InstantInUse() const;
    // 0:00 UT of the date in use.
    double DayInUse() const;

    QDate dateInUse_; // invalid: the entries named a day the month lacks
    int secondsInUse_ = 0;
    int day_ = 0, month_ = 0, year_ = 0;
    double longitude_ = 0, latitude_ = 0;
};
