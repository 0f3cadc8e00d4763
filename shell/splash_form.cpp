/*
 * Builds a frameless splash window whose raised panel carries the application title in large bold
 * type, centred when the window is shown.
 */
#include "splash_form.h"

#include "core/text.h"
#include "ui/application.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TSplashForm::TSplashForm(QWidget *owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), panel_(new QFrame(this)),
      title_(new QLabel(panel_))
{
    setObjectName(QStringLiteral("SplashForm"));
    resize(420, 200);
    static_cast<QFrame *>(panel_)->setFrameStyle(QFrame::Box | QFrame::Raised);
    panel_->setGeometry(rect());
    title_->setText(ToQString(ApplicationTitle()));
    QFont f = title_->font();
    f.setPointSize(28);
    f.setBold(true);
    title_->setFont(f);
    // Must follow setFont: showEvent centres the label by its size, which has to fit the text in
    // the new font.
    title_->adjustSize();
}

void TSplashForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The product title sits in the middle of the panel.
    title_->move((panel_->width() - title_->width()) / 2, (panel_->height() - title_->height()) / 2);
}
