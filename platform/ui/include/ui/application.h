#pragma once
// The application object: its title captions every box it shows for an exception, and every
// exception that leaves an event handler ends in its exception handler instead of ending the
// program.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>

class VarnakApplication : public QApplication
{
  public:
    VarnakApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

const std::string &ApplicationTitle();
void SetApplicationTitle(const std::string &title);

// The handler of exceptions that no step caught (the main window installs its own).
using ExceptionHandler = std::function<void(const std::exception &)>;
void SetApplicationExceptionHandler(ExceptionHandler handler);
void HandleApplicationException(const std::exception &e);

// How the application object shows an exception: a box with the message and its full stop,
// captioned with the application title.
void ShowException(const std::exception &e);
// The text of that box: a full stop is added when the message ends in a character above '.'.
std::string ExceptionBoxText(const std::string &message);
// A step's failure as the handlers show it: the message with a full stop added, a stop icon.
void ShowStepError(const std::exception &e);

// Lets the windows take their pending events. A handler that does so is a step under way until
// it returns: its pumping is counted (see PumpingEvents).
void ProcessMessages();
// Marks a handler's own pumping of events (ProcessMessages, a long step's pump) for as long as
// it lives.
class PumpingEvents
{
  public:
    PumpingEvents();
    ~PumpingEvents();
    PumpingEvents(const PumpingEvents &) = delete;
    PumpingEvents &operator=(const PumpingEvents &) = delete;
};
// How many pumps of events are running now, one inside the other.
int PumpDepth();
// How many events the application object is delivering now, one inside the other: 1 in a
// handler called straight from the event loop. 0 without a VarnakApplication.
int EventNesting();
// IsKeyDown(HeldKey::Escape) from here on asks the X server's map of the keys down now; where
// there is none (the offscreen platform) the presses and releases seen decide, and a window
// that loses the keyboard lets go of them.
void InstallKeyStateTracking();
// Escape while a drop-down list or a menu is open closes it, and reaches no shortcut; once
// for the application.
void InstallPopupTakesEscape();
