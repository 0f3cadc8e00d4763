#pragma once
// The number of bars per page and of blank future bars per page: the program's values and the
// chart in front's own (0: the chart follows the program's). Every close stores the four
// fields back, whichever way the dialog is closed.
#include <QDialog>

class QGroupBox;
class QPushButton;
class QSpinBox;
class TMainForm;

class TfrmBars : public QDialog
{
  public:
    explicit TfrmBars(TMainForm &main);

    // FormShow, then the dialog modally; its result.
    int ShowModal();

    void FormShow();
    // "Reset": the program's defaults, and the chart's own values cleared.
    void Button2Click();
    void FormCloseQuery();
    void done(int result) override;

    QGroupBox *GroupBox1 = nullptr; // " Global Values "
    QSpinBox *SpinEdit1 = nullptr;  // bars per page
    QSpinBox *SpinEdit2 = nullptr;  // blank bars per page
    QGroupBox *GroupBox2 = nullptr; // this chart
    QSpinBox *SpinEdit3 = nullptr;
    QSpinBox *SpinEdit4 = nullptr;
    QPushButton *Button1 = nullptr; // OK
    QPushButton *Button2 = nullptr; // Reset

  private:
    TMainForm &main_;
};
