// The desktop's requests that the program end (SIGTERM at a logout or shutdown, SIGHUP when its
// terminal goes) run the saving Exit of the real program: the session as it stood is on disk,
// and the next start does not say the program was not terminated correctly. A request that
// comes while the start still reopens the stored charts keeps every one of them.
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "shell/data_types.h"
#include "tests/support/long_load_files.h"
#include "tests/support/program_process.h"
#include "varnak_reader.h"
#include "vendor_files.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using varnak::test::BytesRead;

// A stored chart: its item line and period code.
using Entry = varnak::test::SessionEntry;
using varnak::test::Session;

struct QuitRequests : varnak::test::ChildProgramTest {

    std::string Settings() const
    {
        std::string text;
        ReadWholeFile(folder + "ZV175.INI", text);
        return text;
    }
    // Started, shown and then idle: the start's steps are over and it waits for the user.
    void
    StartAndWaitUntilIdle(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        Start(channels);
        if (HasFatalFailure()) {
            return;
        }
        varnak::test::QuietWatch quiet({program.processId()}, 400);
        bool idle = false;
        QElapsedTimer all;
        all.start();
        while (!idle && all.elapsed() < 120000) {
            QThread::msleep(20);
            ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
            // The running program's clean-exit mark is down once its settings were read.
            if (Settings().find("ExitOK=0") == std::string::npos)
                quiet.Restart();
            else
                idle = quiet.Quiet();
        }
        ASSERT_TRUE(idle) << "the program never became idle";
    }
    void Signal(int signal)
    {
        ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    }
    void Start(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        StartIn(QProcessEnvironment::systemEnvironment(), channels);
    }

    // The item lines of a data folder, as the reader lists them.
    std::vector<std::string> ItemLines(const std::string &data)
    {
        return varnak::test::ReaderItemLines(folder + "rdqmast.so", data);
    }
    // The session stored for the next start: `entries` front first, the item list of `data`
    // holding `lines`, and whether the last run ended cleanly.
    void StoreSession(const std::string &data, const std::vector<std::string> &lines,
                      const std::vector<Entry> &entries, bool exitOk = true)
    {
        varnak::test::StoreItemListFile(folder, data, lines);
        std::string text = "[Params]\r\nDataType=0\r\nDir=" + data +
                           "\r\nSingleChart=0\r\nExitOK=" + (exitOk ? "1" : "0") +
                           "\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n[Children]\r\nCount=" +
                           std::to_string(entries.size()) + "\r\n";
        for (size_t i = 0; i < entries.size(); ++i)
            text += "Item" + std::to_string(i) + "=" + entries[i].first + "\r\nPer" +
                    std::to_string(i) + "=" + entries[i].second + "\r\n";
        AtomicWriteFile(folder + "ZV175.INI", text);
    }
    std::vector<Entry> Stored() const
    {
        TIniFile ini(folder + "ZV175.INI");
        std::vector<Entry> entries;
        const int count = ini.ReadInteger("Children", "Count", 0);
        for (int i = 0; i < count; ++i)
            entries.emplace_back(ini.ReadString("Children", "Item" + std::to_string(i), "?"),
                                 ini.ReadString("Children", "Per" + std::to_string(i), "?"));
        return entries;
    }
    // After the signal: the program ended by its Exit, with every stored chart in its place.
    void ExpectWholeSession(int signal, const std::vector<Entry> &session)
    {
        ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not end";
        EXPECT_EQ(Stored(), session);
        // A signal in the first moments of the process, before the program takes its signals,
        // ends it at once with nothing written; any later one runs the saving Exit.
        if (program.exitStatus() == QProcess::NormalExit) {
            EXPECT_TRUE(TIniFile(folder + "ZV175.INI").ReadBool("Params", "ExitOK", false));
        }
    }
};

// The first start on a folder with the bundled data chooses that data and waits in the Select
// Items dialog; a SIGTERM then closes the dialog and exits, saving the data type and folder the
// start chose.
TEST_F(QuitRequests, ATerminateSignalDuringADialogSavesTheSession)
{
    StartAndWaitUntilIdle();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(Settings().find("DataType="), std::string::npos);
    Signal(SIGTERM);
    TIniFile saved(folder + "ZV175.INI");
    EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
    EXPECT_EQ(saved.ReadInteger("Params", "DataType", -1), 0);
    EXPECT_EQ(saved.ReadString("Params", "Dir", ""), folder + "Data/");
    EXPECT_TRUE(saved.ValueExists("TMainForm", "ShowCmd"));
}

// A start that reopens a chart of the last session; a SIGHUP then exits as Exit does: the chart
// writes its own files, and the session lists it.
TEST_F(QuitRequests, AHangUpSignalSavesTheOpenChart)
{
    const std::vector<std::string> lines =
        varnak::test::ReaderItemLines(folder + "rdqmast.so", folder + "Data/");
    ASSERT_FALSE(lines.empty());
    const std::string &line = lines.front();
    varnak::test::StoreItemListFile(folder, folder + "Data/", {line});
    AtomicWriteFile(folder + "ZV175.INI", "[Params]\r\nDataType=0\r\nDir=" + folder +
                                              "Data/\r\nSingleChart=0\r\n[CkUpdate]\r\n"
                                              "AutoUpdateCheck=0\r\n[Children]\r\nCount=1\r\n"
                                              "Item0=" +
                                              line + "\r\nPer0=~W\r\n");
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    StartAndWaitUntilIdle();
    ASSERT_FALSE(HasFailure());
    Signal(SIGHUP);
    TIniFile saved(folder + "ZV175.INI");
    EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
    EXPECT_EQ(saved.ReadInteger("Children", "Count", 0), 1);
    EXPECT_EQ(saved.ReadString("Children", "Item0", ""), line);
    EXPECT_EQ(saved.ReadString("Children", "Per0", ""), "~W");
    // The chart's own INI files are new: written by its close.
    const std::vector<std::string> after = files();
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    EXPECT_GE(std::count_if(added.begin(), added.end(),
                            [](const std::string &n) {
                                return n.size() > 4 && SameText(n.substr(n.size() - 4), ".INI");
                            }),
              1)
        << "no chart INI file was written";
}

// Three stored charts and twelve: SIGTERM or SIGHUP at moments spread over the whole start,
// from before the main window shows to the last chart reopened, measured on a start left to
// become idle; and once more while the start's box of an unclean end is up. Every run keeps
// every stored chart, in order and period.
TEST_F(QuitRequests, ASignalAtAnyMomentOfTheStartKeepsEveryStoredChart)
{
    const std::string data = folder + "Data/";
    std::vector<std::string> lines = ItemLines(data);
    ASSERT_GE(lines.size(), 3u);
    lines.resize(3);
    for (size_t charts : {size_t(3), size_t(12)}) {
        SCOPED_TRACE(std::to_string(charts) + " charts");
        const std::vector<Entry> session = Session(lines, charts);
        // How long the start takes here, to its idle end.
        StoreSession(data, lines, session);
        QElapsedTimer clock;
        clock.start();
        StartAndWaitUntilIdle();
        ASSERT_FALSE(HasFailure());
        const qint64 start = clock.elapsed();
        ExpectWholeSession(SIGTERM, session);
        int k = 0;
        for (double share : {0.1, 0.3, 0.55, 0.8}) {
            const int signal = k++ % 2 ? SIGHUP : SIGTERM;
            SCOPED_TRACE("at " + std::to_string(int(share * 100)) + "% of the start, signal " +
                         std::to_string(signal));
            StoreSession(data, lines, session);
            Start();
            QThread::msleep(static_cast<unsigned long>(double(start) * share));
            ExpectWholeSession(signal, session);
        }
    }
    SCOPED_TRACE("the box of an unclean end");
    const std::vector<Entry> session = Session(lines, 3);
    StoreSession(data, lines, session, false);
    StartAndWaitUntilIdle();
    ASSERT_FALSE(HasFailure());
    ExpectWholeSession(SIGTERM, session);
}

// The start's long load: the chart between two others is a file whose years repeat. A signal
// while the reader passes over the repeats stops the load; every stored chart is kept.
TEST_F(QuitRequests, ASignalDuringALongLoadOfTheStartKeepsEveryStoredChart)
{
    const std::string data = folder + "csi/";
    fs::create_directories(data);
    const std::size_t fileSize = varnak::test::WriteLongLoadFolder(data, 1000);
    const std::vector<std::string> lines = ItemLines(data);
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<Entry> session = {{lines[2], "~D"}, {lines[1], "~W"}, {lines[0], "~D"}};
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        StoreSession(data, lines, session);
        Start();
        const qint64 pid = program.processId();
        // The load is in the repeats once a tenth of the file has been read.
        const long long base = BytesRead(pid);
        for (int k = 0; k < 60000; ++k) {
            const long long now = BytesRead(pid);
            if (now < 0 || now - base > (long long)(fileSize / 10))
                break;
            QThread::usleep(500);
        }
        ExpectWholeSession(signal, session);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    }
}

// A chart INI the program cannot read (a pipe, a folder in its place): a quit the system asks
// for shows no box that would wait. It ends, names the file on standard error
// and leaves it as it was, writes everything else with the clean-exit mark, and keeps for the
// next start what it could not save.
TEST_F(QuitRequests, ASignalQuitsWithoutABoxWhenAChartCannotBeSaved)
{
    const std::string data = folder + "Data/";
    std::vector<std::string> lines = ItemLines(data);
    ASSERT_GE(lines.size(), 3u);
    lines.resize(3);
    const std::vector<Entry> session = Session(lines, 3);
    // The daily chart's one INI file: the symbol column of its item line.
    auto iniOf = [](const std::string &line) {
        std::string symbol = TrimRight(line.substr(21, 6));
        symbol.erase(0, std::min(symbol.size(), symbol.find_first_not_of(" @:*")));
        return symbol + ".INI";
    };
    const Entry *daily = nullptr;
    for (const Entry &e : session)
        if (e.second == "~D" && !daily)
            daily = &e;
    ASSERT_NE(daily, nullptr);
    const std::string blocked = folder + iniOf(daily->first);
    struct Case {
        const char *name;
        int signal;
        bool pipe;
    };
    for (const Case &c :
         {Case{"a pipe, SIGTERM", SIGTERM, true}, Case{"a folder, SIGHUP", SIGHUP, false}}) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(blocked, ec);
        if (c.pipe)
            ASSERT_EQ(::mkfifo(blocked.c_str(), 0644), 0);
        else
            ASSERT_TRUE(fs::create_directory(blocked));
        StoreSession(data, lines, session);
        StartAndWaitUntilIdle(QProcess::SeparateChannels);
        ASSERT_FALSE(HasFailure());
        // A box would wait for ever: nobody is there to answer it.
        ASSERT_EQ(::kill(pid_t(program.processId()), c.signal), 0);
        ASSERT_TRUE(program.waitForFinished(120000)) << "the quit waits";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        const std::string errors = program.readAllStandardError().toStdString();
        EXPECT_NE(errors.find(iniOf(daily->first)), std::string::npos) << errors;
        EXPECT_EQ(fs::is_fifo(blocked), c.pipe);
        EXPECT_EQ(fs::is_directory(blocked), !c.pipe);
        TIniFile saved(folder + "ZV175.INI");
        EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
        EXPECT_EQ(Stored(), session);
        EXPECT_NE(saved.ReadString("NotSavedAtExit", "Text1", "").find(iniOf(daily->first)),
                  std::string::npos);
        for (const Entry &e : session) {
            if (&e == daily || e.second != "~D")
                continue;
            EXPECT_TRUE(fs::is_regular_file(folder + iniOf(e.first))) << e.first;
        }
    }
}

} // namespace
