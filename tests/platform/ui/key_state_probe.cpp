// Run by the key-state test on an X desktop of its own: Escape pressed and released on the
// screen (through the XTest extension, as a keyboard does), and what IsKeyDown says of it at
// each moment. Exits with the number of answers that were wrong, each named on standard error.
#include "core/keystate.h"
#include "ui/application.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace
{
bool WaitFor(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void Xdo(const QStringList &args)
{
    QProcess::execute("xdotool", args);
}
} // namespace

int main(int argc, char **argv)
{
    VarnakApplication app(argc, argv);
    InstallKeyStateTracking();
    int wrong = 0;
    auto expect = [&](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "wrong: %s\n", what);
            ++wrong;
        }
    };
    auto active = [](QWidget &w) {
        return WaitFor(
            [&] { return w.windowHandle() && QGuiApplication::focusWindow() == w.windowHandle(); });
    };

    QWidget main;
    main.resize(400, 300);
    main.show();
    expect(active(main), "the window has the keyboard");
    expect(!IsKeyDown(HeldKey::Escape), "Escape is up at the start");

    // Escape closes a dialog; until the key is let go it is held, and once it is let go it is
    // up, wherever its release went.
    QDialog dialog(&main);
    dialog.resize(200, 100);
    dialog.show();
    expect(active(dialog), "the dialog has the keyboard");
    Xdo({"keydown", "Escape"});
    expect(WaitFor([&] { return !dialog.isVisible(); }), "Escape closed the dialog");
    expect(IsKeyDown(HeldKey::Escape), "Escape is held while it is held");
    Xdo({"keyup", "Escape"});
    expect(!IsKeyDown(HeldKey::Escape), "Escape is up once let go");
    WaitFor([] { return false; }, 200);
    expect(!IsKeyDown(HeldKey::Escape), "Escape stays up");

    // Held and let go while the program's window keeps the keyboard.
    expect(active(main), "the window has the keyboard again");
    Xdo({"keydown", "Escape"});
    expect(IsKeyDown(HeldKey::Escape), "Escape held on the window");
    Xdo({"keyup", "Escape"});
    expect(!IsKeyDown(HeldKey::Escape), "Escape let go on the window");
    return wrong;
}
