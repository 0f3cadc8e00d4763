#include "ui/messagebox.h"

#include "core/text.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <cstdio>

namespace
{
// Room beside the caption for the title bar's icon and its close, minimise and maximise
// buttons under common window managers.
constexpr int kTitleBarAllowance = 120;
MessageBoxHook g_boxHook;
ModalDialogHook g_dialogHook;
bool g_boxesWait = true;
std::vector<std::string> g_notShown;

// One line on standard error: the box's lines joined.
void TellOnStandardError(const MessageBoxRequest &request)
{
    std::string text = request.text;
    for (char &c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::string line = request.caption.empty() ? text : request.caption + ": " + text;
    g_notShown.push_back(text);
    const QByteArray local = ToQString(line).toLocal8Bit() + '\n';
    std::fwrite(local.constData(), 1, size_t(local.size()), stderr);
    std::fflush(stderr);
}
} // namespace

void SetBoxesWait(bool wait)
{
    g_boxesWait = wait;
}
bool BoxesWait()
{
    return g_boxesWait;
}
std::vector<std::string> TakeBoxesNotShown()
{
    std::vector<std::string> texts;
    texts.swap(g_notShown);
    return texts;
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_boxHook = std::move(hook);
}
void SetModalDialogHook(ModalDialogHook hook)
{
    g_dialogHook = std::move(hook);
}

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest &request, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    QMessageBox &b = *box;
    b.setWindowTitle(ToQString(request.caption));
    // Boxes break lines at carriage returns, as the texts are written.
    QString body = ToQString(request.text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    b.setText(body);
    switch (request.flags & 0xF0) {
    case MB_ICONSTOP:
        b.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        b.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        b.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        b.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (request.flags & 0x0F) {
    case MB_OKCANCEL:
        b.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        b.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        b.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        b.setStandardButtons(QMessageBox::Ok);
    }
    // A short text makes a narrow box whose title bar cuts the caption ("App...ror"): the box is
    // kept wide enough for the caption in a bold title font and the title bar's own buttons.
    // QMessageBox sizes itself from its layout, so the width goes in as a spacer of that layout.
    QFont titleFont = b.font();
    titleFont.setBold(true);
    const int titleWidth =
        QFontMetrics(titleFont).horizontalAdvance(b.windowTitle()) + kTitleBarAllowance;
    if (auto *grid = qobject_cast<QGridLayout *>(b.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

int MessageBox(const std::string &text, const std::string &caption, unsigned flags)
{
    MessageBoxRequest req{text, caption, flags};
    if (!g_boxesWait) {
        TellOnStandardError(req);
        switch (flags & 0x0F) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
        }
    }
    if (g_boxHook)
        return g_boxHook(req);
    std::unique_ptr<QMessageBox> box = BuildMessageBox(req, QApplication::activeWindow());
    switch (box->exec()) {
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
    if (!g_boxesWait)
        return QDialog::Rejected;
    if (g_dialogHook)
        return g_dialogHook(dialog);
    // A dialog is centred on its owner as the owner stands when the dialog shows. At start the
    // main window is shown maximised and the window manager maps it at its full size a moment
    // later: a dialog opened before that (the first run's Select Items) would be centred on the
    // window's first, smaller frame and sit over its tool bar. Let the owner settle first.
    if (QWidget *owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr)
        if (owner->isVisible() && owner->windowHandle() && !owner->windowHandle()->isExposed()) {
            QElapsedTimer waited;
            waited.start();
            while (!owner->windowHandle()->isExposed() && waited.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    return dialog.exec();
}
