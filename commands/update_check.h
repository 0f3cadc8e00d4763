#pragma once
// The update check: the daily check in a worker thread when the main window is shown, the
// Check for Upgrade and Auto Update Check commands, and the settings of the maker's web
// services that the rotation download shares.
#include <QThread>

#include <atomic>
#include <string>
#include <string_view>

class TMainForm;

namespace commands
{

// Section "WebServices" of the update INI. The host is a host name (reached over https) or an
// address with its scheme; empty means the services are not set up, and nothing is fetched.
struct WebServiceSettings {
    std::string host;
    std::string versionFile = "/zv.ini";
    std::string userName;
    std::string password;
    std::string rotationPath = "/rf1/";
    std::string membersPage;
    std::string newsletterPage; // the maker's current newsletter
    long connectTimeout = 30;   // seconds
    long stallTimeout = 30;     // seconds without data before a transfer fails
};
// Reads the settings. A password found in the clear (as a deployment supplies it) is used and
// written back sealed at once, so that it does not stay readable in the file.
WebServiceSettings ReadWebServiceSettings();
// Stores the password sealed.
void WriteUpdatePassword(const std::string &password);

// The version text of a version file: what follows the first "Version = " up to the first line
// end within the next 20 characters; empty without the marker or without such a line end.
std::string RemoteVersion(std::string_view body);
// True when `remote` is a later version than `own`: dotted parts compared as numbers, one by
// one, a missing part counting as 0 (2.0.10 is later than 2.0.9). A text that does not begin
// with a digit is no version and never later.
bool IsNewerVersion(std::string_view own, std::string_view remote);
// The program's own file version ("1.7.5.0").
std::string OwnFileVersion();
void SetOwnFileVersionForTesting(const std::string &version); // empty: the built-in one

// The update check's worker. It reads no field of the main window and touches no window: it
// fetches the version file and, when the version is newer, hands the version text to the GUI
// thread (OfferUpgrade). It frees itself when it ends; destroying it earlier (with the main
// window, its parent) cancels a running transfer and waits the moment that takes.
class TMyThread : public QThread
{
  public:
    TMyThread(bool createSuspended, WebServiceSettings settings, std::string ownVersion,
              QObject *owner = nullptr);
    ~TMyThread() override;
    void Cancel() { cancel_ = true; }

  protected:
    void run() override { Execute(); }

  private:
    void Execute();
    WebServiceSettings settings_;
    std::string ownVersion_;
    std::atomic<bool> cancel_{false};
};

// The show step's part: starts the worker when the last check was before `today` (a day
// number) and records `today`, whatever the check's outcome.
void StartDailyUpdateCheck(TMainForm &main, int today);
// On the GUI thread: asks whether to start the updater for the newer version, and starts it
// on Yes.
void OfferUpgrade(const std::string &remoteVersion);
// Starts "WiseUpdt.exe" of the program folder by its absolute path, directly (no shell).
bool StartUpdater();

void CheckforUpgrade1Click(TMainForm &main);
void AutoUpdateCheck1Click(TMainForm &main);

void InstallUpdateCommands();

} // namespace commands
