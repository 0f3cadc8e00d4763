// The session survives the faults of its files: a disk that takes no more bytes, a kill after
// any write of the exit, and a program folder that cannot be written. Charts of the bundled
// sample items open through the real CSI reader; every start is a new main window on the same
// folder.
#include "chart/TMDIChild.h"
#include "core/files.h"
#include "core/ini.h"
#include "tests/support/main_window_fixture.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace
{
namespace fs = std::filesystem;

const char *const kKilledWarning = "This program was not terminated correctly";

using Files = std::map<std::string, std::string>;

struct SessionFaultsTest : fixture::MainWindowTest {
    std::vector<std::string> lines;
    // Answers of the boxes by caption; any other box gets OK.
    std::map<std::string, int> answers;

    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            const auto it = answers.find(r.caption);
            return it == answers.end() ? int(IDOK) : it->second;
        });
        for (const char *lib : {"rdqmast.so", "ZarvoDll.so", "tradesys.so"})
            fs::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, ProgramFile(lib));
        // The item list of the sample folder, as a start lists it in the combo box.
        Restart("");
        lines = form->ItemList->Lines();
        ASSERT_GE(lines.size(), 3u);
        lines.resize(3);
        TStringList list;
        for (const std::string &l : lines)
            list.Add(l);
        list.SaveToFile(ProgramFile(form->ListFileName(DataFolder)));
        form.reset();
        boxes.clear();
    }
    void TearDown() override
    {
        SetAtomicWriteFailureForTesting(-1);
        SetAtomicWriteObserverForTesting({});
        fixture::MainWindowTest::TearDown();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }

    // A new main window on the folder, its settings file made of `settings` when given.
    void Restart(const std::string &children, bool writeSettings = true)
    {
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        if (writeSettings)
            AtomicWriteFile(
                ProgramFile("ZV175.INI"),
                "[Params]\r\nDataType=0\r\nMaxP=77\r\nSingleChart=0\r\nDir=" VARNAK_BIN_DIR
                "/Data/\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n" +
                    children);
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The three items' charts stored as open, front first.
    std::string ThreeCharts() const
    {
        std::string s = "[Children]\r\nCount=3\r\n";
        for (int i = 0; i < 3; ++i)
            s += "Item" + std::to_string(i) + "=" + lines[size_t(i)] + "\r\nPer" +
                 std::to_string(i) + "=~D\r\n";
        return s;
    }
    std::vector<std::string> OpenTitles() const
    {
        std::vector<std::string> titles;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            if (!w->isHidden())
                titles.push_back(w->windowTitle().toStdString());
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    std::vector<std::string> SortedLines() const
    {
        std::vector<std::string> l = lines;
        std::sort(l.begin(), l.end());
        return l;
    }
    // Every file of the program folder but the libraries.
    Files Snapshot() const
    {
        Files files;
        for (const auto &e : fs::directory_iterator(ProgramFolder())) {
            const std::string name = e.path().filename().string();
            if (!e.is_regular_file() || name.ends_with(".so"))
                continue;
            ReadWholeFile(e.path().string(), files[name]);
        }
        return files;
    }
    void Restore(const Files &files) const
    {
        for (const auto &[name, content] : Snapshot())
            if (!files.count(name))
                DeleteFile(ProgramFolder() + name);
        for (const auto &[name, content] : files)
            AtomicWriteFile(ProgramFolder() + name, content);
    }
    bool Told(const std::string &text) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const MessageBoxRequest &b) {
            return b.text.find(text) != std::string::npos;
        });
    }
    int Questions() const
    {
        return int(std::count_if(boxes.begin(), boxes.end(), [](const MessageBoxRequest &b) {
            return b.caption == "Confirm";
        }));
    }
};

// A disk that takes no more bytes: every file of the exit keeps its old content, each is named
// to the user, and the user is asked once; No keeps the program and its charts, and a later
// exit with room saves everything.
TEST_F(SessionFaultsTest, AFullDiskKeepsEveryOldFileAndNamesEachOne)
{
    Restart(ThreeCharts());
    ASSERT_EQ(OpenTitles(), SortedLines());
    TMDIChild *chart = qobject_cast<TMDIChild *>(form->MdiArea->subWindowList().front()->widget());
    ASSERT_NE(chart, nullptr);
    const std::string chartIni = chart->ChartFilePath(chart->SymbolFile, "");
    // The chart INI exists (an earlier close wrote it) and the item list is to change.
    AtomicWriteFile(chartIni, "[" + chart->IniSection + "]\r\nMACD=1\r\n");
    form->ComboBox1->addItem("Extra  X");
    const Files before = Snapshot();
    boxes.clear();

    SetAtomicWriteFailureForTesting(3);
    answers["Confirm"] = IDNO;
    Trigger("FileExitItem");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(OpenTitles(), SortedLines());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(Told("Unable to write to " + ProgramFile(form->ListFileName(DataFolder))));
    EXPECT_TRUE(Told("Unable to write to " + chartIni));
    EXPECT_TRUE(Told("Unable to write to " + form->SettingsIniPath()));
    EXPECT_EQ(Questions(), 1);

    // The chart's close button on the full disk: its file is named and the chart stays.
    boxes.clear();
    chart->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Told("Unable to write to " + chartIni));
    EXPECT_EQ(OpenTitles(), SortedLines());
    EXPECT_EQ(Snapshot(), before);

    SetAtomicWriteFailureForTesting(-1);
    boxes.clear();
    Trigger("FileExitItem");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Questions(), 0);
    TIniFile saved(form->SettingsIniPath());
    EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
    EXPECT_EQ(saved.ReadInteger("Children", "Count", 0), 3);
    std::string list;
    ReadWholeFile(ProgramFile(form->ListFileName(DataFolder)), list);
    EXPECT_NE(list.find("Extra  X"), std::string::npos);
}

// A kill after any one write of the exit: the next start reopens every chart, or warns that
// the last run did not end cleanly.
TEST_F(SessionFaultsTest, AKillAfterAnyWriteOfTheExitLosesNoChartUnwarned)
{
    Restart(ThreeCharts());
    ASSERT_EQ(OpenTitles(), SortedLines());
    std::vector<Files> states{Snapshot()};
    std::vector<std::string> written;
    SetAtomicWriteObserverForTesting([&](const std::string &path) {
        written.push_back(path);
        states.push_back(Snapshot());
    });
    Trigger("FileExitItem");
    SetAtomicWriteObserverForTesting({});
    ASSERT_FALSE(form->isVisible());
    ASSERT_GE(states.size(), 3u);
    for (size_t k = 0; k < states.size(); ++k) {
        SCOPED_TRACE(k == 0 ? std::string("before the first write") : "after " + written[k - 1]);
        form.reset();
        Restore(states[k]);
        boxes.clear();
        Restart("", false);
        if (!Told(kKilledWarning)) {
            EXPECT_EQ(OpenTitles(), SortedLines());
        }
    }
    // The last state is a clean exit.
    EXPECT_FALSE(Told(kKilledWarning));
}

// A program folder that cannot be written: the stored settings and charts still load, and
// the exit names what it could not write, asks once, and ends on Yes with every file as it was.
TEST_F(SessionFaultsTest, AFolderThatCannotBeWrittenLoadsAndQuitsOnRequest)
{
    AtomicWriteFile(
        ProgramFile("ZV175.INI"),
        "[Params]\r\nExitOK=1\r\nDataType=0\r\nMaxP=77\r\nSingleChart=0\r\nDir=" VARNAK_BIN_DIR
        "/Data/\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n" +
            ThreeCharts());
    const Files before = Snapshot();
    SetAtomicWriteFailureForTesting(0);
    Restart("", false);
    EXPECT_EQ(MaxP, 77);
    EXPECT_FALSE(Told(kKilledWarning));
    EXPECT_EQ(form->HandledMessages(), std::vector<unsigned>{WM_APP + 2});
    EXPECT_EQ(OpenTitles(), SortedLines());

    boxes.clear();
    answers["Confirm"] = IDYES;
    Trigger("FileExitItem");
    EXPECT_TRUE(Told("Unable to write to " + form->SettingsIniPath()));
    EXPECT_EQ(Questions(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(OpenTitles().empty());
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
