#include "mailing/mail.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace mailing
{

namespace
{
MailRunner &Runner()
{
    static MailRunner runner;
    return runner;
}

int RunMailStarter(const std::string &program, const std::vector<std::string> &args)
{
    QStringList list;
    for (const std::string &a : args)
        list << QFile::decodeName(QByteArray::fromStdString(a));
    QProcess p;
    p.start(QString::fromStdString(program), list);
    if (!p.waitForStarted(10000))
        return -1;
    // The starter hands the message to the client and ends; a client that stays in front
    // (a terminal mailer) keeps it, so the wait is bounded.
    if (!p.waitForFinished(60000))
        return 0;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

int MailFile(const std::string &attachment, const std::string &subject)
{
    const std::vector<std::string> args = {"--utf8", "--subject", subject, "--attach", attachment};
    if (Runner())
        return Runner()("xdg-email", args);
    return RunMailStarter("xdg-email", args);
}

bool NoMailClient(int result)
{
    // xdg-email's exit code for "a required tool could not be found".
    constexpr int kNoTool = 3;
    return result == kNoTool || result == -1;
}

void SetMailRunnerForTesting(MailRunner runner)
{
    Runner() = std::move(runner);
}

} // namespace mailing
