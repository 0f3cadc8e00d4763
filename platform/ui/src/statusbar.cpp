#include "ui/statusbar.h"

#include "core/text.h"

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

void TProgressMeter::SetPosition(int percent) { meter_->setValue(std::clamp(percent, 0, 100)); }
int TProgressMeter::Position() const { return meter_->value(); }
void TProgressMeter::SetVisible(bool on)
{
    meter_->setVisible(on);
    if (on)
        meter_->raise();
}
bool TProgressMeter::Visible() const { return meter_->isVisible(); }
