#include "core/shell_open.h"

#include <QProcess>
#include <QString>

bool ShellOpen(const std::string &target)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(target)});
}
