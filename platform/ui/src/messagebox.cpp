#include "ui/messagebox.h"

#include "core/text.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageBoxHook g_boxHook;
ModalDialogHook g_dialogHook;
} // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_boxHook = std::move(hook); }
void SetModalDialogHook(ModalDialogHook hook) { g_dialogHook = std::move(hook); }

int MessageBox(const std::string &text, const std::string &caption, unsigned flags)
{
    MessageBoxRequest req{text, caption, flags};
    if (g_boxHook)
        return g_boxHook(req);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(ToQString(caption));
    // Boxes break lines at carriage returns, as the texts are written.
    QString body = ToQString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    box.setText(body);
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

int ExecModal(QDialog &dialog)
{
    if (g_dialogHook)
        return g_dialogHook(dialog);
    return dialog.exec();
}
