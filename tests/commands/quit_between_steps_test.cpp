// The desktop's request to quit (SIGTERM, SIGHUP) and the user's Exit while the start or a
// command is in the middle of a step that pumps events: a chart taken away for a new period or a
// template and not yet back, the start between two of the charts it reopens, a long load of the
// start. The quit is answered once the step is over, or a long load has stopped early on it,
// and the session stored is the user's whole session, in order and period. On the sample items
// through the real main window, with the quit requests installed as the program installs them.
#include "chart/TMDIChild.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"
#include "core/text.h"
#include "tests/support/long_load_files.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/window_input.h"
#include "ui/quit_request.h"
#include "ui/statusbar.h"
#include "vendor_files.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char *const kKilledWarning = "This program was not terminated correctly";

// A stored chart: its item line and period code, front first in a list.
using Entry = varnak::test::SessionEntry;
using varnak::test::Session;

// Runs `act` at the n-th time (from 0) a chart window of the main window is shown or hidden.
struct AtChartWindow : QObject {
    QEvent::Type type;
    int n;
    std::function<void()> act;
    int seen = 0;
    AtChartWindow(QEvent::Type t, int at, std::function<void()> a)
        : type(t), n(at), act(std::move(a))
    {
        qApp->installEventFilter(this);
    }
    ~AtChartWindow() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == type && qobject_cast<QMdiSubWindow *>(o) && seen++ == n && act)
            act();
        return false;
    }
};

// The signal comes, and the request it makes is due by the time the running step lets the
// windows take their events next.
void SignalNowDueAtTheNextPump(int signal)
{
    ::raise(signal);
    QCoreApplication::processEvents();
    QThread::msleep(40);
}

struct QuitBetweenSteps : fixture::MainWindowTest {
    std::vector<std::string> lines;
    std::string dataFolder = VARNAK_BIN_DIR "/Data/";
    std::function<void(const MessageBoxRequest &)> atBox;

    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            if (atBox)
                atBox(r);
            return IDOK;
        });
        for (const char *lib : {"rdqmast.so", "ZarvoDll.so", "tradesys.so"})
            fs::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, ProgramFile(lib));
        Restart({});
        lines = form->ItemList->Lines();
        ASSERT_GE(lines.size(), 3u);
        lines.resize(3);
        SaveList(lines);
        form.reset();
        boxes.clear();
    }
    void TearDown() override
    {
        atBox = nullptr;
        fixture::MainWindowTest::TearDown();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }
    void SaveList(const std::vector<std::string> &items)
    {
        TStringList list;
        for (const std::string &l : items)
            list.Add(l);
        list.SaveToFile(ProgramFile(form->ListFileName(dataFolder)));
    }
    static std::string Children(const std::vector<Entry> &entries)
    {
        std::string s = "[Children]\r\nCount=" + std::to_string(entries.size()) + "\r\n";
        for (size_t i = 0; i < entries.size(); ++i)
            s += "Item" + std::to_string(i) + "=" + entries[i].first + "\r\nPer" +
                 std::to_string(i) + "=" + entries[i].second + "\r\n";
        return s;
    }
    // A new main window on the folder with `entries` stored as the last session, the quit
    // requests installed as the program installs them; `beforeShow` runs just before the
    // window shows.
    void Restart(const std::vector<Entry> &entries, bool exitOk = true,
                 const std::function<void()> &beforeShow = {})
    {
        RemoveQuitRequests();
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        AtomicWriteFile(ProgramFile("ZV175.INI"),
                        "[Params]\r\nDataType=0\r\nSingleChart=0\r\nExitOK=" +
                            std::string(exitOk ? "1" : "0") + "\r\nDir=" + dataFolder +
                            "\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n" + Children(entries));
        form = std::make_unique<TMainForm>();
        InstallQuitRequests([main = form.get()] { main->FileExit1Execute(); });
        if (beforeShow)
            beforeShow();
        form->show();
        form->activateWindow();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::vector<Entry> Stored() const
    {
        TIniFile ini(ProgramFile("ZV175.INI"));
        std::vector<Entry> entries;
        const int count = ini.ReadInteger("Children", "Count", 0);
        for (int i = 0; i < count; ++i)
            entries.emplace_back(ini.ReadString("Children", "Item" + std::to_string(i), "?"),
                                 ini.ReadString("Children", "Per" + std::to_string(i), "?"));
        return entries;
    }
    void ExpectQuitWith(const std::vector<Entry> &session)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 60000))
            << "the program did not quit";
        TIniFile ini(ProgramFile("ZV175.INI"));
        EXPECT_TRUE(ini.ReadBool("Params", "ExitOK", false));
        EXPECT_EQ(Stored(), session);
    }
    std::vector<std::string> FrontFirstTitles() const
    {
        std::vector<std::string> titles;
        for (QMdiSubWindow *w : form->MDIChildren())
            if (!w->isHidden())
                titles.push_back(TrimRight(w->windowTitle().toStdString()));
        return titles;
    }
};

TEST_F(QuitBetweenSteps, ASignalAtAnyMomentOfTheStartKeepsEveryStoredChart)
{
    struct Moment {
        const char *name;
        size_t charts;
        int signal;
        // -2: before the window shows; -1: at the box of the unclean end; n: as the n-th chart
        // window shows.
        int at;
    };
    const Moment moments[] = {
        {"before the window shows", 3, SIGTERM, -2},
        {"at the box of the unclean end", 3, SIGTERM, -1},
        {"as the first chart opens", 3, SIGTERM, 0},
        {"between the second and the third", 3, SIGHUP, 1},
        {"as the last chart opens", 3, SIGTERM, 2},
        {"before the window shows", 12, SIGHUP, -2},
        {"as the second chart opens", 12, SIGTERM, 1},
        {"half-way", 12, SIGHUP, 6},
        {"as the last chart opens", 12, SIGTERM, 11},
    };
    for (const Moment &m : moments) {
        SCOPED_TRACE(std::string(m.name) + ", " + std::to_string(m.charts) + " charts");
        const std::vector<Entry> session = Session(lines, m.charts);
        boxes.clear();
        atBox = [&](const MessageBoxRequest &r) {
            if (m.at == -1 && r.text.find(kKilledWarning) != std::string::npos)
                SignalNowDueAtTheNextPump(m.signal);
        };
        AtChartWindow at(QEvent::Show, m.at, [&] { SignalNowDueAtTheNextPump(m.signal); });
        Restart(session, m.at != -1, [&] {
            if (m.at == -2)
                SignalNowDueAtTheNextPump(m.signal);
        });
        ExpectQuitWith(session);
        atBox = nullptr;
    }
}

// A command that takes the front chart away and opens it again (a new period, a template) or
// reloads every chart: a signal while the chart is away is answered once the command is over.
TEST_F(QuitBetweenSteps, ASignalWhileACommandHasItsChartAwayKeepsTheWholeSession)
{
    enum class Command { Period, Template, RefreshAll };
    for (Command command : {Command::Period, Command::Template, Command::RefreshAll}) {
        SCOPED_TRACE(int(command));
        const std::vector<Entry> session = Session(lines, 3);
        Restart(session);
        ASSERT_EQ(FrontFirstTitles().size(), 3u);
        Activate();
        std::vector<Entry> expected = session;
        std::unique_ptr<AtChartWindow> at;
        if (command == Command::RefreshAll) {
            SignalNowDueAtTheNextPump(SIGTERM);
            window_input::Key(form.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        } else {
            at = std::make_unique<AtChartWindow>(QEvent::Hide, 0,
                                                 [] { SignalNowDueAtTheNextPump(SIGTERM); });
            if (command == Command::Period) {
                // The front chart, daily before, goes weekly.
                ASSERT_EQ(session.front().second, "~D");
                expected.front().second = "~W";
                window_input::Key(form.get(), Qt::Key_W, Qt::ShiftModifier);
            } else {
                ASSERT_TRUE(
                    window_input::ChooseFromMenuBar(form->menuBar(), M("SaveTemplate1").Action()));
            }
            EXPECT_EQ(at->seen > 0, true) << "the chart was never away";
        }
        ExpectQuitWith(expected);
    }
}

// The user's Exit while the start reopens its charts, between two of them: the charts not yet
// reopened keep their places.
TEST_F(QuitBetweenSteps, AnExitBetweenTheChartsOfTheStartKeepsTheOnesNotReopened)
{
    const std::vector<Entry> session = Session(lines, 12);
    AtChartWindow at(QEvent::Show, 4, [&] {
        // Comes while the start lets the windows take their events before the next chart.
        QTimer::singleShot(0, form.get(),
                           [this] { window_input::Click(form->Button("ToolButton5")->Button()); });
    });
    Restart(session);
    ExpectQuitWith(session);
}

// The user's Exit by each of its ways at moments spread over the start: as the window manager
// first activates the main window, as the first chart shows and as the last one does; and each
// followed by one more activation of the window, which the window manager may send after the
// Exit has been taken. The program ends every time, with the stored session whole.
TEST_F(QuitBetweenSteps, AnExitAtAnyMomentOfTheStartEndsTheProgramWithTheSessionKept)
{
    enum class Way { Key, Button, CloseBox, Menu };
    const std::pair<Way, const char *> ways[] = {{Way::Key, "Escape"},
                                                 {Way::Button, "the Exit button"},
                                                 {Way::CloseBox, "the frame's close box"},
                                                 {Way::Menu, "File, Exit"}};
    for (size_t charts : {size_t(1), size_t(3)})
        for (const auto &[way, wayName] : ways)
            for (int at : charts == 1 ? std::vector<int>{-1, 0} : std::vector<int>{-1, 0, 2}) {
                SCOPED_TRACE(
                    std::string(wayName) + ", " + std::to_string(charts) + " charts, at " +
                    (at < 0 ? std::string("the activation") : "chart " + std::to_string(at)));
                const std::vector<Entry> session = Session(lines, charts);
                bool asked = false;
                auto exit = [&] {
                    if (asked)
                        return;
                    asked = true;
                    switch (way) {
                    case Way::Key:
                        window_input::Key(form.get(), Qt::Key_Escape);
                        break;
                    case Way::Button:
                        window_input::Click(form->Button("ToolButton5")->Button());
                        break;
                    case Way::CloseBox:
                        window_input::CloseBox(form.get());
                        break;
                    case Way::Menu:
                        window_input::ChooseFromMenuBar(form->menuBar(),
                                                        M("FileExitItem").Action());
                        break;
                    }
                    // The window manager's activation of the window, late.
                    if (form && form->isVisible()) {
                        QEvent activate(QEvent::WindowActivate);
                        QCoreApplication::sendEvent(form.get(), &activate);
                    }
                };
                // Input comes when the start lets the windows take their events next.
                AtChartWindow show(QEvent::Show, at < 0 ? 1000 : at,
                                   [&] { QTimer::singleShot(0, form.get(), exit); });
                struct AtActivation : QObject {
                    std::function<void()> act;
                    bool eventFilter(QObject *, QEvent *e) override
                    {
                        if (e->type() == QEvent::WindowActivate && act)
                            QTimer::singleShot(0, this, act);
                        return false;
                    }
                } activation;
                if (at < 0)
                    activation.act = exit;
                Restart(session, true, [&] { form->installEventFilter(&activation); });
                EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 60000));
                ExpectQuitWith(session);
                form->removeEventFilter(&activation);
            }
}

// The start's long load: the chart between two others is a file whose years repeat. An Exit by
// each way the user has, or a signal, while the reader passes over the repeats, stops the load
// and the program quits with the session whole. That chart's own close box stops its load and
// closes it alone.
struct QuitDuringTheLongLoadOfTheStart : QuitBetweenSteps {
    void SetUp() override
    {
        QuitBetweenSteps::SetUp();
        ASSERT_FALSE(HasFailure());
        dataFolder = ProgramFolder() + "csi/";
        fs::create_directories(dataFolder);
        varnak::test::WriteLongLoadFolder(dataFolder, 500);
        Restart({});
        lines = form->ItemList->Lines();
        ASSERT_EQ(lines.size(), 3u);
        SaveList(lines);
        form.reset();
        boxes.clear();
    }
};

TEST_F(QuitDuringTheLongLoadOfTheStart, EveryWayToQuitStopsTheLoadAndKeepsTheSession)
{
    enum class Way { Button, Menu, Key, CloseBox, ChartCloseBox, Signal };
    for (Way way :
         {Way::Button, Way::Menu, Way::Key, Way::CloseBox, Way::ChartCloseBox, Way::Signal}) {
        SCOPED_TRACE(int(way));
        // The repeating file between the two others, front first.
        const std::vector<Entry> session = {{lines[2], "~D"}, {lines[1], "~W"}, {lines[0], "~D"}};
        bool asked = false, delivered = true;
        int metersSeen = 0;
        QObject context;
        std::vector<QMetaObject::Connection> watching;
        auto watchMeter = [&] {
            QProgressBar *meter = form->ProgressMeter->Widget();
            // The second move of the meter while the chart of the repeating file loads: the
            // reader is inside the repeats by then.
            watching.push_back(QObject::connect(meter, &QProgressBar::valueChanged, &context, [&] {
                const QList<QMdiSubWindow *> subs = form->MdiArea->subWindowList();
                if (asked || subs.size() != 2 ||
                    !subs.back()->windowTitle().startsWith(
                        QString::fromStdString(lines[1]).trimmed()) ||
                    ++metersSeen < 2)
                    return;
                asked = true;
                switch (way) {
                case Way::Button:
                    window_input::Click(form->Button("ToolButton5")->Button());
                    break;
                case Way::Menu:
                    delivered = window_input::ChooseFromMenuBar(form->menuBar(),
                                                                M("FileExitItem").Action());
                    break;
                case Way::Key:
                    window_input::Key(form.get(), Qt::Key_Escape);
                    break;
                case Way::CloseBox:
                    window_input::CloseBox(form.get());
                    break;
                case Way::ChartCloseBox:
                    delivered = subs.back()->isVisible();
                    window_input::Click(subs.back(), window_input::CloseBoxOf(subs.back()));
                    break;
                case Way::Signal:
                    ::raise(SIGTERM);
                    break;
                }
                // The window manager activates the window once more, after the Exit was taken:
                // the load still stops.
                if (form->isVisible()) {
                    QEvent activate(QEvent::WindowActivate);
                    QCoreApplication::sendEvent(form.get(), &activate);
                }
            }));
        };
        Restart(session, true, watchMeter);
        EXPECT_TRUE(asked) << "no event was taken during the long load";
        EXPECT_TRUE(delivered);
        if (way == Way::ChartCloseBox) {
            // That chart alone closes: the start goes on with the chart in front of it, the
            // program runs on, and its Exit stores the two charts left.
            const std::vector<std::string> left = {TrimRight(lines[2]), TrimRight(lines[0])};
            EXPECT_TRUE(QTest::qWaitFor([&] { return FrontFirstTitles() == left; }, 20000));
            QTest::qWait(200);
            EXPECT_TRUE(form->isVisible()) << "the chart's close box ended the program";
            EXPECT_FALSE(QuitRequested());
            window_input::Click(form->Button("ToolButton5")->Button());
            ExpectQuitWith({session[0], session[2]});
        } else {
            ExpectQuitWith(session);
        }
        // The load stopped early: the damage a reading to the end counts was not told.
        for (const MessageBoxRequest &b : boxes)
            EXPECT_EQ(b.caption.find("Data Error"), std::string::npos) << b.text;
        for (const QMetaObject::Connection &c : watching)
            QObject::disconnect(c);
    }
}

} // namespace
