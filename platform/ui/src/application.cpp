#include "ui/application.h"

#include "core/error.h"
#include "core/keystate.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <vector>

#if VARNAK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace
{
std::string g_title = "Orvanta";
ExceptionHandler g_handler;
int g_eventNesting = 0;
int g_pumpDepth = 0;

// The window that took the last Escape press whose release has not been seen. Without a key
// map to ask, Escape counts as held only while that window still has the keyboard: the release
// of the Escape that closed a dialog goes to the dialog's window after it has gone, and is
// never seen.
QPointer<QWindow> g_escapeWindow;

#if VARNAK_HAVE_XCB
// The key codes that give Escape in the server's keyboard map, for the connection they were
// read on.
struct EscapeCodes {
    xcb_connection_t *connection = nullptr;
    std::vector<xcb_keycode_t> codes;
};

std::vector<xcb_keycode_t> ReadEscapeCodes(xcb_connection_t *c)
{
    constexpr xcb_keysym_t kEscape = 0xff1b;
    std::vector<xcb_keycode_t> codes;
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (!setup || setup->max_keycode < setup->min_keycode)
        return codes;
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!map)
        return codes;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    const int perCode = map->keysyms_per_keycode;
    const int length = xcb_get_keyboard_mapping_keysyms_length(map);
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < perCode && k * perCode + j < length; ++j)
            if (syms[k * perCode + j] == kEscape) {
                codes.push_back(xcb_keycode_t(first + k));
                break;
            }
    std::free(map);
    return codes;
}

// Escape in the X server's map of the keys down now: 1, 0, or -1 without a server to ask.
int EscapeInServerKeymap()
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c))
        return -1;
    static EscapeCodes escape;
    if (escape.connection != c || escape.codes.empty()) {
        escape.codes = ReadEscapeCodes(c);
        escape.connection = c;
    }
    if (escape.codes.empty())
        return -1;
    xcb_query_keymap_reply_t *keys = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!keys)
        return -1;
    bool down = false;
    for (xcb_keycode_t code : escape.codes)
        down = down || (keys->keys[code / 8] & (1u << (code % 8))) != 0;
    std::free(keys);
    return down ? 1 : 0;
}
#endif

int KeyStateNow(HeldKey key)
{
    if (key != HeldKey::Escape)
        return -1;
#if VARNAK_HAVE_XCB
    if (const int server = EscapeInServerKeymap(); server >= 0)
        return server;
#endif
    // No key map (the offscreen platform): the press seen counts while its window keeps the
    // keyboard.
    if (!g_escapeWindow || g_escapeWindow != QGuiApplication::focusWindow())
        return 0;
    return -1;
}

class KeyStateFilter : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_Escape && !ke->isAutoRepeat()) {
                const bool down = event->type() == QEvent::KeyPress;
                NoteKeyEvent(HeldKey::Escape, down);
                // The platform window hears of a key first, then its widgets.
                if (down && !g_escapeWindow) {
                    if (auto *window = qobject_cast<QWindow *>(watched))
                        g_escapeWindow = window;
                    else if (auto *widget = qobject_cast<QWidget *>(watched))
                        g_escapeWindow = widget->window()->windowHandle();
                }
                if (!down)
                    g_escapeWindow = nullptr;
            }
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            LetGoOfKeys();
        }
        return QObject::eventFilter(watched, event);
    }
    static void LetGoOfKeys()
    {
        ReleaseNotedKeys();
        g_escapeWindow = nullptr;
    }
};
// Escape closes the drop-down list or menu that is open before it is the key of any window's
// command, as everywhere on the desktop.
class PopupTakesEscape : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The key is offered to the shortcuts first (the list's own handling may close it
        // there and let the key on to the window behind): it is taken at that first offer.
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
                ClosePopup()) {
                key->accept();
                return true;
            }
        } else if (event->type() == QEvent::Shortcut &&
                   static_cast<QShortcutEvent *>(event)->key() == QKeySequence(Qt::Key_Escape) &&
                   ClosePopup()) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    static bool ClosePopup()
    {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return false;
        if (auto *combo = qobject_cast<QComboBox *>(popup->parentWidget()))
            combo->hidePopup();
        else
            popup->close();
        return true;
    }
};
} // namespace

void InstallPopupTakesEscape()
{
    static QPointer<QObject> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new PopupTakesEscape(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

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
    // A window that loses the keyboard lets go of every key it was told was down.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::focusWindowChanged, gui,
                         [] { KeyStateFilter::LetGoOfKeys(); });
    SetKeyStateSource(KeyStateNow);
    installed = true;
}
