// Whether Escape is held, on a real X desktop: the X server's map of the keys down is asked at
// the moment of the question, so the release of an Escape that closed a dialog counts wherever
// it went, and a key that is down now is held.
#include "tests/support/x11_desktop.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{

TEST(KeyStateOnTheDesktop, EscapeIsHeldExactlyWhileTheKeyboardHoldsIt)
{
    x11::Desktop desktop;
    ASSERT_EQ(desktop.Failure(), "");
    QProcess probe;
    probe.setProcessEnvironment(desktop.Environment());
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(VARNAK_KEY_STATE_PROBE, {});
    ASSERT_TRUE(probe.waitForFinished(300000)) << probe.readAll().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAll().toStdString();
}

} // namespace
