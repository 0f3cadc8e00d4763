#pragma once
// A real X desktop for the tests that must see what a user sees: an Xvfb screen of its own with
// the openbox window manager on it (so windows are mapped, framed, focused and activated as on a
// user's desktop, pointer grabs and all), input sent to the screen through the XTest extension
// by xdotool, and the screen grabbed as an image. Each desktop finds a free display number by
// itself (Xvfb -displayfd), so such tests run in parallel with each other.
//
// The program under test runs as a child process with Environment(); the test itself stays on
// the offscreen platform.
#include "tests/support/process_watch.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace x11
{

// Waits up to `ms` for `done`, asking every `stepMs`; whether it came.
inline bool WaitFor(const std::function<bool()> &done, int ms, int stepMs = 20)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(stepMs);
    }
    return true;
}

class Desktop
{
  public:
    explicit Desktop(QSize screen = QSize(1280, 1024))
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            failure_ = "no pipe for Xvfb's display number";
            return;
        }
        // Only Xvfb should hold the write end; every other child the test starts meanwhile
        // would keep the pipe open, which costs nothing but a descriptor.
        const QString size = QString("%1x%2x24").arg(screen.width()).arg(screen.height());
        xvfb_.setProgram("Xvfb");
        xvfb_.setArguments({"-displayfd", QString::number(fds[1]), "-screen", "0", size,
                            "-nolisten", "tcp", "-ac", "-noreset"});
        xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        xvfb_.setStandardOutputFile(QProcess::nullDevice());
        xvfb_.start();
        ::close(fds[1]);
        if (!xvfb_.waitForStarted(30000)) {
            ::close(fds[0]);
            failure_ = "Xvfb does not start (scripts/setup installs it)";
            return;
        }
        std::string number;
        QElapsedTimer t;
        t.start();
        while (number.find('\n') == std::string::npos && t.elapsed() < 60000) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, size_t(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            failure_ = "Xvfb gave no display number";
            return;
        }
        display_ = ":" + QString::fromStdString(number.substr(0, number.find('\n')));

        wm_.setProgram("openbox");
        wm_.setArguments({"--sm-disable"});
        wm_.setProcessEnvironment(Environment());
        wm_.setStandardOutputFile(QProcess::nullDevice());
        wm_.setStandardErrorFile(QProcess::nullDevice());
        wm_.start();
        if (!wm_.waitForStarted(30000)) {
            failure_ = "openbox does not start (scripts/setup installs it)";
            return;
        }
        // The window manager has taken the screen once it has named its check window on the
        // root, and is through its start once it is at rest: a window mapped while it starts
        // may be taken over as one that was there already, without the keyboard. Its rest is
        // waited for a while, not required.
        const bool managed = WaitFor(
            [&] {
                return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            60000, 50);
        if (!managed) {
            failure_ = "openbox does not manage the screen";
            return;
        }
        WaitUntilAtRest(WindowManagerPid(), 300, 30000);
        if (wm_.state() != QProcess::Running || xvfb_.state() != QProcess::Running)
            failure_ = "openbox or Xvfb ended";
    }
    ~Desktop()
    {
        for (QProcess *p : {&wm_, &xvfb_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
    }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // Empty when the desktop stands; otherwise why it does not.
    const std::string &Failure() const { return failure_; }
    const QString &Display() const { return display_; }
    qint64 ServerPid() const { return xvfb_.processId(); }
    qint64 WindowManagerPid() const { return wm_.processId(); }

    // Waits up to `ms` until the program `pid` has been quiet for `quietMs`
    // (tests/support/process_watch.h) and the X server, looked at then, sleeps with nothing
    // left to draw: the program has done what it had to do, and the screen shows all it
    // drew. Whether it came. Nothing may talk to the X server meanwhile (an xdotool, a grab).
    bool WaitUntilSettled(qint64 pid, int quietMs = 300, int ms = 120000) const
    {
        return WaitUntilAtRest(pid, quietMs, ms);
    }

    // The environment of a program shown on this desktop.
    QProcessEnvironment
    Environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("XAUTHORITY");
        env.remove("WAYLAND_DISPLAY");
        // libxkbcommon-x11 reads the keymap's names with strndup over a reply that is not
        // NUL-ended, which strict string checks take for an overflow in the sanitizer build.
        QString asan = env.value("ASAN_OPTIONS");
        if (asan.contains("strict_string_checks=1"))
            env.insert("ASAN_OPTIONS",
                       asan.replace("strict_string_checks=1", "strict_string_checks=0"));
        return env;
    }

    // Runs a command of the X tools on this desktop; its standard output, trimmed.
    QString Run(const QString &program, const QStringList &args, bool *ok = nullptr,
                int ms = 60000) const
    {
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.setProgram(program);
        p.setArguments(args);
        p.start();
        const bool ran =
            p.waitForFinished(ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(1000);
        }
        if (ok)
            *ok = ran;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    QString Xdo(const QStringList &args, bool *ok = nullptr) const
    {
        return Run("xdotool", args, ok);
    }

    // The shown windows whose title matches `pattern` (a regular expression), waiting up to
    // `ms` for at least one.
    QStringList WaitForWindows(const QString &pattern, int ms = 60000) const
    {
        QStringList ids;
        WaitFor(
            [&] {
                ids = Xdo({"search", "--onlyvisible", "--name", pattern})
                          .split('\n', Qt::SkipEmptyParts);
                return !ids.isEmpty();
            },
            ms, 50);
        return ids;
    }
    // Waits up to `ms` until no shown window's title matches `pattern`; whether it came.
    bool WaitUntilNoWindow(const QString &pattern, int ms = 60000) const
    {
        return WaitFor(
            [&] {
                return Xdo({"search", "--onlyvisible", "--name", pattern}).isEmpty();
            },
            ms, 50);
    }
    // A window's place and size on the screen (its client area, as xdotool reports it).
    QRect Geometry(const QString &window) const
    {
        const QStringList lines =
            Xdo({"getwindowgeometry", "--shell", window}).split('\n', Qt::SkipEmptyParts);
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString &l : lines) {
            const QString key = l.section('=', 0, 0);
            const int value = l.section('=', 1).toInt();
            if (key == "X")
                x = value;
            else if (key == "Y")
                y = value;
            else if (key == "WIDTH")
                w = value;
            else if (key == "HEIGHT")
                h = value;
        }
        return QRect(x, y, w, h);
    }
    // The places of a program's shown windows other than `main` (its menus, boxes and tips).
    std::vector<QRect> OtherWindows(qint64 pid, const QString &main) const
    {
        std::vector<QRect> rects;
        const QStringList ids = Xdo({"search", "--onlyvisible", "--pid", QString::number(pid)})
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString &id : ids)
            if (id != main)
                rects.push_back(Geometry(id));
        return rects;
    }
    // Clicks "File", the menu bar's first title at the top left of the program's window `main`,
    // and waits for its menu: the program's other windows then (none when it did not open).
    std::vector<QRect> OpenFileMenu(qint64 pid, const QString &main)
    {
        return OpenMenu(pid, main, QPoint(18, 10));
    }
    // The same for the menu bar's title at `title` (in the window's own coordinates).
    std::vector<QRect> OpenMenu(qint64 pid, const QString &main, QPoint title)
    {
        Click(main, title);
        std::vector<QRect> menus;
        WaitFor(
            [&] {
                menus = OtherWindows(pid, main);
                return !menus.empty();
            },
            60000);
        return menus;
    }
    // The window with the keyboard focus, as the window manager gave it.
    QString ActiveWindow() const { return Xdo({"getactivewindow"}); }
    bool Activate(const QString &window) const
    {
        bool ok = false;
        Xdo({"windowactivate", "--sync", window}, &ok);
        return ok;
    }

    // Keys as xdotool names them ("Escape", "shift+w", "ctrl+alt+r"), pressed and released on
    // the screen, so they go to whichever window has the focus.
    void Key(const QString &keys) const { Xdo({"key", "--delay", "30", keys}); }
    void KeyDown(const QString &key) const { Xdo({"keydown", key}); }
    void KeyUp(const QString &key) const { Xdo({"keyup", key}); }
    // The pointer moved to `at` (screen coordinates), and a button clicked, pressed or released
    // there.
    void MoveTo(QPoint at) const
    {
        Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    }
    void Click(QPoint at, int button = 1) const
    {
        MoveTo(at);
        Xdo({"click", QString::number(button)});
    }
    // The same at `at` in a window's own coordinates (its client area's top left is 0,0), as
    // the X server places it: the window manager's frame makes the screen place of a window
    // uncertain.
    void MoveTo(const QString &window, QPoint at) const
    {
        Xdo({"mousemove", "--sync", "--window", window, QString::number(at.x()),
             QString::number(at.y())});
    }
    void Click(const QString &window, QPoint at, int button = 1) const
    {
        MoveTo(window, at);
        Xdo({"click", QString::number(button)});
    }
    void ButtonDown(int button = 1) const { Xdo({"mousedown", QString::number(button)}); }
    void ButtonUp(int button = 1) const { Xdo({"mouseup", QString::number(button)}); }

    // The whole screen as it is shown now.
    QImage Grab() const
    {
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start("import", {"-window", "root", "png:-"});
        if (!p.waitForFinished(60000))
            return {};
        return QImage::fromData(p.readAllStandardOutput(), "PNG");
    }

  private:
    bool WaitUntilAtRest(qint64 pid, int quietMs, int ms) const
    {
        varnak::test::QuietWatch quiet({pid}, quietMs);
        return WaitFor(
            [&] { return quiet.Quiet() && varnak::test::ActivityOf(ServerPid()).asleep; }, ms);
    }

    QProcess xvfb_, wm_;
    QString display_;
    std::string failure_;
};

// The screen read many times a second over one connection to a desktop's X server: Grab starts
// a grabber program for each image, too slow to see a frame that stands for 10 ms. Defined in
// x11_desktop.cpp, which a test that reads frames compiles in (and links with X11).
class ScreenReader
{
  public:
    explicit ScreenReader(const QString &display);
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;
    bool Ok() const { return display_ != nullptr; }
    // The part `area` of the screen (all of it when empty) as it is shown now.
    QImage Read(QRect area = QRect()) const;

  private:
    void *display_ = nullptr;
};

} // namespace x11
