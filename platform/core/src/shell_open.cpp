#include "core/shell_open.h"

#include <QProcess>
#include <QString>

namespace
{
std::function<bool(const std::string &)> &Hook()
{
    static std::function<bool(const std::string &)> hook;
    return hook;
}
} // namespace

void SetShellOpenHookForTesting(std::function<bool(const std::string &)> hook)
{
    Hook() = std::move(hook);
}

bool ShellOpen(const std::string &target)
{
    if (Hook())
        return Hook()(target);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(target)});
}
