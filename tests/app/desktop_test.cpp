// The program on a real X desktop with a window manager: keys typed on the screen reach it as a
// user's keys do, and what they save is on disk when it ends.
#include "core/files.h"
#include "core/ini.h"
#include "tests/support/x11_desktop.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct OnTheDesktop : ::testing::Test {
    QTemporaryDir dir;
    std::string folder;
    x11::Desktop desktop;
    QProcess program;

    void SetUp() override
    {
        ASSERT_EQ(desktop.Failure(), "");
        folder = dir.path().toStdString() + "/";
        const std::string bin = VARNAK_BIN_DIR;
        fs::copy_file(VARNAK_EXE, folder + "varnak");
        for (const char *lib : {"rdqmast.so", "ZarvoDll.so", "tradesys.so"})
            fs::copy_file(bin + "/" + lib, folder + lib);
        fs::create_directory(folder + "Data");
        for (const auto &e : fs::directory_iterator(bin + "/Data"))
            if (e.is_regular_file())
                fs::copy_file(e.path(), folder + "Data/" + e.path().filename().string());
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
    void Start()
    {
        program.setProgram(QString::fromStdString(folder + "varnak"));
        program.setProcessEnvironment(desktop.Environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start();
        ASSERT_TRUE(program.waitForStarted(30000));
    }
};

// The first start on the bundled data asks for the items to show; Escape on the screen closes
// that dialog, and a second Escape ends the program, which saves the data folder it chose and
// that it ended cleanly.
TEST_F(OnTheDesktop, EscapeTypedOnTheScreenClosesTheDialogAndThenEndsTheProgram)
{
    Start();
    const QStringList dialog = desktop.WaitForWindows("^Setup$");
    ASSERT_FALSE(dialog.isEmpty()) << "no Select Items dialog (captioned Setup) on the screen";
    ASSERT_TRUE(x11::WaitFor([&] { return desktop.ActiveWindow() == dialog.front(); }, 10000));
    desktop.Key("Escape");
    ASSERT_TRUE(x11::WaitFor(
        [&] {
            return desktop.Xdo({"search", "--onlyvisible", "--name", "^Setup$"}).isEmpty();
        },
        10000));
    const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(desktop.Activate(main.front()));
    // What the screen shows of the main window is drawn, not the bare server's black.
    const QImage screen = desktop.Grab();
    ASSERT_FALSE(screen.isNull());
    const QRect area = desktop.Geometry(main.front()).intersected(screen.rect());
    ASSERT_FALSE(area.isEmpty());
    const QImage shown = screen.copy(area);
    bool drawn = false;
    for (int y = 0; y < shown.height() && !drawn; y += 4)
        for (int x = 0; x < shown.width() && !drawn; x += 4)
            drawn = shown.pixel(x, y) != shown.pixel(0, 0);
    EXPECT_TRUE(drawn);
    desktop.Key("Escape");
    ASSERT_TRUE(program.waitForFinished(30000)) << "Escape did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    TIniFile saved(folder + "ZV175.INI");
    EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
    EXPECT_EQ(saved.ReadString("Params", "Dir", ""), folder + "Data/");
}

} // namespace
