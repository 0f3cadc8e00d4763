// The astronomical calendar through the command row and the modal-dialog hook: the figures for
// two places and dates against the almanac's published instants, and the entry checks.
//
// Published instants (UT): the "Phases of the Moon" and "Earth's Seasons" tables of the
// Astronomical Applications Department of the U.S. Naval Observatory; the dialog's figures are
// libnova's, allowed two minutes (see tests/platform/astro).
#include "commands/dialogs/TfrmAstCalU.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Entries {
    std::string month, day, year, longitude, latitude;
};

struct CalendarTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::vector<std::string> boxes;
    // What the dialog showed when the script ended: every field by name.
    std::map<std::string, std::string> shown;
    std::vector<std::string> positions;

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        TfrmAstCalU::SetClock([] { return QDateTime(QDate(2024, 1, 20), QTime(12, 0), Qt::UTC); });
        form = std::make_unique<TMainForm>();
    }
    void TearDown() override
    {
        SetModalDialogHook(nullptr);
        TfrmAstCalU::SetClock(nullptr);
        form.reset();
        ReleaseProgram();
    }

    static void Fill(QDialog &d, const Entries &e)
    {
        const std::pair<const char *, const std::string *> fields[] = {{"MonthEF", &e.month},
                                                                       {"DateEF", &e.day},
                                                                       {"YearEF", &e.year},
                                                                       {"LongEF", &e.longitude},
                                                                       {"LatEF", &e.latitude}};
        for (const auto &[name, text] : fields) {
            auto *edit = d.findChild<QLineEdit *>(name);
            ASSERT_TRUE(edit) << name;
            edit->setText(QString::fromStdString(*text));
        }
    }
    void Record(QDialog &d)
    {
        shown.clear();
        for (auto *edit : d.findChildren<QLineEdit *>())
            shown[edit->objectName().toStdString()] = edit->text().toStdString();
        shown["PhaseLabel"] = d.findChild<QLabel *>("PhaseLabel")->text().toStdString();
        positions.clear();
        auto *list = d.findChild<QListWidget *>("PositionsLB");
        for (int i = 0; i < list->count(); ++i)
            positions.push_back(list->item(i)->text().toStdString());
    }

    // Opens the calendar by its command; each entry set is filled in and computed in turn,
    // `after` sees the dialog after each, then OK ends it.
    void Run(const std::vector<Entries> &steps,
             const std::function<void(QDialog &, size_t)> &after = nullptr)
    {
        bool ran = false;
        SetModalDialogHook([&](QDialog &d) {
            ran = true;
            EXPECT_EQ(d.windowTitle().toStdString(), "Astronomical Calendar");
            for (size_t i = 0; i < steps.size(); ++i) {
                Fill(d, steps[i]);
                QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
                Record(d);
                if (after)
                    after(d, i);
            }
            QTest::mouseClick(d.findChild<QPushButton *>("Button2"), Qt::LeftButton);
            return d.result();
        });
        const CommandBinding *command = FindCommand("AstronomicalCalendar1Click");
        ASSERT_TRUE(command);
        ASSERT_EQ(command->menus, std::vector<std::string>{"AstronomicalCalendar1"});
        command->run(*form);
        EXPECT_TRUE(ran);
    }

    // Minutes between a shown "mm/dd" and "hh:mm" pair and a published instant of the year
    // (a large number when the fields are empty or malformed).
    int MissMinutes(const std::string &prefix, int month, int day, int hour, int minute)
    {
        const std::string date = shown[prefix + "Date"], time = shown[prefix + "Time"];
        if (date.size() != 5 || time.size() != 5)
            return 1 << 20;
        const QDate shownDay(2001, std::atoi(date.substr(0, 2).c_str()),
                             std::atoi(date.substr(3, 2).c_str()));
        const QDate published(2001, month, day);
        const int days = static_cast<int>(published.daysTo(shownDay));
        return std::abs(days * 1440 + std::atoi(time.substr(0, 2).c_str()) * 60 +
                        std::atoi(time.substr(3, 2).c_str()) - hour * 60 - minute);
    }
    static int MinutesOf(const std::string &hhmm)
    {
        return std::atoi(hhmm.substr(0, 2).c_str()) * 60 + std::atoi(hhmm.substr(3, 2).c_str());
    }
};

struct Instant {
    const char *field; // prefix of the Date and Time fields
    int month, day, hour, minute;
};

TEST_F(CalendarTest, FiguresForTwoPlacesAndDatesMeetThePublishedInstants)
{
    struct Case {
        Entries entries;
        std::vector<Instant> instants;
        std::vector<const char *> empty; // phase fields with no instant
        const char *easter;
        const char *phase;
    };
    const std::vector<Case> cases = {
        // 2024-01-20 at the default place (105.27 W, 38.87 N).
        {{"1", "20", "2024", "-105.27", "38.87"},
         {{"NMFirst", 1, 11, 11, 57},
          {"NMPrev", 1, 11, 11, 57},
          {"NMNext", 2, 9, 22, 59},
          {"FQFirst", 1, 18, 3, 53},
          {"FQPrev", 1, 18, 3, 53},
          {"FMFirst", 1, 25, 17, 54},
          {"FMNext", 1, 25, 17, 54},
          {"LQFirst", 1, 4, 3, 30},
          {"LQPrev", 1, 4, 3, 30},
          {"Spring", 3, 20, 3, 6},
          {"Summer", 6, 20, 20, 51},
          {"Fall", 9, 22, 12, 44},
          {"Winter", 12, 21, 9, 20}},
         {"NMSecond", "FQSecond", "FMSecond", "LQSecond"},
         "03/31",
         "Waxing"},
        // 2000-02-10 at Greenwich.
        {{"2", "10", "2000", "0", "51.48"},
         {{"NMFirst", 2, 5, 13, 3},
          {"NMPrev", 2, 5, 13, 3},
          {"FMFirst", 2, 19, 16, 27},
          {"FMNext", 2, 19, 16, 27},
          {"FMPrev", 1, 21, 4, 40},
          {"Spring", 3, 20, 7, 35},
          {"Summer", 6, 21, 1, 48},
          {"Fall", 9, 22, 17, 27},
          {"Winter", 12, 21, 13, 37}},
         {"NMSecond", "FMSecond"},
         "04/23",
         "Waxing"},
        // August 2023 had two full moons.
        {{"8", "15", "2023", "-105.27", "38.87"},
         {{"FMFirst", 8, 1, 18, 31}, {"FMSecond", 8, 31, 1, 35}},
         {},
         "04/09",
         "Waning"},
    };
    std::vector<Entries> steps;
    for (const Case &c : cases)
        steps.push_back(c.entries);
    Run(steps, [&](QDialog &, size_t i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.entries.year + "-" + c.entries.month + "-" + c.entries.day);
        for (const Instant &at : c.instants)
            EXPECT_LE(MissMinutes(at.field, at.month, at.day, at.hour, at.minute), 2)
                << at.field << " " << shown[std::string(at.field) + "Date"] << " "
                << shown[std::string(at.field) + "Time"];
        for (const char *field : c.empty) {
            EXPECT_EQ(shown[std::string(field) + "Date"], "") << field;
            EXPECT_EQ(shown[std::string(field) + "Time"], "") << field;
        }
        EXPECT_EQ(shown["EasterEF"], c.easter);
        EXPECT_EQ(shown["PhaseLabel"], c.phase);
        ASSERT_EQ(positions.size(), 10u);
        EXPECT_EQ(positions[0].substr(0, 11), "Sun        ");
        EXPECT_EQ(positions[9].substr(0, 11), "Pluto      ");
        // The day's sunlight is the time from sunrise to sunset; twilight lies outside both.
        const int rise = MinutesOf(shown["SunRiseEF"]), set = MinutesOf(shown["SunSetEF"]);
        // (each rounded to the minute on its own)
        EXPECT_NEAR(MinutesOf(shown["SunlightEF"]), ((set - rise) % 1440 + 1440) % 1440, 1);
        const int dawn = MinutesOf(shown["TwiStartEF"]), dusk = MinutesOf(shown["TwiEndEF"]);
        EXPECT_GT((rise - dawn + 1440) % 1440, 60);
        EXPECT_GT((dusk - set + 1440) % 1440, 60);
    });
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CalendarTest, SunriseAndSunsetOfThePlace)
{
    // Mid-January at 105.27 W the Sun rises about 7:15 and sets about 17:00 local mean time,
    // 14:15 and 00:00 UT; at Greenwich on 10 February it rises about 7:20 and sets about 17:10.
    struct {
        Entries entries;
        int riseFrom, riseTo, setFrom, setTo; // minutes of the UT day
    } const cases[] = {
        {{"1", "20", "2024", "-105.27", "38.87"},
         14 * 60,
         14 * 60 + 30,
         23 * 60 + 45,
         24 * 60 + 20},
        {{"2", "10", "2000", "0", "51.48"}, 7 * 60 + 5, 7 * 60 + 35, 16 * 60 + 55, 17 * 60 + 25},
    };
    for (const auto &c : cases) {
        Run({c.entries});
        const int rise = MinutesOf(shown["SunRiseEF"]);
        int set = MinutesOf(shown["SunSetEF"]);
        if (set < 12 * 60)
            set += 1440;
        EXPECT_GE(rise, c.riseFrom) << shown["SunRiseEF"];
        EXPECT_LE(rise, c.riseTo) << shown["SunRiseEF"];
        EXPECT_GE(set, c.setFrom) << shown["SunSetEF"];
        EXPECT_LE(set, c.setTo) << shown["SunSetEF"];
    }
    // At 80 N in midwinter the Sun neither rises nor sets: dashes, and no sunlight.
    Run({{"12", "21", "2024", "15", "80"}});
    EXPECT_EQ(shown["SunRiseEF"], "--:--");
    EXPECT_EQ(shown["SunSetEF"], "--:--");
    EXPECT_EQ(shown["SunlightEF"], "00:00");
}

// Each entry is checked after a good computation, whose results must stay shown. One test per
// entry: every computation takes seconds under the sanitizers, and so they run side by side.
struct EntryCase {
    Entries entries;
    const char *box; // "" for none
};
const EntryCase kEntryCases[] = {
    {{"13", "20", "2024", "0", "0"}, "Month value out of range (1..12)"},
    {{"0", "20", "2024", "0", "0"}, "Month value out of range (1..12)"},
    {{"1", "32", "2024", "0", "0"}, "Date value out of range (1..31)"},
    {{"1", "0", "2024", "0", "0"}, "Date value out of range (1..31)"},
    {{"1", "20", "1799", "0", "0"}, "Year value out of range (1800..2200)"},
    {{"1", "20", "2201", "0", "0"}, "Year value out of range (1800..2200)"},
    {{"4", "31", "2024", "0", "0"}, "Invalid date"},
    {{"2", "29", "2023", "0", "0"}, "Invalid date"},
    {{"1", "20", "2024", "181", "0"}, "Longitude out of range (-180..180)"},
    {{"1", "20", "2024", "0", "-90.5"}, "Latitude out of range (-90..90)"},
    {{"1", "20", "2024", "abc", "0"}, "One or more entry fields has illegal data"},
    {{"x", "20", "2024", "0", "0"}, "One or more entry fields has illegal data"},
    {{"1", "20", "2024", "0", ""}, "One or more entry fields has illegal data"},
    // The limits themselves are accepted.
    {{"1", "1", "1800", "-180", "90"}, ""},
    {{"12", "31", "2200", "180", "-90"}, ""},
};

struct CalendarEntryTest : CalendarTest, ::testing::WithParamInterface<EntryCase> {
};

TEST_P(CalendarEntryTest, EntryChecksInOrderKeepThePreviousResults)
{
    const Entries good{"1", "20", "2024", "-105.27", "38.87"};
    const EntryCase &c = GetParam();
    SCOPED_TRACE(c.entries.month + "/" + c.entries.day + "/" + c.entries.year + " " +
                 c.entries.longitude + " " + c.entries.latitude);
    std::map<std::string, std::string> before;
    Run({good, c.entries}, [&](QDialog &, size_t step) {
        if (step == 0)
            before = shown;
    });
    if (*c.box) {
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        // The results of the good computation are still shown.
        EXPECT_EQ(shown["EasterEF"], before["EasterEF"]);
        EXPECT_EQ(shown["FMFirstDate"], before["FMFirstDate"]);
        EXPECT_EQ(shown["SunRiseEF"], before["SunRiseEF"]);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, CalendarEntryTest, ::testing::ValuesIn(kEntryCases));

TEST_F(CalendarTest, OpensOnTodayAtTheDefaultPlace)
{
    // Nothing entered: what the opening computed, for the clock's date.
    SetModalDialogHook([&](QDialog &d) {
        Record(d);
        return static_cast<int>(QDialog::Accepted);
    });
    FindCommand("AstronomicalCalendar1Click")->run(*form);
    EXPECT_EQ(shown["MonthEF"], "1");
    EXPECT_EQ(shown["DateEF"], "20");
    EXPECT_EQ(shown["YearEF"], "2024");
    EXPECT_EQ(shown["LongEF"], "-105.27");
    EXPECT_EQ(shown["LatEF"], "38.87");
    EXPECT_EQ(shown["LocalTimeEF"], "12:00:00");
    EXPECT_EQ(shown["EasterEF"], "03/31");
    EXPECT_LE(MissMinutes("FMFirst", 1, 25, 17, 54), 2);
    EXPECT_EQ(shown["SiderealTimeEF"].size(), 8u);
    EXPECT_TRUE(boxes.empty());
}
} // namespace
