// Update Rotations against a server on the loopback interface: what each outcome shows and
// what the rotation folder holds afterwards; the members' login page and the newsletter.
#include "commands/rotation_download.h"
#include "core/shell_open.h"
#include "tests/support/zip_fixture.h"
#include "ui/menu.h"
#include "update_fixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

using commands::TfrmRF;

namespace
{

// Runs the rotation and web page commands through the real menu. SetUp gives each test a rotation
// folder with one old table and a marks file. Run drives the modal dialog, the server supplies the
// archive, and a test then compares the boxes shown with what Read and Listing find on disk.
struct Rotations : UpdateFixture {
    std::string zarvo;
    std::vector<std::string> seen; // the dialog's caption, status and buttons as it opened

    void SetUp() override
    {
        UpdateFixture::SetUp();
        zarvo = ProgramFolder() + "zarvo/";
        QDir().mkpath(QString::fromStdString(zarvo));
        // The two starting files play different parts: rot1.tbl is a table an update may replace,
        // while DXES.1 holds the user's own marks and has to survive even an archive that carries
        // a file of that name.
        AtomicWriteFile(zarvo + "rot1.tbl", "old 1");
        AtomicWriteFile(zarvo + "DXES.1", "my marks");
        // The low stall limit is what lets the stalled transfer case end with its message instead
        // of holding up the test.
        WriteSettings("AutoUpdateCheck=0\r\n", "StallTimeout=1\r\n");
        ShowForm();
        // Drops whatever the start of the form showed, so that later box counts cover the command
        // alone.
        boxes.clear();
    }
    // Runs the command; `press` acts on the dialog (a click on "Update " by default).
    void Run(std::function<void(TfrmRF &)> press = {})
    {
        // The hook takes the dialog's place in waiting for a user. The cast is to a reference, so
        // a dialog of another type throws instead of being driven by mistake.
        SetModalDialogHook([&](QDialog &d) {
            auto &dialog = dynamic_cast<TfrmRF &>(d);
            // Taken before any click, because a click can change the texts and the buttons.
            seen = {dialog.windowTitle().toStdString(), dialog.Label1->text().toStdString(),
                    dialog.Button1->text().toStdString(), dialog.Button2->text().toStdString()};
            if (press)
                press(dialog);
            else
                QTest::mouseClick(dialog.Button1, Qt::LeftButton);
            return dialog.result();
        });
        form->Menu("UpdateRotations1")->Action()->trigger();
        // The hook refers to this call's `press`, which is gone once Run returns, so it must not
        // stay installed.
        SetModalDialogHook(nullptr);
    }
    // Turning absence into a text lets one comparison cover both cases: a table expected not to
    // exist is written as "<missing>" in the case list.
    std::string Read(const std::string &name)
    {
        std::string text;
        return ReadWholeFile(zarvo + name, text) ? text : "<missing>";
    }
    // Hidden entries are included so that a temporary file with a leading dot also counts as a
    // leftover.
    QStringList Listing(const std::string &where)
    {
        return QDir(QString::fromStdString(where))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST_F(Rotations, EachOutcomeShowsItsMessageAndKeepsTheOldTablesWhenItFails)
{
    // Each entry tests one rule: a marks file the user already has, a plain replacement, an entry
    // in a subfolder that must land as rot2.tbl, and a path climbing out of the folder. The
    // climbing entry stands last because DamageLastEntry spoils that one: rot1.tbl staying "old 1"
    // then shows that nothing is written before the whole archive has been checked.
    const std::string archive = MakeZip({{"DXES.1", "their marks"},
                                         {"rot1.tbl", "new 1"},
                                         {"tables/rot2.tbl", "new 2"},
                                         {"../../outside.tbl", "up"}});
    // The partial archive lacks its last 30 bytes. A zip file closes with an end record of at
    // least 22 bytes, so the cut reaches the part a reader needs to find the entries.
    struct Case {
        const char *what;
        LoopbackHttpServer::Response response;
        std::string box; // the start of the one box shown; empty: none
        std::string rot1, rot2;
    } cases[] = {
        {"good archive", {200, "OK", archive, {}, {}}, "", "new 1", "new 2"},
        {"missing archive",
         {404, "Not Found", "", {}, {}},
         "HTTP/1.1 404 Not Found.",
         "old 1",
         "<missing>"},
        {"damaged archive",
         {200, "OK", DamageLastEntry(archive), {}, {}},
         "Unable to unpack rotations.zip: ../../outside.tbl",
         "old 1",
         "<missing>"},
        {"partial archive",
         {200, "OK", archive.substr(0, archive.size() - 30), {}, {}},
         "Unable to unpack rotations.zip: ",
         "old 1",
         "<missing>"},
        {"stalled transfer",
         {200, "OK", archive, LoopbackHttpServer::Mode::StallMidBody, {}},
         "Operation too slow",
         "old 1",
         "<missing>"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        // All cases share one folder, and the good archive runs first. Without this reset its "new
        // 1" and rot2.tbl would still be there when the failing cases expect "old 1" and
        // "<missing>".
        AtomicWriteFile(zarvo + "rot1.tbl", "old 1");
        DeleteFile(zarvo + "rot2.tbl");
        DeleteFile(zarvo + "outside.tbl");
        // A stale download must be gone afterwards too, even when the server answers 404 and sends
        // no archive.
        AtomicWriteFile(zarvo + "rotations.zip", "left from an earlier run");
        server.Route("/rf1/rotations.zip", c.response);
        Run();
        EXPECT_EQ(seen, (std::vector<std::string>{"Rotation Files Update", " Action ", "Update ",
                                                  "Cancel"}))
            << c.what;
        const auto texts = BoxTexts();
        if (c.box.empty()) {
            EXPECT_TRUE(texts.empty()) << c.what << ": " << (texts.empty() ? "" : texts[0]);
        } else {
            ASSERT_EQ(texts.size(), 1u) << c.what;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the rest of the message may vary.
            EXPECT_EQ(texts[0].rfind(c.box, 0), 0u) << c.what << ": " << texts[0];
            EXPECT_EQ(texts[0].back(), '.') << c.what;
        }
        EXPECT_EQ(Read("rot1.tbl"), c.rot1) << c.what;
        EXPECT_EQ(Read("rot2.tbl"), c.rot2) << c.what;
        EXPECT_EQ(Read("DXES.1"), "my marks") << c.what;
        EXPECT_EQ(Read("rotations.zip"), "<missing>") << c.what;
        // Nothing beside the rotation folder, nothing left over in it.
        EXPECT_FALSE(FileExists(ProgramFolder() + "outside.tbl")) << c.what;
        EXPECT_FALSE(FileExists(dir.path().toStdString() + "/../outside.tbl")) << c.what;
        // outside.tbl is on the list because the good archive puts it here under its bare name.
        for (const QString &name : Listing(zarvo))
            EXPECT_TRUE(
                QStringList({"rot1.tbl", "rot2.tbl", "DXES.1", "outside.tbl"}).contains(name))
                << c.what << ": " << name.toStdString();
    }
    // The good archive's "../" entry landed by its bare name inside the folder.
    EXPECT_EQ(server.Requests().front().path, "/rf1/rotations.zip");
    EXPECT_TRUE(server.Requests().front().authorization.empty());
}

TEST_F(Rotations, MissingFolderIsReportedAndNotMade)
{
    // SetUp made the folder, so it has to be taken away again; the archive served is a good one,
    // which leaves the folder as the reason for the box.
    QDir(QString::fromStdString(zarvo)).removeRecursively();
    server.Route("/rf1/rotations.zip", {200, "OK", MakeZip({{"rot1.tbl", "x"}}), {}, {}});
    Run();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_FALSE(DirectoryExists(zarvo));
}

TEST_F(Rotations, CancelBeforeOrDuringTheTransfer)
{
    server.Route("/rf1/rotations.zip", {200,
                                        "OK",
                                        MakeZip({{"rot1.tbl", "new"}}),
                                        LoopbackHttpServer::Mode::HoldUntilReleased,
                                        {}});
    // Before "Update ": no network access at all.
    Run([](TfrmRF &d) { QTest::mouseClick(d.Button2, Qt::LeftButton); });
    EXPECT_TRUE(server.Requests().empty());
    // During the transfer: the dialog still takes the click, the transfer ends, nothing is
    // shown or changed.
    bool buttonsDuringTransfer[2] = {true, false};
    // The two flags start as the opposite of what is expected, so the checks below fail if the
    // timer never gets to record them.
    Run([&](TfrmRF &d) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &d, [&] {
            if (server.Requests().empty())
                return;
            poll.stop();
            buttonsDuringTransfer[0] = d.Button1->isEnabled();
            buttonsDuringTransfer[1] = d.Button2->isEnabled();
            QTest::mouseClick(d.Button2, Qt::LeftButton);
        });
        // The timer must run before the click on "Update ", since that click does not return until
        // the transfer is over. The poll fires from inside it, and a recorded request proves that
        // the transfer has begun.
        poll.start(10);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    // The count covers both runs: none from the first, one from this.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(buttonsDuringTransfer[0]);
    EXPECT_TRUE(buttonsDuringTransfer[1]);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Read("rot1.tbl"), "old 1");
    EXPECT_EQ(Read("rotations.zip"), "<missing>");
    EXPECT_TRUE(server.WaitForIdle());
}

TEST_F(Rotations, MembersPageOpensOnlyAWebAddress)
{
    struct Case {
        std::string page;
        bool shellResult;
        bool opened;
        bool error;
    } cases[] = {
        {"https://members.example.com/login", true, true, false},
        {"https://members.example.com/login", false, true, true},
        {"", true, false, true},
        {"/usr/bin/xterm", true, false, true},
        {"--help", true, false, true},
    };
    for (const Case &c : cases) {
        boxes.clear();
        std::vector<std::string> opened;
        // The hook records the target instead of opening it, and its answer plays the desktop's
        // success or failure. An error is expected both when the page is refused, with nothing
        // recorded, and when the desktop fails, with the page recorded.
        SetShellOpenHookForTesting([&](const std::string &target) {
            opened.push_back(target);
            return c.shellResult;
        });
        // Written while the form is already open, so the command has to read the page when it is
        // triggered.
        TIniFile(ProgramFile("ZV175.INI")).WriteString("WebServices", "MembersPage", c.page);
        form->Menu("VintrelsPage1")->Action()->trigger();
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.page} : std::vector<std::string>{})
            << c.page;
        EXPECT_EQ(BoxTexts(), c.error ? std::vector<std::string>{"Error loading file"}
                                      : std::vector<std::string>{})
            << c.page;
    }
    SetShellOpenHookForTesting(nullptr);
    EXPECT_TRUE(form->Menu("VintrelsPage1")->Visible());
    EXPECT_TRUE(form->Menu("VintrelsPage1")->Enabled());
}

TEST_F(Rotations, NewsletterOpensItsOwnAddressOnlyWhenItIsAWebAddress)
{
    // The members' page is set throughout: the newsletter never falls back on it.
    const auto ini = [] { return TIniFile(ProgramFile("ZV175.INI")); };
    ini().WriteString("WebServices", "MembersPage", "https://members.example.com/login");
    struct Case {
        const char *what;
        std::optional<std::string> page; // nullopt: no key at all
        bool shellResult;
        bool opened;
        bool error;
    } cases[] = {
        {"web address", "https://news.example.com/current.html", true, true, false},
        {"plain http", "http://news.example.com/current.html", true, true, false},
        {"desktop fails", "https://news.example.com/current.html", false, true, true},
        {"no key", std::nullopt, true, false, true},
        {"empty", "", true, false, true},
        {"a program", "/usr/bin/xterm", true, false, true},
        {"a file address", "file:///etc/passwd", true, false, true},
        {"an option", "--help", true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        std::vector<std::string> opened;
        SetShellOpenHookForTesting([&](const std::string &target) {
            opened.push_back(target);
            return c.shellResult;
        });
        // The key outlives a case: the "no key" case follows one that stored an https address,
        // which would be opened if it were not deleted here.
        if (c.page)
            ini().WriteString("WebServices", "NewsletterPage", *c.page);
        else
            ini().DeleteKey("WebServices", "NewsletterPage");
        QAction *item = form->Menu("Newsletter1")->Action();
        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(opened,
                  c.opened ? std::vector<std::string>{*c.page} : std::vector<std::string>{});
        // Stops the test on a mismatch, because boxes.back() below needs at least one box.
        ASSERT_EQ(BoxTexts(), c.error ? std::vector<std::string>{"Error loading file"}
                                      : std::vector<std::string>{});
        if (c.error) {
            // The low four bits of the flags hold the button set, and MB_OK is 0 there; icon bits
            // lie higher and are ignored.
            EXPECT_EQ(boxes.back().flags & 0xF, unsigned(MB_OK));
        }
    }
    SetShellOpenHookForTesting(nullptr);
}

TEST_F(Rotations, NewsletterSitsBesideTheMembersLoginInTurningPoints)
{
    TMenuItem *item = form->Menu("Newsletter1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption(), "Newsletter");
    EXPECT_TRUE(item->Visible());
    EXPECT_TRUE(item->Enabled());
    const QList<QAction *> menu = form->Menu("Zarvo1")->Submenu()->actions();
    const qsizetype login = menu.indexOf(form->Menu("VintrelsPage1")->Action());
    // indexOf gives -1 for an action that is not in the menu, and -1 + 1 would quietly point at
    // the first item.
    ASSERT_GE(login, 0);
    ASSERT_LT(login + 1, menu.size());
    // The list also holds separators and hidden actions, so the next index means that nothing at
    // all stands between the two items.
    EXPECT_EQ(menu[login + 1], item->Action());
}
