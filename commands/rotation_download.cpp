/*
 * Fetches a zip archive of rotation files over HTTP, unpacks it into the program's data folder and
 * opens two web pages in the desktop's handler. The dialog does the whole job inside its Update
 * click: settings, download, write, extraction, removal of the archive. The download's progress
 * callback runs the event loop, which is how a Cancel click gets through meanwhile; `busy_` and
 * `cancel_` carry the state between the two handlers. Once the dialog is gone, the menu command
 * refreshes the open chart windows.
 */
#include "rotation_download.h"

#include "update_check.h"

#include "core/error.h"
#include "core/files.h"
#include "core/shell_open.h"
#include "net/http.h"
#include "net/unzip.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace commands
{
namespace
{
constexpr const char *kArchiveName = "rotations.zip";
}

// The trailing slash lets callers append a bare file name to the result.
std::string RotationFolder()
{
    return IncludeTrailingSlash(ProgramFile("zarvo"));
}

// The length test comes first because two characters are read: "DX1" and "dx" match, "d" does not.
bool IsInversionMarkFile(const std::string &name)
{
    return name.size() >= 2 && (name[0] == 'd' || name[0] == 'D') &&
           (name[1] == 'x' || name[1] == 'X');
}

// The window hints ask for a title bar without a close button, so leaving goes through the two
// buttons or Escape.
TfrmRF::TfrmRF(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Rotation Files Update"));
    setObjectName(QStringLiteral("frmRF"));
    Label1 = new QLabel(QStringLiteral(" Action "), this);
    AbMeter1 = new QProgressBar(this);
    AbMeter1->setOrientation(Qt::Horizontal);
    AbMeter1->setRange(0, 100);
    AbMeter1->setValue(0);
    AbMeter1->setTextVisible(false);
    AbMeter1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: navy; }"));
    Button1 = new QPushButton(QStringLiteral("Update "), this);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(AbMeter1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    if (owner) {
        // The size must be settled before the move, since the centre is taken from it: a 300 by
        // 100 dialog over an owner centred at (500, 400) goes to (351, 351).
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
}

void TfrmRF::SetStatus(const char *text)
{
    Label1->setText(QString::fromLatin1(text));
    // Painted at once, because the step that follows may hold up the event loop.
    Label1->repaint();
}

void TfrmRF::Button2Click()
{
    if (busy_) {
        cancel_ = true; // the transfer ends, and the dialog closes after it
        return;
    }
    // The base class is named on purpose: this class's own `reject` calls back here and would
    // recurse without end.
    QDialog::reject();
}

// Escape arrives here and follows the Cancel path, so the dialog is not closed while
// `Button1Click` is still running.
void TfrmRF::reject()
{
    Button2Click();
}

void TfrmRF::Button1Click()
{
    if (busy_)
        return;
    busy_ = true;
    cancel_ = false;
    Button1->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string folder = RotationFolder();
    const std::string archive = folder + kArchiveName;
    // An archive left from an earlier run goes first, so that the existence check after the write
    // cannot be met by an old file.
    if (FileExists(archive))
        DeleteFile(archive);
    try {
        SetStatus("Opening the web page");
        const WebServiceSettings settings = ReadWebServiceSettings();
        if (settings.host.empty())
            throw Exception("No web host is set for the rotation files");
        net::HttpRequest request;
        request.url = net::WebAddress(settings.host, settings.rotationPath + kArchiveName);
        // The archive is public: the request is marked for basic authentication but carries
        // no name and no password.
        request.basicAuth = true;
        request.connectTimeoutSeconds = settings.connectTimeout;
        request.stallTimeoutSeconds = settings.stallTimeout;
        request.cancel = &cancel_;
        // An unknown total leaves the bar where it is. Multiplying before dividing keeps the
        // fraction: 512 of 2048 bytes gives 25, where dividing first would give 0.
        request.progress = [this](std::int64_t received, std::int64_t total) {
            if (total > 0)
                AbMeter1->setValue(static_cast<int>(received * 100 / total));
            QCoreApplication::processEvents();
        };
        SetStatus("Getting the rotation zip file ");
        const std::string body = net::HttpGet(request);
        AtomicWriteFile(archive, body);
        if (!FileExists(archive))
            throw Exception(std::string("File : ") + kArchiveName + "   Not Found");
        SetStatus("Unzip the rotation files ");
        AbMeter1->setValue(0);
        net::UnzipOptions options;
        options.accept = [](const std::string &name) { return !IsInversionMarkFile(name); };
        options.progress = [this](int done, int total) {
            // An archive with no entries fills the bar instead of dividing by zero.
            AbMeter1->setValue(total > 0 ? done * 100 / total : 100);
        };
        net::ExtractArchive(archive, folder, options);
    } catch (const net::HttpError &e) {
        if (!e.Cancelled()) // the user ended it and needs no box
            ShowException(e);
    } catch (const std::exception &e) {
        ShowException(e);
    }
    // Override cursors stack, so this must run once for the one set above, also after a caught
    // error.
    QGuiApplication::restoreOverrideCursor();
    if (FileExists(archive))
        DeleteFile(archive);
    busy_ = false;
    // Cancelled and failed runs end here too, so the accepted result does not mean that files were
    // updated.
    QDialog::accept();
}

void UpdateRotations1Click(TMainForm &main)
{
    {
        // The inner block destroys the dialog before the charts are refreshed, and the refresh
        // follows whatever the outcome was.
        TfrmRF dialog(&main);
        ExecModal(dialog);
    }
    main.RefreashallOpenwindows1Click();
}

namespace
{
// Opens one of the maker's pages, read from the web-service settings when the command runs.
void OpenWebPage(std::string WebServiceSettings::*page)
{
    std::string address;
    try {
        address = ReadWebServiceSettings().*page;
    } catch (const std::exception &) {
        // An empty address fails the prefix test below and so ends in the same error box as a page
        // that would not open.
        address.clear(); // unreadable settings: the page cannot be opened
    }
    // Only a web address goes to the desktop's handler, never a file or a program.
    const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    if (!web || !ShellOpen(address))
        MessageBox("Error loading file", "Error", MB_OK | MB_ICONERROR);
}
} // namespace

void VintrelsPage1Click(TMainForm &)
{
    OpenWebPage(&WebServiceSettings::membersPage);
}

void Newsletter1Click(TMainForm &)
{
    OpenWebPage(&WebServiceSettings::newsletterPage);
}

void InstallRotationCommands()
{
    InstallCommand({"UpdateRotations1Click", {"UpdateRotations1"}, {}, UpdateRotations1Click});
    InstallCommand({"VintrelsPage1Click", {"VintrelsPage1"}, {}, VintrelsPage1Click});
    InstallCommand({"Newsletter1Click", {"Newsletter1"}, {}, Newsletter1Click});
}

} // namespace commands
