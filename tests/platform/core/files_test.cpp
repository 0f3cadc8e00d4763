#include "core/files.h"
#include "core/library.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Files, NamesResolveWithoutRegardToCase)
{
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    QDir(dir.path()).mkpath("DATA/QMaster");
    AtomicWriteFile(root + "/DATA/QMaster/Qmaster2", "x");
    EXPECT_EQ(ResolvePath(root, "Data\\qmaster\\QMASTER2"), root + "/DATA/QMaster/Qmaster2");
    EXPECT_EQ(ResolvePath(root, "data\\NewFile.txt"), root + "/DATA/NewFile.txt");
    EXPECT_EQ(ResolvePath(root, "zarvo\\"), root + "/zarvo/");
    SetProgramFolder(root);
    EXPECT_TRUE(FileExists(ProgramFile("data/qmaster/qmaster2")));
    EXPECT_EQ(SharedLibraryPath(root + "/ZarvoDll.DLL"), root + "/ZarvoDll.so");
    EXPECT_EQ(LoadLibrary(root + "/ZarvoDll.DLL"), nullptr);
}

// A scratch file is replaced whole like any other: a failed write keeps the old content and
// leaves no temporary behind.
TEST(Files, ScratchFileIsReplacedWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/dummy.ini";
    std::string content;
    WriteScratchFile(path, "[A]\r\nx=1\r\n");
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "[A]\r\nx=1\r\n");
    WriteScratchFile(path, "[B]\r\ny=2\r\n");
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "[B]\r\ny=2\r\n");

    SetAtomicWriteFailureForTesting(3);
    EXPECT_THROW(WriteScratchFile(path, std::string(500, 'z')), std::exception);
    SetAtomicWriteFailureForTesting(-1);
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "[B]\r\ny=2\r\n");
    EXPECT_THROW(WriteScratchFile(dir.path().toStdString() + "/no/such/dummy.ini", "x"),
                 std::exception);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"dummy.ini"});
}

// A real full disk: a tiny memory file system mounted in a private mount namespace of a child
// process (which needs the right to mount; without it the test is skipped). The buffered
// write of a full disk fails only when the buffer goes out, and a replacement then must fail
// and keep the old file, both with no room at all and with room for part of the new file.
namespace
{
// Runs in the child: 0 when every case kept its old file and reported the failure.
int FullDiskCases(const std::string &mountPoint)
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return 77;
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        return 77;
    const std::string path = mountPoint + "/CL.INI";
    const std::string old(5000, 'o');
    AtomicWriteFile(path, old);
    struct {
        long long roomLeft; // bytes left free once the filler is written
        size_t newSize;
    } cases[] = {{0, 5000}, {4096, 5000}, {0, 10}};
    int failures = 0;
    for (const auto &c : cases) {
        const std::string filler = mountPoint + "/filler";
        DeleteFile(filler);
        {
            std::ofstream f(filler, std::ios::binary);
            const std::string block(512, 'f');
            while (f.write(block.data(), block.size()))
                f.flush();
        }
        // Give back the room the case wants.
        if (c.roomLeft > 0) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(filler, ec);
            std::filesystem::resize_file(filler, size - std::min<uintmax_t>(size, c.roomLeft), ec);
        }
        bool threw = false;
        try {
            AtomicWriteFile(path, std::string(c.newSize, 'n'));
        } catch (const std::exception &e) {
            threw = std::string(e.what()) == "Unable to write to " + path;
        }
        std::string now;
        ReadWholeFile(path, now);
        if (!threw || now != old)
            failures |= 1 << (&c - cases);
    }
    umount(mountPoint.c_str());
    return failures;
}
} // namespace

TEST(Files, AFullDiskKeepsTheOldFileAndReportsIt)
{
    QTemporaryDir dir;
    const std::string mountPoint = dir.path().toStdString();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(FullDiskCases(mountPoint));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no right to mount a file system here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed cases (bit per case)";
}
