// A quit while the start reloads a long per-symbol file, on a real X desktop with a window
// manager: a logout's or a shutdown's signal, Escape, File > Exit or the Exit button, during the
// load or while the reader's box of damaged data is up, ends the program within seconds and
// with every stored chart kept. A session manager kills a program that takes longer, and then
// nothing is saved.
#include "core/files.h"
#include "core/ini.h"
#include "tests/support/long_load_files.h"
#include "tests/support/program_process.h"
#include "tests/support/x11_desktop.h"
#include "vendor_files.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using varnak::test::BytesRead;
using varnak::test::CpuTicks;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build reads and frees bars several times slower: a shorter file keeps each run
// in bounds, and still takes seconds of painting when every bar is drawn.
constexpr bool kSanitized = true;
constexpr int kRecords = 1'000'000;
#else
constexpr bool kSanitized = false;
constexpr int kRecords = 5'000'000;
#endif
// What a quit may take, from the moment it is asked: in time on the wall, generous for a
// machine busy with other work, and in the program's own processor time, which the load of the
// machine hardly changes. The quit takes a few tenths of a second of either; drawing every bar
// read again at each repaint took 3 to 8 s of processor time here (5 to 12 s in the sanitizer
// build), and with the damage box up the program did not end for minutes.
constexpr int kWallMs = kSanitized ? 60000 : 15000;
constexpr double kCpuSeconds = kSanitized ? 3.0 : 1.5;

constexpr std::size_t kRecordSize = 28;
constexpr int32_t kFirstMinute = 1262304000; // 2010-01-01 00:00 UTC, in seconds since 1970

struct QuitDuringALongLoad : varnak::test::ChildProgramTest {
    x11::Desktop desktop;
    std::string data;
    std::string longFile;
    std::string longLine, shortLine;

    void SetUp() override
    {
        ASSERT_EQ(desktop.Failure(), "");
        ChildProgramTest::SetUp();
        fs::copy_file(std::string(VARNAK_BIN_DIR) + "/rdsymf.so", folder + "rdsymf.so");
        data = folder + "ensign/";
        fs::create_directories(data);
        // One-minute records rising throughout, written a block at a time.
        longFile = data + "ES.1";
        {
            using varnak::vendorfiles::SymfRecord;
            std::ofstream out(longFile, std::ios::binary);
            std::string block;
            for (int k = 0; k < kRecords; ++k) {
                const float p = 100.0f + float(k % 1000) * 0.01f;
                block += SymfRecord(kFirstMinute + 60 * k, p, p + 0.5f, p - 0.5f, p + 0.1f, 10);
                if (block.size() >= (1u << 20) || k + 1 == kRecords) {
                    out.write(block.data(), std::streamsize(block.size()));
                    block.clear();
                }
            }
            ASSERT_TRUE(out.good());
        }
        ASSERT_EQ(fs::file_size(longFile), kRecords * kRecordSize);
        std::string days;
        for (int d = 0; d < 40; ++d)
            days += varnak::vendorfiles::SymfRecord(1260105 + d % 20 + d / 20 * 100, 50, 51, 49,
                                                    50.5f, 10);
        varnak::vendorfiles::WriteFile(data + "AB.D", days);
        const std::vector<std::string> lines =
            varnak::test::ReaderItemLines(folder + "rdsymf.so", data);
        ASSERT_EQ(lines.size(), 2u);
        for (const std::string &l : lines)
            (l.rfind("ES", 0) == 0 ? longLine : shortLine) = l;
        ASSERT_FALSE(longLine.empty() || shortLine.empty());
        varnak::test::StoreItemListFile(folder, data, lines);
        // The minute chart's own files, as its last close wrote them.
        for (const char *file : {"ES.INI", "ES~I1.INI"})
            AtomicWriteFile(folder + file,
                            "[ES]\r\nIntraDayTimePeriod=1\r\nIntraDay=1\r\nDaily=0\r\n");
    }
    // One record in the middle of the long file told a day early: the reader leaves it out and
    // says so in its box, once it has read the file through.
    void PutOneRecordOutOfOrder()
    {
        std::fstream f(longFile, std::ios::binary | std::ios::in | std::ios::out);
        const int32_t early = kFirstMinute;
        char le[4];
        for (int b = 0; b < 4; ++b)
            le[b] = char((uint32_t(early) >> (8 * b)) & 0xFF);
        f.seekp(std::streamoff(kRecords / 2) * std::streamoff(kRecordSize));
        f.write(le, 4);
        ASSERT_TRUE(f.good());
    }
    void StoreSession(const std::vector<varnak::test::SessionEntry> &session)
    {
        std::string text = "[Params]\r\nDataType=11\r\nDir=" + data +
                           "\r\nSingleChart=0\r\nExitOK=1\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n"
                           "[Children]\r\nCount=" +
                           std::to_string(session.size()) + "\r\n";
        for (size_t i = 0; i < session.size(); ++i)
            text += "Item" + std::to_string(i) + "=" + session[i].first + "\r\nPer" +
                    std::to_string(i) + "=" + session[i].second + "\r\n";
        AtomicWriteFile(folder + "ZV175.INI", text);
    }
    std::vector<varnak::test::SessionEntry> Stored() const
    {
        TIniFile ini(folder + "ZV175.INI");
        std::vector<varnak::test::SessionEntry> entries;
        const int count = ini.ReadInteger("Children", "Count", 0);
        for (int i = 0; i < count; ++i)
            entries.emplace_back(ini.ReadString("Children", "Item" + std::to_string(i), "?"),
                                 ini.ReadString("Children", "Per" + std::to_string(i), "?"));
        return entries;
    }
    // Until the reader is a tenth into the long file.
    void WaitUntilTheLoadIsUnderWay()
    {
        const qint64 pid = program.processId();
        const long long base = BytesRead(pid);
        ASSERT_TRUE(x11::WaitFor(
            [&] {
                const long long now = BytesRead(pid);
                return now < 0 || now - base > (long long)(kRecords * kRecordSize / 10);
            },
            120000, 5))
            << "the load did not begin";
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
    }
};

enum class Way { Terminate, HangUp, Escape, FileExit, ExitButton };

struct Case {
    const char *name;
    Way way;
    bool damageBox; // the request comes while the reader's box is up
    bool twoCharts;
};

// Every request, with one chart and with two, during the load and with the box up: the program
// ends within the bounds above, by its saving Exit, and [Children] holds the stored charts.
TEST_F(QuitDuringALongLoad, EndsAtOnceWithTheSessionWhole)
{
    const Case cases[] = {
        {"SIGTERM", Way::Terminate, false, false},
        {"SIGHUP, two charts", Way::HangUp, false, true},
        {"Escape", Way::Escape, false, false},
        {"File, Exit, two charts", Way::FileExit, false, true},
        {"the Exit button", Way::ExitButton, false, false},
        {"SIGTERM, the damage box up", Way::Terminate, true, false},
        {"SIGHUP, the damage box up, two charts", Way::HangUp, true, true},
    };
    bool outOfOrder = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.damageBox && !outOfOrder) {
            PutOneRecordOutOfOrder();
            outOfOrder = true;
        }
        std::vector<varnak::test::SessionEntry> session = {{longLine, "~I1"}};
        if (c.twoCharts)
            session.push_back({shortLine, "~D"});
        StoreSession(session);
        StartIn(desktop.Environment());
        const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel", 60000);
        ASSERT_FALSE(main.isEmpty());
        if (c.damageBox) {
            ASSERT_FALSE(desktop.WaitForWindows("^ERROR$", 240000).isEmpty())
                << "no box of the damaged record";
            QThread::msleep(1000);
        } else {
            ASSERT_TRUE(desktop.Activate(main.front()));
            WaitUntilTheLoadIsUnderWay();
        }
        ASSERT_FALSE(HasFatalFailure());
        const qint64 pid = program.processId();
        long long cpu = CpuTicks(pid);
        switch (c.way) {
        case Way::Terminate:
        case Way::HangUp:
            ASSERT_EQ(::kill(pid_t(pid), c.way == Way::Terminate ? SIGTERM : SIGHUP), 0);
            break;
        case Way::Escape:
            desktop.Key("Escape");
            break;
        case Way::FileExit: {
            // Exit is the File menu's last item.
            const std::vector<QRect> menus = desktop.OpenFileMenu(pid, main.front());
            ASSERT_FALSE(menus.empty()) << "the File menu did not open";
            cpu = CpuTicks(pid);
            desktop.Click(QPoint(menus.front().left() + 30, menus.front().bottom() - 10));
            break;
        }
        case Way::ExitButton:
            // The tool bar's Exit, right of its Single button.
            desktop.Click(main.front(), QPoint(630, 33));
            break;
        }
        // Timed from when the request has reached the program (the tools that type and click
        // start slowly on a busy machine); its processor time from before the request.
        QElapsedTimer wall;
        wall.start();
        const long long cpuAtRequest = cpu;
        // The processor time used from the request on, up to the last look before the end.
        while (program.state() == QProcess::Running && wall.elapsed() < kWallMs + 5000) {
            const long long now = CpuTicks(pid);
            if (now >= 0)
                cpu = now;
            program.waitForFinished(20);
        }
        const qint64 took = wall.elapsed();
        ASSERT_EQ(program.state(), QProcess::NotRunning) << "the program did not end";
        const double cpuSeconds = double(cpu - cpuAtRequest) / double(::sysconf(_SC_CLK_TCK));
        std::cout << "  [" << c.name << "] ended " << took << " ms after the request, "
                  << cpuSeconds << " s of processor time\n";
        EXPECT_LT(took, kWallMs);
        EXPECT_LT(cpuSeconds, kCpuSeconds);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(TIniFile(folder + "ZV175.INI").ReadBool("Params", "ExitOK", false));
        EXPECT_EQ(Stored(), session);
    }
}

} // namespace
