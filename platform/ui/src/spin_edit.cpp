/*
 * An integer spin box whose value is read from its text on demand. Text that is no int gives
 * last_, the value setValue last stored. The range limits stepping and sizes the box, but typed or
 * set values outside it are kept as they are.
 */
#include "ui/spin_edit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <climits>

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setValue(0);
}

void TSpinEdit::setRange(int low, int high)
{
    low_ = low;
    // A high below low is raised to low, since std::clamp in stepBy needs ordered bounds.
    high_ = std::max(low, high);
    updateGeometry();
}

bool TSpinEdit::Entered(int &value) const
{
    bool ok = false;
    const qlonglong v = Text().trimmed().toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

int TSpinEdit::value() const
{
    int v = 0;
    return Entered(v) ? v : last_;
}

void TSpinEdit::setValue(int value)
{
    last_ = value;
    lineEdit()->setText(QString::number(value));
}

QString TSpinEdit::Text() const
{
    return lineEdit()->text();
}

void TSpinEdit::stepBy(int steps)
{
    // Reckoned in 64 bits so that a sum beyond int is clamped, not overflowed: 9 plus one step of
    // 3 in a range of 0 to 10 gives 10.
    const long long next = static_cast<long long>(value()) + static_cast<long long>(steps) * step_;
    setValue(int(std::clamp<long long>(next, low_, high_)));
    selectAll();
}

QSize TSpinEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(fontMetrics());
    int width = 0;
    for (const int v : {low_, high_})
        width = std::max(width, metrics.horizontalAdvance(QString::number(v) + QLatin1Char(' ')));
    width += 2; // room for the blinking cursor
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option,
                                     QSize(width, lineEdit()->sizeHint().height()), this);
}

QSize TSpinEdit::minimumSizeHint() const
{
    return sizeHint();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    const int v = value();
    StepEnabled on = StepNone;
    if (v < high_)
        on |= StepUpEnabled;
    if (v > low_)
        on |= StepDownEnabled;
    return on;
}
