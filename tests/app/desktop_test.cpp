// The program on a real X desktop with a window manager: keys typed on the screen reach it as a
// user's keys do, and what they save is on disk when it ends.
#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"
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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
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
    // The program's shown windows other than `main`, with their places.
    std::vector<QRect> OtherWindows(const QString &main) const
    {
        std::vector<QRect> rects;
        const QStringList ids =
            desktop.Xdo({"search", "--onlyvisible", "--pid", QString::number(program.processId())})
                .split('\n', Qt::SkipEmptyParts);
        for (const QString &id : ids)
            if (id != main)
                rects.push_back(desktop.Geometry(id));
        return rects;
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
    // "File" is the menu bar's first title, at the window's top left.
    desktop.Click(main.front(), QPoint(18, 10));
    std::vector<QRect> menus;
    ASSERT_TRUE(x11::WaitFor(
        [&] {
            menus = OtherWindows(main.front());
            return !menus.empty();
        },
        60000))
        << "the File menu did not open";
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
// chart's close box does during a load: the load stops and the program ends, its session kept.
TEST_F(LongLoadOnTheDesktop, AMaximisedChartLoadingShowsItselfAndItsCloseControlEndsTheLoad)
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
    desktop.Click(main.front(), QPoint(frame.width() - 10, 10));
    ASSERT_TRUE(program.waitForFinished(120000)) << "the close control did not act";
    ExpectEndedWith(session);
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

} // namespace
