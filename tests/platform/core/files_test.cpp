#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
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

namespace
{
namespace fs = std::filesystem;

// Fails the test by ending it when a read waits: a pipe or a device opened the blocking way
// would never answer.
struct Watchdog {
    explicit Watchdog(unsigned seconds) { alarm(seconds); }
    ~Watchdog() { alarm(0); }
};

std::string Slurped(const std::string &path)
{
    std::string s;
    ReadWholeFile(path, s);
    return s;
}
} // namespace

// Whatever stands under a name, a read of it answers at once: only a regular file (or one that
// a link leads to) gives its bytes; a pipe without a writer, a device, a folder, a link to
// nothing or round in a loop, and a file the open refuses give false and nothing.
TEST(Files, OnlyARegularFileIsReadAndNothingElseIsWaitedFor)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    AtomicWriteFile(root + "real.ini", "[A]\r\nx=1\r\n");
    struct Case {
        const char *name;
        std::function<void(const std::string &)> make;
        bool reads;
        std::string reason; // UnreadableReason's answer
    } cases[] = {
        {"regular file", [&](const std::string &p) { AtomicWriteFile(p, "[A]\r\nx=1\r\n"); }, true,
         ""},
        {"link to a file", [&](const std::string &p) { fs::create_symlink("real.ini", p); }, true,
         ""},
        {"pipe", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false,
         "it is no ordinary file"},
        {"link to a pipe",
         [&](const std::string &p) {
             ASSERT_EQ(mkfifo((root + "pipe2").c_str(), 0600), 0);
             fs::create_symlink(root + "pipe2", p);
         },
         false, "it is no ordinary file"},
        {"device", [](const std::string &p) { fs::create_symlink("/dev/zero", p); }, false,
         "it is no ordinary file"},
        {"folder", [](const std::string &p) { fs::create_directory(p); }, false, "it is a folder"},
        {"link to nothing", [](const std::string &p) { fs::create_symlink("gone.ini", p); }, false,
         ""},
        {"link in a loop",
         [](const std::string &p) { fs::create_symlink(fs::path(p).filename(), p); }, false,
         "it is a link that leads round in a loop"},
    };
    Watchdog watchdog(60);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root + "case.ini";
        c.make(path);
        std::string content = "left over";
        EXPECT_EQ(ReadWholeFile(path, content), c.reads);
        EXPECT_EQ(content, c.reads ? "[A]\r\nx=1\r\n" : "");
        EXPECT_EQ(UnreadableReason(path), c.reason);
        std::string text, why;
        EXPECT_EQ(ReadWholeText(path, text, &why), c.reads);
        if (!c.reads && !c.reason.empty()) {
            EXPECT_EQ(why, c.reason);
        }
        fs::remove_all(path);
    }
    // The layer's open hook stands for a file without the right to read it, whoever runs the
    // test; it is asked with the name as given.
    std::vector<std::string> asked;
    SetFileOpenFailureForTesting([&](const std::string &p) {
        asked.push_back(p);
        return p.ends_with("real.ini") ? EACCES : 0;
    });
    std::string content;
    EXPECT_FALSE(ReadWholeFile(root + "real.ini", content));
    EXPECT_EQ(UnreadableReason(root + "real.ini"), "it cannot be opened (Permission denied)");
    std::string text, why;
    EXPECT_FALSE(ReadWholeText(root + "real.ini", text, &why));
    EXPECT_EQ(why, "it cannot be opened (Permission denied)");
    SetFileOpenFailureForTesting({});
    EXPECT_EQ(asked.front(), root + "real.ini");
    EXPECT_TRUE(ReadWholeFile(root + "real.ini", content));
}

// The whole part of a text: NUL bytes after its end, lines with bytes no text holds, lines that
// are no line of an INI file, a section whose header is lost (or may be) with the keys after it,
// and a last line without its line end are left out or told, each by its line; an intact text
// comes back as it is. Values keep every byte a text holds: '=', ']', Windows-1252 letters.
TEST(Files, TheWholePartOfATextLeavesOutWhatIsDamaged)
{
    const std::string nuls8(8, '\0');
    struct Case {
        const char *name;
        std::string text, whole, told;
        bool noText;
    } cases[] = {
        {"intact CR LF", "[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n", "", false},
        {"intact LF and CR", "[A]\nx=1\ry=2\n", "[A]\nx=1\ry=2\n", "", false},
        {"end-of-text mark", "[A]\r\nx=1\r\n\x1A", "[A]\r\nx=1\r\n\x1A", "", false},
        {"tab and blanks last", "[A]\r\nx=1\tz\r\n \t", "[A]\r\nx=1\tz\r\n \t", "", false},
        {"empty", "", "", "", false},
        {"values with '=', ']' and Windows-1252 letters",
         "\xEF\xBB\xBF[Caf\xE9 Futures]\r\n; a comment\r\n\r\nDir=a=b]\r\nName=Caf\xE9 "
         "\x80\xFF\r\n",
         "\xEF\xBB\xBF[Caf\xE9 Futures]\r\n; a comment\r\n\r\nDir=a=b]\r\nName=Caf\xE9 "
         "\x80\xFF\r\n",
         "", false},
        {"last key without its line end", "[A]\r\nx=1\r\nFIBPRICEY1=100", "[A]\r\nx=1\r\n",
         "its last line (line 3) is cut short", false},
        {"last header without its line end", "[A]\r\nx=1\r\n[B] ", "[A]\r\nx=1\r\n[B] \r\n",
         "its last line (line 3) has no line end", false},
        {"last comment without its line end", "[A]\r\nx=1\r\n;x", "[A]\r\nx=1\r\n;x\r\n",
         "its last line (line 3) has no line end", false},
        {"cut before the '='", "[A]\r\nx=1\r\nIte", "[A]\r\nx=1\r\n",
         "its last line (line 3) is cut short", false},
        {"cut in a header", "[A]\r\nx=1\r\n[Chil", "[A]\r\nx=1\r\n",
         "its last line (line 3) is cut short", false},
        {"a byte before a whole header",
         std::string("[A]\r\nx=1\r\n\0[B]\r\ny=2\r\n\r\nz=3\r\n[C]\r\nw=4\r\n", 38),
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n\r\nz=3\r\n[C]\r\nw=4\r\n",
         "line 3 holds a byte that no text holds", false},
        {"header lost its '['",
         "[A]\r\nx=1\r\n\x01"
         "Children]\r\nCount=2\r\n",
         "[A]\r\nx=1\r\n",
         "line 3 holds a byte that no text holds; the keys of the section [Children] are left "
         "out with its header",
         false},
        {"first header damaged", "[A\x02]\r\nx=1\r\ny=2\r\n[B]\r\nz=1\r\n", "[B]\r\nz=1\r\n",
         "line 1 holds a byte that no text holds; the keys of the section [A] are left out with "
         "its header",
         false},
        {"two headers damaged, last key unended", "\x01[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\x01\r\nz=1",
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
         "lines 1 and 5 hold bytes that no text holds; the keys of the section [C] are left out "
         "with its header; its last line (line 6) is cut short",
         false},
        {"a zeroed block ending inside a header",
         "[T]\r\nk=" + nuls8 + "ildren]\r\nCount=1\r\nItem0=x\r\n[U]\r\nu=1\r\n",
         "[T]\r\n[U]\r\nu=1\r\n",
         "line 2 holds a byte that no text holds; line 2 may have been a section header: the 2 "
         "lines after it, up to the next header, are left out",
         false},
        {"NUL bytes in place of a header",
         "[S]\r\ns=1\r\n" + std::string(10, '\0') + "\r\nCount=1\r\n[T]\r\nt=1\r\n",
         "[S]\r\ns=1\r\n[T]\r\nt=1\r\n",
         "line 3 holds a byte that no text holds; line 3 may have been a section header: the "
         "line after it, up to the next header, is left out",
         false},
        {"NUL bytes running from a header into the next line",
         "[S]\r\ns=1\r\n" + std::string(16, '\0') + "nt=1\r\nItem0=x\r\n[T]\r\nt=1\r\n",
         "[S]\r\ns=1\r\n[T]\r\nt=1\r\n",
         "line 3 holds a byte that no text holds; line 3 may have been a section header: the "
         "line after it, up to the next header, is left out",
         false},
        {"a byte inside a value",
         "[A]\r\nx=1\x01"
         "2\r\ny=2\r\n",
         "[A]\r\ny=2\r\n", "line 2 holds a byte that no text holds", false},
        {"a letter byte before a header", "[S]\r\ns=1\r\n\xE9[Children]\r\nCount=1\r\n",
         "[S]\r\ns=1\r\n[Children]\r\nCount=1\r\n",
         "line 3 is neither a section header, a key nor a comment", false},
        {"'[' turned into a letter", "[S]\r\ns=1\r\nZChildren]\r\nCount=1\r\n[T]\r\nt=1\r\n",
         "[S]\r\ns=1\r\n[T]\r\nt=1\r\n",
         "line 3 is neither a section header, a key nor a comment; line 3 may have been a "
         "section header: the line after it, up to the next header, is left out",
         false},
        {"'[' turned into ';'", "[S]\r\ns=1\r\n;Children]\r\nCount=1\r\n", "[S]\r\ns=1\r\n",
         "line 3 is neither a section header, a key nor a comment; line 3 may have been a "
         "section header: the line after it, up to the next header, is left out",
         false},
        {"']' turned into '='", "[S]\r\ns=1\r\n[Children=\r\nCount=1\r\nPer0=~D\r\n",
         "[S]\r\ns=1\r\n",
         "line 3 is neither a section header, a key nor a comment; line 3 may have been a "
         "section header: the 2 lines after it, up to the next header, are left out",
         false},
        {"a key without its name", "[S]\r\n=1\r\ns=1\r\nstray\r\n", "[S]\r\ns=1\r\n",
         "lines 2 and 4 are neither section headers, keys nor comments", false},
        {"whole header runs into NULs", "[A]\r\nx=1\r\n[B]" + std::string(8, '\0'),
         "[A]\r\nx=1\r\n", "its last line (line 3) is cut short; it ends in 8 NUL bytes", false},
        {"NUL tail", "[A]\r\nx=1\r\n" + std::string(4096, '\0'), "[A]\r\nx=1\r\n",
         "it ends in 4096 NUL bytes", false},
        {"cut, then NULs", "[A]\r\nx=1\r\ny=1" + std::string(10, '\0'), "[A]\r\nx=1\r\n",
         "its last line (line 3) is cut short; it ends in 10 NUL bytes", false},
        {"NUL inside", std::string("[A]\r\nx=1\r\nbad\0line\r\n[B]\r\ny=2\r\n", 30),
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "line 3 holds a byte that no text holds", false},
        {"control bytes", "a\x01\r\nb=1\r\nc\x1b\r\nd=2\r\ne=3\r\n", "b=1\r\nd=2\r\ne=3\r\n",
         "lines 1 and 3 hold bytes that no text holds", false},
        {"only NULs", std::string(512, '\0'), "", "it ends in 512 NUL bytes", true},
        {"mostly bytes", "\x01\x02\r\n\x03\r\nx=1\r\n", "x=1\r\n",
         "lines 1 and 2 hold bytes that no text holds", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextDamage damage;
        EXPECT_EQ(WholeText(c.text, damage), c.whole);
        EXPECT_EQ(damage.Any(), !c.told.empty());
        EXPECT_EQ(damage.Describe(), c.told);
        EXPECT_EQ(damage.NoText(), c.noText);
    }
    TextDamage many;
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += i % 2 ? "k=1\r\n" : "\x02\r\n";
    WholeText(text + "k=1\r\nk=2\r\n", many);
    EXPECT_EQ(many.Describe(), "lines 1, 3, 5, 7, 9 and 5 more hold bytes that no text holds");
}

// An item list has no sections: a line with bytes no text holds goes alone, and a last line
// without its line end is used when it ends where a whole item line ends (after the month's
// last column, or after the period letter in a list without months), told either way.
TEST(Files, AnItemListsLastLineWithoutItsEndIsUsedWhenItIsWhole)
{
    // As the program makes item lines: each column padded to its width, the blanks at the end
    // removed.
    const auto item = [](std::string name, std::string symbol, size_t width, std::string rest) {
        name.resize(20, ' ');
        symbol.resize(width, ' ');
        return name + " " + symbol + " " + rest;
    };
    const std::string gold = item("Gold 100 oz", "GC", 6, "F12345"); // every column
    const std::string wide = item("Gold 100 oz", "GC", 13, "F12345");
    const std::string stock = item("Apple Inc", "AAPL", 6, "D"); // no month
    ASSERT_EQ(gold.size(), 34u);
    ASSERT_EQ(wide.size(), 41u);
    struct Case {
        const char *name;
        std::string text, whole, told;
    } cases[] = {
        {"ended", gold + "\r\n" + stock + "\r\n", gold + "\r\n" + stock + "\r\n", ""},
        {"a whole last line", stock + "\r\n" + gold, stock + "\r\n" + gold + "\r\n",
         "its last line (line 2) has no line end"},
        {"a whole wide last line", wide, wide + "\r\n", "its last line (line 1) has no line end"},
        {"no months, ending at the letter", stock + "\r\n" + stock, stock + "\r\n" + stock + "\r\n",
         "its last line (line 2) has no line end"},
        {"a month cut off where months are", gold + "\r\n" + gold.substr(0, 29), gold + "\r\n",
         "its last line (line 2) is cut short"},
        {"cut in the month", gold.substr(0, 31), "", "its last line (line 1) is cut short"},
        {"cut in the symbol", stock + "\r\n" + gold.substr(0, 22), stock + "\r\n",
         "its last line (line 2) is cut short"},
        {"cut in the blanks", gold.substr(0, 27), "", "its last line (line 1) is cut short"},
        {"an item line like a header", "[Index]              IDX    D\r\n" + gold + "\r\n",
         "[Index]              IDX    D\r\n" + gold + "\r\n", ""},
        {"a damaged line goes alone", "[Ind\0x]\r\n" + gold + "\r\n", gold + "\r\n",
         "line 1 holds a byte that no text holds"},
    };
    cases[9].text = std::string("[Ind\0x]\r\n", 9) + gold + "\r\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextDamage damage;
        EXPECT_EQ(WholeText(c.text, damage, TextKind::ItemList), c.whole);
        EXPECT_EQ(damage.Describe(), c.told);
    }
}

// A damaged file is told once, by name, with what was left out and what is used; the file as
// found is kept beside it, byte for byte, before anything can be written over it. Where no
// copy can be made the file is kept from every write instead.
TEST(Files, ADamagedTextIsToldOnceAndKeptAsFound)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    const std::string path = root + "GC.INI";
    const std::string damaged = "[Gold]\r\nMACD=1\r\n" + std::string(4096, '\0');
    AtomicWriteFile(path, damaged);
    // Damaged at an earlier moment than any write below.
    const struct timespec past[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
    std::vector<std::string> told;
    SetDamagedFileReporter([&](const std::string &m) { told.push_back(m); });
    std::string text;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(ReadWholeText(path, text));
        EXPECT_EQ(text, "[Gold]\r\nMACD=1\r\n");
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The file " + path +
                           " is damaged: it ends in 4096 NUL bytes.\r\rThe program uses the 2 "
                           "lines of it that are whole. The file as found has been kept as " +
                           path + ".bad.");
    EXPECT_EQ(Slurped(path + ".bad"), damaged);
    EXPECT_EQ(Slurped(path), damaged); // the file itself waits for its next write
    // Found so again at a later start, the file never written since: the copy stands, nothing
    // new is made or told.
    ForgetToldDamageForTesting();
    ASSERT_TRUE(ReadWholeText(path, text));
    EXPECT_EQ(text, "[Gold]\r\nMACD=1\r\n");
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(fs::exists(path + ".bad2"));
    // Written whole in between, then left with the very same bytes by a second crash: told
    // again, with a copy of its own.
    AtomicWriteFile(path, "[Gold]\r\nMACD=1\r\n");
    AtomicWriteFile(path, damaged);
    ForgetToldDamageForTesting();
    ASSERT_TRUE(ReadWholeText(path, text));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(Slurped(path + ".bad2"), damaged);
    // Written whole, then damaged anew in this run: a new report and a copy beside the others.
    AtomicWriteFile(path, "[Gold]\r\nMACD=1\r\nRSI");
    ASSERT_TRUE(ReadWholeText(path, text));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(Slurped(path + ".bad3"), "[Gold]\r\nMACD=1\r\nRSI");
    EXPECT_EQ(Slurped(path + ".bad"), damaged);
    // A folder that takes no copy: the file is kept from every write.
    AtomicWriteFile(path, "[Gold]\r\nMACD=1\r\n\x01\r\n");
    SetReadOnlyFolderForTesting(root);
    ASSERT_TRUE(ReadWholeText(path, text));
    SetReadOnlyFolderForTesting("");
    ASSERT_EQ(told.size(), 4u);
    EXPECT_NE(told[3].find("It is left as it is: nothing is written over it."), std::string::npos);
    EXPECT_TRUE(KeptUnchanged(path));
    EXPECT_THROW(AtomicWriteFile(path, "x"), Exception);
    StopKeepingUnchanged(path);
    SetDamagedFileReporter({});
}

// A write through a link replaces the file it leads to and keeps the link, also when that file
// is not there yet; a link into a folder that does not exist is refused, by name, and stays.
TEST(Files, AWriteThroughALinkReplacesItsTargetAndKeepsTheLink)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    fs::create_directory(root + "drive");
    AtomicWriteFile(root + "drive/SP.INI", "old");
    struct Case {
        const char *name;
        std::string link, target; // the link's text, the file it leads to
    } cases[] = {
        {"relative", "drive/SP.INI", root + "drive/SP.INI"},
        {"absolute", root + "drive/SP.INI", root + "drive/SP.INI"},
        {"to a file not there yet", "drive/NEW.INI", root + "drive/NEW.INI"},
        {"through another link", "hop", root + "drive/SP.INI"},
    };
    fs::create_symlink("drive/SP.INI", root + "hop");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = root + "link.ini";
        fs::create_symlink(c.link, link);
        AtomicWriteFile(link, std::string("new ") + c.name);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), fs::path(c.link));
        EXPECT_EQ(Slurped(c.target), std::string("new ") + c.name);
        fs::remove(link);
    }
    // The drive is not mounted: its folder is not there.
    const std::string link = root + "ZV175.INI";
    fs::create_symlink(root + "away/ZV175.INI", link);
    try {
        AtomicWriteFile(link, "new");
        ADD_FAILURE() << "the write went through";
    } catch (const FolderNotWritable &) {
        ADD_FAILURE() << "told as a folder that takes no file";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + link + ": it is a link to " + root +
                                "away/ZV175.INI, in a folder that does not exist")
                                   .c_str());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(root + "away"));
    for (const auto &e : fs::directory_iterator(root))
        EXPECT_FALSE(e.path().filename().string().starts_with(".~vk")) << "a temporary is left";
}
