// The desktop's handler as ShellOpen starts it: a stand-in "xdg-open" first on the search path
// records the arguments it got and ends with the exit code a test gives it, as the real one
// ends with 3 or 4 when no viewer opens the file.
#include "core/shell_open.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

struct ShellOpenTest : ::testing::Test {
    QTemporaryDir dir;
    std::string savedPath;
    std::string Bin() const { return dir.path().toStdString() + "/bin"; }
    std::string Record() const { return dir.path().toStdString() + "/args"; }
    void SetUp() override
    {
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        std::filesystem::create_directories(Bin());
        setenv("PATH", (Bin() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }
    void Handler(int exitCode)
    {
        const std::string path = Bin() + "/xdg-open";
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << Record()
                            << "'\nexit " << exitCode << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string Recorded() const
    {
        std::ifstream in(Record());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Lets the handler run to its end (it ends at once) and its end be seen: the process the
    // program watches it through is gone once it has taken the handler's exit.
    void Settle()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); },
            120000))
            << "the handler's watcher is still there";
    }
};

TEST_F(ShellOpenTest, AHandlerThatFailsIsToldOnceAndOneThatOpensIsNot)
{
    const std::string target = "/tmp/a folder/Read Me; rm -rf x $(id).txt";
    for (const int code : {0, 3, 4}) {
        SCOPED_TRACE(code);
        std::filesystem::remove(Record());
        Handler(code);
        int failures = 0;
        ASSERT_TRUE(ShellOpen(target, [&] { ++failures; }));
        Settle();
        EXPECT_TRUE(QCoreApplication::instance()->findChildren<QProcess *>().isEmpty())
            << "the handler's end was not seen";
        EXPECT_EQ(failures, code == 0 ? 0 : 1);
        // One argument, byte for byte, whatever it holds.
        EXPECT_EQ(Recorded(), "1\n" + target + "\n");
    }
}

TEST_F(ShellOpenTest, NoHandlerToStartIsAFalseAnswer)
{
    setenv("PATH", Bin().c_str(), 1);
    int failures = 0;
    EXPECT_FALSE(ShellOpen("/tmp/x.txt", [&] { ++failures; }));
    QTest::qWait(100);
    EXPECT_EQ(failures, 0);
}

} // namespace
