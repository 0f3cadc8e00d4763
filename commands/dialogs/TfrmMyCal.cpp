/*
 * Shows a month calendar whose days carry one of four colour words, and prints a picture of the
 * form. The calendar paints each day cell itself: paintCell draws the frame, the face and the day
 * number, then asks ColorWordOf for the word and its colour, which depend on the date alone. The
 * dialog puts the calendar above its two buttons, and Button1Click scales a grab of the whole
 * dialog onto the page.
 */
#include "TfrmMyCal.h"

#include "ui/messagebox.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <cstdlib>

namespace
{
const QColor kMaroon(128, 0, 0);
const QColor kOtherMonths(Qt::gray);
} // namespace

TColorCalendar::TColorCalendar(QWidget *owner) : QCalendarWidget(owner)
{
    setObjectName(QStringLiteral("Calendar"));
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    QTextCharFormat names;
    names.setForeground(kMaroon);
    setHeaderTextFormat(names);
    QTextCharFormat weekend;
    weekend.setForeground(Qt::red);
    // paintCell does not use these formats, so the weekend red shows in the day names of the
    // heading and not in the day cells.
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
    // The month and the year in blue on a light navigation bar (the style's own bar is the
    // selection colour, a dark blue); the month button's menu keeps no arrow beside the name.
    setStyleSheet(QStringLiteral(
        "QWidget#qt_calendar_navigationbar { background-color: palette(button); }"
        "QToolButton#qt_calendar_monthbutton, QToolButton#qt_calendar_yearbutton"
        " { color: blue; background: transparent; }"
        "QToolButton#qt_calendar_monthbutton:open, QToolButton#qt_calendar_monthbutton:pressed,"
        " QToolButton#qt_calendar_yearbutton:pressed { background-color: palette(midlight); }"
        "QToolButton#qt_calendar_monthbutton::menu-indicator { image: none; width: 0px; }"));
    setSelectedDate(QDate::currentDate());
    setMinimumSize(420, 300);
}

TColorCalendar::ColorWord TColorCalendar::ColorWordOf(const QDate &date)
{
    // 1 January 1900 gives 0, Green; 2 January gives 1, Red; 5 January gives 4, which is Green
    // again. Earlier days count backwards, so 31 December 1899 is also Red. Without the absolute
    // value their remainder could be negative and index outside the table.
    const long long n = std::llabs(QDate(1900, 1, 1).daysTo(date));
    static const ColorWord kWords[4] = {{"Green", QColor(0, 128, 0)},
                                        {"Red", QColor(255, 0, 0)},
                                        {"Blue", QColor(0, 0, 255)},
                                        {"Orange", QColor(255, 128, 0)}};
    return kWords[n % 4];
}

void TColorCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    painter->save();
    painter->setPen(palette().color(QPalette::Button));
    painter->setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
    // height, so both are reduced to keep it inside the cell.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    // The page also shows days of the neighbouring months, which get a flat grey face instead of a
    // button; the year is compared as well as the month.
    const bool thisMonth = date.month() == monthShown() && date.year() == yearShown();
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    if (thisMonth) {
        QStyleOptionButton face;
        face.rect = inner;
        face.palette = palette();
        // The selected day looks like a pressed button, the other days of the month like raised
        // ones.
        face.state = QStyle::State_Enabled |
                     (date == selectedDate() ? QStyle::State_Sunken : QStyle::State_Raised);
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &face, painter, this);
    } else {
        painter->fillRect(inner, kOtherMonths);
    }
    // Today framed in red.
    if (date == QDate::currentDate()) {
        painter->setPen(QPen(Qt::red, 2));
        painter->drawRect(inner.adjusted(1, 1, -1, -1));
    }
    // Number and word share this rectangle and are kept apart by alignment alone: the number at
    // the top left, the word at the bottom centre.
    const QRect text = rect.adjusted(2, 2, -2, -2);
    painter->setPen(Qt::black);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      QString::number(date.day()));
    const ColorWord word = ColorWordOf(date);
    painter->setPen(word.color);
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                      QString::fromLatin1(word.word));
    // Pairs with the save() at the top, so the pen and brush set here do not carry over to the
    // next cell.
    painter->restore();
}

TfrmMyCal::TfrmMyCal(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMyCal"));
    setWindowTitle(QStringLiteral("Calendar"));
    auto *column = new QVBoxLayout(this);
    Calendar = new TColorCalendar(this);
    column->addWidget(Calendar, 1);
    auto *row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Print"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Close"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    column->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmMyCal::Button1Click()
{
    QPrinter printer;
    QPrintDialog setup(&printer, this);
    setup.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    // Cancelling the set-up ends here, before a painter is opened on the printer and a print job
    // begins.
    if (ExecModal(setup) != QDialog::Accepted)
        return;
    const QPixmap image = grab();
    QPainter page(&printer);
    // The painter's constructor reports no error; an inactive painter is the sign that printing
    // could not begin.
    if (!page.isActive()) {
        MessageBox("The printer could not be started.", "Print", MB_ICONERROR);
        return;
    }
    // The form's image as large as the page allows, its shape kept.
    const QRect area = page.viewport();
    // The tighter side decides: an image of 400 by 300 on a page of 800 by 1000 becomes 800 by
    // 600.
    const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    page.setViewport(area.x(), area.y(), size.width(), size.height());
    // The window uses the image's own coordinates and the viewport the scaled size, so drawing at
    // 0, 0 is enlarged or reduced to fit. The page area is read before setViewport changes it.
    page.setWindow(image.rect());
    page.drawPixmap(0, 0, image);
}
