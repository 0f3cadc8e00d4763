#pragma once
// Every message box and modal dialog of the program goes through here, so that a test can
// answer them by script instead of blocking on a window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QMessageBox;
class QWidget;

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TASKMODAL = 0x2000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = MB_OK;
};

// Shows the box (or hands it to the installed hook) and returns the button pressed.
int MessageBox(const std::string &text, const std::string &caption, unsigned flags = MB_OK);

// The box MessageBox shows when no hook is installed (its layout is tested through this).
std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest &request, QWidget *parent);

using MessageBoxHook = std::function<int(const MessageBoxRequest &)>;
// Installs a hook for every later box; an empty hook goes back to real boxes.
void SetMessageBoxHook(MessageBoxHook hook);

// While nobody may be there to answer (the system is ending the program: a logout, a shutdown),
// no box waits and no dialog shows: MessageBox writes its caption and text to standard error
// and gives the answer that changes nothing (OK, Cancel or No), ExecModal gives Rejected. The
// texts put aside so are kept until taken, for the program to tell at its next start.
void SetBoxesWait(bool wait);
bool BoxesWait();
std::vector<std::string> TakeBoxesNotShown();

// Runs a dialog modally. With a hook installed the hook gets the dialog (it may fill fields
// and press buttons) and its return value is the dialog's result.
int ExecModal(QDialog &dialog);
using ModalDialogHook = std::function<int(QDialog &)>;
void SetModalDialogHook(ModalDialogHook hook);
