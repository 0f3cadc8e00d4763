// The daily update check in its worker thread, the upgrade commands and the version rules.
#include "commands/update_check.h"
#include "core/datetime.h"
#include "core/registry.h"
#include "ui/menu.h"
#include "update_fixture.h"

#include <QAction>
#include <QPointer>
#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>

using commands::TMyThread;

namespace
{

int Today()
{
    return static_cast<int>(std::floor(Date()));
}

const char *kOffer =
    "A newer version of the program (2.0.4.0) is available.\rStart the updater now?";

} // namespace

TEST(UpdateVersion, RemoteVersionFromTheFile)
{
    struct Case {
        const char *body, *version;
    } cases[] = {
        {"[zv]\r\nVersion = 2.0.4.0\r\nDate = x\r\n", "2.0.4.0"},
        {"Version = 2.0.4.0\n", "2.0.4.0"},
        // Each kind of line end ends the version, whichever comes first.
        {"Version = 2.0.4.0\nNext = 1\r\n", "2.0.4.0"},
        {"Version = 2.0.4.0 \r\n", "2.0.4.0"},
        {"a Version = 1.0\r\nVersion = 2.0\r\n", "1.0"}, // the first marker counts
        {"Version = 12345678901234567890\r\n", ""},      // no line end within 20 characters
        {"Version = 2.0.4.0", ""},
        {"version = 2.0.4.0\r\n", ""}, // the marker's case as written
        {"Version=2.0.4.0\r\n", ""},   // and its blanks
        {"no marker at all, just text\r\n", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commands::RemoteVersion(c.body), c.version) << c.body;
}

TEST(UpdateVersion, PartsCompareAsNumbers)
{
    struct Case {
        const char *own, *remote;
        bool newer;
    } cases[] = {
        {"2.0.3.5", "2.0.4.0", true},  {"2.0.3.5", "2.0.3.5", false},
        {"2.0.9.0", "2.0.10.0", true}, {"2.0.10.0", "2.0.9.0", false},
        {"2.0.3", "2.0.3.1", true},    {"2.0.3.0", "2.0.3", false},
        {"2.0.3.5", "10.0", true},     {"2.0.3.5", "", false},
        {"2.0.3.5", "abc", false},     {"2.0.4", "2.0.4b", true},
        {"1.9.99.99", "2", true},      {"2.0.3.5", "2.0.3.4", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commands::IsNewerVersion(c.own, c.remote), c.newer) << c.own << " " << c.remote;
}

using UpdateCheck = UpdateFixture;

TEST_F(UpdateCheck, DailyCheckRunsBesideTheWindowAndOffersTheUpdater)
{
    commands::SetOwnFileVersionForTesting("2.0.3.5");
    server.Route("/zv.ini", {200, "OK", "[zv]\r\nVersion = 2.0.4.0\r\n",
                             LoopbackHttpServer::Mode::HoldUntilReleased, "abcde:12345678"});
    WriteSettings("AutoUpdateCheck=1\r\nCkUpdateDate=" + std::to_string(Today() - 1) + "\r\n");
    const std::string ran = InstallUpdater();
    answer = [](const MessageBoxRequest &r) { return r.text == kOffer ? IDYES : IDOK; };
    // Should the show step wait for the transfer, this releases it, and the test fails.
    std::atomic<bool> releasedByWatchdog{false}, shown{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !shown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!shown) {
            releasedByWatchdog = true;
            server.Release();
        }
    });
    ShowForm();
    shown = true;
    watchdog.join();
    EXPECT_FALSE(releasedByWatchdog) << "the main window waited for the update check";
    EXPECT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(Ini("CkUpdate", "CkUpdateDate"), std::to_string(Today()));
    // The clear password the deployment wrote is now sealed.
    EXPECT_EQ(Ini("WebServices", "Password").rfind("sealed1:", 0), 0u);
    std::string file;
    ReadWholeFile(ProgramFile("ZV175.INI"), file);
    EXPECT_EQ(file.find("12345678"), std::string::npos);

    server.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!BoxTexts().empty(), 60000);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kOffer});
    QTRY_VERIFY_WITH_TIMEOUT(FileExists(ran), 60000);
    EXPECT_EQ(server.Requests()[0].authorization, "Basic YWJjZGU6MTIzNDU2Nzg=");

    // Shown again the same day (a portfolio switch): no second check.
    const auto before = form->findChildren<TMyThread *>().size();
    try {
        form->FormShow();
    } catch (const std::exception &) {
        // The show step goes on to the trading libraries, which this folder does not have.
    }
    EXPECT_LE(form->findChildren<TMyThread *>().size(), before);
    EXPECT_EQ(server.Requests().size(), 1u);
    commands::SetOwnFileVersionForTesting("");
}

TEST_F(UpdateCheck, SameDayOrSwitchedOffStartsNothing)
{
    struct Case {
        const char *what;
        bool on;
        int storedDay;
        std::string dayAfter;
    } cases[] = {
        {"checked today", true, Today(), std::to_string(Today())},
        {"switched off", false, Today() - 5, std::to_string(Today() - 5)},
    };
    server.Route("/zv.ini", {200, "OK", "Version = 9.0\r\n", {}, {}});
    for (const Case &c : cases) {
        WriteSettings(std::string("AutoUpdateCheck=") + (c.on ? "1" : "0") +
                      "\r\nCkUpdateDate=" + std::to_string(c.storedDay) + "\r\n");
        ShowForm();
        EXPECT_TRUE(form->findChildren<TMyThread *>().isEmpty()) << c.what;
        EXPECT_EQ(Ini("CkUpdate", "CkUpdateDate"), c.dayAfter) << c.what;
        form->UpdateMenuItems();
        EXPECT_EQ(form->Menu("AutoUpdateCheck1")->Checked(), c.on) << c.what;
        form.reset();
    }
    EXPECT_TRUE(server.Requests().empty());
    // One day later the check starts again and the day is rewritten.
    ShowForm();
    commands::StartDailyUpdateCheck(*form, Today() + 1);
    EXPECT_EQ(form->findChildren<TMyThread *>().size(), 1);
    EXPECT_EQ(Ini("CkUpdate", "CkUpdateDate"), std::to_string(Today() + 1));
    EXPECT_TRUE(server.WaitForRequests(1));
}

TEST_F(UpdateCheck, FailuresAndOlderVersionsStaySilent)
{
    commands::SetOwnFileVersionForTesting("2.0.9.0");
    struct Case {
        const char *what;
        LoopbackHttpServer::Response response;
        std::string password;
        bool offered;
    } cases[] = {
        {"newer by number",
         {200, "OK", "Version = 2.0.10.0\r\n", {}, "abcde:12345678"},
         "12345678",
         true},
        {"wrong password",
         {200, "OK", "Version = 9.9\r\n", {}, "abcde:12345678"},
         "wrong-pw",
         false},
        {"same version", {200, "OK", "Version = 2.0.9.0\r\n", {}, {}}, "12345678", false},
        {"older version", {200, "OK", "Version = 2.0.8.99\r\n", {}, {}}, "12345678", false},
        {"no marker", {200, "OK", "nothing here\r\n", {}, {}}, "12345678", false},
        {"server error",
         {500, "Internal Server Error", "Version = 9.9\r\n", {}, {}},
         "12345678",
         false},
    };
    const std::string ran = InstallUpdater();
    for (const Case &c : cases) {
        boxes.clear();
        server.Route("/zv.ini", c.response);
        WriteSettings("AutoUpdateCheck=0\r\n", "");
        commands::WriteUpdatePassword(c.password);
        ShowForm();
        commands::StartDailyUpdateCheck(*form, Today());
        const auto workers = form->findChildren<TMyThread *>();
        ASSERT_EQ(workers.size(), 1) << c.what;
        QPointer<TMyThread> worker = workers.front();
        worker->wait();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(BoxTexts().size(), c.offered ? 1u : 0u) << c.what;
        EXPECT_EQ(Ini("CkUpdate", "CkUpdateDate"), std::to_string(Today())) << c.what;
        form.reset();
    }
    // Every offer was declined: the updater never ran.
    QTest::qWait(100);
    EXPECT_FALSE(FileExists(ran));
    commands::SetOwnFileVersionForTesting("");
}

TEST_F(UpdateCheck, ClosingDuringATransferEndsTheWorker)
{
    for (auto mode :
         {LoopbackHttpServer::Mode::HoldUntilReleased, LoopbackHttpServer::Mode::StallMidBody}) {
        server.Route("/zv.ini", {200, "OK", "Version = 9.9.9\r\n", mode, {}});
        WriteSettings("AutoUpdateCheck=1\r\nCkUpdateDate=0\r\n", "StallTimeout=600\r\n");
        const size_t requests = server.Requests().size();
        ShowForm();
        ASSERT_TRUE(server.WaitForRequests(requests + 1));
        QPointer<TMyThread> worker = form->findChild<TMyThread *>();
        ASSERT_TRUE(worker);
        EXPECT_TRUE(worker->isRunning());
        form.reset(); // the worker is cancelled and gone with the window
        EXPECT_TRUE(worker.isNull());
        EXPECT_TRUE(server.WaitForIdle());
        QCoreApplication::processEvents();
        EXPECT_TRUE(BoxTexts().empty());
    }
}

TEST_F(UpdateCheck, AutoUpdateCheckCommandTogglesAndStores)
{
    WriteSettings("AutoUpdateCheck=0\r\nCkUpdateDate=" + std::to_string(Today()) + "\r\n");
    ShowForm();
    TMenuItem &item = *form->Menu("AutoUpdateCheck1");
    EXPECT_FALSE(item.Checked());
    item.Action()->trigger();
    EXPECT_TRUE(form->AutoUpdateCheck);
    EXPECT_TRUE(item.Checked());
    EXPECT_EQ(Ini("CkUpdate", "AutoUpdateCheck"), "1");
    item.Action()->trigger();
    EXPECT_FALSE(item.Checked());
    EXPECT_EQ(Ini("CkUpdate", "AutoUpdateCheck"), "0");
    // Switching on starts no check now; the next showing does.
    EXPECT_TRUE(form->findChildren<TMyThread *>().isEmpty());
}

TEST_F(UpdateCheck, CheckForUpgradeRecordsTheInstallAndStartsTheUpdater)
{
    struct Case {
        const char *what;
        std::string zvIni;
        bool updater;
        std::string title;
        std::vector<std::string> boxes;
    } cases[] = {
        {"title and updater", "[Install]\r\nTitle=Varnak Pro\r\n", true, "Varnak Pro", {}},
        {"no ZV.INI", "", true, "Varnak", {}},
        {"no updater", "[Install]\r\nTitle=X\r\n", false, "X", {"Error loading WiseUpdate"}},
    };
    WriteSettings("AutoUpdateCheck=0\r\n");
    ShowForm();
    for (const Case &c : cases) {
        boxes.clear();
        DeleteFile(ProgramFile("ZV.INI"));
        DeleteFile(ProgramFile("WiseUpdt.exe"));
        DeleteFile(ProgramFile("WiseUpdt.exe.ran"));
        if (!c.zvIni.empty())
            AtomicWriteFile(ProgramFile("ZV.INI"), c.zvIni);
        const std::string ran = c.updater ? InstallUpdater() : "";
        form->Menu("CheckforUpgrade1")->Action()->trigger();
        EXPECT_EQ(BoxTexts(), c.boxes) << c.what;
        const char *key = "HKEY_LOCAL_MACHINE\\Software\\TolvaSoftware";
        std::string folder = ProgramFolder();
        folder.pop_back();
        EXPECT_EQ(RegistryReadString(key, "Path"), folder) << c.what;
        EXPECT_EQ(RegistryReadString(key, "Title"), c.title) << c.what;
        if (c.updater)
            QTRY_VERIFY_WITH_TIMEOUT(FileExists(ran), 60000);
    }
    // A file of that name that is not a program is not run either.
    boxes.clear();
    AtomicWriteFile(ProgramFile("WiseUpdt.exe"), "not a program");
    form->Menu("CheckforUpgrade1")->Action()->trigger();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error loading WiseUpdate"});
}
