#include "TfrmBars.h"

#include "chart/TMDIChild.h"
#include "commands/chart_windows.h"
#include "core/text.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/messagebox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
QSpinBox *Field(QWidget *owner, const char *name, int low, int high)
{
    auto *spin = new QSpinBox(owner);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    spin->setSingleStep(5);
    return spin;
}

QGroupBox *Group(QWidget *owner, const char *name, const QString &title, QSpinBox *bars,
                 QSpinBox *blank)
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
    SpinEdit3 = Field(this, "SpinEdit3", 0, 500);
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
    FormShow();
    return ExecModal(*this);
}

void TfrmBars::FormShow()
{
    SpinEdit1->setValue(MaxP);
    SpinEdit2->setValue(MaxS);
    // Without a chart the chart's fields stay 0 and are stored nowhere.
    const TMDIChild *front = commands::FirstChart(main_);
    GroupBox2->setEnabled(front != nullptr);
    SpinEdit3->setValue(front ? front->ThisMaxP : 0);
    SpinEdit4->setValue(front ? front->ThisMaxS : 0);
    if (const TMDIChild *active = commands::ActiveChart(main_)) {
        const QWidget *window = active->parentWidget() ? active->parentWidget() : active;
        GroupBox2->setTitle(QStringLiteral(" ") + window->windowTitle() + QStringLiteral(" "));
    }
}

void TfrmBars::Button2Click()
{
    SpinEdit1->setValue(135);
    SpinEdit2->setValue(20);
    SpinEdit3->setValue(0);
    SpinEdit4->setValue(0);
}

void TfrmBars::FormCloseQuery()
{
    MaxP = SpinEdit1->value();
    MaxS = SpinEdit2->value();
    if (TMDIChild *front = commands::FirstChart(main_)) {
        front->ThisMaxP = SpinEdit3->value();
        front->ThisMaxS = SpinEdit4->value();
    }
}

void TfrmBars::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}
