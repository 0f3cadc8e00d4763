/*
 * Builds two small setup dialogs out of a shared colour button and moves their values to and from
 * where they are kept. The TCI dialog works straight on the program-wide TciUpColor and
 * TciDownColor, so it has nothing left to save when it closes. The swing dialog works on copies:
 * FormShow loads the colours and the entry-line choice from the settings file and the limit
 * through chart_ini for its own chart, the user edits the widgets, and Button1Click checks and
 * writes them back. Both constructors call FormShow last, because it fills widgets that must
 * already exist.
 */
#include "system_dialogs.h"

#include "chart/TMDIChild.h"
#include "chart/chart_ini_writer.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/custom_colors.h"
#include "ui/field_error.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace sysview
{
namespace
{
// Falls back to a fixed file name while there is no main form. The name is appended with no
// separator, so the folder text has to end in one.
std::string SettingsPath()
{
    return ProgramFolder() + (MainForm ? MainForm->SettingsIniName : std::string("ZV175.ini"));
}
} // namespace

} // namespace sysview

// The button holds colour 0 and has no colour painted until the first SetColor, which the dialogs
// make from FormShow.
TSystemColorPanel::TSystemColorPanel(const char *name, QWidget *parent) : QPushButton(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFlat(true);
    setAutoFillBackground(true);
    setMinimumSize(41, 25);
}

// The colour is an integer with red in the low byte, then green, then blue, the reverse of the
// usual RRGGBB notation. For example 16711680 is 0xFF0000, which gives red 0, green 0, blue 255
// and the style text #0000ff.
void TSystemColorPanel::SetColor(int color)
{
    color_ = color;
    const QColor q(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(q.name()));
}

bool TSystemColorPanel::Choose()
{
    // The colour dialog with the program's shared custom colours.
    int c = color_;
    // The dialog works on the copy, so a cancelled choice leaves both the held colour and the
    // painted one as they were.
    if (!ChooseColor(c))
        return false;
    SetColor(c);
    return true;
}

// --- TCI colours --------------------------------------------------------------------------

TfrmTCIsetup::TfrmTCIsetup(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTCIsetup"));
    setWindowTitle(QStringLiteral("TCI setup"));
    setFixedSize(265, 251);
    auto *grid = new QGridLayout(this);
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Panel1 = new TSystemColorPanel("Panel1", this);
    Panel2 = new TSystemColorPanel("Panel2", this);
    Label1 = new QLabel(QStringLiteral("TCI Up color"), this);
    Label2 = new QLabel(QStringLiteral("TCI Down color"), this);
    Label3 = new QLabel(QStringLiteral("Click on the color box and set the color"), this);
    Label3->setWordWrap(true);
    Button2 = new QPushButton(QStringLiteral("&Default"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    grid->addWidget(Label3, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Panel1, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Panel2, 2, 1);
    grid->addWidget(Button2, 3, 0);
    grid->addWidget(Button1, 3, 1);
    // Accepting is enough here: the colour handlers have already stored each choice.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Panel1, &QPushButton::clicked, this, &TfrmTCIsetup::Panel1Click);
    connect(Panel2, &QPushButton::clicked, this, &TfrmTCIsetup::Panel2Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmTCIsetup::Button2Click);
    FormShow();
}

void TfrmTCIsetup::FormShow()
{
    Panel1->SetColor(TciUpColor);
    Panel2->SetColor(TciDownColor);
}

// A chosen colour is in use at once, whatever closes the dialog.
void TfrmTCIsetup::Panel1Click()
{
    if (Panel1->Choose())
        TciUpColor = Panel1->Color();
}

void TfrmTCIsetup::Panel2Click()
{
    if (Panel2->Choose())
        TciDownColor = Panel2->Color();
}

// Acts on the globals at once, without waiting for OK, then repaints both panels from them: blue
// for up, red for down.
void TfrmTCIsetup::Button2Click()
{
    TciUpColor = 16711680;
    TciDownColor = 255;
    FormShow();
}

// --- Swing system -------------------------------------------------------------------------

TfrmSWINGSetup::TfrmSWINGSetup(TMDIChild &chart, QWidget *owner) : QDialog(owner), chart_(chart)
{
    setObjectName(QStringLiteral("frmSWINGSetup"));
    setWindowTitle(QStringLiteral("SWING System Setup"));
    auto *grid = new QGridLayout(this);
    Panel1 = new TSystemColorPanel("Panel1", this);
    Panel2 = new TSystemColorPanel("Panel2", this);
    Panel3 = new TSystemColorPanel("Panel3", this);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Reset"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    grid->addWidget(new QLabel(QStringLiteral("LONG Line  Color "), this), 0, 1);
    grid->addWidget(Panel1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("SHORT Line  Color "), this), 1, 1);
    grid->addWidget(Panel2, 1, 2);
    grid->addWidget(CheckBox1, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("ENTRY Line  Color "), this), 2, 1);
    grid->addWidget(Panel3, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral(" LIMIT in points "), this), 3, 1);
    grid->addWidget(Edit1, 3, 2);
    grid->addWidget(Button2, 4, 1);
    grid->addWidget(Button1, 4, 2);
    connect(Button1, &QPushButton::clicked, this, &TfrmSWINGSetup::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmSWINGSetup::Button2Click);
    // The pointer is captured by value, since the loop variable is gone by the time of a click.
    // The result of Choose is not needed: the new colour stays in the panel until Button1Click
    // reads it.
    for (TSystemColorPanel *p : {Panel1, Panel2, Panel3})
        connect(p, &QPushButton::clicked, p, [p] { p->Choose(); });
    FormShow();
}

namespace
{
// The largest limit a float holds.
constexpr double kLimitTop = std::numeric_limits<float>::max();
} // namespace

void TfrmSWINGSetup::FormShow()
{
    // If a read throws, the members not yet read keep the values they had, at first the defaults
    // from the class, and the dialog still opens.
    try {
        TIniFile ini(sysview::SettingsPath());
        Color1 = ini.ReadInteger("SWING", "Color1", 65280);
        Color2 = ini.ReadInteger("SWING", "Color2", 255);
        Color3 = ini.ReadInteger("SWING", "Color3", 16777215);
        DispEntryLine = ini.ReadBool("SWING", "DispEntryLine", true);
    } catch (const std::exception &) {
    }
    {
        // A stored number below 0 or beyond a float's range shows the proposed limit instead.
        const double limit = chart_ini::ReadSwingLimit(chart_, 1.0);
        // The test is written so that NaN fails it too: a stored -2 or NaN gives 1, while 0 is
        // accepted as it is.
        SwingLimit = limit >= 0 && limit <= kLimitTop ? static_cast<float>(limit) : 1.0f;
    }
    Panel1->SetColor(Color1);
    Panel2->SetColor(Color2);
    Panel3->SetColor(Color3);
    // Four decimals are shown, and OK reads this text back, so a stored 0.00126 appears as 0.0013
    // and is saved as that.
    Edit1->setText(QString::fromStdString(FloatToStrF(SwingLimit, TFloatFormat::ffFixed, 7, 4)));
    CheckBox1->setChecked(DispEntryLine);
}

// The limit is checked before the first write, so a refused number leaves the stored colours
// untouched as well.
void TfrmSWINGSetup::Button1Click()
{
    Color1 = Panel1->Color();
    Color2 = Panel2->Color();
    Color3 = Panel3->Color();
    try {
        const double limit = StrToFloat(Edit1->text().toStdString());
        // A limit move is a size, never below 0; and the limit is held as a float, so a number
        // beyond its range would be stored as INF.
        if (!(limit >= 0 && limit <= kLimitTop))
            throw std::range_error(
                Format("Value must be between 0 and %s", Format("%.15g", kLimitTop).c_str()));
        SwingLimit = static_cast<float>(limit);
    } catch (const std::exception &e) {
        // Nothing is written; the dialog stays open with what was typed, the field named.
        RefuseField(*Edit1, "LIMIT in points", e.what());
        return;
    }
    // The colours and the limit are written in separate try blocks, so a failure in the first does
    // not keep the limit from being written. The dialog closes in either case.
    try {
        TIniFile ini(sysview::SettingsPath());
        ini.WriteInteger("SWING", "Color1", Color1);
        ini.WriteInteger("SWING", "Color2", Color2);
        ini.WriteInteger("SWING", "Color3", Color3);
        ini.WriteBool("SWING", "DispEntryLine", CheckBox1->isChecked());
    } catch (const std::exception &) {
    }
    try {
        chart_ini::WriteSwingLimit(chart_, static_cast<double>(SwingLimit));
    } catch (const std::exception &) {
    }
    accept();
}

// Resets the three panels only, to green, red and white; the limit and the check box keep what
// they show. Nothing is stored until OK.
void TfrmSWINGSetup::Button2Click()
{
    Panel1->SetColor(65280);
    Panel2->SetColor(255);
    Panel3->SetColor(16777215);
}
