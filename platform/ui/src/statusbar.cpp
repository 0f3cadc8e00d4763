#include "ui/statusbar.h"

#include "core/text.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

TStatusPanels::TStatusPanels(QStatusBar *bar, const std::vector<int> &widths, QObject *parent)
    : QObject(parent), bar_(bar), widths_(widths)
{
    for (size_t i = 0; i < widths.size(); ++i) {
        auto *label = new QLabel(bar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bool last = i + 1 == widths.size();
        if (!last)
            label->setFixedWidth(widths[i]);
        else
            label->setMinimumWidth(widths[i]);
        bar->addWidget(label, last ? 1 : 0);
        panels_.push_back(label);
    }
}

void TStatusPanels::SetText(int panel, const std::string &text)
{
    if (panel >= 0 && panel < int(panels_.size()))
        panels_[size_t(panel)]->setText(ToQString(text));
}

std::string TStatusPanels::Text(int panel) const
{
    if (panel < 0 || panel >= int(panels_.size()))
        return {};
    return FromQString(panels_[size_t(panel)]->text());
}

int TStatusPanels::PanelWidth(int panel) const
{
    return (panel >= 0 && panel < int(widths_.size())) ? widths_[size_t(panel)] : 0;
}

TProgressMeter::TProgressMeter(QStatusBar *bar, int left, int top, int width, int height,
                               QObject *parent)
    : QObject(parent), meter_(new QProgressBar(bar))
{
    meter_->setRange(0, 100);
    meter_->setValue(0);
    meter_->setTextVisible(true);
    meter_->setGeometry(left, top, std::max(width, 1), std::max(height, 1));
    QPalette pal = meter_->palette();
    pal.setColor(QPalette::Base, bar->palette().color(QPalette::Window));
    pal.setColor(QPalette::Highlight, Qt::blue);
    meter_->setPalette(pal);
    meter_->hide();
}

TProgressMeter::~TProgressMeter()
{
    // The status bar may already have taken the meter down with it.
    if (meter_) {
        meter_->hide();
        meter_->deleteLater();
    }
}

void TProgressMeter::SetPosition(int percent)
{
    const int value = std::clamp(percent, 0, 100);
    if (meter_->value() == value)
        return;
    // The bar repaints itself at once on every step it shows, and a repaint at once paints
    // every pending region of the main window and sends it to the display: a hundred of them
    // per chart load, most of the time of opening twelve charts. The meter is drawn at once
    // only when it has not been for a while, so that a long load still shows it moving;
    // otherwise the new value comes with the window's next paint.
    constexpr qint64 kRepaintMilliseconds = 50;
    static QElapsedTimer sinceRepaint;
    const bool now = !sinceRepaint.isValid() || sinceRepaint.elapsed() >= kRepaintMilliseconds;
    if (now || !meter_->updatesEnabled()) {
        meter_->setValue(value);
        if (now)
            sinceRepaint.start();
        return;
    }
    meter_->setUpdatesEnabled(false);
    meter_->setValue(value);
    meter_->setUpdatesEnabled(true);
    meter_->update();
}
int TProgressMeter::Position() const
{
    return meter_->value();
}
void TProgressMeter::SetVisible(bool on)
{
    meter_->setVisible(on);
    if (on)
        meter_->raise();
}
bool TProgressMeter::Visible() const
{
    return meter_->isVisible();
}
