#include "ui/quit_request.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

class QuitRequests : public QObject
{
  public:
    explicit QuitRequests(std::function<void()> quit) : quit_(std::move(quit))
    {
        notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            char bytes[64];
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
            }
            Request();
        });
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::commitDataRequest, this,
                    [this](QSessionManager &) { Request(); });
        poll_.setInterval(20);
        connect(&poll_, &QTimer::timeout, this, [this] { CloseDialogsThenQuit(); });
    }

  private:
    void Request()
    {
        if (answering_)
            return;
        answering_ = true;
        // Answered from the event loop, after whatever handler is running now returns.
        poll_.start();
    }
    // A dialog in front is rejected, as Escape would; each one closed lets its own step
    // finish, and the exit runs once no dialog is left.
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
        poll_.stop();
        QPointer<QuitRequests> self(this);
        if (quit_)
            quit_();
        // The program may run on (its exit was refused): a later request is answered again.
        if (self)
            answering_ = false;
    }

    std::function<void()> quit_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer poll_;
    bool answering_ = false;
};

std::unique_ptr<QuitRequests> g_requests;
} // namespace

void InstallQuitRequests(std::function<void()> quit)
{
    RemoveQuitRequests();
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_requests = std::make_unique<QuitRequests>(std::move(quit));
    struct sigaction action {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void RemoveQuitRequests()
{
    struct sigaction action {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    if (g_requests)
        for (int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
    g_requests.reset();
}
