#pragma once
// A desk calculator control: a display, the digit, operator, memory, function and edit
// buttons, and an optional tape of the entries and results. Keys work as the buttons do.
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

class TCalculator : public QWidget
{
  public:
    explicit TCalculator(QWidget *owner = nullptr);

    // Decimals shown: 0 shows as many as the value needs, d > 0 shows d; a negative -d is fixed
    // entry: digits typed without a point take d decimals ("123" with -2 is 1.23).
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    bool ShowTape() const { return showTape_; }
    void SetShowTape(bool on);
    // Separate percent: "%" divides the entry by 100; otherwise it takes that percent of the
    // running total for "+" and "-" and finishes the calculation.
    bool SeparatePercent() const { return separatePercent_; }
    void SetSeparatePercent(bool on) { separatePercent_ = on; }

    QString DisplayText() const;
    const std::vector<std::string> &TapeLines() const { return tape_; }
    // The button of a caption ("7", "+", "=", "MC", "sqrt" ...), or null.
    QPushButton *Button(const QString &caption) const;
    // Presses a button by its caption, as a click does.
    void Press(const QString &caption);

    // Called after every button press with the button's caption.
    std::function<void(const QString &)> OnButtonPressed;

  protected:
    void keyPressEvent(QKeyEvent *e) override;

  private:
    double Entry() const;
    void ShowValue(double value);
    void Finish();
    void AddTape(const std::string &line);
    std::string Text(double value) const;

    QLineEdit *display_ = nullptr;
    QListWidget *tapeView_ = nullptr;
    std::map<QString, QPushButton *> buttons_;
    int decimals_ = 2;
    bool showTape_ = false;
    bool separatePercent_ = false;
    std::string entry_; // typed digits, or empty when the display shows a result
    double shown_ = 0;  // the value on the display
    double total_ = 0;  // the running total
    QChar pending_;     // the operator waiting for its second operand
    double memory_ = 0;
    bool error_ = false;
    std::vector<std::string> tape_;
};
