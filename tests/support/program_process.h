#pragma once
// The put-together program run as a child process: a program folder of its own made from the
// build (the executable, the plug-ins a start loads and the bundled sample data), what the
// process has done so far as the kernel counts it, and the item lines of a CSI folder as the
// program's reader lists them.
#include "core/library.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "tests/support/process_watch.h"
#include "varnak_reader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace varnak::test
{

// Makes `folder` (ending in a separator) a program folder: the executable `exe`, the plug-ins
// of the build's program folder a start loads, and the sample data in Data/.
inline void CopyProgramFolder(const std::string &exe, const std::string &folder)
{
    namespace fs = std::filesystem;
    const std::string bin = VARNAK_BIN_DIR;
    fs::copy_file(exe, folder + "varnak");
    for (const char *lib : {"rdqmast.so", "ZarvoDll.so", "tradesys.so"})
        fs::copy_file(bin + "/" + lib, folder + lib);
    fs::create_directory(folder + "Data");
    for (const auto &e : fs::directory_iterator(bin + "/Data"))
        if (e.is_regular_file())
            fs::copy_file(e.path(), folder + "Data/" + e.path().filename().string());
}

// The time the process has run on the processor, in clock ticks (-1 once it is gone).
inline long long CpuTicks(long long pid)
{
    const std::string text = ProcText("/proc/" + std::to_string(pid) + "/stat");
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

// The bytes the process has read so far (-1 once it is gone).
inline long long BytesRead(long long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// The item lines of the CSI folder `data`, as the reader `readerFile` lists them.
inline std::vector<std::string> ReaderItemLines(const std::string &readerFile,
                                                const std::string &data)
{
    HMODULE reader = LoadLibrary(readerFile);
    EXPECT_NE(reader, nullptr) << readerFile;
    if (!reader)
        return {};
    auto text = [&](const char *name, int item) {
        auto f = reinterpret_cast<GetItemTextProc>(GetProcAddress(reader, name));
        const char *t = f ? f(item) : nullptr;
        return std::string(t ? t : "");
    };
    auto readMaster = reinterpret_cast<ReadMasterProc>(GetProcAddress(reader, "ReadMaster"));
    const int count = readMaster ? readMaster(data.c_str(), nullptr) : 0;
    std::vector<std::string> lines;
    for (int k = 0; k < count; ++k)
        lines.push_back(ItemLine(text("GetName", k), text("GetSymbolA", k), text("GetFormat", k),
                                 text("GetContractMon", k), false));
    FreeLibrary(reader);
    return lines;
}

// The item list of the data folder `data` in the program folder `folder`, holding `lines`,
// under the name the program gives it: the folder with its separators as blanks, " list.txt".
inline void StoreItemListFile(const std::string &folder, const std::string &data,
                              const std::vector<std::string> &lines)
{
    TStringList list;
    for (const std::string &l : lines)
        list.Add(l);
    std::string name = data;
    for (char &c : name)
        if (c == '/')
            c = ' ';
    list.SaveToFile(folder + name + " list.txt");
}

#ifdef VARNAK_EXE
// A test of the built program run as a child process on a program folder of its own; a
// program still running when the test ends is killed.
struct ChildProgramTest : ::testing::Test {
    QTemporaryDir dir;
    std::string folder;
    QProcess program;

    void SetUp() override
    {
        folder = dir.path().toStdString() + "/";
        CopyProgramFolder(VARNAK_EXE, folder);
    }
    // The copy of the program in `folder` started in `environment` (a desktop's, say), by
    // default with its error output passed on to the test's.
    void StartIn(const QProcessEnvironment &environment,
                 QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        program.setProgram(QString::fromStdString(folder + "varnak"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(channels);
        program.start();
        ASSERT_TRUE(program.waitForStarted(30000));
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
};
#endif

} // namespace varnak::test
