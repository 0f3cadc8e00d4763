#include "core/files.h"
#include "core/library.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
