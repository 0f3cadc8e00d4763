/*
 * Lets other code read and steer the main window through free functions that test the global
 * MainForm first: with no window, questions answer false or null and orders do nothing.
 */
#include "main_window_state.h"

#include "command_table.h"
#include "main_form.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/statusbar.h"

#include <QStatusBar>

namespace main_window
{

bool Exists()
{
    return MainForm != nullptr;
}

bool Closing()
{
    return MainForm && MainForm->Closing;
}

bool Busy()
{
    return MainForm && MainForm->Busy;
}

void SetBusy(bool busy)
{
    if (MainForm)
        MainForm->Busy = busy;
}

bool LiveUpdates()
{
    return MainForm && MainForm->LiveUpdates;
}

bool DaylightSaving()
{
    return MainForm && MainForm->IsDST;
}

const char *RequestSymbol()
{
    return MainForm ? MainForm->RequestSymbol : nullptr;
}

void Post(unsigned message)
{
    if (MainForm)
        PostMessage(MainForm, message);
}

void ShowStatus(int panel, const std::string &text)
{
    if (!MainForm || !MainForm->StatusBar)
        return;
    MainForm->StatusBar->SetText(panel, text);
    // repaint draws the bar at once instead of waiting for the event loop, so the text appears
    // even while the caller keeps the thread busy.
    if (QStatusBar *bar = MainForm->StatusBar->Bar())
        bar->repaint();
}

void RunCommand(const std::string &name, bool setup)
{
    const CommandBinding *command = FindCommand(name);
    if (!MainForm || !command)
        return;
    if (!setup) {
        command->run(*MainForm);
        return;
    }
    MainForm->SetupFlag = 1;
    // The destructor clears the flag whether run returns or throws. It tests MainForm again, since
    // the pointer can have become null while the command ran.
    struct Reset {
        ~Reset()
        {
            if (MainForm)
                MainForm->SetupFlag = 0;
        }
    } reset;
    command->run(*MainForm);
}

void EnableMenuItem(const std::string &name, bool enabled)
{
    if (!MainForm)
        return;
    if (TMenuItem *item = MainForm->Menus().Find(name))
        item->SetEnabled(enabled);
}

} // namespace main_window
