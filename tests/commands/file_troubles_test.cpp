// Every file the program reads and writes, met in each state that a reader cannot take as it
// is: no right to read it, a pipe, a folder, a link to nothing, a link into a folder that is not
// there, a good link, a last line cut short, NUL bytes after its end, a NUL byte inside, a byte
// no text holds in a key line or in a section header, a last line without its line end (a cut,
// as every line the program writes has its end), a cut after a key's '=', zeroed bytes ending
// inside a section header, a header's '[' turned into a letter. Each goes through the real start
// (or opening) that reads it and the real command that writes it: the file is named in one box
// (none for a good link; a chart file that cannot be read at its opening and again at the Exit's
// question), with what a lost session or portfolio list costs, nothing waits on it, and
// afterwards it is as it was, or kept aside as found, or for a link, the link stays and its file
// is written. Every key that was not damaged is read and written back in its own section.
#include "chart/TMDIChild.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"
#include "tests/support/main_window_fixture.h"
#include "ui/mru.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The files of the table, each known by the program's name for it.
enum class Target {
    DefaultSettings,   // ZV175.INI
    PortfolioSettings, // <portfolio>.ini
    ListFile,          // the item list file of the data folder
    PortfolioList,     // ZV175.INI while a named portfolio is open: the store of the list
    PeriodFreeIni,     // the daily chart's INI
    PerPeriodIni,      // the weekly chart's own INI
    FormStateStore,    // the daily chart's placement store
    Template,          // template.INI
};

enum class State {
    NoReadRight,
    Pipe,
    Folder,
    LinkToNothing,
    LinkIntoMissingFolder,
    GoodLink,
    CutLastLine,
    NulTail,
    NulInside,
    KeyLineByte,
    HeaderLineByte,
    UnendedLastLine,
    CutInValue,
    ZeroedIntoHeader,
    LetterForBracket,
};

const char *Name(State s)
{
    switch (s) {
    case State::NoReadRight:
        return "no right to read it";
    case State::Pipe:
        return "a pipe";
    case State::Folder:
        return "a folder";
    case State::LinkToNothing:
        return "a link to nothing";
    case State::LinkIntoMissingFolder:
        return "a link into a folder that is not there";
    case State::GoodLink:
        return "a good link";
    case State::CutLastLine:
        return "its last line cut";
    case State::NulTail:
        return "NUL bytes after its end";
    case State::NulInside:
        return "a NUL byte inside";
    case State::KeyLineByte:
        return "a control byte in a key line";
    case State::HeaderLineByte:
        return "a NUL byte in a section header";
    case State::UnendedLastLine:
        return "a whole last line without its line end";
    case State::CutInValue:
        return "cut after a key's '='";
    case State::ZeroedIntoHeader:
        return "8 zeroed bytes ending inside a section header";
    case State::LetterForBracket:
        return "a section header's '[' turned into 'Z'";
    }
    return "";
}

using Files = std::map<std::string, std::string>;

// What stands under a name: its kind, the link's text, the bytes of a file.
std::string Standing(const std::string &path)
{
    struct stat st {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        return "link to " + fs::read_symlink(path, ec).string();
    }
    if (S_ISFIFO(st.st_mode))
        return "pipe " + std::to_string(st.st_ino);
    if (S_ISDIR(st.st_mode))
        return "folder " + std::to_string(st.st_ino);
    std::string bytes;
    ReadWholeFile(path, bytes);
    return "file " + bytes;
}

struct FileTroublesTest : fixture::MainWindowTest, ::testing::WithParamInterface<Target> {
    std::vector<std::string> lines;
    Files base; // every file of the session to start from
    std::string target, listFile;
    // The section whose header line is damaged, and the key whose line is.
    std::string section, key;
    bool portfolio = false;

    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            // Quit without what could not be saved; every other box is acknowledged.
            return r.caption == "Confirm" ? int(IDYES) : int(IDOK);
        });
        CopyProgramLibraries();
        portfolio = GetParam() == Target::PortfolioSettings || GetParam() == Target::PortfolioList;
        const std::string settings = portfolio ? "Metals.ini" : "ZV175.INI";
        // The sample items listed once; the first two as a daily and a weekly chart. The
        // fixture's window goes first: it keeps its portfolio list as it goes.
        form.reset();
        WriteSettings(settings, "");
        Restart();
        for (const MessageBoxRequest &b : boxes)
            ADD_FAILURE() << b.text;
        lines = form->ItemList->Lines();
        ASSERT_GE(lines.size(), 2u);
        lines.resize(2);
        listFile = form->ListFileName(DataFolder);
        form.reset();
        TStringList list;
        for (const std::string &l : lines)
            list.Add(l);
        list.SaveToFile(ProgramFile(listFile));
        WriteSettings(settings, "[Children]\r\nCount=2\r\nItem0=" + lines[0] +
                                    "\r\nPer0=~D\r\nItem1=" + lines[1] + "\r\nPer1=~W\r\n");
        // A first session saves the charts (a study on), their placements and a template.
        Restart();
        ASSERT_EQ(form->MDIChildCount(), 2);
        Trigger("CCI1");
        Trigger("SaveTemplate1");
        TMDIChild *daily = Chart(lines[0]), *weekly = Chart(lines[1]);
        ASSERT_TRUE(daily && weekly);
        const std::string periodFree = daily->ChartFilePath(daily->SymbolFile, "");
        const std::string perPeriod =
            weekly->ChartFilePath(weekly->SymbolFile, weekly->PeriodSuffix);
        const std::string formState = daily->FormStateFile;
        const std::string templateIni = daily->ChartFilePath("template", "");
        const std::string dailySection = daily->IniSection, weeklySection = weekly->IniSection,
                          formStateSection = daily->FormStateSection;
        Trigger("FileExitItem");
        ASSERT_FALSE(form->isVisible());
        form.reset();
        switch (GetParam()) {
        case Target::DefaultSettings:
            target = ProgramFile("ZV175.INI");
            section = "Children";
            key = "MaxP";
            break;
        case Target::PortfolioSettings:
            target = ProgramFile("Metals.ini");
            section = "Children";
            key = "MaxP";
            break;
        case Target::ListFile:
            target = ProgramFile(listFile);
            break;
        case Target::PortfolioList:
            target = ProgramFile("ZV175.INI");
            section = "OvcMenuMRU2";
            key = "Width";
            break;
        case Target::PeriodFreeIni:
            target = periodFree;
            section = dailySection;
            key = "LogScale";
            break;
        case Target::PerPeriodIni:
            target = perPeriod;
            section = weeklySection;
            key = "LogScale";
            break;
        case Target::FormStateStore:
            target = formState;
            section = formStateSection;
            key = "Width";
            break;
        case Target::Template:
            target = templateIni;
            section = "template";
            key = "LogScale";
            break;
        }
        base = Snapshot();
        ASSERT_TRUE(base.count(ExtractFileName(target))) << target;
        if (GetParam() == Target::PortfolioList) {
            ASSERT_NE(base[ExtractFileName(target)].find("Item0=Metals"), std::string::npos);
        }
        boxes.clear();
    }
    void TearDown() override
    {
        SetFileOpenFailureForTesting({});
        fixture::MainWindowTest::TearDown();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }

    void WriteSettings(const std::string &name, const std::string &children)
    {
        const std::string params = "[Params]\r\nDataType=0\r\nMaxP=77\r\nSingleChart=0\r\nDir=" +
                                   std::string(VARNAK_BIN_DIR) + "/Data/\r\n" + children;
        if (name == "ZV175.INI") {
            AtomicWriteFile(ProgramFile(name), params + "[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
            return;
        }
        AtomicWriteFile(ProgramFile("ZV175.INI"), "[CkUpdate]\r\nAutoUpdateCheck=0\r\n"
                                                  "[OvcMenuMRU2]\r\nCount=1\r\nItem0=Metals\r\n");
        AtomicWriteFile(ProgramFile(name), params);
    }
    void Restart()
    {
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    TMDIChild *Chart(const std::string &line) const
    {
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            if (!w->isHidden() && w->windowTitle().toStdString() == line)
                return qobject_cast<TMDIChild *>(w->widget());
        return nullptr;
    }
    // Every regular file of the program folder but the libraries.
    Files Snapshot() const
    {
        Files files;
        for (const auto &e : fs::directory_iterator(ProgramFolder())) {
            const std::string name = e.path().filename().string();
            if (!fs::is_regular_file(fs::symlink_status(e.path())) || name.ends_with(".so"))
                continue;
            ReadWholeFile(e.path().string(), files[name]);
        }
        return files;
    }
    // The program folder holds the session of `base` alone again.
    void Reset()
    {
        for (const auto &e : fs::directory_iterator(ProgramFolder()))
            if (!e.path().filename().string().ends_with(".so"))
                fs::remove_all(e.path());
        for (const auto &[name, content] : base)
            AtomicWriteFile(ProgramFolder() + name, content);
    }
    int BoxesNaming(const std::string &path) const
    {
        return int(std::count_if(boxes.begin(), boxes.end(), [&](const MessageBoxRequest &b) {
            return b.text.find(path) != std::string::npos;
        }));
    }
    bool ChartFile() const
    {
        return GetParam() == Target::PeriodFreeIni || GetParam() == Target::PerPeriodIni ||
               GetParam() == Target::FormStateStore;
    }
    bool Settings() const
    {
        return GetParam() == Target::DefaultSettings || GetParam() == Target::PortfolioSettings ||
               GetParam() == Target::PortfolioList;
    }
    // The command that writes the target, through the window.
    void Write()
    {
        if (GetParam() == Target::Template) {
            form->MdiArea->setActiveSubWindow(
                qobject_cast<QMdiSubWindow *>(Chart(lines[0])->parentWidget()));
            QCoreApplication::processEvents();
            Trigger("SaveTemplate1");
        }
        Trigger("FileExitItem");
        EXPECT_FALSE(form->isVisible());
        form.reset();
    }
};

// Every key of `before` stands in its own section of `after`, but the key `lostKey` of the
// section `lostSection` and the section itself; no key of that section is in another section of
// the file that did not hold it before.
void ExpectKeysWhereTheyStood(const std::string &before, const std::string &after,
                              const std::string &lostSection, const std::string &lostKey)
{
    IniDocument old, now;
    old.Parse(before);
    now.Parse(after);
    for (const std::string &s : old.SectionNames()) {
        if (SameText(s, lostSection))
            continue;
        for (const std::string &k : old.KeyNames(s))
            if (!SameText(k, lostKey)) {
                EXPECT_TRUE(now.FindEntry(s, k)) << "[" << s << "] " << k << " is gone";
            }
    }
    if (lostSection.empty())
        return;
    for (const std::string &k : old.KeyNames(lostSection))
        for (const std::string &s : now.SectionNames())
            if (!SameText(s, lostSection) && old.FindSection(s) && now.FindEntry(s, k) &&
                !old.FindEntry(s, k))
                ADD_FAILURE() << k << " of [" << lostSection << "] went into [" << s << "]";
}

// Where the header of the section stands in the bytes of a file; npos when it does not.
size_t HeaderAt(const std::string &bytes, const std::string &section)
{
    const std::string header = "[" + section + "]";
    if (bytes.starts_with(header))
        return 0;
    const size_t after = bytes.find("\n" + header);
    return after == std::string::npos ? after : after + 1;
}

// The key of the line before the one at `at`; empty for the first line.
std::string KeyBefore(const std::string &bytes, size_t at)
{
    if (at < 2)
        return {};
    const size_t end = bytes.find_last_not_of("\r\n", at - 1);
    const size_t start = bytes.find_last_of("\r\n", end);
    const std::string line = bytes.substr(start == std::string::npos ? 0 : start + 1,
                                          end - (start == std::string::npos ? 0 : start + 1) + 1);
    return line.substr(0, line.find('='));
}

// Puts the file into the state; `found` becomes what stands under its name then. `section` is
// the section whose header a damaged header hits, `key` the key line a stray byte hits.
void MakeState(State state, const std::string &path, const std::string &section,
               const std::string &key, std::string &found)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    const std::string folder = ExtractFilePath(path);
    switch (state) {
    case State::NoReadRight: {
        // The file as another user's, mode 000: the open of this very file is refused.
        struct stat st {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        const ino_t inode = st.st_ino;
        found = Standing(path);
        SetFileOpenFailureForTesting([inode](const std::string &p) {
            struct stat now {
            };
            return ::stat(p.c_str(), &now) == 0 && now.st_ino == inode ? EACCES : 0;
        });
        return;
    }
    case State::Pipe:
        fs::remove(path);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case State::Folder:
        fs::remove(path);
        fs::create_directory(path);
        AtomicWriteFile(path + "/inside.txt", "kept");
        break;
    case State::LinkToNothing:
        fs::remove(path);
        fs::create_directory(folder + "drive");
        fs::create_symlink("drive/" + ExtractFileName(path), path);
        break;
    case State::LinkIntoMissingFolder:
        fs::remove(path);
        fs::create_symlink(folder + "away/" + ExtractFileName(path), path);
        break;
    case State::GoodLink:
        fs::create_directory(folder + "drive");
        fs::rename(path, folder + "drive/" + ExtractFileName(path));
        fs::create_symlink("drive/" + ExtractFileName(path), path);
        break;
    case State::CutLastLine:
        AtomicWriteFile(path, bytes + "[Chil");
        break;
    case State::NulTail:
        AtomicWriteFile(path, bytes + std::string(4096, '\0'));
        break;
    case State::NulInside: {
        const size_t first = bytes.find('\n') + 1;
        AtomicWriteFile(path,
                        bytes.substr(0, first) + std::string("x\0y\r\n", 5) + bytes.substr(first));
        break;
    }
    case State::KeyLineByte: {
        const size_t at = bytes.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        bytes.insert(at + key.size() + 2, "\x01");
        AtomicWriteFile(path, bytes);
        break;
    }
    case State::HeaderLineByte: {
        const std::string header = "[" + section + "]";
        const size_t after = bytes.find("\n" + header);
        ASSERT_TRUE(bytes.starts_with(header) || after != std::string::npos) << section;
        const size_t at = bytes.starts_with(header) ? 0 : after + 1;
        bytes.insert(at + 1, 1, '\0');
        AtomicWriteFile(path, bytes);
        break;
    }
    case State::CutInValue: {
        const size_t at = bytes.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        AtomicWriteFile(path, bytes.substr(0, at + key.size() + 2));
        break;
    }
    case State::ZeroedIntoHeader:
    case State::LetterForBracket: {
        const size_t at = HeaderAt(bytes, section);
        ASSERT_NE(at, std::string::npos) << section;
        if (state == State::LetterForBracket) {
            bytes[at] = 'Z';
        } else {
            const size_t from = at + 3 >= 8 ? at + 3 - 8 : 0;
            std::fill(bytes.begin() + long(from), bytes.begin() + long(at + 3), '\0');
        }
        AtomicWriteFile(path, bytes);
        break;
    }
    case State::UnendedLastLine:
        while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n'))
            bytes.pop_back();
        AtomicWriteFile(path, bytes);
        break;
    }
    found = Standing(path);
}

TEST_P(FileTroublesTest, IsToldOnceAndLeftAsItWasOrKeptAside)
{
    const State states[] = {State::NoReadRight,
                            State::Pipe,
                            State::Folder,
                            State::LinkToNothing,
                            State::LinkIntoMissingFolder,
                            State::GoodLink,
                            State::CutLastLine,
                            State::NulTail,
                            State::NulInside,
                            State::KeyLineByte,
                            State::HeaderLineByte,
                            State::UnendedLastLine,
                            State::CutInValue,
                            State::ZeroedIntoHeader,
                            State::LetterForBracket};
    const std::string folder = ExtractFilePath(target);
    const std::string name = ExtractFileName(target);
    for (const State state : states) {
        // The item list has no sections, and its lines no keys.
        if (GetParam() == Target::ListFile &&
            (state == State::KeyLineByte || state == State::HeaderLineByte ||
             state == State::UnendedLastLine || state == State::CutInValue ||
             state == State::ZeroedIntoHeader || state == State::LetterForBracket))
            continue;
        SCOPED_TRACE(Name(state));
        Reset();
        std::string found;
        MakeState(state, target, section, key, found);
        ASSERT_FALSE(HasFatalFailure());
        const std::string drive = folder + "drive/" + name;
        const std::string before = Standing(drive);
        struct stat st {
        };
        // A replace makes a new file: its number may be the old one's again, its time is not.
        auto stamp = [&] {
            return ::stat(drive.c_str(), &st) == 0
                       ? std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                             std::to_string(st.st_mtim.tv_nsec)
                       : std::string();
        };
        const std::string driveStamp = stamp();
        boxes.clear();
        alarm(300); // a read that waits on the file ends the test
        Restart();
        const bool headerDamaged = state == State::HeaderLineByte ||
                                   state == State::ZeroedIntoHeader ||
                                   state == State::LetterForBracket;
        // Every line the program writes has its end: a last line without one is a cut.
        const bool damaged = state == State::CutLastLine || state == State::NulTail ||
                             state == State::NulInside || state == State::KeyLineByte ||
                             headerDamaged || state == State::UnendedLastLine ||
                             state == State::CutInValue;
        const bool unreadable =
            state == State::NoReadRight || state == State::Pipe || state == State::Folder;
        // A cut takes every section after it.
        const std::string &was = base[name];
        const bool cutAway =
            state == State::CutInValue && HeaderAt(was, section) > was.find("\n" + key + "=");
        // Without its settings the start is a first run; without its item list no chart is
        // listed to reopen. Damaged, each keeps what is whole: the whole session here, but
        // where the section of the session's charts, or of the portfolio list, is what was
        // damaged or cut away.
        // The portfolio list's one entry is the last line of the store.
        const bool lastEntryLost =
            GetParam() == Target::PortfolioList && state == State::UnendedLastLine;
        const bool sessionLost = ((Settings() || GetParam() == Target::ListFile) && !damaged &&
                                  state != State::GoodLink) ||
                                 (Settings() && (headerDamaged || cutAway)) || lastEntryLost;
        EXPECT_EQ(form->MDIChildCount(), sessionLost ? 0 : 2);
        Write();
        alarm(0);
        SetFileOpenFailureForTesting({});
        // A link to nothing is a missing file: the list file's absence is told as for one.
        int expected = 1;
        if (state == State::GoodLink)
            expected = 0;
        // A chart file is told as the chart opens, and the Exit still asks about it.
        if (unreadable && ChartFile())
            expected = 2;
        if (state == State::LinkToNothing)
            expected = GetParam() == Target::ListFile ? 1 : 0;
        EXPECT_EQ(BoxesNaming(target), expected);
        // The chart file is told as the chart opens, with the reason; the Exit still asks.
        if (unreadable && ChartFile()) {
            std::vector<std::string> told;
            for (const MessageBoxRequest &b : boxes)
                if (b.text.find(target) != std::string::npos)
                    told.push_back(b.text);
            ASSERT_EQ(told.size(), 2u);
            EXPECT_EQ(told[0].find("The chart file " + target + " cannot be read: it "), 0u)
                << told[0];
            EXPECT_NE(told[1].find("Unable to read " + target), std::string::npos) << told[1];
        }
        for (const MessageBoxRequest &b : boxes) {
            if (b.text.find(target) == std::string::npos)
                continue;
            if (BoxesNaming(target) != expected)
                ADD_FAILURE() << "told: " << b.text;
            // The section left out is named with its header.
            if (state == State::HeaderLineByte) {
                EXPECT_NE(b.text.find("the section [" + section + "] are left out"),
                          std::string::npos)
                    << b.text;
            }
            // And what that costs: the charts of the last session, the portfolio in use.
            if (Settings() && (headerDamaged || cutAway || lastEntryLost)) {
                const std::string cost = GetParam() == Target::PortfolioList
                                             ? (cutAway         ? "the portfolio list is lost"
                                                : lastEntryLost ? "The portfolio in use is dropped"
                                                                : "The portfolio Metals is dropped")
                                             : "The charts of the last session will not reopen";
                EXPECT_NE(b.text.find(cost), std::string::npos) << b.text;
            }
        }
        if (unreadable && Settings()) {
            // The settings start without it: it is moved aside as it was.
            EXPECT_EQ(Standing(target + ".bad"), found);
        } else if (unreadable) {
            EXPECT_EQ(Standing(target), found);
        } else if (damaged) {
            // The copy as found is kept; the file itself is whole again, and holds every key
            // that was not damaged where it stood.
            EXPECT_EQ(Standing(target + ".bad"), found);
            EXPECT_EQ(Standing(target + ".bad2"), "nothing");
            TextDamage damage;
            std::string now;
            ReadWholeFile(target, now);
            WholeText(now, damage,
                      GetParam() == Target::ListFile ? TextKind::ItemList : TextKind::Ini);
            EXPECT_FALSE(damage.Any()) << now;
            if (GetParam() != Target::ListFile) {
                // What stood before a cut, and what was not damaged.
                const size_t cut =
                    state == State::CutInValue ? was.find("\n" + key + "=") + 1 : std::string::npos;
                const size_t header = HeaderAt(was, section);
                std::string lostKey = state == State::KeyLineByte ? key : "";
                if (state == State::ZeroedIntoHeader)
                    lostKey = KeyBefore(was, header);
                if (state == State::UnendedLastLine)
                    lostKey = KeyBefore(was, was.size());
                ExpectKeysWhereTheyStood(was.substr(0, cut), now, headerDamaged ? section : "",
                                         lostKey);
            }
        } else if (state == State::LinkIntoMissingFolder) {
            EXPECT_EQ(Standing(target), found);
            EXPECT_FALSE(fs::exists(folder + "away"));
        } else {
            // The link stays, and the file it leads to is the one written: made, or replaced.
            EXPECT_EQ(Standing(target), found);
            EXPECT_EQ(Standing(drive).substr(0, 5), "file ");
            EXPECT_NE(stamp(), driveStamp) << "not written through the link";
            if (state == State::LinkToNothing) {
                EXPECT_EQ(before, "nothing");
            }
        }
    }
}

// Damage that leaves exactly the bytes of an earlier one is told again when the program saved
// the file whole in between: the settings through the start, the template through Get Template,
// which refuses it and leaves the chart as it is. Each time the box says what it costs, and the
// file as found is kept beside the earlier copy (the template's by the Save Template that
// writes it whole).
using SameDamageTest = FileTroublesTest;

TEST_P(SameDamageTest, IsToldAgainAfterAWholeSave)
{
    const bool settings = GetParam() == Target::DefaultSettings;
    std::string found;
    MakeState(settings ? State::ZeroedIntoHeader : State::CutInValue, target, section, key, found);
    ASSERT_FALSE(HasFatalFailure());
    for (const std::string copy : {".bad", ".bad2"}) {
        SCOPED_TRACE(copy);
        boxes.clear();
        Restart();
        QPointer<TMDIChild> daily;
        if (!settings) {
            // The template refused for the daily chart: told, and the chart left as it is.
            ASSERT_EQ(form->MDIChildCount(), 2);
            daily = Chart(lines[0]);
            form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(daily->parentWidget()));
            QCoreApplication::processEvents();
            Trigger("GetTemplate1");
            EXPECT_EQ(Chart(lines[0]), daily.data());
        } else {
            EXPECT_EQ(form->MDIChildCount(), 0);
        }
        ASSERT_EQ(BoxesNaming(target), 1);
        for (const MessageBoxRequest &b : boxes)
            if (b.text.find(target) != std::string::npos) {
                EXPECT_NE(b.text.find(settings ? "The charts of the last session will not reopen."
                                               : "is cut short"),
                          std::string::npos)
                    << b.text;
                EXPECT_NE(b.text.find(settings ? "kept as " + target + copy + "."
                                               : "The chart is left as it is."),
                          std::string::npos)
                    << b.text;
            }
        EXPECT_EQ(Standing(target + copy), settings ? found : "nothing");
        // The Exit writes the settings whole (the template with the next Save Template), and
        // no key of the section lost lands in another.
        Write();
        EXPECT_EQ(Standing(target + copy), found);
        std::string now;
        ReadWholeFile(target, now);
        TextDamage damage;
        WholeText(now, damage);
        EXPECT_FALSE(damage.Any()) << now;
        if (settings) {
            IniDocument doc;
            doc.Parse(now);
            for (const std::string &s : doc.SectionNames())
                for (const char *k : {"Item0", "Per0", "Item1", "Per1"})
                    EXPECT_FALSE(doc.FindEntry(s, k)) << k << " went into [" << s << "]";
        }
        // Then the same crash again, the same bytes.
        AtomicWriteFile(target, found.substr(5));
    }
    EXPECT_EQ(Standing(target + ".bad3"), "nothing");
}

// A settings file cut inside the list of the session's charts, the way a crash cuts a file:
// the charts whose keys went with the cut do not reopen, and the box says how many of the
// session's charts those are, and which, by their place from the front and by what is left of
// the name the cut went through. The charts whose keys are whole reopen.
using ChildrenCutTest = FileTroublesTest;

TEST_P(ChildrenCutTest, TheBoxNamesTheChartsThatWillNotReopen)
{
    // Three charts stored: the second item, and the first in two periods, the daily in front.
    std::string &settings = base[ExtractFileName(target)];
    const size_t header = HeaderAt(settings, "Children");
    ASSERT_NE(header, std::string::npos);
    const size_t next = settings.find("\n[", header);
    const std::string children = "[Children]\r\nCount=3\r\nItem2=" + lines[0] +
                                 "\r\nPer2=~W\r\nItem1=" + lines[1] +
                                 "\r\nPer1=~D\r\nItem0=" + lines[0] + "\r\nPer0=~D\r\n";
    settings = settings.substr(0, header) + children +
               (next == std::string::npos ? "" : settings.substr(next + 1));
    const std::string stored = settings;
    const auto at = [&](const std::string &key, size_t into) {
        return stored.find("\n" + key + "=", header) + 1 + key.size() + 1 + into;
    };
    struct Case {
        const char *what;
        size_t cut;
        int reopened;
        std::string told; // empty: no box names the file
    } const cases[] = {
        {"inside the second chart's name", at("Item1", 5), 1,
         "2 of the 3 charts of the last session will not reopen: the chart in front and chart 2 "
         "from the front (its name cut short: \"" +
             TrimRight(lines[1].substr(0, 5)) + "...\")"},
        {"right after the front chart's '='", at("Item0", 0), 2,
         "1 of the 3 charts of the last session will not reopen: the chart in front (its name "
         "is cut away)"},
        {"inside the front chart's name", at("Item0", 3), 2,
         "1 of the 3 charts of the last session will not reopen: the chart in front (its name "
         "cut short: \"" +
             TrimRight(lines[0].substr(0, 3)) + "...\")"},
        {"inside a period, the name before it whole", at("Per1", 1), 2,
         "1 of the 3 charts of the last session will not reopen: the chart in front"},
        {"inside the count", at("Count", 0), 0, "The charts of the last session will not reopen"},
        {"inside the first chart's key", at("Item2", 0) - 3, 0,
         "The 3 charts of the last session will not reopen: the chart in front, chart 2 from the "
         "front and chart 3 from the front"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        AtomicWriteFile(target, stored.substr(0, c.cut));
        boxes.clear();
        Restart();
        EXPECT_EQ(form->MDIChildCount(), c.reopened);
        ASSERT_EQ(BoxesNaming(target), 1);
        for (const MessageBoxRequest &b : boxes)
            if (b.text.find(target) != std::string::npos) {
                // What else the cut cost follows it (the default settings' store has lost its
                // portfolio list with it).
                const size_t at = b.text.find(" " + c.told);
                ASSERT_NE(at, std::string::npos) << b.text;
                const char after = b.text[at + 1 + c.told.size()];
                EXPECT_TRUE(after == '.' || after == ',') << b.text;
            }
        form.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(SettingsOfThePortfolioInUse, ChildrenCutTest,
                         ::testing::Values(Target::DefaultSettings, Target::PortfolioSettings),
                         [](const ::testing::TestParamInfo<Target> &info) {
                             return std::string(info.param == Target::DefaultSettings
                                                    ? "DefaultSettings"
                                                    : "PortfolioSettings");
                         });

std::string TargetName(const ::testing::TestParamInfo<Target> &info)
{
    static const char *const names[] = {"DefaultSettings", "PortfolioSettings", "ListFile",
                                        "PortfolioList",   "PeriodFreeIni",     "PerPeriodIni",
                                        "FormStateStore",  "Template"};
    return names[int(info.param)];
}

// The settings and the template stand for every file.
INSTANTIATE_TEST_SUITE_P(SettingsAndTemplate, SameDamageTest,
                         ::testing::Values(Target::DefaultSettings, Target::Template), TargetName);

INSTANTIATE_TEST_SUITE_P(EveryFile, FileTroublesTest,
                         ::testing::Values(Target::DefaultSettings, Target::PortfolioSettings,
                                           Target::ListFile, Target::PortfolioList,
                                           Target::PeriodFreeIni, Target::PerPeriodIni,
                                           Target::FormStateStore, Target::Template),
                         TargetName);

} // namespace

namespace
{
using ReaderFileTest = fixture::MainWindowTest;

// A pipe where the data folder's QMASTER lies: the reader says there are no records, once, and
// the start adds no second box of its own; nothing waits on the pipe.
TEST_F(ReaderFileTest, APipeAsTheMasterFileIsToldOnce)
{
    form.reset();
    const std::string data = ProgramFile("Data") + "/";
    fs::create_directory(data);
    ASSERT_EQ(mkfifo((data + "QMASTER").c_str(), 0600), 0);
    fs::copy_file(std::string(VARNAK_BIN_DIR) + "/rdqmast.so", ProgramFile("rdqmast.so"));
    for (const char *lib : {"ZarvoDll.so", "tradesys.so"})
        fs::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, ProgramFile(lib));
    AtomicWriteFile(ProgramFile("ZV175.INI"), "[Params]\r\nDataType=0\r\nDir=" + data +
                                                  "\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
    ReaderTable = TReaderTable{};
    boxes.clear();
    alarm(300);
    form = std::make_unique<TMainForm>();
    form->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    alarm(0);
    std::vector<std::string> texts;
    for (const MessageBoxRequest &b : boxes)
        texts.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(texts, std::vector<std::string>{"ERROR: No records found\n" + data});
    form.reset();
    FreeLibrary(ReaderLibrary);
    ReaderLibrary = nullptr;
}
} // namespace

namespace
{
// The charts of the last session, reopened at the start while one chart's INI file is found
// damaged: the box that tells it comes up while the chart's window is made, and, as a modal
// box does, it takes the activation from the main window and gives it back, so that the chart
// in front names itself in the item box meanwhile. Every chart still is the item it was
// reopened for, and writes its changes into its own file.
struct ReopenDamagedChartTest : fixture::MainWindowTest {
    std::vector<std::string> lines;

    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            AsAModalBoxDoes();
            return r.caption == "Confirm" ? int(IDYES) : int(IDOK);
        });
        CopyProgramLibraries();
        Restart("", false);
        lines = form->ItemList->Lines();
        ASSERT_GE(lines.size(), 12u);
        lines.resize(12);
        StoreItemList(lines);
        form.reset();
        boxes.clear();
    }
    void TearDown() override
    {
        fixture::MainWindowTest::TearDown();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }
    // What a modal box does to the main window: the activation goes to the box and comes
    // back, and the area announces its window in front again, which names itself in the item
    // box meanwhile. (On a desktop the new chart's window is not activated before its opening
    // runs: see the desktop test of the same reopening.)
    void AsAModalBoxDoes()
    {
        if (!MainForm || !MainForm->isVisible() || !MainForm->MdiArea)
            return;
        QMdiArea &area = *MainForm->MdiArea;
        QPointer<QMdiSubWindow> front = area.activeSubWindow();
        if (!front)
            return;
        area.setActiveSubWindow(nullptr);
        QCoreApplication::processEvents();
        if (front)
            area.setActiveSubWindow(front);
        QCoreApplication::processEvents();
    }
    void Restart(const std::string &children, bool single)
    {
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        AtomicWriteFile(
            ProgramFile("ZV175.INI"),
            "[Params]\r\nDataType=0\r\nMaxP=77\r\nSingleChart=" + std::string(single ? "1" : "0") +
                "\r\nDir=" VARNAK_BIN_DIR "/Data/\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n" +
                children);
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    int BoxesNaming(const std::string &path) const
    {
        return int(std::count_if(boxes.begin(), boxes.end(), [&](const MessageBoxRequest &b) {
            return b.text.find(path) != std::string::npos;
        }));
    }
    static std::string Section(const std::string &line) { return TrimRight(line.substr(0, 20)); }
    std::string IniOf(size_t k) const
    {
        const std::string symbol = TrimRight(lines[k].substr(21, 6));
        return ProgramFile(symbol + ".INI");
    }
    // A chart file as a session leaves it: its placement and its settings, a study off.
    void WriteChartFile(size_t k) const
    {
        const std::string name = Section(lines[k]);
        AtomicWriteFile(IniOf(k), "[" + name + " FormState]\r\nLeft=" + std::to_string(10 * k) +
                                      "\r\nTop=" + std::to_string(10 * k) +
                                      "\r\nWidth=420\r\nHeight=300\r\nShowCmd=1\r\n\r\n[" + name +
                                      "]\r\nIntraDayTimePeriod=1440\r\nDaily=1\r\nCCI=0\r\n\r\n");
    }
};

TEST_F(ReopenDamagedChartTest, EveryChartStaysItsOwnItemAndWritesItsOwnFile)
{
    alarm(600);
    for (const size_t count : {size_t(1), size_t(3), size_t(12)})
        for (const bool single : {false, true})
            for (const size_t damaged : std::set<size_t>{0, count / 2, count - 1}) {
                SCOPED_TRACE(std::to_string(count) + " charts, single " + (single ? "on" : "off") +
                             ", the damaged one at " + std::to_string(damaged));
                std::string children = "[Children]\r\nCount=" + std::to_string(count) + "\r\n";
                for (size_t k = 0; k < count; ++k) {
                    WriteChartFile(k);
                    children += "Item" + std::to_string(k) + "=" + lines[k] + "\r\nPer" +
                                std::to_string(k) + "=~D\r\n";
                }
                for (size_t k = 0; k < lines.size(); ++k)
                    fs::remove(IniOf(k) + ".bad");
                std::string bytes;
                ReadWholeFile(IniOf(damaged), bytes);
                AtomicWriteFile(IniOf(damaged), bytes + std::string(64, '\0'));
                boxes.clear();
                Restart(children, single);
                EXPECT_EQ(BoxesNaming(IniOf(damaged)), 1);
                // Each window is the chart of its caption; each gets a study.
                const auto windows = form->MdiArea->subWindowList();
                EXPECT_EQ(windows.size(), single ? 1 : qsizetype(count));
                std::set<std::string> changed, items;
                for (QMdiSubWindow *w : windows) {
                    auto *chart = qobject_cast<TMDIChild *>(w->widget());
                    ASSERT_NE(chart, nullptr);
                    const std::string caption = w->windowTitle().toStdString();
                    EXPECT_EQ(chart->ChartName, caption);
                    EXPECT_EQ(chart->IniSection, Section(caption));
                    EXPECT_EQ(chart->SymbolFile, TrimRight(caption.substr(21, 6)));
                    form->MdiArea->setActiveSubWindow(w);
                    QCoreApplication::processEvents();
                    Trigger("CCI1");
                    changed.insert(Section(caption));
                    items.insert(chart->ChartName);
                }
                // Every chart of the session is there once, as its own item; with Single
                // Charts on, the last one reopened stays.
                EXPECT_EQ(items.size(), size_t(windows.size()));
                if (!single) {
                    EXPECT_EQ(items, std::set<std::string>(lines.begin(), lines.begin() + count));
                }
                Trigger("FileExitItem");
                EXPECT_FALSE(form->isVisible());
                form.reset();
                // Every file holds its own chart's sections alone, with its own change.
                for (size_t k = 0; k < count; ++k) {
                    const std::string name = Section(lines[k]);
                    TIniFile ini(IniOf(k));
                    for (const std::string &s : ini.ReadSections())
                        EXPECT_TRUE(s == name || s.starts_with(name + " "))
                            << "[" << s << "] in " << IniOf(k);
                    EXPECT_EQ(ini.ReadInteger(name, "CCI", -1), changed.count(name) ? 1 : 0)
                        << IniOf(k);
                }
            }
    alarm(0);
}
} // namespace
