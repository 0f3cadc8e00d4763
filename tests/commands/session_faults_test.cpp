// The session survives the faults of its files: a disk that takes no more bytes, a kill after
// any write of the exit, and a program folder that cannot be written. Charts of the bundled
// sample items open through the real CSI reader; every start is a new main window on the same
// folder.
#include "chart/TMDIChild.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"
#include "tests/support/main_window_fixture.h"
#include "ui/messagebox.h"
#include "ui/mru.h"
#include "ui/quit_request.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace
{
namespace fs = std::filesystem;

const char *const kKilledWarning = "This program was not terminated correctly";

using Files = std::map<std::string, std::string>;

// The sections of a file by name (upper case), each as its "key=value" lines; a file that is no
// INI file (an item list) is one section of its own.
std::map<std::string, std::string> Sections(const std::string &name, const std::string &text)
{
    std::map<std::string, std::string> out;
    if (!SameText(name.substr(name.size() - std::min<size_t>(name.size(), 4)), ".ini")) {
        out["(whole file)"] = text;
        return out;
    }
    IniDocument doc;
    doc.Parse(text);
    for (const std::string &section : doc.SectionNames()) {
        std::string &lines = out[UpperCase(section)];
        for (const std::string &key : doc.KeyNames(section)) {
            std::string value;
            doc.ReadValue(section, key, value);
            lines += key + "=" + value + "\n";
        }
    }
    return out;
}

// After each replace k of an exit (states[k], states[0] the files before it), every section of
// every file, old or new, is as it was before the exit or as the exit leaves it: a kill at any
// replace never leaves a part of a section.
void ExpectEverySectionOldOrNew(const std::vector<Files> &states,
                                const std::vector<std::string> &written)
{
    const Files &before = states.front(), &after = states.back();
    auto sectionsOf = [](const Files &files, const std::string &name) {
        const auto it = files.find(name);
        return it == files.end() ? std::map<std::string, std::string>()
                                 : Sections(name, it->second);
    };
    auto text = [](const std::map<std::string, std::string> &sections, const std::string &name) {
        const auto it = sections.find(name);
        return it == sections.end() ? std::optional<std::string>() : it->second;
    };
    for (size_t k = 1; k + 1 < states.size(); ++k) {
        std::set<std::string> names;
        for (const Files *f : {&before, &after, &states[k]})
            for (const auto &[name, content] : *f)
                names.insert(name);
        for (const std::string &name : names) {
            const auto old = sectionsOf(before, name), now = sectionsOf(after, name),
                       killed = sectionsOf(states[k], name);
            std::set<std::string> sections;
            for (const auto *m : {&old, &now, &killed})
                for (const auto &[section, lines] : *m)
                    sections.insert(section);
            for (const std::string &section : sections) {
                const auto at = text(killed, section);
                EXPECT_TRUE(at == text(old, section) || at == text(now, section))
                    << "after replace " << k << " (" << written[k - 1] << "): [" << section
                    << "] of " << name << " is " << at.value_or("(none)");
            }
        }
    }
}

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
        CopyProgramLibraries();
        // The item list of the sample folder, as a start lists it in the combo box.
        Restart("");
        lines = form->ItemList->Lines();
        ASSERT_GE(lines.size(), 3u);
        lines.resize(3);
        StoreItemList(lines);
        form.reset();
        boxes.clear();
    }
    void TearDown() override
    {
        SetAtomicWriteFailureForTesting(-1);
        SetAtomicWriteObserverForTesting({});
        SetReadOnlyFolderForTesting("");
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
    // An Exit, with the files as a kill would leave them after each of its replaces, the
    // window's own end included; `written` names the file of each replace.
    std::vector<Files> ExitRecordingEveryReplace(std::vector<std::string> &written)
    {
        std::vector<Files> states{Snapshot()};
        SetAtomicWriteObserverForTesting([&](const std::string &path) {
            written.push_back(path);
            states.push_back(Snapshot());
        });
        Trigger("FileExitItem");
        EXPECT_FALSE(form->isVisible());
        form.reset();
        SetAtomicWriteObserverForTesting({});
        return states;
    }
    // Kills the Exit after each of its replaces in turn: every section of every file is old or
    // new, and each start from the files so left opens every chart, or warns that the last run
    // did not end cleanly, after `check` of that start; the last state is a clean exit.
    void KillAtEveryReplaceOfTheExit(const std::function<void()> &check)
    {
        std::vector<std::string> written;
        const std::vector<Files> states = ExitRecordingEveryReplace(written);
        ASSERT_GE(states.size(), 3u);
        ExpectEverySectionOldOrNew(states, written);
        for (size_t k = 0; k < states.size(); ++k) {
            SCOPED_TRACE(k == 0 ? std::string("before the first write")
                                : "after " + written[k - 1]);
            form.reset();
            Restore(states[k]);
            boxes.clear();
            Restart("", false);
            check();
            if (!Told(kKilledWarning)) {
                EXPECT_EQ(OpenTitles(), SortedLines());
            }
        }
        EXPECT_FALSE(Told(kKilledWarning));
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

// One chart of three whose INI cannot be read: its box, then the question; No leaves the
// program running, and the session keeps every chart the Exit had closed by then, each once,
// also when the user opens one of them again before the next Exit.
TEST_F(SessionFaultsTest, ANoToQuittingKeepsEveryChartInTheSession)
{
    for (bool reopenOne : {false, true}) {
        SCOPED_TRACE(reopenOne ? "one closed chart opened again" : "the failed chart alone");
        Restart(ThreeCharts());
        ASSERT_EQ(OpenTitles(), SortedLines());
        TMDIChild *failing =
            qobject_cast<TMDIChild *>(form->MdiArea->subWindowList().front()->widget());
        ASSERT_NE(failing, nullptr);
        const std::string failingTitle = failing->windowTitle().toStdString();
        const std::string unreadable = failing->ChartFilePath(failing->SymbolFile, "");
        AtomicWriteFile(unreadable, "[" + failing->IniSection + "]\r\nMACD=1\r\n");
        SetFileOpenFailureForTesting(
            [&](const std::string &path) { return SameText(path, unreadable) ? EACCES : 0; });
        boxes.clear();
        answers["Confirm"] = IDNO;
        Trigger("FileExitItem");
        SetFileOpenFailureForTesting({});
        answers.clear();
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(Questions(), 1);
        EXPECT_TRUE(Told(unreadable));
        EXPECT_EQ(OpenTitles(), std::vector<std::string>{failingTitle});
        EXPECT_FALSE(TIniFile(form->SettingsIniPath()).ReadBool("Params", "ExitOK", true));
        if (reopenOne) {
            const std::string again = lines[0] == failingTitle ? lines[1] : lines[0];
            form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(ToQString(again)));
            form->ComboBox1Click();
            QCoreApplication::processEvents();
            ASSERT_EQ(form->MDIChildCount(), 2);
        }
        boxes.clear();
        Trigger("FileExitItem");
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(Questions(), 0);
        TIniFile saved(form->SettingsIniPath());
        EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
        std::vector<std::string> stored;
        for (int i = 0; i < saved.ReadInteger("Children", "Count", 0); ++i)
            stored.push_back(saved.ReadString("Children", "Item" + std::to_string(i), ""));
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, SortedLines());
        form.reset();
        boxes.clear();
    }
}

// A quit the system asks for (SIGTERM, SIGHUP) while a chart INI cannot be read, or the disk
// takes no more bytes: no box, the program ends at once, and every file it can write is
// written with the clean-exit mark. The next start tells once what could not be saved.
TEST_F(SessionFaultsTest, ASignalQuitsWithoutABoxWhateverCannotBeSaved)
{
    struct Case {
        const char *name;
        int signal;
        bool fullDisk;
    };
    for (const Case &c : {Case{"unreadable chart INI, SIGTERM", SIGTERM, false},
                          Case{"unreadable chart INI, SIGHUP", SIGHUP, false},
                          Case{"full disk, SIGTERM", SIGTERM, true}}) {
        SCOPED_TRACE(c.name);
        Restart(ThreeCharts());
        ASSERT_EQ(OpenTitles(), SortedLines());
        TMDIChild *failing =
            qobject_cast<TMDIChild *>(form->MdiArea->subWindowList().front()->widget());
        ASSERT_NE(failing, nullptr);
        const std::string unreadable = failing->ChartFilePath(failing->SymbolFile, "");
        AtomicWriteFile(unreadable, "[" + failing->IniSection + "]\r\nMACD=1\r\n");
        const Files before = Snapshot();
        if (c.fullDisk)
            SetAtomicWriteFailureForTesting(3);
        else
            SetFileOpenFailureForTesting(
                [&](const std::string &path) { return SameText(path, unreadable) ? EACCES : 0; });
        boxes.clear();
        InstallQuitRequests([main = form.get()] { main->FileExit1Execute(); });
        ASSERT_EQ(::raise(c.signal), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 60000));
        RemoveQuitRequests();
        for (const MessageBoxRequest &b : boxes)
            ADD_FAILURE() << "a box was shown: " << b.text;
        const std::string settings = form->SettingsIniPath();
        form.reset();
        SetFileOpenFailureForTesting({});
        SetAtomicWriteFailureForTesting(-1);
        SetBoxesWait(true);
        if (c.fullDisk) {
            EXPECT_EQ(Snapshot(), before);
            continue;
        }
        std::string unchanged;
        ReadWholeFile(unreadable, unchanged);
        EXPECT_EQ(unchanged, before.at(ExtractFileName(unreadable)));
        TIniFile saved(settings);
        EXPECT_TRUE(saved.ReadBool("Params", "ExitOK", false));
        EXPECT_EQ(saved.ReadInteger("Children", "Count", 0), 3);
        Restart("", false);
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [&](const MessageBoxRequest &b) {
                                    return b.text.find("could not be saved") != std::string::npos &&
                                           b.text.find(unreadable) != std::string::npos;
                                }),
                  1);
        EXPECT_FALSE(Told(kKilledWarning));
        boxes.clear();
        Trigger("FileExitItem");
        Restart("", false);
        EXPECT_FALSE(Told("could not be saved"));
        form.reset();
    }
}

// A kill after any one write of the exit: the next start reopens every chart, or warns that
// the last run did not end cleanly.
TEST_F(SessionFaultsTest, AKillAfterAnyWriteOfTheExitLosesNoChartUnwarned)
{
    Restart(ThreeCharts());
    ASSERT_EQ(OpenTitles(), SortedLines());
    KillAtEveryReplaceOfTheExit([] {});
}

// A kill at any replace of the Exit of a named portfolio: the next start opens that portfolio,
// its charts or the warning, and every section of every file is whole, the portfolio list
// among them.
TEST_F(SessionFaultsTest, AKillDuringTheExitOfAPortfolioKeepsThePortfolio)
{
    // The sample list as the portfolio's item list, and its settings with three charts.
    for (const auto &e : fs::directory_iterator(ProgramFolder())) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(" list.txt"))
            fs::copy_file(e.path(),
                          ProgramFolder() + name.substr(0, name.size() - 8) + "Metals.txt");
    }
    AtomicWriteFile(ProgramFile("ZV175.INI"),
                    "[CkUpdate]\r\nAutoUpdateCheck=0\r\n[TMainForm]\r\nLeft=20\r\nTop=30\r\n"
                    "Width=700\r\nHeight=500\r\nShowCmd=1\r\n[Fonts]\r\nFont=Sans,11\r\n"
                    "[OvcMenuMRU2]\r\nCount=2\r\nItem0=Metals\r\nItem1=Grains\r\n");
    AtomicWriteFile(ProgramFile("Metals.ini"),
                    "[Params]\r\nDataType=0\r\nMaxP=77\r\nSingleChart=0\r\nDir=" VARNAK_BIN_DIR
                    "/Data/\r\n" +
                        ThreeCharts());
    Restart("", false);
    ASSERT_EQ(form->PortfolioName, "Metals");
    ASSERT_EQ(OpenTitles(), SortedLines());
    KillAtEveryReplaceOfTheExit([this] {
        EXPECT_EQ(form->PortfolioName, "Metals");
        EXPECT_EQ(form->OvcMenuMRU2->Items(), (std::vector<std::string>{"Metals", "Grains"}));
    });
}

// A data folder of more than 300 bytes: its item list file gets a name a folder takes, and the
// next start has the item box and the charts, a study switched on included. A list file under
// a name that fits stays as it was named.
TEST_F(SessionFaultsTest, ALongDataFolderKeepsItsItemListAndItsCharts)
{
    const std::string folder =
        ProgramFolder() + std::string(150, 'd') + "/" + std::string(150, 'e') + "/";
    fs::create_directories(folder);
    for (const auto &e : fs::directory_iterator(VARNAK_BIN_DIR "/Data"))
        if (e.is_regular_file())
            fs::copy_file(e.path(), folder + e.path().filename().string());
    AtomicWriteFile(ProgramFile("ZV175.INI"),
                    "[Params]\r\nDataType=0\r\nSingleChart=0\r\nDir=" + folder +
                        "\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
    Restart("", false);
    ASSERT_EQ(DataFolder, folder);
    // The items picked, and their charts opened from the item box.
    for (const std::string &l : lines)
        form->ComboBox1->addItem(QString::fromStdString(l));
    for (int i = 0; i < 3; ++i) {
        form->ComboBox1->setCurrentIndex(i);
        form->ComboBox1Click();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(OpenTitles(), SortedLines());
    for (const auto &b : boxes)
        ADD_FAILURE() << b.text;
    const std::string studied = form->MdiArea->activeSubWindow()->windowTitle().toStdString();
    Trigger("CCI1");
    Trigger("FileExitItem");
    ASSERT_FALSE(form->isVisible());
    EXPECT_EQ(Questions(), 0);
    const std::string listName = form->ListFileName(folder);
    EXPECT_LE(listName.size(), 255u);
    EXPECT_TRUE(FileExists(ProgramFile(listName)));

    Restart("", false);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(form->ComboBox1->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form->ComboBox1->itemText(i).toStdString(), lines[size_t(i)]);
    EXPECT_EQ(OpenTitles(), SortedLines());
    for (QMdiSubWindow *w : form->MdiArea->subWindowList()) {
        if (auto *chart = qobject_cast<TMDIChild *>(w->widget())) {
            EXPECT_EQ(chart->CCIOn, w->windowTitle().toStdString() == studied)
                << w->windowTitle().toStdString();
        }
    }
    // Two folders that begin alike past the limit keep two lists; a short folder keeps its
    // name of old.
    EXPECT_NE(form->ListFileName(folder + "a/"), form->ListFileName(folder + "b/"));
    EXPECT_LE(form->ListFileName(folder + "a/").size(), 255u);
    EXPECT_EQ(form->ListFileName("/prices/daily/"), " prices daily  list.txt");
}

// A program folder that cannot be written (read-only, or not the user's): the stored settings
// and charts still load; the first write refused says so once, naming the folder, and from
// then on charts close and the program quits without another box, every file as it was.
TEST_F(SessionFaultsTest, AFolderThatCannotBeWrittenIsToldOnceAndTheProgramQuits)
{
    AtomicWriteFile(
        ProgramFile("ZV175.INI"),
        "[Params]\r\nExitOK=1\r\nDataType=0\r\nMaxP=77\r\nSingleChart=0\r\nDir=" VARNAK_BIN_DIR
        "/Data/\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n" +
            ThreeCharts());
    const Files before = Snapshot();
    std::string folder = ProgramFolder();
    folder.pop_back();
    const std::string told = "The folder " + folder + " cannot be written";
    // The refusal first met at the Exit, or at the close button of one chart.
    for (const int closedFirst : {0, 2}) {
        SCOPED_TRACE(std::to_string(closedFirst) + " charts closed before the Exit");
        Restore(before);
        SetReadOnlyFolderForTesting(ProgramFolder());
        boxes.clear();
        Restart("", false);
        EXPECT_EQ(MaxP, 77);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(form->HandledMessages(), std::vector<unsigned>{WM_APP + 2});
        EXPECT_EQ(OpenTitles(), SortedLines());

        answers["Confirm"] = IDNO;
        for (int k = 0; k < closedFirst; ++k) {
            QMdiSubWindow *chart = form->MdiArea->subWindowList().front();
            chart->close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(chart->isHidden());
            EXPECT_EQ(OpenTitles().size(), size_t(2 - k));
            EXPECT_EQ(boxes.size(), 1u);
        }
        Trigger("FileExitItem");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(Told(told)) << boxes.front().text;
        EXPECT_EQ(Questions(), 0);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(OpenTitles().empty());
        form.reset();
        EXPECT_EQ(Snapshot(), before);
        SetReadOnlyFolderForTesting("");
    }
}

} // namespace

namespace
{
using ChartNameTest = fixture::MainWindowTest;

// A record and symbol in Latin-1 bytes: the chart's settings go to the file of the symbol's
// own bytes and come back when the chart opens again.
TEST_F(ChartNameTest, ALatin1SymbolKeepsItsChartSettings)
{
    const std::string line = fixture::Line("G\xF6ld", "G\xC7");
    TMDIChild *chart = Open(line);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->SymbolFile, "G\xC7");
    ASSERT_FALSE(chart->CCIOn);
    Trigger("CCI1");
    ASSERT_TRUE(chart->CCIOn);
    chart->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(TIniFile(ProgramFile("G\xC7.INI")).ReadBool("G\xF6ld", "CCI", false));
    std::vector<std::string> inis;
    for (const auto &e : fs::directory_iterator(ProgramFolder()))
        if (e.path().extension() == ".INI")
            inis.push_back(e.path().filename().string());
    std::sort(inis.begin(), inis.end());
    EXPECT_EQ(inis, (std::vector<std::string>{"G\xC7.INI", "ZV175.INI"}));

    chart = Open(line);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->CCIOn);
    chart->parentWidget()->close();
    QCoreApplication::processEvents();
    // The temporary folder's own removal goes by text names and would miss these.
    for (const std::string &name : inis)
        DeleteFile(ProgramFile(name));
}
} // namespace
