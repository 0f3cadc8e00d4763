/*
 * Shows the last real bar of a chart next to the bar after it and lets the user type four prices
 * for that next bar. FormShow searches the chart's series, fills the labels and decides whether a
 * next bar exists; BitBtn1Click then checks the typed text and writes the date and prices into the
 * chart's WhatIfValues. The two share last_, hasNext_ and nextDay_, so FormShow has to run before
 * a click can store anything. WhatIfValues holds the whole day at index 0 and open, high, low and
 * close at 1 to 4.
 */
#include "TfrmWhatIf.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/stored_numbers.h"
#include "core/datetime.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "ui/messagebox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{
QLabel *Text(QWidget *owner, QGridLayout *grid, int row, int column)
{
    auto *label = new QLabel(owner);
    grid->addWidget(label, row, column);
    return label;
}

QLineEdit *Number(QWidget *owner, QGridLayout *grid, int row, const char *name)
{
    auto *field = new QLineEdit(owner);
    field->setObjectName(QString::fromLatin1(name));
    grid->addWidget(field, row, 1);
    return field;
}

// The bar's date as a whole day; false when its label holds none.
bool BarDay(const TMDIChild &c, int i, long long &day)
{
    // The index is tested before the label is read, so callers may pass one position past the end,
    // as FormShow does with last_ + 1.
    return c.Bars && i >= 0 && i < c.Bars->Count() && chart::LabelToDay(c.Bars->XLabel(i), day);
}

std::string DateText(long long day)
{
    return DateToStr(TDateTime(day));
}
} // namespace

// The chart is the dialog's Qt parent and is also held through a QPointer, which turns null when
// the chart is destroyed; the other methods test it first.
TfrmWhatIf::TfrmWhatIf(TMDIChild &chart) : QDialog(&chart), chart_(&chart)
{
    setObjectName(QStringLiteral("frmWhatIf"));
    setWindowTitle(QStringLiteral("frmWhatIf"));
    auto *column = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("What If the Next BAR has the following values:"), this);
    column->addWidget(Label1);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("LAST BAR"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("NEXT BAR"), this), 0, 1);
    LastDate = Text(this, grid, 1, 0);
    LastOpen = Text(this, grid, 2, 0);
    LastHigh = Text(this, grid, 3, 0);
    LastLow = Text(this, grid, 4, 0);
    LastClose = Text(this, grid, 5, 0);
    NextDate = Text(this, grid, 1, 1);
    NextOpen = Number(this, grid, 2, "NextOpen");
    NextHigh = Number(this, grid, 3, "NextHigh");
    NextLow = Number(this, grid, 4, "NextLow");
    NextClose = Number(this, grid, 5, "NextClose");
    column->addLayout(grid);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    column->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

int TfrmWhatIf::ShowModal()
{
    // Refilling before each run drops text left from an earlier showing.
    FormShow();
    return ExecModal(*this);
}

void TfrmWhatIf::FormShow()
{
    // Cleared before the early return, so that without a chart or series a click on OK finds
    // hasNext_ false and stores nothing.
    last_ = 0;
    hasNext_ = false;
    if (!chart_ || !chart_->Bars)
        return;
    const TMDIChild &c = *chart_;
    // The fraction is cut off because BarDay gives whole days, and the two are compared for
    // equality below.
    const long long whatIfDay = static_cast<long long>(std::trunc(c.WhatIfValues[0]));
    // The last real bar: blank future bars have no close, and a stored what-if bar is not one.
    auto real = [&](int i) {
        long long day = 0;
        return BarDay(c, i, day) && day != whatIfDay && c.Bars->CloseValues[i] > 0;
    };
    // With 100 bars of which 95 to 99 are blank, the search starts at 99 and stops at 94, and bar
    // 95 supplies the next date. If bar 95 holds a stored what-if bar, its day equals whatIfDay,
    // so it is passed over and offered for editing again.
    last_ = c.Bars->Count() - 1;
    while (last_ > 0 && !real(last_))
        --last_;
    // An empty series starts the search at -1; 0 keeps the index valid for the count tests that
    // follow, which then leave the texts blank.
    last_ = std::max(last_, 0);
    long long day = 0;
    const bool known = BarDay(c, last_, day);
    auto value = [&](const charting::TChartValueList &values) {
        return last_ < values.Count() ? Format("%.8g", values[last_]) : std::string();
    };
    LastDate->setText(ToQString("Date:  " + (known ? DateText(day) : std::string())));
    LastOpen->setText(ToQString("Open:  " + value(c.Bars->OpenValues)));
    LastHigh->setText(ToQString("High:  " + value(c.Bars->HighValues)));
    LastLow->setText(ToQString("Low:   " + value(c.Bars->LowValues)));
    LastClose->setText(ToQString("Close: " + value(c.Bars->CloseValues)));
    // A chart without a bar after its last real one has no next date to give the bar.
    hasNext_ = BarDay(c, last_ + 1, nextDay_);
    NextDate->setText(ToQString("       " + (hasNext_ ? DateText(nextDay_) : std::string())));
    BitBtn1->setEnabled(hasNext_);
    // Earlier prices come back only when they were stored for this same next day; for another day
    // the fields start at 0.
    const bool stored = hasNext_ && nextDay_ == whatIfDay;
    QLineEdit *fields[] = {NextOpen, NextHigh, NextLow, NextClose};
    for (int k = 0; k < 4; ++k)
        fields[k]->setText(
            ToQString(Format("%.8g", stored ? c.WhatIfValues[std::size_t(k + 1)] : 0.0)));
}

void TfrmWhatIf::BitBtn1Click()
{
    if (!chart_ || !hasNext_)
        return;
    const std::pair<QLineEdit *, const char *> fields[] = {
        {NextOpen, "open"}, {NextHigh, "high"}, {NextLow, "low"}, {NextClose, "close"}};
    // The numbers are collected here first and copied to the chart after all four have passed, so
    // an error in the last field can't leave a half-changed bar.
    double values[4] = {};
    for (int k = 0; k < 4; ++k) {
        const std::string text = Trim(FromQString(fields[k].first->text()));
        // The finite test is separate because a text can parse and still give an infinity or a
        // NaN.
        if (!TryStrToFloat(text, values[k]) || !std::isfinite(values[k])) {
            fields[k].first->setFocus();
            MessageBox(Format("The %s \"%s\" is not a number.", fields[k].second, text), "What If",
                       MB_ICONERROR);
            return;
        }
        // A price no bar can carry would blank the chart, and would come back with it.
        if (!chart::UsableStoredNumber(values[k])) {
            fields[k].first->setFocus();
            MessageBox(Format("The %s \"%s\" is out of range: a price is 0 or lies between "
                              "1E-38 and 1E9 in size.",
                              fields[k].second, text),
                       "What If", MB_ICONERROR);
            return;
        }
    }
    chart_->WhatIfValues[0] = double(nextDay_);
    for (int k = 0; k < 4; ++k)
        chart_->WhatIfValues[std::size_t(k + 1)] = values[k];
    done(QDialog::Accepted);
}
