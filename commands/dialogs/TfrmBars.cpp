/*
 * Moves four numbers between spin fields and their owners: the program-wide MaxP and MaxS, and
 * ThisMaxP and ThisMaxS of the first chart. ShowModal loads the fields through FormShow and then
 * runs the dialog. Accepting it leads to done, which asks FormCloseQuery to check the fields and
 * store them before the dialog may close. The chart is looked up afresh at loading and at storing,
 * and no pointer to it is kept in between.
 */
#include "TfrmBars.h"

#include "chart/TMDIChild.h"
#include "commands/chart_windows.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/field_error.h"
#include "ui/messagebox.h"
#include "ui/spin_edit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The bounds live on the field itself: FormCloseQuery reads them back through minimum() and
// maximum(), both for its check and for its message.
TSpinEdit *Field(QWidget *owner, const char *name, int low, int high)
{
    auto *spin = new TSpinEdit(owner);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    spin->setSingleStep(5);
    return spin;
}

QGroupBox *Group(QWidget *owner, const char *name, const QString &title, TSpinEdit *bars,
                 TSpinEdit *blank)
{
    auto *group = new QGroupBox(title, owner);
    group->setObjectName(QString::fromLatin1(name));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Select the number of bars per page"), bars);
    form->addRow(QStringLiteral("Select the number of blank bars per page "), blank);
    return group;
}
} // namespace

TfrmBars::TfrmBars(TMainForm &main) : QDialog(&main), main_(main)
{
    setObjectName(QStringLiteral("frmBars"));
    setWindowTitle(QStringLiteral("Number of bars per page"));
    SpinEdit1 = Field(this, "SpinEdit1", 50, 500);
    SpinEdit2 = Field(this, "SpinEdit2", 0, 50);
    SpinEdit3 = Field(this, "SpinEdit3", kBarsPerPageMin, kBarsPerPageMax);
    SpinEdit4 = Field(this, "SpinEdit4", 0, 50);
    GroupBox1 = Group(this, "GroupBox1", QStringLiteral(" Global Values "), SpinEdit1, SpinEdit2);
    GroupBox2 = Group(this, "GroupBox2", QStringLiteral("This Commodity"), SpinEdit3, SpinEdit4);
    auto *column = new QVBoxLayout(this);
    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);
    auto *row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Reset"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Without auto-default, Reset does not become the button that Enter presses.
    Button2->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    column->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

int TfrmBars::ShowModal()
{
    // Reloading at each showing drops whatever a cancelled showing left in the fields.
    FormShow();
    return ExecModal(*this);
}

void TfrmBars::FormShow()
{
    SpinEdit1->setValue(MaxP);
    SpinEdit2->setValue(MaxS);
    // Without a chart the chart's fields stay 0 and are stored nowhere.
    const TMDIChild *front = commands::FirstChart(main_);
    // Disabling the group disables both of its fields, and FormCloseQuery skips a disabled field,
    // so their 0 is not judged.
    GroupBox2->setEnabled(front != nullptr);
    SpinEdit3->setValue(front ? front->ThisMaxP : 0);
    SpinEdit4->setValue(front ? front->ThisMaxS : 0);
    if (const TMDIChild *active = commands::ActiveChart(main_)) {
        // A chart inside a parent widget is named by that parent's title, otherwise by its own.
        const QWidget *window = active->parentWidget() ? active->parentWidget() : active;
        GroupBox2->setTitle(QStringLiteral(" ") + window->windowTitle() + QStringLiteral(" "));
    }
}

// Changes the fields and nothing else; MaxP, MaxS and the chart keep their values until OK, so
// Reset followed by Escape has no effect.
void TfrmBars::Button2Click()
{
    SpinEdit1->setValue(135);
    SpinEdit2->setValue(20);
    SpinEdit3->setValue(0);
    SpinEdit4->setValue(0);
}

bool TfrmBars::FormCloseQuery()
{
    // A chart's own page of fewer bars than the program's least would hold little but its
    // blank bars: 0 (the program's number) or the program's range.
    struct Check {
        TSpinEdit *field;
        const char *name;
        bool zeroToo;
    } const checks[] = {{SpinEdit1, "Bars per page", false},
                        {SpinEdit2, "Blank bars per page", false},
                        {SpinEdit3, "Bars per page of this chart", true},
                        {SpinEdit4, "Blank bars per page of this chart", false}};
    // All checks come before the first store, so a bad fourth field leaves the other three
    // unstored too. An entry of 40 in SpinEdit1 is below 50 and refused, while 0 in SpinEdit3
    // passes through zeroToo.
    for (const Check &c : checks) {
        if (!c.field->isEnabled())
            continue;
        int v = 0;
        // Entered must be tested first: when it fails, v may still hold its initial 0, which
        // SpinEdit3 would take for a typed 0.
        if (c.field->Entered(v) &&
            ((v >= c.field->minimum() && v <= c.field->maximum()) || (c.zeroToo && v == 0)))
            continue;
        RefuseField(*c.field, c.name,
                    Format("\"%s\" is not a whole number from %d to %d%s.",
                           Trim(FromQString(c.field->Text())), c.field->minimum(),
                           c.field->maximum(), c.zeroToo ? ", or 0 for the program's number" : ""));
        return false;
    }
    MaxP = SpinEdit1->value();
    MaxS = SpinEdit2->value();
    if (TMDIChild *front = commands::FirstChart(main_)) {
        front->ThisMaxP = SpinEdit3->value();
        front->ThisMaxS = SpinEdit4->value();
    }
    return true;
}

// FormCloseQuery runs for Accepted alone, and when it returns false the base done is not called,
// which keeps the dialog open.
void TfrmBars::done(int result)
{
    // Escape and the window's close box cancel: nothing is stored, and a refused value never
    // keeps the dialog from closing.
    if (result != QDialog::Accepted || FormCloseQuery())
        QDialog::done(result);
}
