#include "update_check.h"

#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/registry.h"
#include "net/http.h"
#include "net/sealed_text.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cctype>
#include <cmath>

#ifndef VARNAK_FILE_VERSION
#define VARNAK_FILE_VERSION "0.0.0.0"
#endif

namespace commands
{
namespace
{

constexpr const char *kSection = "WebServices";
constexpr const char *kUpdaterKey = "HKEY_LOCAL_MACHINE\\Software\\TolvaSoftware";

std::string &OwnVersionOverride()
{
    static std::string version;
    return version;
}

std::string UpdateIniPath()
{
    return ProgramFile("ZV175.INI");
}

} // namespace

WebServiceSettings ReadWebServiceSettings()
{
    WebServiceSettings s;
    TIniFile ini(UpdateIniPath());
    s.host = ini.ReadString(kSection, "Host", s.host);
    s.versionFile = ini.ReadString(kSection, "VersionFile", s.versionFile);
    s.userName = ini.ReadString(kSection, "UserName", s.userName);
    s.rotationPath = ini.ReadString(kSection, "RotationPath", s.rotationPath);
    s.membersPage = ini.ReadString(kSection, "MembersPage", s.membersPage);
    s.newsletterPage = ini.ReadString(kSection, "NewsletterPage", s.newsletterPage);
    s.connectTimeout = ini.ReadInteger(kSection, "ConnectTimeout", s.connectTimeout);
    s.stallTimeout = ini.ReadInteger(kSection, "StallTimeout", s.stallTimeout);
    const std::string stored = ini.ReadString(kSection, "Password", "");
    if (net::IsSealed(stored)) {
        // Sealed on another machine or altered: no password, so the host refuses the login.
        s.password = net::Unseal(stored).value_or("");
    } else if (!stored.empty()) {
        s.password = stored;
        try {
            WriteUpdatePassword(stored);
        } catch (const std::exception &) {
            // A read-only settings file keeps the value as the deployment wrote it.
        }
    }
    return s;
}

void WriteUpdatePassword(const std::string &password)
{
    TIniFile ini(UpdateIniPath());
    ini.WriteString(kSection, "Password", password.empty() ? "" : net::Seal(password));
}

std::string RemoteVersion(std::string_view body)
{
    static constexpr std::string_view kMarker = "Version = ";
    const size_t at = body.find(kMarker);
    if (at == std::string_view::npos)
        return {};
    const std::string_view field = body.substr(at + kMarker.size(), 20);
    // The version ends at the first line end of either kind.
    const size_t end = field.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return {};
    std::string_view version = field.substr(0, end);
    while (!version.empty() && (version.back() == ' ' || version.back() == '\t'))
        version.remove_suffix(1);
    return std::string(version);
}

bool IsNewerVersion(std::string_view own, std::string_view remote)
{
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (remote.empty() || !isDigit(remote.front()))
        return false;
    // One dotted part: its number, then any text after the digits ("4b"), compared as text.
    auto part = [&](std::string_view &text, unsigned long long &number, std::string_view &rest) {
        number = 0;
        size_t i = 0;
        while (i < text.size() && isDigit(text[i])) {
            number = std::min<unsigned long long>(number * 10 + unsigned(text[i] - '0'),
                                                  1000000000000ull);
            ++i;
        }
        const size_t dot = text.find('.', i);
        rest = text.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    };
    while (!own.empty() || !remote.empty()) {
        unsigned long long a, b;
        std::string_view restA, restB;
        part(own, a, restA);
        part(remote, b, restB);
        if (a != b)
            return b > a;
        if (restA != restB)
            return restB > restA;
    }
    return false;
}

std::string OwnFileVersion()
{
    return OwnVersionOverride().empty() ? std::string(VARNAK_FILE_VERSION) : OwnVersionOverride();
}

void SetOwnFileVersionForTesting(const std::string &version)
{
    OwnVersionOverride() = version;
}

TMyThread::TMyThread(bool createSuspended, WebServiceSettings settings, std::string ownVersion,
                     QObject *owner)
    : QThread(owner), settings_(std::move(settings)), ownVersion_(std::move(ownVersion))
{
    if (!createSuspended)
        start();
}

TMyThread::~TMyThread()
{
    Cancel();
    wait();
}

void TMyThread::Execute()
{
    std::string text;
    try {
        net::HttpRequest request;
        request.url = net::WebAddress(settings_.host, settings_.versionFile);
        request.basicAuth = true;
        request.userName = settings_.userName;
        request.password = settings_.password;
        request.connectTimeoutSeconds = settings_.connectTimeout;
        request.stallTimeoutSeconds = settings_.stallTimeout;
        request.cancel = &cancel_;
        text = net::HttpGet(request);
    } catch (const std::exception &) {
        // The automatic check is silent: no connection, a refused login or any other failure
        // simply means no update today.
        text.clear();
    }
    if (text.empty() || cancel_)
        return;
    const std::string remote = RemoteVersion(text);
    if (!IsNewerVersion(ownVersion_, remote))
        return;
    // The question and the updater belong to the GUI thread; the worker only hands over the
    // version text. Posted to the application, it is dropped if the program has ended.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [remote] { OfferUpgrade(remote); }, Qt::QueuedConnection);
}

void StartDailyUpdateCheck(TMainForm &main, int today)
{
    TIniFile update(UpdateIniPath());
    if (update.ReadInteger("CkUpdate", "CkUpdateDate", 0) >= today)
        return;
    WebServiceSettings settings = ReadWebServiceSettings();
    if (!settings.host.empty()) {
        auto *worker = new TMyThread(true, std::move(settings), OwnFileVersion(), &main);
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->start(QThread::IdlePriority);
    }
    // Written when the check starts, so that a failed check is not repeated the same day.
    update.WriteInteger("CkUpdate", "CkUpdateDate", today);
}

void OfferUpgrade(const std::string &remoteVersion)
{
    if (!MainForm)
        return;
    const std::string text = "A newer version of the program (" + remoteVersion +
                             ") is available.\rStart the updater now?";
    if (MessageBox(text, ApplicationTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (MainForm)
        MainForm->SetThisUpdate();
    StartUpdater(); // a failure here is not reported, as for every automatic step
}

bool StartUpdater()
{
    const QString path = QString::fromStdString(ProgramFile("WiseUpdt.exe"));
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), {});
}

void CheckforUpgrade1Click(TMainForm &main)
{
    std::string title = "Varnak";
    try {
        TIniFile install(ProgramFile("ZV.INI"));
        title = install.ReadString("Install", "Title", "Varnak");
    } catch (const std::exception &) {
        // An unreadable file gives the default title.
    }
    std::string folder = ProgramFolder();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // The updater finds the install through these; a store that cannot be written is no
    // reason not to start it.
    RegistryWriteString(kUpdaterKey, "Path", folder);
    RegistryWriteString(kUpdaterKey, "Title", title);
    main.SetThisUpdate();
    if (!StartUpdater())
        MessageBox("Error loading WiseUpdate", "Error", MB_OK | MB_ICONERROR);
}

void AutoUpdateCheck1Click(TMainForm &main)
{
    main.AutoUpdateCheck = !main.AutoUpdateCheck;
    try {
        TIniFile update(UpdateIniPath());
        update.WriteBool("CkUpdate", "AutoUpdateCheck", main.AutoUpdateCheck);
    } catch (const std::exception &) {
        // The field and the check mark change all the same.
    }
    main.UpdateMenuItems();
}

void InstallUpdateCommands()
{
    InstallCommand({"CheckforUpgrade1Click", {"CheckforUpgrade1"}, {}, CheckforUpgrade1Click});
    InstallCommand({"AutoUpdateCheck1Click", {"AutoUpdateCheck1"}, {}, AutoUpdateCheck1Click});
    SetDailyUpdateCheck(
        [](TMainForm &main) { StartDailyUpdateCheck(main, static_cast<int>(std::floor(Date()))); });
}

} // namespace commands
