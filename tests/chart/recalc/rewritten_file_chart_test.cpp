// A long per-symbol file rewritten by another program while a chart loads it through the real
// reader plug-in, on the real main window: the chart stored in the session and reopened by the
// start, then reloaded by Refresh All (Ctrl+Alt+R) and by a period change (Shift+W). The file is
// cut to nothing, to half and at a page border, replaced by a rename and grown, each at moments
// spread over the load (the reader's look at the file's date order, its reading, its last
// read), by this test program as the host that takes a turn before each read of the file. The
// program goes on; the chart shows the bars that could be read; a cut that cost bars is told
// once, in the reader's box; and File > Exit stores the session with the chart in it. A long
// daily file of every other reader family, through its chart reopened by the start, the same.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/library.h"
#include "tests/readers/reader_families.h"
#include "tests/support/file_rewrites.h"
#include "tests/support/main_window_fixture.h"
#include "vendor_files.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The rewrite armed for the data file: made just before its read number `at` (its reads counted
// from the next load's opening of it on), given the offset that read starts at.
struct Armed {
    dev_t device = 0;
    ino_t inode = 0;
    int reads = 0;
    int at = 0; // 0: the reads only counted
    std::function<void(long long)> rewrite;
    bool made = false;   // the rewrite has been made
    bool opened = false; // the load has opened the file
};
Armed gArmed;
} // namespace

// The program folder, where the FutureLink and KR readers find their name tables, as the
// program's entry names it to the readers.
extern "C" const char *VarnakProgramFolder()
{
    static std::string folder;
    folder = ProgramFolder();
    return folder.c_str();
}

// The host's look at each read of a data file, made before the read (readers/common).
extern "C" void VarnakReaderReads(int fd, long long offset, std::size_t)
{
    struct stat info;
    // The reads of the load, from its opening of the file on (a start's listing reads some
    // files too).
    if (gArmed.inode == 0 || !gArmed.opened || ::fstat(fd, &info) != 0 ||
        info.st_ino != gArmed.inode || info.st_dev != gArmed.device)
        return;
    if (++gArmed.reads == gArmed.at && gArmed.rewrite) {
        gArmed.made = true;
        auto rewrite = std::move(gArmed.rewrite);
        gArmed.rewrite = nullptr;
        rewrite(offset);
    }
}

namespace
{
namespace fs = std::filesystem;
using rewrites::Kind;
using rewrites::kKinds;

// A rewrite that leaves the file's bars and more in it: each bar read is still the file's.
bool Grows(Kind kind)
{
    return kind == Kind::Grown || kind == Kind::WrittenAnew;
}

// One-minute bars of the trading hours 9:30 to 15:59 of the weekdays from Wednesday 2 January
// 1985: more than the reader's hold keeps reserved, so that the reader looks at the file's date
// order before it reads it.
constexpr int kBars = 140000;
constexpr int kMore = 3900; // ten days more, when the file grows

// Bar k closes at p + 0.25 with p = 100 + (k % 50) / 4, plus `adjusted` (a history adjusted
// back, as an updater writes it anew when a contract rolls: the same bars at other prices).
float PriceOf(int k, float adjusted = 0)
{
    return 100.0f + float(k % 50) * 0.25f + adjusted;
}

std::string MinuteFile(int bars, float adjusted = 0)
{
    using namespace varnak::vendorfiles;
    std::string file;
    file.reserve(28u * std::size_t(bars));
    int64_t day = int64_t(EncodeDate(1985, 1, 2) - EncodeDate(1970, 1, 1) + 0.5);
    int minute = 0;
    for (int k = 0; k < bars; ++k) {
        const float p = PriceOf(k, adjusted);
        file += SymfRecord(int32_t(day * 86400 + 9 * 3600 + 30 * 60 + minute * 60), p, p + 0.5f,
                           p - 0.5f, p + 0.25f, 100 + k % 7);
        if (++minute == 390) {
            minute = 0;
            // The next weekday: 1 January 1970 was a Thursday.
            do
                ++day;
            while ((day + 4) % 7 == 0 || (day + 4) % 7 == 6);
        }
    }
    return file;
}

std::string Bytes(const std::string &path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// The reader's OpenComm and ReadComm, watched: the bars it gave in the last load, whose opening
// of the file starts the count of its reads.
OpenCommProc gOpen = nullptr;
ReadCommProc gRead = nullptr;
long gBarsRead = 0;
int WatchedOpen(const char *folder, int item)
{
    gBarsRead = 0;
    gArmed.opened = true;
    return gOpen(folder, item);
}
// Called once the load has been handed this many bars.
long gRewriteAfterBars = 0;
std::function<void()> gAfterBars;
int WatchedRead(ReaderBar *bar)
{
    const int got = gRead(bar);
    gBarsRead += got == 1;
    if (got == 1 && gBarsRead == gRewriteAfterBars && gAfterBars) {
        auto then = std::move(gAfterBars);
        gAfterBars = nullptr;
        then();
    }
    return got;
}

struct RewrittenFileChart : fixture::MainWindowTest {
    // The data type and folder, the data file, its item line, the file's bytes whole and grown
    // and the bars of each.
    int dataType = 11;
    std::string data, path, line, original, grown;
    long wholeBars = kBars, grownBars = kBars + kMore;
    // The bytes of a record of the data file, where every record is a bar (0: not so).
    std::size_t recordBytes = 28;

    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        for (const char *lib : {"rdsymf.so", "ZarvoDll.so", "tradesys.so"})
            fs::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, ProgramFile(lib));
        data = ProgramFolder() + "ensign/";
        fs::create_directories(data);
        path = data + "CL.1";
        original = MinuteFile(kBars);
        grown = MinuteFile(kBars + kMore);
        varnak::vendorfiles::WriteFile(path, original);
        DataType = 11;
        DataFolder = data;
        form->BindReader();
        form->LoadItemList();
        ASSERT_EQ(form->ItemList->Count(), 1);
        line = form->ItemList->Lines().front();
        StoreItemList({line});
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
    }
    void TearDown() override
    {
        gArmed = Armed{};
        gAfterBars = nullptr;
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        fixture::MainWindowTest::TearDown();
    }

    // Counts the reads of the data file from now on, and makes `rewrite` at read `at` of them.
    void Arm(int at, std::function<void(long long)> rewrite)
    {
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        gArmed.device = info.st_dev;
        gArmed.inode = info.st_ino;
        gArmed.reads = 0;
        gArmed.at = at;
        gArmed.rewrite = std::move(rewrite);
        gArmed.made = gArmed.opened = false;
    }
    // A start of the program on the folder, whose session holds the chart in `period`.
    void Start(const std::string &period, const std::function<void()> &beforeTheStart = {})
    {
        Start(std::vector<std::string>{period}, beforeTheStart);
    }
    // The same, with a chart of the item in each of `periods` stored, the first at the front.
    void Start(const std::vector<std::string> &periods,
               const std::function<void()> &beforeTheStart = {})
    {
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        {
            TIniFile settings(ProgramFile("ZV175.INI"));
            settings.WriteInteger("Params", "DataType", dataType);
            settings.WriteInteger("Params", "SingleChart", 0);
            settings.WriteBool("Params", "ExitOK", true);
            settings.WriteString("Params", "Dir", data);
            settings.WriteInteger("CkUpdate", "AutoUpdateCheck", 0);
            settings.EraseSection("Children");
            const std::size_t count = line.empty() ? 0 : periods.size();
            settings.WriteInteger("Children", "Count", int(count));
            for (std::size_t k = 0; k < count; ++k) {
                settings.WriteString("Children", "Item" + std::to_string(k), line);
                settings.WriteString("Children", "Per" + std::to_string(k), periods[k]);
            }
        }
        // No key is held as it starts (the Shift of a Shift+W before stays in the modifiers the
        // window system last told of, and a Shift held at a start resets the settings).
        SetKeyOverrideForTesting(HeldKey::Shift, false);
        boxes.clear();
        gArmed = Armed{};
        gBarsRead = 0;
        if (beforeTheStart)
            beforeTheStart();
        form = std::make_unique<TMainForm>();
        // The reader is bound as the window is shown; the stored chart reopens after it.
        form->show();
        gOpen = ReaderTable.OpenComm;
        gRead = ReaderTable.ReadComm;
        ReaderTable.OpenComm = WatchedOpen;
        ReaderTable.ReadComm = WatchedRead;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ClearKeyOverrides();
    }
    // The bars a chart shows, blank bars after the last one aside.
    static long Shown(const TMDIChild &c) { return c.Volumes ? long(c.Volumes->size()) : 0; }
    TMDIChild *Chart() const
    {
        if (!form)
            return nullptr;
        const QList<QMdiSubWindow *> subs = form->MdiArea->subWindowList();
        return subs.size() == 1 ? qobject_cast<TMDIChild *>(subs.front()->widget()) : nullptr;
    }
    // The rewrite of the kind, made by the host's turn before a read at `offset`.
    void Rewrite(Kind kind, long long offset)
    {
        rewrites::File{path, (long long)original.size(), grown, grown, ProgramFolder() + "CL.new"}
            .Rewrite(kind, offset);
    }
    // The bars and boxes of the load: a cut while the file was read that cost bars is told
    // once, as the cut; a rename or a growth costs no bar and tells nothing.
    void ExpectTheCutToldOnceWhenItCostBars(Kind kind)
    {
        if (rewrites::IsCut(kind) && gBarsRead < wholeBars) {
            const auto tellsTheChange = [](const MessageBoxRequest &b) {
                return b.text.find("the file got shorter while it was read") != std::string::npos ||
                       b.text.find("the file was rewritten while it was read") != std::string::npos;
            };
            if (std::none_of(boxes.begin(), boxes.end(), tellsTheChange)) {
                // Seen before a bar was handed on, the cut had the file read again from its
                // start: the load gives the file as it is now, with no box but its own damage's.
                EXPECT_LE(boxes.size(), 1u);
                for (const MessageBoxRequest &b : boxes)
                    EXPECT_EQ(b.text.rfind("Damaged data: ", 0), 0u) << b.text;
                if (recordBytes > 0) {
                    std::string now;
                    ReadWholeFile(path, now);
                    EXPECT_EQ(gBarsRead, long(now.size() / recordBytes));
                }
                return;
            }
            ASSERT_EQ(boxes.size(), 1u) << gBarsRead << " bars read";
            EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
        } else {
            EXPECT_GE(gBarsRead, wholeBars);
            EXPECT_LE(gBarsRead, Grows(kind) ? grownBars : wholeBars);
            for (const MessageBoxRequest &b : boxes)
                ADD_FAILURE() << "a box: " << b.text;
        }
    }
    // File > Exit: the program ends with the chart stored in its period.
    void ExpectTheSessionSavedAtExit(const std::string &period)
    {
        Trigger("FileExitItem");
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 10000));
        TIniFile settings(ProgramFile("ZV175.INI"));
        EXPECT_TRUE(settings.ReadBool("Params", "ExitOK", false));
        EXPECT_EQ(settings.ReadInteger("Children", "Count", 0), 1);
        EXPECT_EQ(settings.ReadString("Children", "Item0", ""), line);
        EXPECT_EQ(settings.ReadString("Children", "Per0", "?"), period);
        form.reset();
    }
    // The reads of the data file a whole load makes, counted through `load`.
    int ReadsOfALoad(const std::function<void()> &load)
    {
        load();
        return gArmed.reads;
    }
};

// The moments of a load of `reads` reads: its first read, and then spread to its last.
std::set<int> Moments(int reads)
{
    return {1, 2, reads / 3, 2 * reads / 3, reads};
}

TEST_F(RewrittenFileChart, TheStartsChartShowsWhatCouldBeReadAndTellsACutOnce)
{
    Start("");
    TMDIChild *whole = Chart();
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(Shown(*whole), kBars);
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    const std::string period = whole->ChildrenPeriodCode();
    ExpectTheSessionSavedAtExit(period);
    const int reads = ReadsOfALoad([&] { Start(period, [&] { Arm(0, nullptr); }); });
    ASSERT_GE(reads, 8);
    ExpectTheSessionSavedAtExit(period);
    for (const int at : Moments(reads)) {
        for (const auto &[kind, name] : kKinds) {
            SCOPED_TRACE(std::string(name) + " before read " + std::to_string(at) + " of " +
                         std::to_string(reads));
            varnak::vendorfiles::WriteFile(path, original);
            const Kind k = kind;
            Start(period, [&] { Arm(at, [this, k](long long offset) { Rewrite(k, offset); }); });
            TMDIChild *chart = Chart();
            ASSERT_NE(chart, nullptr);
            EXPECT_EQ(Shown(*chart), gBarsRead);
            ExpectTheCutToldOnceWhenItCostBars(kind);
            ExpectTheSessionSavedAtExit(period);
            if (HasFatalFailure())
                return;
        }
    }
}

// The chart reloaded by Refresh All and by a period change while the file is rewritten: the
// same, with the chart in the period it was changed to.
TEST_F(RewrittenFileChart, RefreshAllAndAPeriodChangeShowWhatCouldBeReadAndTellACutOnce)
{
    Start("");
    ASSERT_NE(Chart(), nullptr);
    const std::string period = Chart()->ChildrenPeriodCode();
    ExpectTheSessionSavedAtExit(period);
    struct Way {
        const char *name;
        std::function<void(RewrittenFileChart &)> reload;
        bool weekly; // the chart is weekly after it
    };
    const Way ways[] = {
        {"Refresh All",
         [](RewrittenFileChart &t) {
             QTest::keyClick(t.form.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
             QCoreApplication::processEvents();
         },
         false},
        {"Shift+W",
         [](RewrittenFileChart &t) {
             t.Activate();
             t.Chart()->Chart1->setFocus();
             QTest::keyClick(t.Chart()->Chart1, Qt::Key_W, Qt::ShiftModifier);
             QCoreApplication::processEvents();
         },
         true},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        Start(period);
        ASSERT_NE(Chart(), nullptr);
        const int reads = ReadsOfALoad([&] {
            Arm(0, nullptr);
            way.reload(*this);
        });
        ASSERT_NE(Chart(), nullptr);
        const std::string after = Chart()->ChildrenPeriodCode();
        EXPECT_EQ(after == "~W", way.weekly) << after;
        const long wholeBars = Shown(*Chart());
        ASSERT_TRUE(boxes.empty()) << boxes.front().text;
        ASSERT_GE(reads, 8);
        ExpectTheSessionSavedAtExit(after);
        // Fewer moments than at the start: the reading of a reload is the start's.
        for (const int at : std::set<int>{1, reads / 2, reads}) {
            for (const auto &[kind, name] : kKinds) {
                SCOPED_TRACE(std::string(name) + " before read " + std::to_string(at) + " of " +
                             std::to_string(reads));
                varnak::vendorfiles::WriteFile(path, original);
                Start(period);
                ASSERT_NE(Chart(), nullptr) << form->MdiArea->subWindowList().size() << " charts, "
                                            << boxes.size() << " boxes";
                ASSERT_EQ(Shown(*Chart()), kBars);
                ASSERT_TRUE(boxes.empty());
                gBarsRead = 0;
                const Kind k = kind;
                Arm(at, [this, k](long long offset) { Rewrite(k, offset); });
                way.reload(*this);
                TMDIChild *chart = Chart();
                ASSERT_NE(chart, nullptr);
                EXPECT_EQ(chart->ChildrenPeriodCode(), after);
                if (way.weekly)
                    EXPECT_LE(Shown(*chart), wholeBars + (Grows(kind) ? 3 : 0));
                else
                    EXPECT_EQ(Shown(*chart), gBarsRead);
                EXPECT_EQ(Shown(*chart) > 0, gBarsRead > 0);
                ExpectTheCutToldOnceWhenItCostBars(kind);
                ExpectTheSessionSavedAtExit(after);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// Two charts of the file, in two periods, reloaded by Refresh All while the file is cut to half
// in the middle of the first one's reading: the program goes on, the one cut is told once, the
// chart read after it shows the half that is left, and Exit stores both charts.
TEST_F(RewrittenFileChart, TwoChartsRefreshedWhileTheFileIsCutTellTheCutOnce)
{
    Start("");
    ASSERT_NE(Chart(), nullptr);
    const std::string minutes = Chart()->ChildrenPeriodCode();
    ExpectTheSessionSavedAtExit(minutes);
    const std::vector<std::string> periods = {minutes, "~W"};
    const auto charts = [this] {
        std::vector<TMDIChild *> out;
        for (QMdiSubWindow *sub : form->MdiArea->subWindowList())
            if (auto *c = qobject_cast<TMDIChild *>(sub->widget()))
                out.push_back(c);
        return out;
    };
    const auto refreshAll = [this] {
        QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
    };
    Start(periods);
    ASSERT_EQ(charts().size(), 2u);
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    // The reads of both reloads; the cut comes in the middle of the first.
    Arm(0, nullptr);
    refreshAll();
    const int reads = gArmed.reads;
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    Start(periods);
    ASSERT_EQ(charts().size(), 2u);
    Arm(reads / 4, [this](long long offset) { Rewrite(Kind::CutToHalf, offset); });
    refreshAll();
    EXPECT_TRUE(gArmed.made);
    const std::vector<TMDIChild *> after = charts();
    ASSERT_EQ(after.size(), 2u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("the file got shorter while it was read"), std::string::npos)
        << boxes[0].text;
    // The chart read last read the half of the file, which ends on a record.
    EXPECT_EQ(gBarsRead, kBars / 2);
    for (TMDIChild *c : after) {
        EXPECT_GT(Shown(*c), 0);
        if (c->ChildrenPeriodCode() == minutes) {
            EXPECT_LE(Shown(*c), kBars / 2 + 10000);
        }
    }
    Trigger("FileExitItem");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 10000));
    TIniFile settings(ProgramFile("ZV175.INI"));
    EXPECT_TRUE(settings.ReadBool("Params", "ExitOK", false));
    ASSERT_EQ(settings.ReadInteger("Children", "Count", 0), 2);
    std::set<std::string> stored;
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(settings.ReadString("Children", "Item" + std::to_string(k), ""), line);
        stored.insert(settings.ReadString("Children", "Per" + std::to_string(k), ""));
    }
    EXPECT_EQ(stored, std::set<std::string>(periods.begin(), periods.end()));
    form.reset();
}

// Every other reader family's long file of daily bars through its chart reopened by the start:
// cut to nothing and to half, and grown, at its first read and in the middle of the load.
TEST_F(RewrittenFileChart, EveryFamilysChartReopenedByTheStartShowsWhatCouldBeRead)
{
    using readers_test::Moment;
    struct Family {
        const char *what, *library;
        int dataType;
        std::size_t order; // its writer in kOrderReaders; past the end: AIQ's
    };
    const Family families[] = {
        {"rdqmast DTA", "rdqmast", 0, 0},  {"rdqmast DT2", "rdqmast", 0, 1},
        {"rdmaster", "rdmaster", 1, 2},    {"rdmsexp", "rdmsexp", 2, 3},
        {"rdflink", "rdflink", 4, 4},      {"rdplain", "rdplain", 6, 5},
        {"rdkrlst", "rdkrlst", 8, 6},      {"rdndx", "rdndx", 9, 7},
        {"rdsymf daily", "rdsymf", 11, 8}, {"rddta", "rddta", 5, 99},
    };
    ASSERT_EQ(std::size(readers_test::kOrderReaders), 9u);
    // Weekdays from Monday 3 January 1983 (to 2059): a daily chart shows each of them.
    constexpr int kDays = 20000;
    const auto weekdays = [](int count) {
        std::vector<Moment> moments;
        for (int64_t day = varnak::readers::DaysFromCivil(1983, 1, 3); int(moments.size()) < count;
             ++day)
            if ((day + 3) % 7 < 5) // 1970-01-01 was a Thursday: 0 is Monday
                moments.push_back({varnak::readers::CivilFromDays(day), 0});
        return moments;
    };
    const auto aiq = [](const readers_test::TempFolder &d, const std::vector<Moment> &m) {
        using namespace varnak::vendorfiles;
        AiqHeader h;
        h.name = "Crude Oil";
        h.priceType = 'I';
        h.startDay = uint16_t(readers_test::DayNumber(1983, 1, 3, 1980));
        std::vector<AiqBar> bars;
        for (std::size_t k = 0; k < m.size(); ++k) {
            const double c = readers_test::CloseOf(k);
            bars.push_back({c, c + 1, c - 1, c, 1, 0});
        }
        WriteFile(d / "CL.DTA", AiqFile(h, bars));
        return d / "CL.DTA";
    };
    for (const Family &f : families) {
        SCOPED_TRACE(f.what);
        readers_test::TempFolder folder, names, other, otherNames;
        const auto make = [&](const readers_test::TempFolder &d, const readers_test::TempFolder &p,
                              int count) {
            return f.order < std::size(readers_test::kOrderReaders)
                       ? readers_test::kOrderReaders[f.order].make(d, p, weekdays(count), false)
                       : aiq(d, weekdays(count));
        };
        grown = Bytes(make(other, otherNames, kDays + 100));
        path = make(folder, names, kDays);
        original = Bytes(path);
        // The name tables the reader looks for in the program folder.
        for (const auto &e : fs::directory_iterator(names.Path()))
            fs::copy_file(e.path(), ProgramFile(e.path().filename().string()),
                          fs::copy_options::overwrite_existing);
        const std::string lib = std::string(f.library) + ".so";
        if (!fs::exists(ProgramFile(lib)))
            fs::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, ProgramFile(lib));
        dataType = f.dataType;
        recordBytes = 0;
        data = folder.Str() + "/";
        wholeBars = kDays;
        grownBars = kDays + 100;
        if (f.dataType == 6) {
            // yyyymmdd dates, .TXT files, open high low close, no symbol or time field.
            TIniFile settings(ProgramFile("ZV175.INI"));
            settings.WriteInteger("ASCII", "Format", 5);
            settings.WriteInteger("ASCII", "Extension", 2);
            settings.WriteInteger("ASCII", "Type", 3);
            settings.WriteBool("ASCII", "Sym", false);
            settings.WriteInteger("ASCII", "Time", 0);
        }
        // The item line, as the start lists the folder.
        line.clear();
        Start("");
        ASSERT_TRUE(form->ItemList);
        ASSERT_EQ(form->ItemList->Count(), 1);
        line = form->ItemList->Lines().front();
        Trigger("FileExitItem");
        // The item box of the session: the exit stored its own, empty one.
        StoreItemList({line});
        form.reset();
        const int reads = ReadsOfALoad([&] { Start("~D", [&] { Arm(0, nullptr); }); });
        ASSERT_NE(Chart(), nullptr);
        ASSERT_EQ(gBarsRead, kDays);
        // The bars a chart of the family leaves out of the reader's (none but for AIQ's dates).
        const long leftOut = gBarsRead - Shown(*Chart());
        ASSERT_LE(leftOut, 1);
        ASSERT_TRUE(boxes.empty()) << boxes.front().text;
        ASSERT_GE(reads, 3);
        const std::string period = Chart()->ChildrenPeriodCode();
        ExpectTheSessionSavedAtExit(period);
        for (const int at : {1, reads / 2}) {
            for (const Kind kind : {Kind::CutToNothing, Kind::CutToHalf, Kind::Grown}) {
                SCOPED_TRACE(std::to_string(int(kind)) + " before read " + std::to_string(at) +
                             " of " + std::to_string(reads));
                varnak::vendorfiles::WriteFile(path, original);
                Start(period,
                      [&] { Arm(at, [this, kind](long long offset) { Rewrite(kind, offset); }); });
                TMDIChild *chart = Chart();
                ASSERT_NE(chart, nullptr);
                EXPECT_LE(Shown(*chart), gBarsRead);
                EXPECT_GE(Shown(*chart), gBarsRead - leftOut);
                ExpectTheCutToldOnceWhenItCostBars(kind);
                ExpectTheSessionSavedAtExit(period);
                if (HasFatalFailure())
                    return;
            }
        }
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }
}

// Another history written into the file in place while the start's chart or Refresh All loads
// it, as an updater does it: the file opened with truncation, then the same bars at prices 3000
// higher written whole (the file keeps its size). It comes just after the load's first read of
// the file, its second, one in the middle, or once a third of the bars have been handed on. The
// chart shows one file's bars, each at its place: the file as it was, whole or up to the change
// with one box saying it was rewritten while it was read; or the new file whole, read again.
// A Refresh All once the file is left alone shows the new history whole, with no box.
TEST_F(RewrittenFileChart, AnotherHistoryWrittenIntoTheFileWhileItLoadsShowsOneFilesBars)
{
    constexpr float kAdjusted = 3000.0f;
    const std::string adjusted = MinuteFile(kBars, kAdjusted);
    ASSERT_EQ(adjusted.size(), original.size());
    Start("");
    ASSERT_NE(Chart(), nullptr);
    const std::string period = Chart()->ChildrenPeriodCode();
    ExpectTheSessionSavedAtExit(period);
    const int reads = ReadsOfALoad([&] { Start(period, [&] { Arm(0, nullptr); }); });
    ASSERT_GE(reads, 8);
    form.reset();
    const auto refreshAll = [this] {
        QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
    };
    // The chart's bars, each the file's as it was or as written anew at its place, all of one
    // file; the box of the load.
    const auto expectOneFilesBars = [&](bool mayBeTheOld) {
        TMDIChild *chart = Chart();
        ASSERT_NE(chart, nullptr);
        const long shown = Shown(*chart);
        ASSERT_GT(shown, 0);
        ASSERT_LE(shown, long(kBars));
        const auto &highs = chart->Bars->HighValues;
        const auto &closes = chart->Bars->CloseValues;
        ASSERT_GE(closes.Count(), shown);
        long ofOld = 0, ofNew = 0;
        for (int k = 0; k < int(shown); ++k) {
            const auto near = [](double a, double b) { return std::abs(a - b) < 0.001; };
            for (const float add : {0.0f, kAdjusted}) {
                if (near(closes[k], PriceOf(k, add) + 0.25) &&
                    near(highs[k], PriceOf(k, add) + 0.5))
                    ++(add == 0 ? ofOld : ofNew);
            }
        }
        EXPECT_TRUE(ofOld == shown || ofNew == shown) << ofOld << " bars of the file as it was and "
                                                      << ofNew << " of the new one, of " << shown;
        if (ofNew == shown || (ofOld == shown && shown == long(kBars))) {
            EXPECT_TRUE(ofNew == shown || mayBeTheOld);
            EXPECT_EQ(ofNew == shown ? shown : long(kBars), long(kBars));
            for (const MessageBoxRequest &b : boxes)
                ADD_FAILURE() << "a box: " << b.text;
            return;
        }
        EXPECT_EQ(ofOld, shown);
        EXPECT_TRUE(mayBeTheOld) << "the bars of the file as it was, up to the change";
        ASSERT_EQ(boxes.size(), 1u) << shown << " bars";
        EXPECT_NE(boxes[0].text.find("the file was rewritten while it was read"), std::string::npos)
            << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
    };
    struct When {
        std::string what;
        int read;  // before this read (just after the one before it)
        long bars; // or once this many bars have been handed on
    };
    const When moments[] = {
        {"just after the first read", 2, 0},
        {"just after the second read", 3, 0},
        {"just after read " + std::to_string(reads / 2) + " of " + std::to_string(reads),
         reads / 2 + 1, 0},
        {"once a third of the bars were handed on", 0, kBars / 3},
    };
    const auto rewrite = [this, &adjusted] { rewrites::WriteOver(path, adjusted, true); };
    for (const bool byRefreshAll : {false, true}) {
        for (const When &when : moments) {
            SCOPED_TRACE(std::string(byRefreshAll ? "Refresh All" : "the start's chart") +
                         ", another history written " + when.what);
            varnak::vendorfiles::WriteFile(path, original);
            const auto arm = [&] {
                Arm(when.read, when.read > 0
                                   ? std::function<void(long long)>([&](long long) { rewrite(); })
                                   : nullptr);
                gRewriteAfterBars = when.bars;
                gAfterBars = when.bars > 0 ? std::function<void()>(rewrite) : nullptr;
            };
            if (byRefreshAll) {
                Start(period);
                ASSERT_NE(Chart(), nullptr);
                ASSERT_EQ(Shown(*Chart()), kBars);
                ASSERT_TRUE(boxes.empty()) << boxes.front().text;
                gBarsRead = 0;
                arm();
                refreshAll();
            } else {
                Start(period, arm);
            }
            EXPECT_TRUE(gArmed.made || (when.bars > 0 && !gAfterBars));
            expectOneFilesBars(true);
            // Left alone, the file reads as the new history whole.
            boxes.clear();
            refreshAll();
            expectOneFilesBars(false);
            ExpectTheSessionSavedAtExit(period);
            gAfterBars = nullptr;
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
