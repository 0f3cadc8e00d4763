// The quits the system asks for (SIGTERM, SIGHUP) never wait on a box: from the signal on, a
// box gives its answer at once and names itself on standard error, and a second signal frees a
// quit that is stuck in a dialog. A quit the program itself asks for leaves its boxes to the
// user.
#include "ui/messagebox.h"
#include "ui/quit_request.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace
{

struct QuitRequestTest : ::testing::Test {
    void TearDown() override
    {
        RemoveQuitRequests();
        SetBoxesWait(true);
        TakeBoxesNotShown();
        SetMessageBoxHook(nullptr);
    }
};

TEST_F(QuitRequestTest, ASignalsQuitShowsNoBoxAndASecondSignalFreesAStuckOne)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        SetBoxesWait(true);
        int hooked = 0;
        SetMessageBoxHook([&](const MessageBoxRequest &) {
            ++hooked;
            return IDYES;
        });
        int answer = -1;
        bool ended = false;
        // An exit that shows a box of its own, then gets stuck in a dialog that is not one of
        // the layer's.
        bool stuckShown = false;
        InstallQuitRequests([&] {
            answer = MessageBox("Unable to read /x/GC.INI.", "Orvanta", MB_YESNO);
            QDialog stuck;
            // The second signal, once the quit is stuck.
            QTimer::singleShot(50, &stuck, [&] {
                stuckShown = stuck.isVisible();
                ::raise(signal);
            });
            stuck.exec();
            ended = true;
        });
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 60000));
        EXPECT_TRUE(stuckShown);
        EXPECT_EQ(answer, IDNO) << "the box answers what changes nothing";
        EXPECT_EQ(hooked, 0) << "no box was shown";
        EXPECT_EQ(TakeBoxesNotShown(), std::vector<std::string>{"Unable to read /x/GC.INI."});
        EXPECT_FALSE(BoxesWait());
    }
}

TEST_F(QuitRequestTest, AQuitTheProgramAsksForLeavesItsBoxesToTheUser)
{
    int hooked = 0;
    SetMessageBoxHook([&](const MessageBoxRequest &) {
        ++hooked;
        return IDYES;
    });
    int answer = -1;
    InstallQuitRequests([] {});
    RequestQuit([&] { answer = MessageBox("Quit without saving them?", "Confirm", MB_YESNO); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer != -1; }, 60000));
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(hooked, 1);
    EXPECT_TRUE(BoxesWait());
}

} // namespace
