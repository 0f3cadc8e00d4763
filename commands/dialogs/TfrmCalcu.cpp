/*
 * Surrounds a TCalculator with controls that set its decimals, tape and percent mode, and prints
 * its tape. The calculator does the arithmetic and reports each button through OnButtonPressed;
 * the dialog reads back its display text and tape lines. The decimals choice and the fixed entry
 * box together form one signed number, so both handlers end in DecimalRadioGroupClick. The tape,
 * percent and print handlers hand the focus back to the calculator when they finish.
 */
#include "TfrmCalcu.h"

#include "core/error.h"
#include "ui/calculator.h"
#include "ui/messagebox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmCalcu::TfrmCalcu(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCalcu"));
    setWindowTitle(QStringLiteral("Calculator"));
    auto *column = new QVBoxLayout(this);
    Calculator = new TCalculator(this);
    // Must agree with the radio button checked below: id 2 carries the caption "2".
    Calculator->SetDecimals(2);
    column->addWidget(Calculator);

    auto *panel = new QGridLayout;
    auto *result = new QHBoxLayout;
    result->addWidget(new QLabel(QStringLiteral("Result: "), this));
    ResultLbl = new QLabel(QStringLiteral("0"), this);
    ResultLbl->setObjectName(QStringLiteral("ResultLbl"));
    result->addWidget(ResultLbl, 1);
    panel->addLayout(result, 0, 0, 1, 2);
    auto *decimals = new QGroupBox(QStringLiteral("Decimals"), this);
    auto *items = new QGridLayout(decimals);
    DecimalRadioGroup = new QButtonGroup(this);
    const char *const captions[] = {"Float", "1", "2", "3"};
    for (int k = 0; k < 4; ++k) {
        auto *item = new QRadioButton(QString::fromLatin1(captions[k]), decimals);
        // The id k is the number of decimals later passed to the calculator, with 0 for "Float",
        // so the order of the captions matters. The grid has two columns: k = 3 lands in row 1,
        // column 1.
        DecimalRadioGroup->addButton(item, k);
        items->addWidget(item, k / 2, k % 2);
    }
    DecimalRadioGroup->button(2)->setChecked(true);
    panel->addWidget(decimals, 1, 0, 3, 1);
    cbFixedEntry = new QCheckBox(QStringLiteral("Fixed Entry"), this);
    cbShowTape = new QCheckBox(QStringLiteral("Show tape"), this);
    cbSeparate = new QCheckBox(QStringLiteral("Separate %"), this);
    panel->addWidget(cbFixedEntry, 1, 1);
    panel->addWidget(cbShowTape, 2, 1);
    panel->addWidget(cbSeparate, 3, 1);
    column->addLayout(panel);

    auto *buttons = new QHBoxLayout;
    PrintSpeedButton = new QPushButton(QStringLiteral("&Print"), this);
    SeparateButton = new QPushButton(QStringLiteral("Separate %"), this);
    Button1 = new QPushButton(QStringLiteral("Exit"), this);
    for (QPushButton *b : {PrintSpeedButton, SeparateButton, Button1}) {
        // With auto-default left on, Enter could press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    Calculator->OnButtonPressed = [this](const QString &b) { CalculatorButtonPressed(b); };
    // idClicked and clicked follow the user's clicks, not setChecked called from code; code that
    // changes a control has to call its handler as well.
    connect(DecimalRadioGroup, &QButtonGroup::idClicked, this,
            [this](int id) { DecimalRadioGroupClick(id); });
    connect(cbFixedEntry, &QCheckBox::clicked, this, [this] { cbFixedEntryClick(); });
    connect(cbShowTape, &QCheckBox::clicked, this, [this] { cbShowTapeClick(); });
    connect(cbSeparate, &QCheckBox::clicked, this, [this] { cbSeparateClick(); });
    connect(PrintSpeedButton, &QPushButton::clicked, this, [this] { PrintSpeedButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Other buttons leave the line alone, so the last result stays readable while the next entry is
// typed.
void TfrmCalcu::CalculatorButtonPressed(const QString &button)
{
    if (button == QLatin1String("="))
        ResultLbl->setText(Calculator->DisplayText());
}

void TfrmCalcu::DecimalRadioGroupClick(int index)
{
    if (index < 0 || index > 3)
        throw Exception("Illegal Radio Button Click");
    // The sign carries the fixed entry flag: item 2 gives 2, or -2 with the box checked. "Float"
    // gives 0 either way, so fixed entry makes no difference there.
    Calculator->SetDecimals(cbFixedEntry->isChecked() ? -index : index);
}

void TfrmCalcu::cbFixedEntryClick()
{
    // The sign depends on the box, so the checked item is applied again. One item has to be
    // checked: checkedId is -1 otherwise, which the handler refuses by throwing. The constructor
    // checks item 2 and the exclusive group keeps one checked.
    DecimalRadioGroupClick(DecimalRadioGroup->checkedId());
}

void TfrmCalcu::cbShowTapeClick()
{
    Calculator->SetShowTape(cbShowTape->isChecked());
    // Gives the keyboard back to the calculator; otherwise the next Space would toggle the check
    // box again.
    Calculator->setFocus();
}

void TfrmCalcu::cbSeparateClick()
{
    Calculator->SetSeparatePercent(cbSeparate->isChecked());
    Calculator->setFocus();
}

void TfrmCalcu::PrintSpeedButtonClick()
{
    QPrinter printer;
    QPrintDialog setup(&printer, this);
    setup.setObjectName(QStringLiteral("PrintDialog"));
    if (ExecModal(setup) == QDialog::Accepted) {
        // The painter ends the print job when it goes out of scope, before the printer it draws on
        // is destroyed.
        QPainter page(&printer);
        if (!page.isActive()) {
            MessageBox("The printer could not be started.", "Print", MB_ICONERROR);
        } else {
            QFont font(QStringLiteral("Courier New"), 10);
            font.setStyleHint(QFont::Monospace);
            page.setFont(font);
            // One line of the printer's font per tape line, so that lines never overprint on a
            // printer of any resolution.
            const QFontMetrics metrics(font, &printer);
            const int step = metrics.lineSpacing();
            // drawText takes the baseline, so the ascent is added to keep the top of the first
            // line at 20. With an ascent of 30 and a spacing of 40, the baselines are 50, 90 and
            // 130.
            int y = 20 + metrics.ascent();
            for (const std::string &line : Calculator->TapeLines()) {
                page.drawText(20, y, QString::fromStdString(line));
                y += step;
            }
        }
    }
    Calculator->setFocus();
}
