#pragma once
// An integer field with spinner buttons that keeps what was typed. A plain spin box drops every
// key it cannot take and goes on with the number before it ("2x" stays 2); this field shows the
// text as typed, so that its dialog can refuse a text that is no number in range and name it.
#include <QAbstractSpinBox>

class TSpinEdit : public QAbstractSpinBox
{
  public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    void setRange(int low, int high);
    void setSingleStep(int step) { step_ = step; }
    int minimum() const { return low_; }
    int maximum() const { return high_; }
    // The number in the field; while its text is none, the number it held last.
    int value() const;
    void setValue(int value);
    // The text as a whole number (blanks around it allowed); false when it is none.
    bool Entered(int &value) const;
    // The text as typed.
    QString Text() const;

    void stepBy(int steps) override;
    // Wide enough for every number of the range: the base class measures no numbers, so a
    // layout squeezed the field until its number could not be read.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int low_ = 0, high_ = 99, step_ = 1;
    int last_ = 0;
};
