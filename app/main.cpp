// The program entry: the splash form, the main window, one second of splash, the event loop.
#include "core/files.h"
#include "program.h"
#include "shell/main_form.h"
#include "shell/splash_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"
#include "ui/quit_request.h"

#include <QThread>
#include <memory>
#include <string>

// The message boxes the loaded libraries show of their own (the reader's "Data Error" box,
// the turning-point library's reports) come here, found by name at run time. A null caption
// is the platform's default one.
extern "C" int VarnakLibraryMessageBox(const char *text, const char *caption)
{
    return MessageBox(text ? text : "", caption ? caption : "Error", MB_OK);
}

// The program folder as the loaded libraries ask for it (the readers find their vendor name
// lists there); the text stays valid until the next call.
extern "C" const char *VarnakProgramFolder()
{
    static std::string folder;
    folder = ProgramFolder();
    return folder.c_str();
}

int main(int argc, char **argv)
{
    SetApplicationTitle("Orvanta");
    VarnakApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Orvanta"));
    InstallKeyStateTracking();
    InstallProgram();
    try {
        auto splash = std::make_unique<TSplashForm>();
        splash->show();
        splash->repaint();
        QApplication::processEvents();
        auto mainForm = std::make_unique<TMainForm>();
        // A logout, a shutdown or a closed terminal ends the program through its Exit, which
        // saves the session, instead of killing it; one that comes before the window is shown
        // is answered once the event loop runs.
        InstallQuitRequests([main = mainForm.get()] { main->FileExit1Execute(); });
        QThread::msleep(1000);
        splash.reset();
        mainForm->show();
        app.exec();
        RemoveQuitRequests();
    } catch (const std::exception &e) {
        ShowException(e);
    }
    return 0;
}
