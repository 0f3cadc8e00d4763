#pragma once
// The number of bars per page and of blank future bars per page: the program's values and the
// chart in front's own (0: the chart follows the program's). OK stores the four fields back; a
// field that holds no number in its range is named and focused, and the dialog stays open.
// Escape and the window's close box close it and store nothing.
#include <QDialog>

class QGroupBox;
class QPushButton;
class TSpinEdit;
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
    // OK: false when a field holds no number in its range: it is named, focused and nothing
    // is stored.
    bool FormCloseQuery();
    void done(int result) override;

    QGroupBox *GroupBox1 = nullptr; // " Global Values "
    TSpinEdit *SpinEdit1 = nullptr;  // bars per page
    TSpinEdit *SpinEdit2 = nullptr;  // blank bars per page
    QGroupBox *GroupBox2 = nullptr; // this chart
    TSpinEdit *SpinEdit3 = nullptr;
    TSpinEdit *SpinEdit4 = nullptr;
    QPushButton *Button1 = nullptr; // OK
    QPushButton *Button2 = nullptr; // Reset

  private:
    TMainForm &main_;
};
