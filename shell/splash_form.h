#pragma once
// The splash form shown while the program starts.
#include <QWidget>

class QLabel;

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *owner = nullptr);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *panel_;
    QLabel *title_;
};
