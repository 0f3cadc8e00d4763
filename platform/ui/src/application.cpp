#include "ui/application.h"

#include "core/error.h"
#include "core/keystate.h"
#include "ui/messagebox.h"

#include <QKeyEvent>

namespace
{
std::string g_title = "Orvanta";
ExceptionHandler g_handler;
int g_eventNesting = 0;
int g_pumpDepth = 0;

class KeyStateFilter : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_Escape && !ke->isAutoRepeat())
                NoteKeyEvent(HeldKey::Escape, event->type() == QEvent::KeyPress);
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            NoteKeyEvent(HeldKey::Escape, false);
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

VarnakApplication::VarnakApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool VarnakApplication::notify(QObject *receiver, QEvent *event)
{
    struct Nesting {
        Nesting() { ++g_eventNesting; }
        ~Nesting() { --g_eventNesting; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
    } nesting;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleApplicationException(e);
    } catch (...) {
        HandleApplicationException(std::runtime_error("Unknown exception"));
    }
    return false;
}

const std::string &ApplicationTitle()
{
    return g_title;
}
void SetApplicationTitle(const std::string &title)
{
    g_title = title;
}

void SetApplicationExceptionHandler(ExceptionHandler handler)
{
    g_handler = std::move(handler);
}

void HandleApplicationException(const std::exception &e)
{
    if (g_handler)
        g_handler(e);
    else
        ShowException(e);
}

std::string ExceptionBoxText(const std::string &message)
{
    // A message that ends in a letter, a digit or a closing sign gets its full stop; one that
    // ends in a blank, a full stop or another punctuation mark below it is shown as it is.
    std::string text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void ShowException(const std::exception &e)
{
    if (dynamic_cast<const AlreadyTold *>(&e))
        return;
    MessageBox(ExceptionBoxText(e.what()), g_title, MB_ICONSTOP);
}

void ShowStepError(const std::exception &e)
{
    std::string text = e.what();
    if (text.empty() || text.back() != '.')
        text += '.';
    MessageBox(text, g_title, MB_ICONSTOP);
}

void ProcessMessages()
{
    PumpingEvents pumping;
    QCoreApplication::processEvents();
}

PumpingEvents::PumpingEvents()
{
    ++g_pumpDepth;
}
PumpingEvents::~PumpingEvents()
{
    --g_pumpDepth;
}
int PumpDepth()
{
    return g_pumpDepth;
}
int EventNesting()
{
    return g_eventNesting;
}

void InstallKeyStateTracking()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(
        new KeyStateFilter(QCoreApplication::instance()));
    installed = true;
}
