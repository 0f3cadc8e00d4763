// The built program reopens a stored chart of a long per-symbol file while a second program, a
// data updater, rewrites the file as updaters do (opened with truncation, then written again)
// at spread times after the program opens it: the program goes on to the end of its start, and
// a logout's SIGTERM then runs its saving Exit, with the stored chart in the session.
#include "core/files.h"
#include "core/ini.h"
#include "tests/support/process_watch.h"
#include "tests/support/program_process.h"
#include "vendor_files.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// One-minute bars of the trading hours 9:30 to 15:59 of the weekdays from 1975 on.
std::string MinuteFile(int bars)
{
    using namespace varnak::vendorfiles;
    std::string file;
    file.reserve(28u * std::size_t(bars));
    int64_t day = 5 * 365 + 1; // 1975-01-01, a Wednesday
    int minute = 0;
    for (int k = 0; k < bars; ++k) {
        const float p = 100.0f + float(k % 50) * 0.25f;
        file += SymfRecord(int32_t(day * 86400 + 9 * 3600 + 30 * 60 + minute * 60), p, p + 0.5f,
                           p - 0.5f, p + 0.25f, 100);
        if (++minute == 390) {
            minute = 0;
            do
                ++day;
            while ((day + 4) % 7 == 0 || (day + 4) % 7 == 6);
        }
    }
    return file;
}

// A data updater: at the first opening of `path` it is told of (by inotify) it waits `delay`,
// then opens the file with truncation and writes `bytes` into it again.
class Updater
{
  public:
    Updater(const std::string &path, std::string bytes, std::chrono::microseconds delay)
        : path_(path), bytes_(std::move(bytes)), delay_(delay)
    {
        fd_ = ::inotify_init1(IN_CLOEXEC);
        if (fd_ >= 0)
            watch_ = ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
        thread_ = std::thread([this] { Run(); });
    }
    ~Updater()
    {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Watching() const { return fd_ >= 0 && watch_ >= 0; }
    // Whether the file was rewritten, once the rewrite that began has ended: on a busy machine
    // the program can read the cut file and come to rest while the updater still writes.
    bool Rewrote(std::chrono::milliseconds wait) const
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (opened_ && !ended_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return rewrote_;
    }

  private:
    void Run()
    {
        pollfd p{fd_, POLLIN, 0};
        while (!stop_ && Watching()) {
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char events[4096];
            if (::read(fd_, events, sizeof events) <= 0)
                continue;
            opened_ = true;
            std::this_thread::sleep_for(delay_);
            const int out = ::open(path_.c_str(), O_WRONLY | O_TRUNC);
            if (out < 0) {
                ended_ = true;
                return;
            }
            // An updater writes its file in blocks, as it makes them.
            for (std::size_t at = 0; at < bytes_.size(); at += 1 << 20) {
                const std::size_t n = std::min<std::size_t>(1 << 20, bytes_.size() - at);
                if (::write(out, bytes_.data() + at, n) != ssize_t(n))
                    break;
            }
            ::close(out);
            rewrote_ = true;
            ended_ = true;
            return;
        }
    }
    std::string path_, bytes_;
    std::chrono::microseconds delay_;
    int fd_ = -1, watch_ = -1;
    std::atomic<bool> stop_{false}, opened_{false}, rewrote_{false}, ended_{false};
    std::thread thread_;
};

struct RewrittenFile : varnak::test::ChildProgramTest {
    std::string data, path, line;

    void SetUp() override
    {
        ChildProgramTest::SetUp();
        fs::copy_file(std::string(VARNAK_BIN_DIR) + "/rdsymf.so", folder + "rdsymf.so");
        data = folder + "ensign/";
        fs::create_directories(data);
        path = data + "CL.1";
    }
    void StoreSession()
    {
        varnak::test::StoreItemListFile(folder, data, {line});
        AtomicWriteFile(folder + "ZV175.INI",
                        "[Params]\r\nDataType=11\r\nDir=" + data +
                            "\r\nSingleChart=0\r\nExitOK=1\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n"
                            "[Children]\r\nCount=1\r\nItem0=" +
                            line + "\r\n");
    }
    // Until the program is at rest: its start is over, and it waits for the user (or in the
    // reader's box). At rest is every thread asleep and none run for a while, as the kernel
    // tells it: a program kept waiting for the processor on a busy machine uses no time either.
    void WaitUntilIdle()
    {
        varnak::test::QuietWatch quiet({program.processId()}, 400);
        QElapsedTimer all;
        all.start();
        bool rest = false;
        while (!rest && all.elapsed() < 120000) {
            ASSERT_FALSE(program.waitForFinished(100))
                << "the program ended by itself"
                << (program.exitStatus() == QProcess::CrashExit ? ", by a signal" : "");
            // The running program's clean-exit mark is down once its settings were read.
            std::string settings;
            ReadWholeFile(folder + "ZV175.INI", settings);
            if (settings.find("ExitOK=0") == std::string::npos)
                quiet.Restart();
            else
                rest = quiet.Quiet();
        }
        ASSERT_TRUE(rest) << "the program never came to rest";
    }
};

TEST_F(RewrittenFile, AFileRewrittenWhileTheStartsChartLoadsItEndsNothingAndTheSessionIsSaved)
{
    using namespace std::chrono;
    constexpr int kBars = 1000000;
    const std::string bytes = MinuteFile(kBars);
    varnak::vendorfiles::WriteFile(path, bytes);
    const std::vector<std::string> lines =
        varnak::test::ReaderItemLines(folder + "rdsymf.so", data);
    ASSERT_EQ(lines.size(), 1u);
    line = lines.front();
    for (const microseconds delay : {200us, 1000us, 3000us, 15000us, 60000us}) {
        SCOPED_TRACE("rewritten " + std::to_string(delay.count()) + " us after the opening");
        varnak::vendorfiles::WriteFile(path, bytes);
        StoreSession();
        {
            Updater updater(path, bytes, delay);
            ASSERT_TRUE(updater.Watching());
            StartIn(QProcessEnvironment::systemEnvironment());
            WaitUntilIdle();
            if (HasFatalFailure())
                return;
            EXPECT_TRUE(updater.Rewrote(std::chrono::seconds(60)))
                << "the program never opened the file";
        }
        ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
        TIniFile saved(folder + "ZV175.INI");
        EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
        EXPECT_EQ(saved.ReadInteger("Children", "Count", 0), 1);
        EXPECT_EQ(saved.ReadString("Children", "Item0", ""), line);
    }
}

} // namespace
