#pragma once
// The colour-coded month calendar: every day carries the colour word of the four-day cycle
// counted from 1 January 1900 that the charts' colour grid lines follow.
#include <QCalendarWidget>
#include <QDialog>

class QPushButton;

// The month calendar whose day cells are drawn with their colour words.
class TColorCalendar : public QCalendarWidget
{
  public:
    explicit TColorCalendar(QWidget *owner = nullptr);

    struct ColorWord {
        const char *word;
        QColor color;
    };
    // The colour word of a day: whole days from 1900-01-01, modulo 4.
    static ColorWord ColorWordOf(const QDate &date);

  protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
};

class TfrmMyCal : public QDialog
{
  public:
    explicit TfrmMyCal(QWidget *owner = nullptr);

    // "Print": the printer set-up, then the form's image on one page.
    void Button1Click();

    TColorCalendar *Calendar = nullptr;
    QPushButton *Button1 = nullptr; // Print
    QPushButton *Button2 = nullptr; // Close
};
