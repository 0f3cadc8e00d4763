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
