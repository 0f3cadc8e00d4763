#include "ui/quit_request.h"

#include "ui/application.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kSignals[] = {SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};

// All a signal handler may safely do: one write, errno left as it was.
void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

bool AWindowIsShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

bool InsideEventLoopOfItsOwn()
{
    // The application's own loop is the first; before it runs there is none.
    return QThread::currentThread()->loopLevel() > 1;
}

class QuitRequests : public QObject
{
  public:
    QuitRequests()
    {
        poll_.setInterval(20);
        connect(&poll_, &QTimer::timeout, this, [this] { CloseDialogsThenQuit(); });
        closePoll_.setInterval(20);
        connect(&closePoll_, &QTimer::timeout, this, [this] {
            if (InsideStep() || EventNesting() > 1)
                return;
            closePoll_.stop();
            RunCloses();
        });
    }
    void Close(QWidget *window)
    {
        closes_.emplace_back(window);
        closePoll_.start();
    }
    void Watch(std::function<void()> quit)
    {
        quit_ = std::move(quit);
        if (!notifier_ && g_pipe[0] >= 0) {
            notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, [this] {
                char bytes[64];
                while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
                }
                Request({}, true);
            });
        }
        if (!sessionWatched_)
            if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                sessionWatched_ = true;
                connect(app, &QGuiApplication::commitDataRequest, this,
                        [this](QSessionManager &) { Request({}, true); });
            }
    }
    // `bySystem`: a signal or the session manager asks, and nobody may be there to answer a
    // box. From then on no box waits, and a box or menu that is up now goes, also when the
    // quit is being answered already and stuck on one.
    void Request(std::function<void()> quit, bool bySystem)
    {
        if (bySystem) {
            SetBoxesWait(false);
            if (answering_)
                poll_.start();
        }
        if (answering_ || requested_)
            return;
        requested_ = true;
        once_ = std::move(quit);
        // Answered from the event loop, after whatever handler is running now returns.
        poll_.start();
    }
    bool Requested() const { return requested_; }

  private:
    // A dialog in front is rejected, as Escape would; each one closed lets its own step
    // finish, and the exit runs once no dialog is left and no step is under way: the timer
    // then comes straight from the application's event loop.
    void CloseDialogsThenQuit()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        if (answering_ || InsideStep() || EventNesting() > 1)
            return;
        RunCloses();
        poll_.stop();
        requested_ = false;
        answering_ = true;
        std::function<void()> quit = once_ ? std::move(once_) : quit_;
        once_ = nullptr;
        QPointer<QuitRequests> self(this);
        if (quit)
            quit();
        // The program may run on (its exit was refused): a later request is answered again, and
        // boxes wait again while a window is there to show them.
        if (self) {
            answering_ = false;
            poll_.stop();
            if (AWindowIsShown())
                SetBoxesWait(true);
        }
    }

    void RunCloses()
    {
        closePoll_.stop();
        while (!closes_.empty()) {
            const QPointer<QWidget> window = closes_.front();
            closes_.erase(closes_.begin());
            if (window)
                window->close();
        }
    }

    std::function<void()> quit_;
    std::function<void()> once_;
    std::vector<QPointer<QWidget>> closes_;
    QTimer closePoll_;
    QSocketNotifier *notifier_ = nullptr;
    bool sessionWatched_ = false;
    QTimer poll_;
    bool requested_ = false;
    bool answering_ = false;
};

// Goes with the application object at the latest.
QPointer<QuitRequests> g_requests;
bool g_signalsWatched = false;

QuitRequests &Requests()
{
    if (!g_requests) {
        g_requests = new QuitRequests;
        g_requests->setParent(QCoreApplication::instance());
    }
    return *g_requests;
}
} // namespace

void InstallQuitRequests(std::function<void()> quit)
{
    RemoveQuitRequests();
    if (!QCoreApplication::instance())
        return;
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    // A request left from an earlier installation is not one for this one, nor are the boxes
    // it kept from waiting.
    SetBoxesWait(true);
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    Requests().Watch(std::move(quit));
    struct sigaction action {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    g_signalsWatched = true;
}

void RemoveQuitRequests()
{
    struct sigaction action {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    if (g_signalsWatched)
        for (int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
    g_signalsWatched = false;
    // Taken back from the application object and gone now.
    std::unique_ptr<QuitRequests> gone(g_requests.data());
    g_requests = nullptr;
}

void RequestQuit(std::function<void()> quit)
{
    if (QCoreApplication::instance())
        Requests().Request(std::move(quit), false);
}

bool QuitRequested()
{
    return g_requests && g_requests->Requested();
}

bool InsideStep()
{
    return PumpDepth() > 0 || InsideEventLoopOfItsOwn();
}

void CloseWhenNoStep(QWidget *window)
{
    if (QCoreApplication::instance() && window)
        Requests().Close(window);
}
