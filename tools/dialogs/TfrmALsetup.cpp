/*
 * Builds the pitchfork dialog and passes its settings through one static ALsetupValues. FormShow
 * fills that from the settings INI and the current pitchfork, ShowValues puts it on the controls,
 * and Button1Click reads the controls back and stores them. The colours are stored in the INI,
 * while the widths, warning lines and median kind go to the pitchfork. The colour panels and the
 * Default button change the working values at once, but nothing is stored before OK.
 */
#include "TfrmALsetup.h"

#include "chart/TMDIChild.h"
#include "tools/TMyAL.h"
#include "tools/dialogs/color_panel.h"
#include "tools/tool_view.h"
#include "ui/custom_colors.h"
#include "ui/messagebox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tools
{
namespace
{
QSpinBox *NumberField(QWidget *parent, const char *name, int x, int y)
{
    auto *f = new QSpinBox(parent);
    f->setObjectName(QString::fromLatin1(name));
    // QSpinBox clamps setValue to this range, so a larger number in a pitchfork would show as
    // kLargestOption, and OK would write that back.
    f->setRange(0, TMyAL::kLargestOption);
    f->setSingleStep(1);
    f->setGeometry(x, y, 49, 21);
    return f;
}

QRadioButton *Radio(QWidget *parent, QButtonGroup *group, const char *name, const char *text, int x,
                    int y)
{
    auto *r = new QRadioButton(QString::fromLatin1(text), parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setGeometry(x, y, 140, 17);
    group->addButton(r);
    return r;
}

// Selects the buttons of one group as the values say; none selected when all are false.
void Select(QButtonGroup *group, std::initializer_list<std::pair<QRadioButton *, bool>> states)
{
    // An exclusive group does not let its checked button be unchecked, so with three false values
    // the old choice would stay. Exclusivity is therefore off while the states are set.
    group->setExclusive(false);
    for (auto [button, on] : states)
        button->setChecked(on);
    group->setExclusive(true);
}
} // namespace

// A function-local static, so what one dialog leaves here is what the next starts from. FormShow
// then replaces the colours if the settings can be read, and the rest if there is a current
// pitchfork.
ALsetupValues &ALsetupWorkingValues()
{
    static ALsetupValues values;
    return values;
}

TfrmALsetup::TfrmALsetup(TMDIChild &chart, QWidget *parent) : QDialog(parent), chart_(chart)
{
    setObjectName("frmALsetup");
    setWindowTitle("Andrews Lines setup");
    setFixedSize(386, 398);
    auto *colours = new QGroupBox(" Color and Width", this);
    colours->setObjectName("GroupBox1");
    colours->setGeometry(64, 16, 265, 97);
    const char *rows[] = {"Median line (ML)", "ML Parallels (MLH)", "Warning lines"};
    QFrame **panels[] = {&Panel1, &Panel2, &Panel3};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromLatin1(rows[i]), colours);
        label->setObjectName(QString("Label%1").arg(i + 1));
        label->move(16, 20 + 24 * i);
        // i is captured by value, because the click comes long after the loop has ended.
        auto *panel = new ToolColorPanel(colours, [this, i] {
            if (i == 0)
                Panel1Click();
            else if (i == 1)
                Panel2Click();
            else
                Panel3Click();
        });
        panel->setObjectName(QString("Panel%1").arg(i + 1));
        panel->setGeometry(128, 20 + 24 * i, 17, 17);
        *panels[i] = panel;
    }
    OvcNumericField1 = NumberField(colours, "OvcNumericField1", 168, 18);
    OvcNumericField3 = NumberField(colours, "OvcNumericField3", 168, 42);
    // The parent is the dialog, not the group box, so the position counts from the dialog's
    // corner: 216, 84 is 152, 68 inside the box placed at 64, 16. Made after the box, the field is
    // stacked above it.
    OvcNumericField4 = NumberField(this, "OvcNumericField4", 216, 84);

    auto *warnings = new QGroupBox(" Warning Lines ", this);
    warnings->setObjectName("GroupBox2");
    warnings->setGeometry(64, 120, 265, 97);
    auto *warnGroup = new QButtonGroup(this);
    RadioButton1 = Radio(warnings, warnGroup, "RadioButton1", "Both", 16, 20);
    RadioButton2 = Radio(warnings, warnGroup, "RadioButton2", "High", 16, 44);
    RadioButton3 = Radio(warnings, warnGroup, "RadioButton3", "Low", 16, 68);
    auto *numberLabel = new QLabel("Number ", warnings);
    numberLabel->setObjectName("OvcNumericField2Label1");
    numberLabel->move(120, 44);
    OvcNumericField2 = NumberField(warnings, "OvcNumericField2", 176, 42);

    auto *median = new QGroupBox(" Median Line ", this);
    median->setObjectName("GroupBox3");
    median->setGeometry(64, 232, 265, 97);
    auto *medianGroup = new QButtonGroup(this);
    RadioButton4 = Radio(median, medianGroup, "RadioButton4", "Regular ML", 16, 20);
    RadioButton5 = Radio(median, medianGroup, "RadioButton5", "Schiff ML", 16, 44);
    RadioButton6 = Radio(median, medianGroup, "RadioButton6", "Modified Schiff ML", 16, 68);

    // Listed from left to right on the form, which is not the order of their numbers: made[1] is
    // Button3 and made[2] is Button2.
    const std::pair<const char *, const char *> buttons[] = {
        {"Button1", "OK"}, {"Button3", "Remove"}, {"Button2", "Default"}};
    QPushButton *made[3] = {};
    for (int i = 0; i < 3; ++i) {
        made[i] = new QPushButton(QString::fromLatin1(buttons[i].second), this);
        made[i]->setObjectName(QString::fromLatin1(buttons[i].first));
        made[i]->setGeometry(40 + 112 * i, 352, 75, 25);
        // QDialog otherwise treats its push buttons as candidates for Enter, and Enter in a number
        // field would press one of them.
        made[i]->setAutoDefault(false);
    }
    Button1 = made[0];
    Button3 = made[1];
    Button2 = made[2];
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // Has to come last, since it writes to the panels, fields and radio buttons made above.
    FormShow();
}

// Looked up anew at each call instead of being kept. An Index below 0 means that no pitchfork is
// current; callers test the result for null.
TMyAL *TfrmALsetup::Pitchfork() const
{
    const auto &list = chart_.AndrewsLines;
    return list.Index >= 0 ? list[static_cast<size_t>(list.Index)] : nullptr;
}

void TfrmALsetup::FormShow()
{
    // At the top-left corner of the chart's plot.
    const charting::TChart &c = *chart_.Chart1;
    // The axis minimum and maximum give the plot corner in the chart's own pixels; a top-level
    // window is moved in screen coordinates, hence mapToGlobal.
    const QPoint corner = c.mapToGlobal(QPoint(c.BottomAxis->CalcXPosValue(c.BottomAxis->Minimum()),
                                               c.LeftAxis->CalcYPosValue(c.LeftAxis->Maximum())));
    move(corner.x() + 1, corner.y() - 1);

    ALsetupValues &v = ALsetupWorkingValues();
    // 255 is used for a missing key. When there is no settings file the lambda does not run, and
    // the colours keep their earlier working values.
    WithToolSettings([&](TIniFile &ini) {
        v.ALColor = ini.ReadInteger("AndrewsLines", "Color", 255);
        v.ALColorHL = ini.ReadInteger("AndrewsLines", "ColorHL", 255);
        v.ALColorW = ini.ReadInteger("AndrewsLines", "ColorW", 255);
    });
    // With no current pitchfork these values stay as the previous dialog left them, or at their
    // initial defaults.
    if (const TMyAL *t = Pitchfork()) {
        v.ALWarnNum = t->WarnNum;
        v.ALWarnBoth = t->WarnBoth;
        v.ALWarnHigh = t->WarnHigh;
        v.ALWarnLow = t->WarnLow;
        v.ALWidthC = t->WidthC;
        v.ALWidthHL = t->WidthHL;
        v.ALWidthWarn = t->WidthWarn;
        v.ALRegML = t->RegML;
        v.ALSchiffML = t->SchiffML;
        v.ALModSchiff = t->ModSchiff;
    }
    ShowValues();
}

// The one way from the working values to the controls, used on opening and by Default.
// Button1Click goes the other way, so a new setting needs a line in both.
void TfrmALsetup::ShowValues()
{
    const ALsetupValues &v = ALsetupWorkingValues();
    AsToolColorPanel(Panel1)->Show(v.ALColor);
    AsToolColorPanel(Panel2)->Show(v.ALColorHL);
    AsToolColorPanel(Panel3)->Show(v.ALColorW);
    OvcNumericField1->setValue(v.ALWidthC);
    OvcNumericField3->setValue(v.ALWidthHL);
    OvcNumericField4->setValue(v.ALWidthWarn);
    OvcNumericField2->setValue(v.ALWarnNum);
    Select(
        RadioButton1->group(),
        {{RadioButton1, v.ALWarnBoth}, {RadioButton2, v.ALWarnHigh}, {RadioButton3, v.ALWarnLow}});
    Select(
        RadioButton4->group(),
        {{RadioButton4, v.ALRegML}, {RadioButton5, v.ALSchiffML}, {RadioButton6, v.ALModSchiff}});
}

void TfrmALsetup::Button1Click()
{
    ALsetupValues &v = ALsetupWorkingValues();
    v.ALColor = AsToolColorPanel(Panel1)->Colour();
    v.ALColorHL = AsToolColorPanel(Panel2)->Colour();
    v.ALColorW = AsToolColorPanel(Panel3)->Colour();
    // WithToolSettings swallows standard exceptions, so if writing the colours fails, the
    // pitchfork below still gets its values and the dialog still closes.
    WithToolSettings([&](TIniFile &ini) {
        ini.WriteInteger("AndrewsLines", "Color", v.ALColor);
        ini.WriteInteger("AndrewsLines", "ColorHL", v.ALColorHL);
        ini.WriteInteger("AndrewsLines", "ColorW", v.ALColorW);
    });
    v.ALWidthC = OvcNumericField1->value();
    v.ALWidthHL = OvcNumericField3->value();
    v.ALWidthWarn = OvcNumericField4->value();
    v.ALWarnNum = OvcNumericField2->value();
    v.ALWarnBoth = RadioButton1->isChecked();
    v.ALWarnHigh = RadioButton2->isChecked();
    v.ALWarnLow = RadioButton3->isChecked();
    v.ALRegML = RadioButton4->isChecked();
    v.ALSchiffML = RadioButton5->isChecked();
    v.ALModSchiff = RadioButton6->isChecked();
    // Without a current pitchfork, OK still stores the colours and keeps the rest in the working
    // values.
    if (TMyAL *t = Pitchfork()) {
        t->WarnNum = v.ALWarnNum;
        t->WarnBoth = v.ALWarnBoth;
        t->WarnHigh = v.ALWarnHigh;
        t->WarnLow = v.ALWarnLow;
        t->WidthC = v.ALWidthC;
        t->WidthHL = v.ALWidthHL;
        t->WidthWarn = v.ALWidthWarn;
        t->RegML = v.ALRegML;
        t->SchiffML = v.ALSchiffML;
        t->ModSchiff = v.ALModSchiff;
    }
    accept();
}

// Resets the working values and shows them; the INI and the pitchfork keep their old settings
// until OK is pressed.
void TfrmALsetup::Button2Click()
{
    ALsetupValues &v = ALsetupWorkingValues();
    v.ALColor = v.ALColorHL = v.ALColorW = 255;
    v.ALWidthC = v.ALWidthHL = v.ALWidthWarn = 1;
    v.ALWarnNum = 0;
    v.ALWarnBoth = true;
    v.ALWarnHigh = v.ALWarnLow = false;
    v.ALRegML = true;
    v.ALSchiffML = v.ALModSchiff = false;
    ShowValues();
}

// Switches the pick mode off before the pitchfork is removed, and repaints once it is gone. The
// controls are not read here, so a colour chosen but not confirmed with OK is not written to the
// INI.
void TfrmALsetup::Button3Click()
{
    HidePrompt(chart_);
    chart_.AndrewsPick = false;
    EnableAndrewsPickItems(true, true);
    RemoveCurrentAndrewsLines(chart_);
    chart_.Chart1->Repaint();
    accept();
}

// The chooser gets the working value itself, so a confirmed colour is there at once and just the
// panel has to follow. OK takes the colour from the panel, so the two must agree. Panel2Click and
// Panel3Click work alike for the other two lines.
void TfrmALsetup::Panel1Click()
{
    ALsetupValues &v = ALsetupWorkingValues();
    if (ChooseColor(v.ALColor))
        AsToolColorPanel(Panel1)->Show(v.ALColor);
}

void TfrmALsetup::Panel2Click()
{
    ALsetupValues &v = ALsetupWorkingValues();
    if (ChooseColor(v.ALColorHL))
        AsToolColorPanel(Panel2)->Show(v.ALColorHL);
}

void TfrmALsetup::Panel3Click()
{
    ALsetupValues &v = ALsetupWorkingValues();
    if (ChooseColor(v.ALColorW))
        AsToolColorPanel(Panel3)->Show(v.ALColorW);
}

// The dialog lives on the stack and its controls go with it on return; the results remain in the
// pitchfork, the INI and the working values.
void OpenAndrewsSetupDialog(TMDIChild &chart)
{
    TfrmALsetup dialog(chart);
    ExecModal(dialog);
}

} // namespace tools
