/*
 * Asks for a colour in Qt's own dialog, converting between QColor and the stored int, which has
 * red in its low byte (255 is pure red) and is negative for an empty custom slot. Qt holds custom
 * colours for the whole application, so they are set before the dialog and read back after it.
 */
#include "ui/colordialog.h"

#include "ui/messagebox.h"

#include <QColorDialog>

namespace
{
QColor FromStored(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
int ToStored(const QColor &q)
{
    return q.red() | (q.green() << 8) | (q.blue() << 16);
}
} // namespace

bool ExecuteColorDialog(QWidget *owner, int &color, CustomColors &custom)
{
    // An empty slot shows white; it stays empty unless the user puts a colour there.
    const QColor empty(Qt::white);
    for (int i = 0; i < int(custom.size()); ++i)
        QColorDialog::setCustomColor(i, custom[i] < 0 ? empty : FromStored(custom[i]));
    QColorDialog dialog(FromStored(color), owner);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling leaves color and custom as they were.
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    color = ToStored(dialog.currentColor());
    for (int i = 0; i < int(custom.size()); ++i) {
        const QColor slot = QColorDialog::customColor(i);
        if (!(custom[i] < 0 && slot == empty))
            custom[i] = ToStored(slot);
    }
    return true;
}
