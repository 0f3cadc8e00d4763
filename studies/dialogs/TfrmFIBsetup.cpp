/*
 * Edits one colour and one snap flag, keeping the controls, the settings file and
 * MainForm->FibSnap in agreement. FormShow loads the file's values into the form and the main
 * form, OK sends the controls' values to both, and Default resets them without writing the file.
 */
#include "TfrmFIBsetup.h"

#include "core/ini.h"
#include "shell/main_form.h"
#include "studies/study_common.h"
#include "ui/messagebox.h"

using namespace studies;

TfrmFIBsetup::TfrmFIBsetup(QWidget *Owner) : QDialog(Owner)
{
    setWindowTitle(QStringLiteral("Fibonacci Setup"));
    setFixedSize(332, 210);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->move(230, 160);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = new QPushButton(QStringLiteral("Default"), this);
    Button2->move(130, 160);
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Panel1 = new TColorPanel(this);
    Panel1->move(130, 30);
    Panel1->OnClick = [this] { Panel1Click(); };
    Label1 = new QLabel(QStringLiteral("Fibonacci color"), this);
    Label1->move(20, 32);
    CheckBox1 = new QCheckBox(QStringLiteral("Snap to High/Low on Setup"), this);
    CheckBox1->move(20, 80);
}

void TfrmFIBsetup::FormShow()
{
    // Stays off if the reader does not run, so the main form and the box still agree.
    bool snap = false;
    ReadIniQuietly(SettingsIniPath(), [&](TCustomIniFile &ini) {
        FibColor = ini.ReadInteger("FIB", "Color", 255);
        snap = ini.ReadBool("FIB", "Snap", false);
    });
    if (MainForm)
        MainForm->FibSnap = snap;
    Panel1->SetColor(FibColor);
    CheckBox1->setChecked(snap);
}

void TfrmFIBsetup::Button1Click()
{
    FibColor = Panel1->Color();
    const bool snap = CheckBox1->isChecked();
    if (MainForm)
        MainForm->FibSnap = snap;
    WriteIniQuietly(SettingsIniPath(), [&](TCustomIniFile &ini) {
        ini.WriteInteger("FIB", "Color", FibColor);
        ini.WriteBool("FIB", "Snap", snap);
    });
    accept();
}

void TfrmFIBsetup::Button2Click()
{
    // The main form's snap flag changes at once, but the file keeps its old values until OK.
    FibColor = 255;
    Panel1->SetColor(255);
    if (MainForm)
        MainForm->FibSnap = false;
    CheckBox1->setChecked(false);
}

void TfrmFIBsetup::Panel1Click()
{
    ColourPanelClick(*Panel1, FibColor);
}

int studies::ShowFibSetupDialog(TfrmFIBsetup &dialog)
{
    // The constructor reads no settings, so the values have to be loaded before the modal loop
    // starts.
    dialog.FormShow();
    return ExecModal(dialog);
}
