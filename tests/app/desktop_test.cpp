// The program on a real X desktop with a window manager: keys typed on the screen reach it as a
// user's keys do, and what they save is on disk when it ends.
#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "tests/support/x11_desktop.h"
#include "varnak_reader.h"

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

// The time the process has run on the processor, in clock ticks (-1 once it is gone).
long long CpuTicks(qint64 pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14)
            utime = std::stoll(field);
        if (k == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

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

struct OnTheDesktop : ::testing::Test {
    QTemporaryDir dir;
    std::string folder;
    x11::Desktop desktop;
    QProcess program;

    void SetUp() override
    {
        ASSERT_EQ(desktop.Failure(), "");
        folder = dir.path().toStdString() + "/";
        const std::string bin = VARNAK_BIN_DIR;
        fs::copy_file(VARNAK_EXE, folder + "varnak");
        for (const char *lib : {"rdqmast.so", "ZarvoDll.so", "tradesys.so"})
            fs::copy_file(bin + "/" + lib, folder + lib);
        fs::create_directory(folder + "Data");
        for (const auto &e : fs::directory_iterator(bin + "/Data"))
            if (e.is_regular_file())
                fs::copy_file(e.path(), folder + "Data/" + e.path().filename().string());
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
    void Start()
    {
        program.setProgram(QString::fromStdString(folder + "varnak"));
        program.setProcessEnvironment(desktop.Environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start();
        ASSERT_TRUE(program.waitForStarted(30000));
    }
    // Waits until the program has used no processor time for `quietMs`.
    bool WaitUntilIdle(int quietMs = 300, int ms = 60000)
    {
        long long last = -1;
        QElapsedTimer quiet, all;
        quiet.start();
        all.start();
        while (all.elapsed() < ms) {
            QThread::msleep(20);
            const long long now = CpuTicks(program.processId());
            if (now != last) {
                last = now;
                quiet.restart();
            } else if (quiet.elapsed() >= quietMs) {
                return true;
            }
        }
        return false;
    }
    // The item lines of the sample data, as its reader lists them.
    std::vector<std::string> SampleLines()
    {
        HMODULE reader = LoadLibrary(folder + "rdqmast.so");
        EXPECT_NE(reader, nullptr);
        if (!reader)
            return {};
        auto text = [&](const char *name, int item) {
            auto f = reinterpret_cast<GetItemTextProc>(GetProcAddress(reader, name));
            const char *t = f ? f(item) : nullptr;
            return std::string(t ? t : "");
        };
        auto readMaster = reinterpret_cast<ReadMasterProc>(GetProcAddress(reader, "ReadMaster"));
        const int count = readMaster((folder + "Data/").c_str(), nullptr);
        std::vector<std::string> lines;
        for (int k = 0; k < count; ++k)
            lines.push_back(ItemLine(text("GetName", k), text("GetSymbolA", k),
                                     text("GetFormat", k), text("GetContractMon", k), false));
        FreeLibrary(reader);
        return lines;
    }
    // A session of the sample data with its first `charts` items open, daily, cascaded.
    void StoreSession(const std::vector<std::string> &lines, size_t charts)
    {
        TStringList list;
        for (const std::string &l : lines)
            list.Add(l);
        std::string listName = folder + "Data/";
        std::replace(listName.begin(), listName.end(), '/', ' ');
        list.SaveToFile(folder + listName + " list.txt");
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
    ASSERT_TRUE(x11::WaitFor([&] { return desktop.ActiveWindow() == dialog.front(); }, 10000));
    desktop.Key("Escape");
    ASSERT_TRUE(x11::WaitFor(
        [&] {
            return desktop.Xdo({"search", "--onlyvisible", "--name", "^Setup$"}).isEmpty();
        },
        10000));
    const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(desktop.Activate(main.front()));
    // What the screen shows of the main window is drawn, not the bare server's black.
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
    ASSERT_TRUE(program.waitForFinished(30000)) << "Escape did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    TIniFile saved(folder + "ZV175.INI");
    EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
    EXPECT_EQ(saved.ReadString("Params", "Dir", ""), folder + "Data/");
}

// A period change typed on the screen (Shift+W, then Shift+D) closes the chart in front and
// opens it again; the screen, read again and again while it does, never shows the chart's
// window with a light, empty plot: with one chart and with twelve cascaded.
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
        ASSERT_TRUE(WaitUntilIdle());
        const QRect area = desktop.Geometry(main.front());
        ASSERT_FALSE(area.isEmpty());
        for (const char *keys : {"shift+w", "shift+d"}) {
            SCOPED_TRACE(keys);
            const QImage before = screen.Read(area);
            const long light = LightPixels(before);
            QProcess typing;
            typing.setProcessEnvironment(desktop.Environment());
            typing.start("xdotool", {"key", keys});
            ASSERT_TRUE(typing.waitForStarted(5000));
            // Frames until the program is quiet again after the keys.
            long lightest = light;
            int frames = 0;
            bool changed = false;
            long long last = -1;
            QElapsedTimer quiet, all;
            quiet.start();
            all.start();
            while (all.elapsed() < 30000) {
                const QImage frame = screen.Read(area);
                ++frames;
                lightest = std::max(lightest, LightPixels(frame));
                changed = changed || frame != before;
                const long long now = CpuTicks(program.processId());
                if (now != last || typing.state() != QProcess::NotRunning) {
                    last = now;
                    quiet.restart();
                } else if (changed && quiet.elapsed() > 300) {
                    break;
                }
                typing.waitForFinished(0);
            }
            EXPECT_TRUE(changed) << "the keys changed nothing on the screen";
            EXPECT_GT(frames, 5);
            // A light plot would be a good share of the chart window's area.
            EXPECT_LT(lightest - light, long(area.width()) * area.height() / 50)
                << "light pixels " << light << " before, " << lightest << " at most";
        }
        program.kill();
        program.waitForFinished(10000);
    }
}

} // namespace
