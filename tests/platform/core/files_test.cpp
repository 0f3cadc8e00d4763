#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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
// In a child process: a 64 KiB memory file system on the folder, seen by this process alone.
// False without the right to mount.
bool MountPrivateTmpfs(const std::string &mountPoint)
{
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") == 0;
}

// The exit code of `body` run in a child process, or -1 when the child did not exit.
int ExitCodeInChild(const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int FullDiskCases(const std::string &mountPoint)
{
    if (!MountPrivateTmpfs(mountPoint))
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
    const int code = ExitCodeInChild([&] { return FullDiskCases(mountPoint); });
    if (code == 77)
        GTEST_SKIP() << "no right to mount a file system here";
    EXPECT_EQ(code, 0) << "failed cases (bit per case)";
}

// A name is passed to the system as the bytes it holds: a Latin-1 symbol, bytes that are no
// text in any encoding, and a name of the longest length a folder entry takes are written,
// found, read and replaced under exactly those bytes, by every writer of the file layer.
TEST(Files, ANameOfAnyBytesIsWrittenAndReadUnderTheSameBytes)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    const std::string names[] = {"G\xC7.INI", "G\xF6ld~W.INI", "\xFF\xFE\x80.txt",
                                 std::string(251, '\xE9') + ".INI", "plain.INI"};
    for (const std::string &name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string path = root + name;
        AtomicWriteFile(path, "[G]\r\nCCI=1\r\n");
        std::string content;
        ASSERT_TRUE(ReadWholeFile(path, content));
        EXPECT_EQ(content, "[G]\r\nCCI=1\r\n");
        EXPECT_TRUE(FileExists(path));
        EXPECT_EQ(ResolvePath(root, name), path);
        {
            TMemIniFile ini(path);
            ini.WriteBool("G", "MACD", true);
            ini.UpdateFile();
        }
        TIniFile through(path);
        through.WriteInteger("G", "RSI", 1);
        EXPECT_TRUE(TIniFile(path).ReadBool("G", "CCI", false));
        EXPECT_TRUE(TIniFile(path).ReadBool("G", "MACD", false));
        WriteScratchFile(path, "x");
        ASSERT_TRUE(ReadWholeFile(path, content));
        EXPECT_EQ(content, "x");
        // One file under the one name, and no temporary left.
        std::vector<std::string> entries;
        for (const auto &e : std::filesystem::directory_iterator(root))
            entries.push_back(e.path().filename().string());
        EXPECT_EQ(entries, std::vector<std::string>{name});
        EXPECT_TRUE(DeleteFile(path));
    }
}

// A folder that takes no new file is told apart from a write that failed on its way: a real
// read-only file system (mounted in a private mount namespace of a child, skipped without the
// right to mount) and the test hook that stands in for one give the same answer, and the old
// file stays.
namespace
{
int ReadOnlyCase(const std::string &mountPoint)
{
    if (!MountPrivateTmpfs(mountPoint))
        return 77;
    const std::string path = mountPoint + "/ZV175.INI";
    AtomicWriteFile(path, "old");
    if (mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return 77;
    int result = 1;
    try {
        AtomicWriteFile(path, "new");
    } catch (const FolderNotWritable &e) {
        std::string now;
        ReadWholeFile(path, now);
        if (e.Folder() == mountPoint + "/" && e.what() == "Unable to write to " + path &&
            now == "old")
            result = 0;
    } catch (...) {
        result = 2;
    }
    umount(mountPoint.c_str());
    return result;
}
} // namespace

TEST(Files, AReadOnlyFolderIsToldApartFromAFailedWrite)
{
    QTemporaryDir dir;
    const std::string mountPoint = dir.path().toStdString();
    const int code = ExitCodeInChild([&] { return ReadOnlyCase(mountPoint); });
    if (code != 77) {
        EXPECT_EQ(code, 0) << "the read-only file system's answer";
    }

    const std::string folder = mountPoint + "/sub/";
    std::filesystem::create_directories(folder);
    AtomicWriteFile(folder + "A.INI", "old");
    SetReadOnlyFolderForTesting(mountPoint);
    try {
        AtomicWriteFile(folder + "A.INI", "new");
        ADD_FAILURE() << "the write went through";
    } catch (const FolderNotWritable &e) {
        EXPECT_EQ(e.Folder(), folder);
        EXPECT_STREQ(e.what(), ("Unable to write to " + folder + "A.INI").c_str());
    }
    EXPECT_THROW(WriteScratchFile(folder + "dummy.ini", "x"), FolderNotWritable);
    SetReadOnlyFolderForTesting("");
    std::string now;
    ReadWholeFile(folder + "A.INI", now);
    EXPECT_EQ(now, "old");
    // A write that fails on its way is no folder's refusal.
    SetAtomicWriteFailureForTesting(1);
    try {
        AtomicWriteFile(folder + "A.INI", "new");
        ADD_FAILURE() << "the write went through";
    } catch (const FolderNotWritable &) {
        ADD_FAILURE() << "a failed write told as a refusing folder";
    } catch (const Exception &) {
    }
    SetAtomicWriteFailureForTesting(-1);
    AtomicWriteFile(folder + "A.INI", "new");
    ReadWholeFile(folder + "A.INI", now);
    EXPECT_EQ(now, "new");
}
