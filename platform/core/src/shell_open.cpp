#include "core/shell_open.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

namespace
{
std::function<bool(const std::string &)> &Hook()
{
    static std::function<bool(const std::string &)> hook;
    return hook;
}
const QString kHandler = QStringLiteral("xdg-open");
} // namespace

void SetShellOpenHookForTesting(std::function<bool(const std::string &)> hook)
{
    Hook() = std::move(hook);
}

bool ShellOpen(const std::string &target, std::function<void()> onFailure)
{
    if (Hook())
        return Hook()(target);
    const QStringList arguments{QString::fromStdString(target)};
    if (!onFailure || !QCoreApplication::instance())
        return QProcess::startDetached(kHandler, arguments);
    // The handler's exit code is the only word of a viewer that could not be found or
    // started, so it runs as our child. It may wait for the viewer to close; its messages go
    // to our terminal as they did.
    auto *handler = new QProcess(QCoreApplication::instance());
    handler->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(handler, &QProcess::finished, handler,
                     [handler, onFailure](int code, QProcess::ExitStatus status) {
                         handler->deleteLater();
                         if (code != 0 || status != QProcess::NormalExit)
                             onFailure();
                     });
    handler->start(kHandler, arguments);
    if (!handler->waitForStarted()) {
        handler->disconnect();
        delete handler;
        return false;
    }
    return true;
}
