// The start reopens the charts of the last session on a real X desktop while one chart's INI file
// is found damaged: the box that tells it is a real modal box, answered with a key typed on the
// screen, and the window manager moves the activation between it and the main window as it
// does for a user. Every chart still stands for the item it was reopened for, and its Exit
// writes each chart's settings into that chart's own file.
#include "core/files.h"
#include "core/ini.h"
#include "tests/support/program_process.h"
#include "tests/support/x11_desktop.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Items of the bundled sample folder, as its reader lists them.
const std::vector<std::string> kItems = {"Brightwater Energy   BWEN   D00/00",
                                         "Calder Mining        CALM   D00/00",
                                         "Corn                 C      D03/27"};

std::string NameOf(const std::string &item)
{
    const std::string name = item.substr(0, 20);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}
std::string SymbolOf(const std::string &item)
{
    const std::string symbol = item.substr(21, 6);
    return symbol.substr(0, symbol.find_last_not_of(' ') + 1);
}

struct DamagedChartOnTheDesktop : varnak::test::ChildProgramTest {
    x11::Desktop desktop;

    void SetUp() override
    {
        ASSERT_EQ(desktop.Failure(), "");
        ChildProgramTest::SetUp();
    }
    std::string IniOf(const std::string &item) const { return folder + SymbolOf(item) + ".INI"; }
    // A session of the charts of `items`, each with its placement and settings, and the chart
    // file of `damaged` ending in NUL bytes as a crash leaves it.
    void WriteSession(const std::vector<std::string> &items, size_t damaged) const
    {
        std::string children = "[Children]\r\nCount=" + std::to_string(items.size()) + "\r\n";
        for (size_t k = 0; k < items.size(); ++k) {
            children += "Item" + std::to_string(k) + "=" + items[k] + "\r\nPer" +
                        std::to_string(k) + "=~D\r\n";
            const std::string name = NameOf(items[k]);
            std::string ini = "[" + name + " FormState]\r\nLeft=" + std::to_string(30 * k) +
                              "\r\nTop=" + std::to_string(30 * k) +
                              "\r\nWidth=500\r\nHeight=350\r\nShowCmd=1\r\n\r\n[" + name +
                              "]\r\nIntraDayTimePeriod=1440\r\nDaily=1\r\n\r\n";
            if (k == damaged)
                ini += std::string(64, '\0');
            AtomicWriteFile(IniOf(items[k]), ini);
        }
        varnak::test::StoreItemListFile(folder, folder + "Data/", items);
        AtomicWriteFile(folder + "ZV175.INI",
                        "[Params]\r\nDataType=0\r\nSingleChart=0\r\nExitOK=1\r\nDir=" + folder +
                            "Data/\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n" + children);
    }
    void Start() { StartIn(desktop.Environment()); }
    // Until the program has done what it had to do and the screen shows it.
    bool WaitUntilSettled() const { return desktop.WaitUntilSettled(program.processId()); }
};

TEST_F(DamagedChartOnTheDesktop, EveryReopenedChartKeepsItsOwnItemAndFile)
{
    for (size_t damaged = 0; damaged < kItems.size(); ++damaged) {
        SCOPED_TRACE("the damaged chart file is the one of " + kItems[damaged]);
        WriteSession(kItems, damaged);
        Start();
        // The damage is told in a box, which a key on the screen answers.
        const QStringList box = desktop.WaitForWindows("^Orvanta$");
        ASSERT_FALSE(box.isEmpty()) << "no box on the screen";
        ASSERT_TRUE(x11::WaitFor([&] { return desktop.ActiveWindow() == box.front(); }, 60000));
        desktop.Key("Return");
        ASSERT_TRUE(desktop.WaitUntilNoWindow("^Orvanta$"));
        ASSERT_TRUE(WaitUntilSettled()) << "the start did not come to rest";
        const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
        ASSERT_FALSE(main.isEmpty());
        ASSERT_TRUE(desktop.Activate(main.front()));
        desktop.Key("Escape");
        ASSERT_TRUE(program.waitForFinished(120000)) << "Escape did not end the program";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // Each chart wrote its own file, and only its own sections; the damaged one is whole
        // again, its copy as found beside it.
        for (const std::string &item : kItems) {
            const std::string name = NameOf(item);
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(IniOf(item), bytes));
            EXPECT_EQ(bytes.find('\0'), std::string::npos) << IniOf(item) << " was not written";
            TIniFile ini(IniOf(item));
            for (const std::string &s : ini.ReadSections())
                EXPECT_TRUE(s == name || s.starts_with(name + " "))
                    << "[" << s << "] in " << IniOf(item);
            EXPECT_TRUE(ini.SectionExists(name)) << IniOf(item);
        }
        EXPECT_TRUE(fs::exists(IniOf(kItems[damaged]) + ".bad"));
        fs::remove(IniOf(kItems[damaged]) + ".bad");
    }
}

} // namespace
