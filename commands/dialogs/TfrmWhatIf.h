#pragma once
// The what-if bar: the chart's last real bar beside the bar after it, whose open, high, low and
// close the user types; OK stores them as the chart's hypothetical next bar.
#include <QDialog>

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class TMDIChild;

class TfrmWhatIf : public QDialog
{
  public:
    // The dialog works on `chart` for its whole life.
    explicit TfrmWhatIf(TMDIChild &chart);

    // FormShow, then the dialog modally; its result.
    int ShowModal();

    void FormShow();
    // OK: the next bar's date and the four numbers into the chart's what-if values. A field
    // that is no number is named in an error box and nothing is stored.
    void BitBtn1Click();

    // The last real bar found by FormShow.
    int LastBar() const { return last_; }

    QLabel *Label1 = nullptr; // heading
    QLabel *LastDate = nullptr, *LastOpen = nullptr, *LastHigh = nullptr, *LastLow = nullptr,
           *LastClose = nullptr;
    QLabel *NextDate = nullptr;
    QLineEdit *NextOpen = nullptr, *NextHigh = nullptr, *NextLow = nullptr, *NextClose = nullptr;
    QPushButton *BitBtn1 = nullptr;

  private:
    QPointer<TMDIChild> chart_;
    int last_ = 0;
    bool hasNext_ = false;
    long long nextDay_ = 0;
};
