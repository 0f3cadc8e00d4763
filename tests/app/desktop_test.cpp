// The program on a real X desktop with a window manager: keys typed on the screen reach it as a
// user's keys do, and what they save is on disk when it ends.
#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"
#include "core/numfmt.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "tests/support/long_load_files.h"
#include "tests/support/program_process.h"
#include "tests/support/x11_desktop.h"
#include "varnak_reader.h"
#include "vendor_files.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using varnak::test::BytesRead;

// Pixels of a light, empty wall: every channel near full.
long LightPixels(const QImage &img)
{
    long n = 0;
    for (int y = 0; y < img.height(); y += 2) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += 2)
            n += qRed(row[x]) > 245 && qGreen(row[x]) > 245 && qBlue(row[x]) > 245;
    }
    return n * 4;
}

// Pixels of the chart area's own background, a neutral mid grey, where no chart window covers
// it: a window that stands un-maximised leaves a good share of the area showing it.
long AreaGreyPixels(const QImage &img)
{
    long n = 0;
    for (int y = 0; y < img.height(); y += 2) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += 2) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            n += r >= 110 && r <= 200 && std::abs(r - g) <= 4 && std::abs(g - b) <= 4;
        }
    }
    return n * 4;
}

struct OnTheDesktop : varnak::test::ChildProgramTest {
    x11::Desktop desktop;

    void SetUp() override
    {
        ASSERT_EQ(desktop.Failure(), "");
        ChildProgramTest::SetUp();
    }
    void Start() { StartIn(desktop.Environment()); }
    // Until the program has done what it had to do and the screen shows it.
    bool WaitUntilSettled() { return desktop.WaitUntilSettled(program.processId()); }
    bool WaitUntilIdle() { return WaitUntilSettled(); }
    // Starts the program and waits for its main window, in front and the program at rest: the
    // window's place on the screen (empty when it never came, or the program never rested).
    QRect StartAtRest()
    {
        Start();
        const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
        if (main.isEmpty() || !desktop.Activate(main.front()) || !WaitUntilIdle())
            return {};
        return desktop.Geometry(main.front());
    }
    // The item lines of the sample data, as its reader lists them.
    std::vector<std::string> SampleLines()
    {
        return varnak::test::ReaderItemLines(folder + "rdqmast.so", folder + "Data/");
    }
    // A session of the sample data with its first `charts` items open, daily, cascaded.
    void StoreSession(const std::vector<std::string> &lines, size_t charts)
    {
        varnak::test::StoreItemListFile(folder, folder + "Data/", lines);
        std::string text = "[Params]\r\nDataType=0\r\nDir=" + folder +
                           "Data/\r\nSingleChart=0\r\nExitOK=1\r\n[CkUpdate]\r\n"
                           "AutoUpdateCheck=0\r\n[Children]\r\nCount=" +
                           std::to_string(charts) + "\r\n";
        for (size_t i = 0; i < charts; ++i)
            text += "Item" + std::to_string(i) + "=" + lines[i] + "\r\nPer" + std::to_string(i) +
                    "=~D\r\n";
        AtomicWriteFile(folder + "ZV175.INI", text);
    }
    // The chart of `line` stored maximised, as its close stores it.
    void StoreMaximised(const std::string &line)
    {
        std::string symbol = line.size() > 21 ? line.substr(21, 6) : std::string();
        symbol.erase(symbol.find_last_not_of(' ') + 1);
        symbol.erase(0, std::min(symbol.find_first_not_of(" @:*"), symbol.size()));
        std::string name = line.substr(0, std::min<size_t>(line.size(), 20));
        name.erase(name.find_last_not_of(' ') + 1);
        AtomicWriteFile(folder + symbol + ".INI", "[" + name +
                                                      " FormState]\r\nLeft=0\r\nTop=0\r\n"
                                                      "Width=600\r\nHeight=400\r\nShowCmd=3\r\n");
    }
    // Reads the screen as fast as it can while `keys` are typed, until the change is over (the
    // keys typed, the screen changed, the program quiet and the X server with nothing left to
    // draw), and once more after that: the most area-grey pixels any read showed. How many
    // reads fall inside the change depends on the machine; its end is always among them.
    struct Watched {
        long before = 0, most = 0;
        bool changed = false, ended = false;
    };
    Watched WatchWhileTyped(x11::ScreenReader &screen, const QRect &area, const char *keys)
    {
        Watched w;
        const QImage before = screen.Read(area);
        w.before = w.most = AreaGreyPixels(before);
        QProcess typing;
        typing.setProcessEnvironment(desktop.Environment());
        typing.start("xdotool", {"key", keys});
        if (!typing.waitForStarted(30000))
            return w;
        varnak::test::QuietWatch quiet({program.processId()}, 300);
        bool over = false;
        QElapsedTimer all;
        all.start();
        while (!w.ended && all.elapsed() < 120000) {
            w.ended = over;
            const QImage frame = screen.Read(area);
            if (frame.isNull())
                break;
            w.most = std::max(w.most, AreaGreyPixels(frame));
            w.changed = w.changed || frame != before;
            typing.waitForFinished(0);
            if (!w.changed || typing.state() != QProcess::NotRunning)
                quiet.Restart();
            else if (quiet.Quiet() && varnak::test::ActivityOf(desktop.ServerPid()).asleep)
                over = true;
        }
        return w;
    }
};

// The first start on the bundled data asks for the items to show; Escape on the screen closes
// that dialog, and a second Escape ends the program, which saves the data folder it chose and
// that it ended cleanly.
TEST_F(OnTheDesktop, EscapeTypedOnTheScreenClosesTheDialogAndThenEndsTheProgram)
{
    Start();
    const QStringList dialog = desktop.WaitForWindows("^Setup$");
    ASSERT_FALSE(dialog.isEmpty()) << "no Select Items dialog (captioned Setup) on the screen";
    ASSERT_TRUE(x11::WaitFor([&] { return desktop.ActiveWindow() == dialog.front(); }, 60000));
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitUntilNoWindow("^Setup$"));
    const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(desktop.Activate(main.front()));
    // The main window as the screen shows it once the program is at rest: drawn, not the
    // bare server's black.
    ASSERT_TRUE(WaitUntilSettled());
    const QImage screen = desktop.Grab();
    ASSERT_FALSE(screen.isNull());
    const QRect area = desktop.Geometry(main.front()).intersected(screen.rect());
    ASSERT_FALSE(area.isEmpty());
    const QImage shown = screen.copy(area);
    bool drawn = false;
    for (int y = 0; y < shown.height() && !drawn; y += 4)
        for (int x = 0; x < shown.width() && !drawn; x += 4)
            drawn = shown.pixel(x, y) != shown.pixel(0, 0);
    EXPECT_TRUE(drawn);
    desktop.Key("Escape");
    ASSERT_TRUE(program.waitForFinished(120000)) << "Escape did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    TIniFile saved(folder + "ZV175.INI");
    EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
    EXPECT_EQ(saved.ReadString("Params", "Dir", ""), folder + "Data/");
}

// A start with no chart to reopen drops the item list down under the item box, with the
// keyboard: Escape typed before any click closes the list, and Escape again ends the program.
// Dropped before the window manager had put the window up, the list stood at the screen's
// corner over the menu bar, and the keys seemed to do nothing.
TEST_F(OnTheDesktop, EscapeAtAStartWithNoChartClosesTheItemListAndThenEndsTheProgram)
{
    StoreSession(SampleLines(), 0);
    Start();
    const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_TRUE(desktop.WaitForWindows("^Setup$", 0).isEmpty()) << "the start asked for items";
    const std::vector<QRect> list = desktop.OtherWindows(program.processId(), main.front());
    ASSERT_EQ(list.size(), 1u) << "the item list is not dropped down";
    const QRect window = desktop.Geometry(main.front());
    // Under the item box at the tool bar's right end, clear of the menu bar's left end.
    EXPECT_GT(list.front().left(), window.left() + window.width() / 3);
    const QImage screen = desktop.Grab();
    ASSERT_FALSE(screen.isNull());
    const QRect corner = QRect(window.left() + 4, list.front().top() + 40, 200, 150);
    const QRgb grey = screen.pixel(corner.topLeft());
    long other = 0;
    for (int y = corner.top(); y < corner.bottom(); y += 2)
        for (int x = corner.left(); x < corner.right(); x += 2)
            other += screen.pixel(x, y) != grey;
    EXPECT_EQ(other, 0) << "something stands in the empty area's corner";
    desktop.Key("Escape");
    ASSERT_TRUE(x11::WaitFor(
        [&] { return desktop.OtherWindows(program.processId(), main.front()).empty(); }, 60000))
        << "Escape did not close the item list";
    ASSERT_EQ(program.state(), QProcess::Running);
    desktop.Key("Escape");
    ASSERT_TRUE(program.waitForFinished(120000)) << "Escape did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    TIniFile saved(folder + "ZV175.INI");
    EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
}

// A long load on the desktop: the start reopens a chart whose file tells its years over and
// over, and the user's clicks on the screen come while the reader is inside the repeats.
struct LongLoadOnTheDesktop : OnTheDesktop {
    static constexpr int kRuns = 8000;
    std::string data;
    std::vector<std::string> lines;
    std::size_t fileSize = 0;
    std::string repeating, shortOne;

    void SetUp() override
    {
        OnTheDesktop::SetUp();
        ASSERT_FALSE(HasFailure());
        data = folder + "csi/";
        fs::create_directories(data);
        // The repeating file told once, then its run appended until the load takes seconds in
        // the optimised build too, written piece by piece.
        varnak::test::WriteLongLoadFolder(data, 1);
        {
            std::string once;
            ReadWholeFile(data + "F002.DTA", once);
            const std::string run = once.substr(varnak::vendorfiles::DtaHeader(false).size());
            std::ofstream out(data + "F002.DTA", std::ios::binary | std::ios::app);
            for (int k = 1; k < kRuns; ++k)
                out.write(run.data(), std::streamsize(run.size()));
        }
        fileSize = size_t(fs::file_size(data + "F002.DTA"));
        lines = varnak::test::ReaderItemLines(folder + "rdqmast.so", data);
        ASSERT_EQ(lines.size(), 3u);
        for (const std::string &l : lines) {
            if (l.find("Repeating") == 0)
                repeating = l;
            if (l.find("Short One") == 0)
                shortOne = l;
        }
        ASSERT_FALSE(repeating.empty() || shortOne.empty());
        varnak::test::StoreItemListFile(folder, data, lines);
    }
    // The stored session: `charts` front first, all daily.
    void StoreSession(const std::vector<std::string> &charts)
    {
        std::string text = "[Params]\r\nDataType=0\r\nDir=" + data +
                           "\r\nSingleChart=0\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n"
                           "[Children]\r\nCount=" +
                           std::to_string(charts.size()) + "\r\n";
        for (size_t i = 0; i < charts.size(); ++i)
            text += "Item" + std::to_string(i) + "=" + charts[i] + "\r\nPer" + std::to_string(i) +
                    "=~D\r\n";
        AtomicWriteFile(folder + "ZV175.INI", text);
    }
    // Until the reader is a hundredth into the repeating file.
    void WaitForTheRepeats()
    {
        const qint64 pid = program.processId();
        const long long base = BytesRead(pid);
        ASSERT_TRUE(x11::WaitFor(
            [&] {
                const long long now = BytesRead(pid);
                return now < 0 || now - base > (long long)(fileSize / 100);
            },
            30000, 2));
        ASSERT_EQ(program.state(), QProcess::Running) << "the load ended by itself";
    }
    std::vector<QRect> OtherWindows(const QString &main) const
    {
        return desktop.OtherWindows(program.processId(), main);
    }
    std::vector<std::string> Stored() const
    {
        TIniFile ini(folder + "ZV175.INI");
        std::vector<std::string> items;
        const int count = ini.ReadInteger("Children", "Count", 0);
        for (int i = 0; i < count; ++i)
            items.push_back(ini.ReadString("Children", "Item" + std::to_string(i), "?"));
        return items;
    }
    void ExpectEndedWith(const std::vector<std::string> &session)
    {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        TIniFile saved(folder + "ZV175.INI");
        EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
        EXPECT_EQ(Stored(), session);
    }
};

// The menu bar's File menu, clicked, opens and stays open; its Exit, clicked, ends the load and
// the program.
TEST_F(LongLoadOnTheDesktop, FileExitClickedOnTheScreenEndsTheLoadAndTheProgram)
{
    const std::vector<std::string> session = {repeating};
    StoreSession(session);
    Start();
    const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
    ASSERT_FALSE(main.isEmpty());
    WaitForTheRepeats();
    ASSERT_FALSE(HasFailure());
    std::vector<QRect> menus = desktop.OpenFileMenu(program.processId(), main.front());
    ASSERT_FALSE(menus.empty()) << "the File menu did not open";
    // Still open a moment later: the load does not close it again (and, no box of its end up,
    // the load still runs).
    QThread::msleep(150);
    menus = OtherWindows(main.front());
    ASSERT_EQ(menus.size(), 1u) << "the File menu closed again, or the load ended";
    // Exit is the menu's last item.
    const QRect menu = menus.front();
    desktop.Click(QPoint(menu.left() + 30, menu.bottom() - 10));
    ASSERT_TRUE(program.waitForFinished(120000)) << "File, Exit did not end the program";
    ExpectEndedWith(session);
}

// Two charts stored maximised, the one of the long file in front, opening last. While it loads,
// the area shows its own empty chart, never the bars of the chart behind it. The close control
// of the maximised chart at the right end of the menu bar, clicked while it loads, acts as the
// chart's close box does: the load stops and that chart closes; the program runs on with the
// other one, which alone is stored at the end.
TEST_F(LongLoadOnTheDesktop, AMaximisedChartLoadingShowsItselfAndItsCloseControlClosesIt)
{
    const std::vector<std::string> session = {repeating, shortOne};
    StoreSession(session);
    for (const auto &[file, name] : {std::pair<const char *, const char *>{"S0.INI", "Short One"},
                                     {"S1.INI", "Repeating Years"}})
        AtomicWriteFile(folder + file, std::string("[") + name +
                                           " FormState]\r\nLeft=0\r\nTop=0\r\nWidth=600\r\n"
                                           "Height=400\r\nShowCmd=3\r\n");
    Start();
    const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
    ASSERT_FALSE(main.isEmpty());
    WaitForTheRepeats();
    ASSERT_FALSE(HasFailure());
    const QRect frame = desktop.Geometry(main.front());
    // While it loads, the chart area (below the tool strips, above the status bar) comes to
    // show no bar of the chart behind (those are the program's yellow), from its first paint
    // on and not only once its own bars are whole.
    const QRect area(frame.left() + 10, frame.top() + 200, frame.width() - 20,
                     frame.height() - 260);
    auto yellow = [&] {
        const QImage screen = desktop.Grab();
        int count = screen.isNull() ? -1 : 0;
        for (int y = area.top(); count >= 0 && y < area.bottom(); y += 2)
            for (int x = area.left(); x < area.right(); x += 2) {
                const QColor c = screen.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 200 && c.blue() < 80;
            }
        return count;
    };
    int shown = yellow();
    for (int k = 0; k < 10 && shown != 0 && program.state() == QProcess::Running; ++k)
        shown = yellow();
    EXPECT_EQ(shown, 0) << "the loading chart shows the bars of the chart behind it";
    ASSERT_EQ(program.state(), QProcess::Running) << "the load ended before the click";
    // The close control is the last of the controls at the menu bar's right end.
    const long long readBefore = BytesRead(program.processId());
    desktop.Click(main.front(), QPoint(frame.width() - 10, 10));
    // The reading stops: the process reads no more of the long file.
    long long read = readBefore;
    ASSERT_TRUE(x11::WaitFor(
        [&] {
            const long long was = read;
            read = BytesRead(program.processId());
            return read >= 0 && read - was < (long long)(fileSize / 1000);
        },
        30000, 500))
        << "the load went on";
    EXPECT_LT(read, (long long)fileSize) << "the load went on to the end";
    EXPECT_FALSE(program.waitForFinished(1000)) << "the close control ended the program";
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(60000));
    ExpectEndedWith({shortOne});
}

// A start that reopens a chart stored maximised, its load long: the screen, read again and again
// from the load's start to its end (the box that tells of the file's repeats) and once more
// after, shows the chart maximised throughout, never as a window of its own size with the
// area's grey around it; alone, and in front of another chart stored maximised. The same start
// of a chart stored at its normal size first shows that the reading sees that grey.
TEST_F(LongLoadOnTheDesktop, AChartStoredMaximisedStandsMaximisedThroughTheStartsLoad)
{
    x11::ScreenReader screen(desktop.Display());
    ASSERT_TRUE(screen.Ok());
    struct Case {
        const char *label;
        std::vector<std::string> session;
        int showCmd;
    };
    for (const Case &c :
         {Case{"normal, alone", {repeating}, 1}, Case{"maximised, alone", {repeating}, 3},
          Case{"maximised, two", {repeating, shortOne}, 3}}) {
        SCOPED_TRACE(c.label);
        StoreSession(c.session);
        for (const auto &[file, name] :
             {std::pair<const char *, const char *>{"S0.INI", "Short One"},
              {"S1.INI", "Repeating Years"}})
            AtomicWriteFile(folder + file, std::string("[") + name +
                                               " FormState]\r\nLeft=10\r\nTop=10\r\n"
                                               "Width=600\r\nHeight=400\r\nShowCmd=" +
                                               std::to_string(c.showCmd) + "\r\n");
        Start();
        const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
        ASSERT_FALSE(main.isEmpty());
        ASSERT_NO_FATAL_FAILURE(WaitForTheRepeats());
        // The chart area: below the tool strips, above the status bar.
        const QRect frame = desktop.Geometry(main.front());
        const QRect area(frame.left() + 10, frame.top() + 200, frame.width() - 20,
                         frame.height() - 260);
        const long room = long(area.width()) * area.height();
        long most = 0;
        bool ended = false, last = false;
        QElapsedTimer all;
        all.start();
        while (!last && all.elapsed() < 300000 && program.state() == QProcess::Running) {
            last = ended;
            const QImage shown = screen.Read(area);
            ASSERT_FALSE(shown.isNull());
            most = std::max(most, AreaGreyPixels(shown));
            ended = !desktop.WaitForWindows("^ERROR$", 0).isEmpty();
        }
        EXPECT_TRUE(last) << "the load did not come to an end";
        if (c.showCmd == 1)
            EXPECT_GT(most, room / 4) << "the area's grey is not what the reading counts";
        else
            EXPECT_LT(most, room / 25) << "area grey " << most << " at most of " << room;
        program.kill();
        program.waitForFinished(10000);
    }
}

// A period change typed on the screen (Shift+W, then Shift+D) closes the chart in front and
// opens it again; the screen, read again and again while it does and once more after it is
// done, never shows the chart's window with a light, empty plot: with one chart and with
// twelve cascaded.
TEST_F(OnTheDesktop, APeriodChangeShowsNoLightEmptyPlot)
{
    const std::vector<std::string> lines = SampleLines();
    ASSERT_GE(lines.size(), 12u);
    x11::ScreenReader screen(desktop.Display());
    ASSERT_TRUE(screen.Ok());
    for (const size_t charts : {size_t(1), size_t(12)}) {
        SCOPED_TRACE(std::to_string(charts) + " charts");
        StoreSession(lines, charts);
        Start();
        const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
        ASSERT_FALSE(main.isEmpty());
        ASSERT_TRUE(desktop.Activate(main.front()));
        const QRect area = desktop.Geometry(main.front());
        ASSERT_FALSE(area.isEmpty());
        ASSERT_TRUE(WaitUntilSettled());
        for (const char *keys : {"shift+w", "shift+d"}) {
            SCOPED_TRACE(keys);
            const QImage before = screen.Read(area);
            const long light = LightPixels(before);
            QProcess typing;
            typing.setProcessEnvironment(desktop.Environment());
            typing.start("xdotool", {"key", keys});
            ASSERT_TRUE(typing.waitForStarted(30000));
            // The screen read as fast as it can be until the change is over: the keys are
            // typed, the screen shows something else, the program is quiet, and the X server,
            // between two reads, has nothing left to draw. One more read then shows the end of
            // the change. How many reads fall inside the change depends on the machine; the
            // end is always among them.
            varnak::test::QuietWatch quiet({program.processId()}, 300);
            long lightest = light;
            int frames = 0;
            bool changed = false, over = false, last = false;
            QElapsedTimer all;
            all.start();
            while (!last && all.elapsed() < 120000) {
                last = over;
                const QImage frame = screen.Read(area);
                ASSERT_FALSE(frame.isNull());
                ++frames;
                lightest = std::max(lightest, LightPixels(frame));
                changed = changed || frame != before;
                typing.waitForFinished(0);
                if (!changed || typing.state() != QProcess::NotRunning)
                    quiet.Restart();
                else if (quiet.Quiet() && varnak::test::ActivityOf(desktop.ServerPid()).asleep)
                    over = true;
            }
            EXPECT_TRUE(changed) << "the keys changed nothing on the screen";
            EXPECT_TRUE(last) << "the change did not come to an end";
            // A light plot would be a good share of the chart window's area.
            EXPECT_LT(lightest - light, long(area.width()) * area.height() / 50)
                << "light pixels " << light << " before, " << lightest << " at most, in " << frames
                << " reads of the screen";
        }
        program.kill();
        program.waitForFinished(10000);
    }
}

// Corn, the sample folder's daily chart, stored maximised with a normal place and size of its
// own, in a session of that one chart.
struct CornOnTheDesktop : OnTheDesktop {
    const std::string corn = "Corn                 C      D03/27";
    const QRect own{20, 30, 600, 400};

    void SetUp() override
    {
        OnTheDesktop::SetUp();
        ASSERT_FALSE(HasFailure());
        const std::vector<std::string> lines = SampleLines();
        ASSERT_NE(std::find(lines.begin(), lines.end(), corn), lines.end());
        StoreSession({corn}, 1);
        AtomicWriteFile(
            folder + "C.INI",
            "[Corn FormState]\r\nLeft=" + std::to_string(own.x()) +
                "\r\nTop=" + std::to_string(own.y()) + "\r\nWidth=" + std::to_string(own.width()) +
                "\r\nHeight=" + std::to_string(own.height()) +
                "\r\nShowCmd=3\r\n\r\n[Corn]\r\nIntraDayTimePeriod=1440\r\nDaily=1\r\n");
    }
    // The program started, its main window in front and the chart loaded; the main window.
    QString StartAndSettle()
    {
        Start();
        const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
        if (main.isEmpty() || !desktop.Activate(main.front()) || !WaitUntilIdle())
            return {};
        return main.front();
    }
    // Escape typed on the screen ends the program, which saves the chart.
    void EndWithEscape(const QString &main)
    {
        ASSERT_TRUE(desktop.Activate(main));
        desktop.Key("Escape");
        ASSERT_TRUE(program.waitForFinished(60000)) << "Escape did not end the program";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    }
    std::pair<QRect, int> StoredPlacement() const
    {
        TIniFile ini(folder + "C.INI");
        return {QRect(ini.ReadInteger("Corn FormState", "Left", -1),
                      ini.ReadInteger("Corn FormState", "Top", -1),
                      ini.ReadInteger("Corn FormState", "Width", -1),
                      ini.ReadInteger("Corn FormState", "Height", -1)),
                ini.ReadInteger("Corn FormState", "ShowCmd", -1)};
    }
};

// The chart comes back maximised, and its close stores its own place and size with its
// maximised state, not the area it fills: the same through a second start.
TEST_F(CornOnTheDesktop, AMaximisedChartKeepsItsOwnSizeThroughARestart)
{
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const QString main = StartAndSettle();
        ASSERT_FALSE(main.isEmpty());
        // Maximised, the chart fills more than its own size would.
        const QRect frame = desktop.Geometry(main);
        ASSERT_GT(frame.width(), own.width() + 200);
        EndWithEscape(main);
        EXPECT_EQ(StoredPlacement(), std::pair(own, 3));
    }
    // Restored after the restarts by its control on the screen, the chart stands at its own
    // size, the area's grey around it, and its close stores that with its normal state.
    x11::ScreenReader screen(desktop.Display());
    ASSERT_TRUE(screen.Ok());
    const QString main = StartAndSettle();
    ASSERT_FALSE(main.isEmpty());
    const QRect frame = desktop.Geometry(main);
    const long room = long(frame.width()) * frame.height();
    EXPECT_LT(AreaGreyPixels(screen.Read(frame)), room / 20) << "the chart is not maximised";
    // The restore control is the middle one of the maximised chart's three controls at the
    // menu bar's right end.
    desktop.Click(main, QPoint(frame.width() - 30, 10));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_GT(AreaGreyPixels(screen.Read(frame)), room / 4) << "the chart is not restored";
    EndWithEscape(main);
    EXPECT_EQ(StoredPlacement(), std::pair(own, 1));
}

// The plot of the maximised chart on the screen, from the main window's left edge: its black
// back wall's right and its height, found from the middle of the main window. Right is the
// plot's last pixel column; the price axis's edge lies just after it.
QRect BlackPlot(const QImage &screen, const QRect &window)
{
    auto black = [&](int x, int y) { return (screen.pixel(x, y) & 0xFFFFFF) == 0; };
    const int y = window.center().y();
    int right = window.right();
    while (right > window.left() && !black(right, y))
        --right;
    // The column a bar's width left of the right edge is blank bars: black from top to bottom.
    const int x = right - 2;
    int top = y, bottom = y;
    while (top > window.top() && black(x, top - 1))
        --top;
    while (bottom < window.bottom() && black(x, bottom + 1))
        ++bottom;
    return QRect(QPoint(window.left(), top), QPoint(right, bottom));
}

// Pixels of one colour in an area of the screen.
int Pixels(const QImage &screen, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (screen.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// The left end of a line of `colour` that starts near `around` (within a bar or so), or
// (-1, -1).
QPoint LineStart(const QImage &screen, QPoint around, QRgb colour)
{
    for (int x = around.x() - 16; x <= around.x() + 16; ++x)
        for (int y = around.y() - 4; y <= around.y() + 4; ++y)
            if (screen.valid(x, y) && (screen.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return QPoint(x, y);
    return QPoint(-1, -1);
}

// A user's steps on the maximised Corn chart: End, Ctrl+H, two pivots on bars and the third
// on the plot's last pixels; OK. The pitchfork is drawn and its pivots are stored dated. At
// the next start it is drawn again; its second pivot dragged into the last half bar lies on
// the last bar, and dragged on onto the price axis keeps that date. No pivot date is ever 0.
TEST_F(CornOnTheDesktop, APitchforkPivotOnThePlotsLastPixelsIsStoredOnTheLastBar)
{
    {
        TIniFile settings(folder + "ZV175.INI");
        settings.WriteInteger("AndrewsLines", "Color", 0xFF00FF);   // magenta median
        settings.WriteInteger("AndrewsLines", "ColorHL", 0xFFFF00); // cyan parallels (BGR)
    }
    auto storedDate = [&](const char *pivot) {
        TIniFile ini(folder + "C.INI");
        return TextToDouble(
            ini.ReadString("Corn AL00", std::string("AndrewsLines") + pivot + " Date", "(none)"));
    };
    QString main = StartAndSettle();
    ASSERT_FALSE(main.isEmpty());
    const QRect frame = desktop.Geometry(main);
    desktop.Key("End");
    ASSERT_TRUE(WaitUntilIdle());
    const QRect plot = BlackPlot(desktop.Grab(), frame);
    ASSERT_GT(plot.right(), frame.center().x())
        << plot.x() << "," << plot.y() << " " << plot.width() << "x" << plot.height();
    ASSERT_GT(plot.height(), 400);
    const QPoint c(plot.right() - 240, plot.top() + plot.height() * 7 / 10);
    const QPoint b(plot.right() - 90, plot.top() + plot.height() * 3 / 10);
    const QPoint a(plot.right(), plot.top() + plot.height() * 6 / 10);
    desktop.Key("ctrl+h");
    ASSERT_TRUE(WaitUntilIdle());
    for (const QPoint &p : {c, b, a}) {
        desktop.Click(p);
        ASSERT_TRUE(WaitUntilIdle());
    }
    const QStringList dialog = desktop.WaitForWindows("^Andrews Lines setup$");
    ASSERT_FALSE(dialog.isEmpty()) << "no pitchfork setup after the third pivot";
    ASSERT_TRUE(x11::WaitFor([&] { return desktop.ActiveWindow() == dialog.front(); }, 10000));
    // Its OK button, at the dialog's lower left.
    desktop.Click(dialog.front(), QPoint(77, 364));
    ASSERT_TRUE(desktop.WaitUntilNoWindow("^Andrews Lines setup$"));
    ASSERT_TRUE(WaitUntilIdle());
    const QImage drawn = desktop.Grab();
    EXPECT_GT(Pixels(drawn, plot, 0xFF00FF), 100) << "no median drawn";
    EndWithEscape(main);
    const double a1 = storedDate("A"), b1 = storedDate("B"), c1 = storedDate("C");
    EXPECT_GT(c1, 40000);
    EXPECT_GT(b1, c1);
    EXPECT_GE(a1, b1);
    const double lastDay = std::trunc(a1);

    main = StartAndSettle();
    ASSERT_FALSE(main.isEmpty());
    desktop.Key("End");
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_GT(Pixels(desktop.Grab(), plot, 0xFF00FF), 100) << "the pitchfork is not drawn again";
    // B starts the earlier parallel, and after the first drag the later one: a click on its
    // start (on B's bar) arms the line's handles, a drag moves it.
    QPoint at = b;
    for (const QPoint &to :
         {QPoint(plot.right() - 1, b.y() + 40), QPoint(plot.right() + 6, b.y())}) {
        const QPoint from = LineStart(desktop.Grab(), at, qRgb(0, 255, 255));
        ASSERT_GE(from.x(), 0) << "no parallel starts near " << at.x() << "," << at.y();
        at = to;
        desktop.Click(from);
        ASSERT_TRUE(WaitUntilIdle());
        desktop.MoveTo(from);
        desktop.ButtonDown();
        desktop.MoveTo((from + to) / 2);
        desktop.MoveTo(to);
        desktop.ButtonUp();
        ASSERT_TRUE(WaitUntilIdle());
    }
    EndWithEscape(main);
    // After a drag B is the later pivot: on the last bar, from the first drag on.
    EXPECT_EQ(std::trunc(storedDate("B")), lastDay);
    EXPECT_GT(storedDate("A"), c1);
    EXPECT_EQ(std::trunc(storedDate("C")), std::trunc(c1));
    TIniFile ini(folder + "C.INI");
    EXPECT_EQ(ini.ReadInteger("Corn", "ANDREWSLINESCOUNT", 0), 1);
}

// The tools' colours, in the settings file as the program reads them at its start (blue, green,
// red), and on the screen: colours no bar, axis or label of the chart is drawn in.
struct ToolColour {
    const char *section, *key;
    int stored;
    QRgb shown;
};
const ToolColour kRetracement{"FIBPRICECOLOR", "Color", 0x00FF00, qRgb(0x00, 0xFF, 0x00)};
const ToolColour kWave{"ELLIOTTWAVECOLOR", "Color", 0xFF8000, qRgb(0x00, 0x80, 0xFF)};
const ToolColour kTime{"FIBTIMECOLOR", "Color", 0x0080FF, qRgb(0xFF, 0x80, 0x00)};
const ToolColour kMedian{"AndrewsLines", "Color", 0xFF00FF, qRgb(0xFF, 0x00, 0xFF)};
const ToolColour kParallels{"AndrewsLines", "ColorHL", 0xFFFF00, qRgb(0x00, 0xFF, 0xFF)};
const ToolColour kWarnings{"AndrewsLines", "ColorW", 0x8080FF, qRgb(0xFF, 0x80, 0x80)};
const ToolColour kTrendLine{"COLORS", "TrendLineColor", 0xFF0080, qRgb(0x80, 0x00, 0xFF)};
const ToolColour kToolColours[] = {kRetracement, kWave,     kTime,     kMedian,
                                   kParallels,   kWarnings, kTrendLine};

// Every section of a settings file with its lines, in the file's order.
std::vector<std::pair<std::string, std::vector<std::string>>> Sections(const std::string &file)
{
    TIniFile ini(file);
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const std::string &section : ini.ReadSections())
        out.emplace_back(section, ini.ReadSectionValues(section));
    return out;
}

// The Corn chart with tools placed the way a user places them, on a page of blank bars two
// right-button drags past the last page of bars.
struct ToolsOnTheDesktop : CornOnTheDesktop {
    QRect frame, plot;

    void SetUp() override
    {
        CornOnTheDesktop::SetUp();
        ASSERT_FALSE(HasFailure());
        TIniFile settings(folder + "ZV175.INI");
        for (const ToolColour &c : kToolColours)
            settings.WriteInteger(c.section, c.key, c.stored);
    }
    // The chart's files: its INIs and note texts, by name.
    std::map<std::string, std::string> ChartFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto &e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name == "C.INI" || name.rfind("C~", 0) == 0 || name.rfind("CNote", 0) == 0)
                ReadWholeFile(e.path().string(), files[name]);
        }
        return files;
    }
    // A point of the plot by its share of the width and the height.
    QPoint Share(double u, double v) const
    {
        return {plot.left() + int(u * plot.width()), plot.top() + int(v * plot.height())};
    }
    void Idle() { ASSERT_TRUE(WaitUntilIdle()); }
    // Started, at the last page of bars (End), the plot found on the screen.
    QString StartAtTheEnd()
    {
        const QString main = StartAndSettle();
        if (main.isEmpty())
            return {};
        frame = desktop.Geometry(main);
        desktop.Key("End");
        if (!WaitUntilIdle())
            return {};
        plot = BlackPlot(desktop.Grab(), frame);
        return main;
    }
    // The chart panned by right-button drags across the plot from its right edge to its left
    // third, along the plot's top where nothing is placed: each goes two thirds of a page on,
    // so two of them show a page that starts past the last page of bars and its spare blank
    // bars.
    void Pan(int drags)
    {
        const QPoint from(plot.right() - 10, plot.top() + 6);
        const QPoint to(plot.left() + plot.width() / 3, from.y());
        for (int k = 0; k < drags; ++k) {
            desktop.MoveTo(from);
            desktop.ButtonDown(3);
            for (int step = 1; step <= 4; ++step)
                desktop.MoveTo(from + (to - from) * step / 4);
            desktop.ButtonUp(3);
            Idle();
        }
    }
    // A command of the Studies menu's Line Studies, chosen with the keys from the Studies menu
    // opened by a click on its title (the menu bar's fifth, after the maximised chart's icon
    // and File, Chart, Period and Turning Points): Line Studies is the menu's last item, and
    // `keys` go on from the submenu's first item (Trend Lines).
    void LineStudy(const QString &main, const QStringList &keys)
    {
        ASSERT_FALSE(desktop.OpenMenu(program.processId(), main, QPoint(281, 10)).empty())
            << "the Studies menu did not open";
        QStringList all = {"Up", "Right"};
        all += keys;
        all += "Return";
        for (const QString &key : all) {
            desktop.Key(key);
            Idle();
        }
    }
    void Clicks(const std::vector<QPoint> &points)
    {
        for (const QPoint &p : points) {
            desktop.Click(p);
            Idle();
        }
    }
    // A trend line's end dragged from `from` to `to` with the Trend Lines key held on: a new
    // line where none is, the line's end moved where one is.
    void DragLine(QPoint from, QPoint to)
    {
        desktop.Key("l");
        Idle();
        desktop.MoveTo(from);
        desktop.ButtonDown();
        desktop.MoveTo((from + to) / 2);
        desktop.MoveTo(to);
        desktop.ButtonUp();
        Idle();
        desktop.Key("l");
        Idle();
    }
    // The dialog captioned `caption` (a regular expression) on the screen with the keyboard.
    QString Dialog(const QString &caption)
    {
        const QStringList dialog = desktop.WaitForWindows(caption);
        if (dialog.isEmpty() ||
            !x11::WaitFor([&] { return desktop.ActiveWindow() == dialog.front(); }, 60000))
            return {};
        return dialog.front();
    }
    // The plot as the screen shows it, the pointer at rest in the plot's lower right corner.
    QImage Plot()
    {
        desktop.MoveTo(Share(0.97, 0.97));
        EXPECT_TRUE(WaitUntilIdle());
        return desktop.Grab().copy(plot);
    }
};

// The tools' points, as shares of the plot: apart from each other, each tool's right-click
// band (from a point to the right edge, a few pixels high) clear of every other tool's.
const QPointF kRetracementAt[] = {{0.15, 0.55}, {0.30, 0.40}};
const QPointF kWaveAt[] = {{0.36, 0.90}, {0.40, 0.78}, {0.44, 0.84},
                           {0.48, 0.70}, {0.52, 0.80}, {0.56, 0.66}};
const QPointF kForkAt[] = {{0.64, 0.25}, {0.72, 0.35}, {0.80, 0.20}};
const QPointF kTimeAt{0.25, 0.15};
const QPointF kLineFrom{0.05, 0.95}, kLineTo{0.28, 0.72}, kLineMovedTo{0.30, 0.60};

// A user's session on the maximised Corn chart: End, two right-button drags onto a page of
// blank bars, and there a price retracement, an Elliott wave, a pitchfork, a Fibonacci time and
// a trend line placed through the menu and the keys, each dialog answered on the screen. After
// Escape and a new start the same drags show the same page with every tool drawn pixel for
// pixel as before; a right click on each tool opens its own dialog, and the next Escape writes
// the chart's file byte for byte as the first did. A third start that drags the trend line and
// removes the retracement changes only those in the file.
TEST_F(ToolsOnTheDesktop, ToolsPlacedPastTheSpareBlankBarsComeBackAfterARestart)
{
    auto share = [&](QPointF p) { return Share(p.x(), p.y()); };
    auto shares = [&](const auto &list) {
        std::vector<QPoint> out;
        for (const QPointF &p : list)
            out.push_back(share(p));
        return out;
    };
    QString main = StartAtTheEnd();
    ASSERT_FALSE(main.isEmpty());
    ASSERT_GT(plot.width(), frame.width() / 2)
        << plot.x() << "," << plot.y() << " " << plot.width() << "x" << plot.height();
    ASSERT_GT(plot.height(), 400);
    // The bars' colour on the last page of bars, none on the page panned to.
    const QRgb bars = qRgb(0xFF, 0xFF, 0x00);
    ASSERT_GT(Pixels(desktop.Grab(), plot, bars), 1000);
    Pan(2);
    const QImage blank = Plot();
    ASSERT_EQ(Pixels(blank, blank.rect(), bars), 0) << "the page panned to shows bars";
    ASSERT_GT(Pixels(blank, blank.rect(), qRgb(0, 0, 0)), plot.width() * plot.height() * 9 / 10);

    // Fibonacci Price Retracement: four items up from Trend Lines, round the end.
    LineStudy(main, {"Up", "Up", "Up", "Up"});
    Clicks(shares(kRetracementAt));
    // Elliott Wave, the last item.
    LineStudy(main, {"Up"});
    Clicks(shares(kWaveAt));
    // Andrews Median Lines, by its key; its setup OKed at the dialog's lower left.
    desktop.Key("ctrl+h");
    Idle();
    Clicks(shares(kForkAt));
    QString dialog = Dialog("^Andrews Lines setup$");
    ASSERT_FALSE(dialog.isEmpty()) << "no pitchfork setup after the third pivot";
    desktop.Click(dialog, QPoint(77, 364));
    ASSERT_TRUE(desktop.WaitUntilNoWindow("^Andrews Lines setup$"));
    Idle();
    // The pitchfork's completion fitted this page's price axis to the tools on it; End and the
    // same drags show the page at the axis a start shows it with (a pan keeps the axis it
    // finds), where the other tools are placed.
    desktop.Key("End");
    ASSERT_TRUE(WaitUntilIdle());
    Pan(2);
    // Fibonacci Time(1), the first item of Fibonacci Time ..., three down.
    LineStudy(main, {"Down", "Down", "Down", "Right"});
    Clicks({share(kTimeAt)});
    // A trend line, dragged with the Trend Lines key held on.
    DragLine(share(kLineFrom), share(kLineTo));
    ASSERT_TRUE(desktop.WaitForWindows("Setup$|setup$", 0).isEmpty()) << "a dialog stands open";

    const QImage reference = Plot();
    for (const ToolColour &c : {kRetracement, kWave, kTime, kMedian, kParallels, kTrendLine})
        EXPECT_GT(Pixels(reference, reference.rect(), c.shown), 50) << c.section << " " << c.key;
    EndWithEscape(main);
    const std::map<std::string, std::string> first = ChartFiles();
    ASSERT_EQ(first.count("C.INI"), 1u);
    {
        TIniFile ini(folder + "C.INI");
        for (const char *count :
             {"FIBPRICECOUNT", "ELLIOTTWAVECount", "ANDREWSLINESCOUNT", "FIBTIMECOUNT"})
            EXPECT_EQ(ini.ReadInteger("Corn", count, 0), 1) << count;
        EXPECT_EQ(ini.ReadInteger("Corn TrLines279", "Count", 0), 1);
    }

    // The start shows the last page of bars, none of the tools on it; the same drags go to
    // the same page.
    const QRect placedOn = plot;
    main = StartAtTheEnd();
    ASSERT_FALSE(main.isEmpty());
    ASSERT_EQ(plot, placedOn) << "the last page of bars shows a tool at its right edge";
    {
        const QImage load = desktop.Grab();
        for (const ToolColour &c : kToolColours)
            EXPECT_EQ(Pixels(load, plot, c.shown), 0)
                << c.section << " " << c.key << " drawn on the last page of bars";
    }
    Pan(2);
    const QImage again = Plot();
    for (const ToolColour &c : kToolColours)
        EXPECT_EQ(Pixels(again, again.rect(), c.shown),
                  Pixels(reference, reference.rect(), c.shown))
            << c.section << " " << c.key;
    EXPECT_TRUE(again == reference) << "the page is not drawn as it was";
    // The retracement's levels start at its own points, not at the chart's first bar.
    for (int y = 0; y < again.height(); ++y)
        for (int x = 0; x < share(kRetracementAt[0]).x() - plot.left() - 16; ++x)
            ASSERT_NE(again.pixel(x, y) & 0xFFFFFF, kRetracement.shown & 0xFFFFFF)
                << "a retracement level left of its first point at " << x << "," << y;
    // The wave's 5 stands above its last point (the last leg rises).
    const QPoint five = share(kWaveAt[5]) - plot.topLeft();
    EXPECT_GT(Pixels(again, QRect(five.x() - 10, five.y() - 30, 20, 26), kWave.shown), 5)
        << "no 5 at the wave's end";
    for (const ToolColour &c : {kTime, kMedian, kParallels})
        EXPECT_GT(Pixels(again, again.rect(), c.shown), 100) << c.section << " " << c.key;

    // A right click on each tool opens its dialog; Escape typed there closes it.
    auto medianPoint = [&] {
        const QImage screen = desktop.Grab();
        const int x = share({0.72, 0}).x();
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if ((screen.pixel(x, y) & 0xFFFFFF) == (kMedian.shown & 0xFFFFFF))
                return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QPoint onMedian = medianPoint();
    ASSERT_GE(onMedian.x(), 0) << "no median at the pivots' right";
    const std::pair<QPoint, const char *> rightClicks[] = {
        {share(kRetracementAt[0]) + QPoint(8, 0), "^Fibonacci Price Retracement Setup$"},
        {share(kWaveAt[0]) + QPoint(8, 0), "^ Elliot Wave Setup$"},
        {onMedian, "^Andrews Lines setup$"},
        {share(kTimeAt) + QPoint(8, 0), "^Fibonacci Time Setup$"},
    };
    for (const auto &[at, caption] : rightClicks) {
        SCOPED_TRACE(caption);
        desktop.Click(at, 3);
        dialog = Dialog(caption);
        ASSERT_FALSE(dialog.isEmpty()) << "the right click opened no such dialog";
        desktop.Key("Escape");
        ASSERT_TRUE(desktop.WaitUntilNoWindow(caption));
        Idle();
    }
    EndWithEscape(main);
    EXPECT_TRUE(ChartFiles() == first) << "the second save wrote the chart's files otherwise";

    // The trend line's end dragged with the Trend Lines key held on, and the retracement
    // removed through its dialog's Remove button.
    main = StartAtTheEnd();
    ASSERT_FALSE(main.isEmpty());
    Pan(2);
    DragLine(share(kLineTo), share(kLineMovedTo));
    desktop.Click(share(kRetracementAt[0]) + QPoint(8, 0), 3);
    dialog = Dialog("^Fibonacci Price Retracement Setup$");
    ASSERT_FALSE(dialog.isEmpty());
    desktop.Click(dialog, QPoint(389 + 37, 398 + 12));
    ASSERT_TRUE(desktop.WaitUntilNoWindow("^Fibonacci Price Retracement Setup$"));
    Idle();
    const QImage changed = Plot();
    EXPECT_EQ(Pixels(changed, changed.rect(), kRetracement.shown), 0);
    EndWithEscape(main);
    // Section by section: the retracement's gone and its count 0, the trend line's changed,
    // every other the same.
    AtomicWriteFile(folder + "first.ini", first.at("C.INI"));
    const auto before = Sections(folder + "first.ini");
    const auto afterList = Sections(folder + "C.INI");
    std::map<std::string, std::vector<std::string>> after(afterList.begin(), afterList.end());
    EXPECT_EQ(after.size() + 1, before.size());
    for (const auto &[section, lines] : before) {
        SCOPED_TRACE(section);
        if (section == "Corn FP00") {
            EXPECT_EQ(after.count(section), 0u) << "the removed retracement is stored";
            continue;
        }
        ASSERT_EQ(after.count(section), 1u);
        if (section == "Corn TrLines279") {
            EXPECT_NE(after[section], lines) << "the dragged line is stored where it was";
            EXPECT_EQ(after[section].front(), "Count=1");
            continue;
        }
        std::vector<std::string> expected = lines;
        if (section == "Corn")
            std::replace(expected.begin(), expected.end(), std::string("FIBPRICECOUNT=1"),
                         std::string("FIBPRICECOUNT=0"));
        EXPECT_EQ(after[section], expected);
    }
}

// The Corn chart with the stochastic shown below the prices (%K in the green it is stored in, %D
// in grey), and on its last page of bars a pitchfork falling steeply from the page's upper left:
// its median leaves the price pane at its bottom, and runs on unseen through the stochastic's
// pane.
struct ForkOverTheStochastic : ToolsOnTheDesktop {
    static constexpr QRgb kK = qRgb(0x00, 0xFF, 0x00);
    const QPointF forkAt[3] = {{0.05, 0.10}, {0.20, 0.75}, {0.28, 0.65}};

    void SetUp() override
    {
        ToolsOnTheDesktop::SetUp();
        ASSERT_FALSE(HasFailure());
        TIniFile settings(folder + "ZV175.INI");
        settings.WriteInteger("STO", "Color1", 0x00FF00);
        settings.WriteInteger("STO", "Color2", 0xC0C0C0);
        TIniFile chart(folder + "C.INI");
        chart.WriteInteger("Corn", "STOCHASTIC", 1);
    }
    // The stochastic's pane: below the price pane's bottom (the plot BlackPlot finds ends at
    // the white line between the panes) down to the black's end.
    QRect StochasticPane(const QImage &screen) const
    {
        const int x = plot.right() - 2;
        int bottom = plot.bottom() + 2;
        while (bottom < frame.bottom() && (screen.pixel(x, bottom + 1) & 0xFFFFFF) == 0)
            ++bottom;
        return QRect(QPoint(plot.left(), plot.bottom() + 2), QPoint(plot.right(), bottom));
    }
    // The pitchfork placed with Ctrl+H and its three pivots, its setup OKed.
    void PlaceFork()
    {
        desktop.Key("ctrl+h");
        Idle();
        for (const QPointF &p : forkAt) {
            desktop.Click(Share(p.x(), p.y()));
            Idle();
        }
        const QString dialog = Dialog("^Andrews Lines setup$");
        ASSERT_FALSE(dialog.isEmpty()) << "no pitchfork setup after the third pivot";
        desktop.Click(dialog, QPoint(77, 364));
        ASSERT_TRUE(desktop.WaitUntilNoWindow("^Andrews Lines setup$"));
        Idle();
    }
};

// Where the median runs unseen below the price pane, a right click on %K opens the stochastic's
// setup, not the pitchfork's; on the price pane the same line opens the pitchfork's setup.
TEST_F(ForkOverTheStochastic, APitchforksMedianIsHitOnlyWhereTheScreenShowsIt)
{
    const QString main = StartAtTheEnd();
    ASSERT_FALSE(main.isEmpty());
    ASSERT_GT(plot.height(), 300);
    PlaceFork();
    ASSERT_FALSE(HasFailure());
    desktop.MoveTo(Share(0.97, 0.97));
    Idle();
    const QImage screen = desktop.Grab();
    const QRect pane = StochasticPane(screen);
    ASSERT_GT(pane.height(), 60) << "no stochastic pane below the prices";
    ASSERT_GT(Pixels(screen, pane, kK), 200) << "no %K drawn";
    EXPECT_EQ(Pixels(screen, pane, kMedian.shown), 0) << "the median shows below the prices";
    // The median on the screen: its highest and its lowest pixel, the lowest on the price
    // pane's last rows.
    QPoint top(-1, -1), low(-1, -1);
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if ((screen.pixel(x, y) & 0xFFFFFF) == (kMedian.shown & 0xFFFFFF)) {
                if (top.x() < 0)
                    top = QPoint(x, y);
                low = QPoint(x, y);
            }
    ASSERT_GE(top.x(), 0) << "no median drawn";
    ASSERT_GT(low.y(), plot.bottom() - 4) << "the median does not leave the price pane";
    ASSERT_GT(low.y() - top.y(), 200);
    auto medianX = [&](int y) {
        return top.x() + double(low.x() - top.x()) * (y - top.y()) / (low.y() - top.y());
    };
    // Where its run below meets %K, clear of the pane's edges.
    QPoint cross(-1, -1);
    for (int y = pane.top() + 6; y < pane.bottom() - 6 && cross.x() < 0; ++y) {
        const int x = int(std::lround(medianX(y)));
        for (int dx = -1; dx <= 1 && cross.x() < 0; ++dx)
            if ((screen.pixel(x + dx, y) & 0xFFFFFF) == (kK & 0xFFFFFF))
                cross = QPoint(x + dx, y);
    }
    ASSERT_GE(cross.x(), 0) << "the median's run below the prices meets no %K";
    desktop.Click(cross, 3);
    QString dialog = Dialog("^Stochastic Setup$");
    ASSERT_FALSE(dialog.isEmpty()) << "a right click on %K opened no stochastic setup";
    EXPECT_TRUE(desktop.WaitForWindows("^Andrews Lines setup$", 0).isEmpty());
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitUntilNoWindow("^Stochastic Setup$"));
    Idle();
    // Half-way down the price pane the median is the pitchfork's.
    const int y = (top.y() + low.y()) / 2;
    desktop.Click(QPoint(int(std::lround(medianX(y))), y), 3);
    dialog = Dialog("^Andrews Lines setup$");
    ASSERT_FALSE(dialog.isEmpty()) << "a right click on the median opened no pitchfork setup";
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitUntilNoWindow("^Andrews Lines setup$"));
    Idle();
    EndWithEscape(main);
}

// A stored pitchfork with a pivot dated 0 (as a pivot clicked past the bars was once stored) or
// dated by a word: the start draws none of it, a right click where its median lay opens no
// pitchfork setup, and the save at Escape writes none of it back.
TEST_F(ForkOverTheStochastic, APitchforkStoredOnNoDateIsNotDrawnHitOrWrittenBack)
{
    QString main = StartAtTheEnd();
    ASSERT_FALSE(main.isEmpty());
    PlaceFork();
    ASSERT_FALSE(HasFailure());
    desktop.MoveTo(Share(0.97, 0.97));
    Idle();
    const QImage placed = desktop.Grab();
    // A point of the median half-way down the price pane.
    QPoint onMedian(-1, -1);
    for (int y = plot.top() + plot.height() / 2; y < plot.bottom() && onMedian.x() < 0; ++y)
        for (int x = plot.left(); x <= plot.right() && onMedian.x() < 0; ++x)
            if ((placed.pixel(x, y) & 0xFFFFFF) == (kMedian.shown & 0xFFFFFF))
                onMedian = QPoint(x, y);
    ASSERT_GE(onMedian.x(), 0) << "no median drawn";
    EndWithEscape(main);
    std::string whole;
    ASSERT_TRUE(ReadWholeFile(folder + "C.INI", whole));
    for (const auto &[key, value] :
         {std::pair<const char *, const char *>{"AndrewsLinesB Date", "0"},
          {"AndrewsLinesC Date", "Corn"}}) {
        SCOPED_TRACE(std::string(key) + "=" + value);
        AtomicWriteFile(folder + "C.INI", whole);
        {
            TIniFile ini(folder + "C.INI");
            ASSERT_TRUE(ini.ValueExists("Corn AL00", key));
            ini.WriteString("Corn AL00", key, value);
        }
        main = StartAtTheEnd();
        ASSERT_FALSE(main.isEmpty());
        desktop.MoveTo(Share(0.97, 0.97));
        Idle();
        const QImage shown = desktop.Grab();
        for (const ToolColour &c : {kMedian, kParallels})
            EXPECT_EQ(Pixels(shown, frame.intersected(shown.rect()), c.shown), 0)
                << c.key << " drawn";
        desktop.Click(onMedian, 3);
        Idle();
        EXPECT_TRUE(desktop.WaitForWindows("^Andrews Lines setup$", 0).isEmpty())
            << "a right click where no pitchfork is drawn opened its setup";
        // Whatever else the click opened is closed again.
        for (int k = 0; k < 3 && !desktop.OtherWindows(program.processId(), main).empty(); ++k) {
            desktop.Key("Escape");
            Idle();
        }
        EndWithEscape(main);
        TIniFile ini(folder + "C.INI");
        EXPECT_EQ(ini.ReadInteger("Corn", "ANDREWSLINESCOUNT", -1), 0);
        EXPECT_FALSE(ini.SectionExists("Corn AL00"));
    }
}

// A period change typed on the screen of a maximised chart (Shift+W, Shift+M, then Shift+D): the
// screen, read again and again while the chart closes and opens again, never shows the new chart
// in a window of its own that is not maximised, the chart area's grey around it; with one, two
// and twelve charts open, each stored maximised with a normal size of its own.
TEST_F(OnTheDesktop, APeriodChangeOfAMaximisedChartStaysMaximised)
{
    const std::vector<std::string> lines = SampleLines();
    ASSERT_GE(lines.size(), 12u);
    x11::ScreenReader screen(desktop.Display());
    ASSERT_TRUE(screen.Ok());
    // The reading itself: a chart that is not maximised leaves the area's grey in sight.
    {
        StoreSession(lines, 1);
        const QRect area = StartAtRest();
        ASSERT_FALSE(area.isEmpty()) << "the main window did not come to rest";
        EXPECT_GT(AreaGreyPixels(screen.Read(area)), long(area.width()) * area.height() / 10)
            << "the area's grey is not what the reading counts";
        program.kill();
        program.waitForFinished(10000);
    }
    for (const size_t charts : {size_t(1), size_t(2), size_t(12)}) {
        SCOPED_TRACE(std::to_string(charts) + " charts");
        StoreSession(lines, charts);
        for (size_t i = 0; i < charts; ++i)
            StoreMaximised(lines[i]);
        const QRect area = StartAtRest();
        ASSERT_FALSE(area.isEmpty()) << "the main window did not come to rest";
        const long room = long(area.width()) * area.height();
        for (const char *keys : {"shift+w", "shift+m", "shift+d"}) {
            SCOPED_TRACE(keys);
            const Watched w = WatchWhileTyped(screen, area, keys);
            EXPECT_TRUE(w.changed) << "the keys changed nothing on the screen";
            EXPECT_TRUE(w.ended) << "the change did not come to an end";
            EXPECT_LT(w.before, room / 20) << "the chart in front is not maximised";
            EXPECT_LT(w.most - w.before, room / 25)
                << "area grey " << w.before << " before, " << w.most << " at most of " << room;
        }
        program.kill();
        program.waitForFinished(10000);
    }
}

} // namespace
