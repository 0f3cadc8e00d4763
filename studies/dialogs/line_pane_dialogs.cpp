/*
 * Builds the setup forms of the stochastic, momentum and money flow panes on a shared base that
 * adds a line mode. Each form hands the base a function that finds its study's line tool on a
 * chart, or null when the study is off, and the base looks the tool up anew instead of keeping a
 * pointer. Line mode and line colour act on the chart at once, while the other values wait for OK.
 * FormShow reads the settings first and the chart's values over them; OK writes the parameters to
 * one or the other according to Global.
 */
#include "line_pane_dialogs.h"

#include "chart/TMDIChild.h"
#include "chart/pick.h"
#include "core/ini.h"
#include "studies/TMyMFI.h"
#include "studies/TMyMOM.h"
#include "studies/TMySTO.h"
#include "studies/study_common.h"

#include <QApplication>
#include <QSignalBlocker>

#include <cmath>
#include <string>

using namespace charting;

namespace studies
{
namespace
{
// Cuts toward zero, so 14.9 gives 14 and -2.7 gives -2. The cast to a whole type also avoids the
// six decimals std::to_string prints for a double.
std::string Whole(double v)
{
    return std::to_string(static_cast<long long>(std::trunc(v)));
}

TColorPanel *Panel(QWidget *parent, int x, int y)
{
    auto *p = new TColorPanel(parent, 17, 17);
    p->move(x, y);
    return p;
}

// The label sits 18 pixels above the edit, so a caller has to leave room for it: an edit at y 130
// has its label at 112.
TNumberEdit *Edit(QWidget *parent, const std::string &label, int x, int y)
{
    auto *e = new TNumberEdit(parent, label);
    // Every number of these dialogs is a period.
    e->SetMaximum(MaxStudyPeriod);
    e->setGeometry(x, y, 60, 22);
    if (e->AttachedLabel())
        e->AttachedLabel()->move(x, y - 18);
    return e;
}

// Placed from the edit's own geometry, so the edit must already be in its final place: at x 24 and
// 60 wide it puts the spinner at 86.
TFlatSpinner *Spinner(QWidget *parent, TNumberEdit *edit)
{
    auto *s = new TFlatSpinner(parent, edit);
    s->move(edit->x() + edit->width() + 2, edit->y());
    return s;
}

// A whole-number period from its edit; below 1 it is 1, and the edit shows what is kept.
double PeriodFrom(TNumberEdit &edit)
{
    // An entry of 0 or -4 becomes 1, and 7 stays 7.
    const int v = std::max(edit.AsInteger(), 1);
    return v;
}
} // namespace

// ---- Line mode -----------------------------------------------------------------------------

LinePaneSetupDialog::LinePaneSetupDialog(QWidget *owner, const std::string &caption, int width,
                                         int height, std::string prompt,
                                         std::function<TDrawLineTool *(TMDIChild &)> lineTool)
    : StudySetupDialog(owner, caption, width, height), prompt_(std::move(prompt)),
      lineTool_(std::move(lineTool))
{
}

// A form has to call this in its constructor, because ShowLineMode and CheckBox1Click use
// CheckBox1 without a null test. The signal is toggled rather than clicked, so a change made by
// code runs the handler too, which ShowLineMode relies on.
QCheckBox *LinePaneSetupDialog::MakeLineModeBox(int x, int y)
{
    CheckBox1 = new QCheckBox(QStringLiteral("Line Mode"), this);
    CheckBox1->move(x, y);
    QObject::connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    return CheckBox1;
}

// Brings the box in line with the current chart's tool, which may have changed since the last
// show. Without a chart or a tool the box stays as it is.
void LinePaneSetupDialog::ShowLineMode()
{
    TMDIChild *c = Chart();
    if (!c)
        return;
    if (TDrawLineTool *tool = lineTool_(*c))
        if (CheckBox1->isChecked() != tool->EnableDraw)
            CheckBox1->setChecked(tool->EnableDraw); // runs CheckBox1Click
}

void LinePaneSetupDialog::CheckBox1Click()
{
    // The box's own change runs this, so the mode always ends equal to the box.
    LineMode = CheckBox1->isChecked();
    TMDIChild *c = Chart();
    if (!c)
        return;
    // The pick is claimed or released before the tool is switched, so a refusal can still leave
    // the tool alone.
    if (c->ChartTool2) {
        if (LineMode) {
            // The line mode takes the chart's presses and its prompt; leaving the chart ends
            // it. While a tool, a pick or another mode has them, the box goes back.
            auto findTool = lineTool_;
            // The pick may call this later, so it captures a copy of the finder rather than the
            // dialog, and works on the chart it is handed. The tool is looked up again because the
            // study may be off by then.
            const auto cancel = [findTool](TMDIChild &chart) {
                if (TDrawLineTool *tool = findTool(chart))
                    tool->EnableDraw = tool->EnableSelect = false;
            };
            // A refused start returns before the tool's flags are touched, so only the box and
            // LineMode have to be put back.
            if (!chart::StartPick(*c, chart::PickKind::PaneLines, prompt_, cancel, prompt_)) {
                QApplication::beep();
                // Without the blocker, clearing the box would run this handler again and take the
                // EndPick branch for a pick that was not granted.
                const QSignalBlocker still(CheckBox1);
                CheckBox1->setChecked(false);
                LineMode = false;
                return;
            }
        } else {
            // Kind and prompt must be the ones given to StartPick above, as they tell which pick
            // is to end.
            chart::EndPick(*c, chart::PickKind::PaneLines, prompt_);
        }
    }
    if (TDrawLineTool *tool = lineTool_(*c)) {
        // Drawing and selecting are switched together, just as cancel clears both.
        tool->EnableDraw = LineMode;
        tool->EnableSelect = LineMode;
    }
    if (c->Chart1)
        c->Chart1->Repaint();
}

void LinePaneSetupDialog::LineColourClick(TColorPanel &panel, int &held)
{
    // The caller's member is updated first and then copied to the live tool, so the lines on the
    // chart change before OK. The settings file gets the colour only when OK writes LineColor.
    ColourPanelClick(panel, held);
    TMDIChild *c = Chart();
    if (!c)
        return;
    if (TDrawLineTool *tool = lineTool_(*c)) {
        tool->Pen.Color = static_cast<TColor>(held);
        if (c->Chart1)
            c->Chart1->Repaint();
    }
}

// ---- Stochastic ----------------------------------------------------------------------------

TfrmSTOsetup::TfrmSTOsetup(QWidget *Owner)
    : LinePaneSetupDialog(Owner, "Stochastic Setup", 460, 330, "Stochastic Draw Trend Lines    ",
                          [](TMDIChild &c) -> TDrawLineTool * {
                              // Both the flag and the pointer are tested, since the pointer is
                              // followed right after. Null tells the base that there is no tool to
                              // drive.
                              return c.STOCHASTICOn && c.MySTO ? c.MySTO->LineTool : nullptr;
                          })
{
    MakeLabel("%K Line Color", 24, 20);
    Panel1 = Panel(this, 140, 20);
    Panel1->OnClick = [this] { Panel1Click(); };
    MakeLabel("%D Line Color", 24, 46);
    Panel2 = Panel(this, 140, 46);
    Panel2->OnClick = [this] { Panel2Click(); };
    MakeLabel(" Line  Color", 24, 72);
    Panel3 = Panel(this, 140, 72);
    Panel3->OnClick = [this] { Panel3Click(); };

    GroupBox1 = new QGroupBox(QStringLiteral(" Options "), this);
    GroupBox1->setGeometry(200, 12, 240, 130);
    RadioButton4 = new QRadioButton(QStringLiteral("(F) Fast"), GroupBox1);
    RadioButton3 = new QRadioButton(QStringLiteral("(A) Slowed  %D Simple"), GroupBox1);
    RadioButton1 = new QRadioButton(QStringLiteral("(S) Slowed %D Smoothed"), GroupBox1);
    RadioButton2 = new QRadioButton(QStringLiteral("(E) Slowed %D Exponential MA"), GroupBox1);
    int y = 22;
    // The list gives the screen order, not the button numbers: 4, 3, 1 and 2 stand at y 22, 47, 72
    // and 97.
    for (QRadioButton *b : {RadioButton4, RadioButton3, RadioButton1, RadioButton2}) {
        b->move(10, y);
        y += 25;
    }
    // One button is checked from the start, so a stored type that matches none still leaves a
    // choice for OK to write.
    RadioButton4->setChecked(true);

    OvcNumberEdit1 = Edit(this, "Period", 24, 130);
    OvcFlatSpinner1 = Spinner(this, OvcNumberEdit1);
    OvcNumberEdit2 = Edit(this, "%K Smoothing Period", 24, 180);
    OvcFlatSpinner2 = Spinner(this, OvcNumberEdit2);
    OvcNumberEdit3 = Edit(this, "%D Smoothing Period", 24, 230);
    OvcFlatSpinner3 = Spinner(this, OvcNumberEdit3);
    MakeGlobalBox(200, 160);
    MakeLineModeBox(200, 190);
    Button1 = MakeButton("OK", 340, 280, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 340, 240, [this] { Button2Click(); });
}

void TfrmSTOsetup::FormShow()
{
    // The line mode comes from the chart's tool and not from a file, so it is handled apart from
    // the values read below.
    ShowLineMode();
    ReadSettings([this](TCustomIniFile &ini) {
        Color1 = ini.ReadInteger("STO", "Color1", 65280);
        Color2 = ini.ReadInteger("STO", "Color2", 65535);
        LineColor = ini.ReadInteger("STO", "LineColor", 255);
        Type = ini.ReadString("STO", "Type", "A");
        Period = ReadPeriod(ini, "STO", "Period", 5);
        Period1 = ReadPeriod(ini, "STO", "Period1", 3);
        Period2 = ReadPeriod(ini, "STO", "Period2", 3);
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        if (FirstShow)
            Global = ini.ReadBool(s, "STO Global", true);
        // These replace the settings values just read, but only the type and the periods: the
        // three colours are shared by all charts. The fallbacks are the same in both places, A
        // with 5, 3 and 3.
        if (!Global) {
            Type = ini.ReadString(s, "STO Type", "A");
            Period = ReadPeriod(ini, s, "STO Period", 5);
            Period1 = ReadPeriod(ini, s, "STO Period1", 3);
            Period2 = ReadPeriod(ini, s, "STO Period2", 3);
        }
    });
    Panel1->SetColor(Color1);
    Panel2->SetColor(Color2);
    Panel3->SetColor(LineColor);
    SetGlobalBox(Global);
    OvcNumberEdit1->SetText(Whole(Period));
    OvcNumberEdit2->SetText(Whole(Period1));
    OvcNumberEdit3->SetText(Whole(Period2));
    // A type that names no kind leaves the buttons as they are.
    switch (Type.empty() ? '\0' : Type.front()) {
    // Only the first letter counts, and the four cases have to match the letters Button1Click
    // writes.
    case 'A':
        RadioButton3->setChecked(true);
        break;
    case 'E':
        RadioButton2->setChecked(true);
        break;
    case 'F':
        RadioButton4->setChecked(true);
        break;
    case 'S':
        RadioButton1->setChecked(true);
        break;
    default:
        break;
    }
}

void TfrmSTOsetup::Button1Click()
{
    RunOk([this] {
        Color1 = Panel1->Color();
        Color2 = Panel2->Color();
        LineColor = Panel3->Color();
        // PeriodFrom lifts a number below 1 to 1, which is why the edits are filled again
        // afterwards: a 0 typed as the period is stored as 1 and shown as 1.
        Period = PeriodFrom(*OvcNumberEdit1);
        Period1 = PeriodFrom(*OvcNumberEdit2);
        Period2 = PeriodFrom(*OvcNumberEdit3);
        OvcNumberEdit1->SetText(Whole(Period));
        OvcNumberEdit2->SetText(Whole(Period1));
        OvcNumberEdit3->SetText(Whole(Period2));
        Global = CheckBox3->isChecked();
        // The buttons share a group box and exclude one another, so E is what remains when the
        // other three are off.
        Type = RadioButton4->isChecked()   ? "F"
               : RadioButton3->isChecked() ? "A"
               : RadioButton1->isChecked() ? "S"
                                           : "E";
        WriteSettings([this](TCustomIniFile &ini) {
            ini.WriteInteger("STO", "Color1", Color1);
            ini.WriteInteger("STO", "Color2", Color2);
            ini.WriteInteger("STO", "LineColor", LineColor);
            // The colours above are written in both cases; the type and periods go here only when
            // they are meant for all charts.
            if (Global) {
                ini.WriteString("STO", "Type", Type);
                ini.WriteInteger("STO", "Period", static_cast<int>(Period));
                ini.WriteInteger("STO", "Period1", static_cast<int>(Period1));
                ini.WriteInteger("STO", "Period2", static_cast<int>(Period2));
            }
        });
        WriteChart([this](TCustomIniFile &ini, const std::string &s) {
            ini.WriteBool(s, "STO Global", Global);
            // Turning Global on leaves older chart values in the file, but FormShow does not read
            // them while the flag is on.
            if (!Global) {
                ini.WriteString(s, "STO Type", Type);
                ini.WriteInteger(s, "STO Period", static_cast<int>(Period));
                ini.WriteInteger(s, "STO Period1", static_cast<int>(Period1));
                ini.WriteInteger(s, "STO Period2", static_cast<int>(Period2));
            }
        });
    });
}

void TfrmSTOsetup::Button2Click()
{
    // Members, panels and edits all return to the values FormShow falls back on for absent keys.
    // Line mode is left alone, and nothing is stored until OK.
    SetGlobalBox(true);
    Color1 = 65280;
    Color2 = 65535;
    LineColor = 255;
    Type = "A";
    Period = 5;
    Period1 = 3;
    Period2 = 3;
    Panel1->SetColor(Color1);
    Panel2->SetColor(Color2);
    Panel3->SetColor(LineColor);
    RadioButton3->setChecked(true);
    OvcNumberEdit1->SetText("5");
    OvcNumberEdit2->SetText("3");
    OvcNumberEdit3->SetText("3");
}

// Unlike the line colour, this colour and the next are only held here and are stored by OK.
void TfrmSTOsetup::Panel1Click()
{
    ColourPanelClick(*Panel1, Color1);
}

void TfrmSTOsetup::Panel2Click()
{
    ColourPanelClick(*Panel2, Color2);
}

void TfrmSTOsetup::Panel3Click()
{
    // The lines already on the chart take the new colour at once.
    LineColourClick(*Panel3, LineColor);
}

// ---- Momentum and money flow --------------------------------------------------------------

PeriodPaneSetupDialog::PeriodPaneSetupDialog(QWidget *owner, const PeriodPaneKeys &keys,
                                             std::function<TDrawLineTool *(TMDIChild &)> lineTool)
    : LinePaneSetupDialog(owner, keys.caption, keys.width, keys.height, keys.prompt,
                          std::move(lineTool)),
      keys_(keys)
{
    MakeLabel(keys.colourLabel, 24, 24);
    Panel1 = Panel(this, 140, 24);
    Panel1->OnClick = [this] { Panel1Click(); };
    MakeLabel(" Line  Color", 24, 52);
    Panel2 = Panel(this, 140, 52);
    Panel2->OnClick = [this] { Panel2Click(); };
    OvcNumberEdit1 = Edit(this, keys.periodLabel, 24, 110);
    // Made only when the table asks for it, as for money flow, so its use elsewhere depends on
    // keys.spinner.
    if (keys.spinner)
        OvcFlatSpinner1 = Spinner(this, OvcNumberEdit1);
    MakeGlobalBox(24, 160);
    MakeLineModeBox(24, 190);
    // Both buttons are placed from the form's size. For the momentum form of 431 by 302, OK lands
    // at 321, 242 and Reset at 321, 202.
    Button1 = MakeButton("OK", keys.width - 110, keys.height - 60, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", keys.width - 110, keys.height - 100, [this] { Button2Click(); });
}

// The studies share one section per chart, so the section name goes in front of each key: MFI and
// Period give "MFI Period". The settings file has a section per study and needs no prefix.
std::string PeriodPaneSetupDialog::Key(const char *name) const
{
    return std::string(keys_.section) + " " + name;
}

void PeriodPaneSetupDialog::FormShow()
{
    ShowLineMode();
    ReadSettings([this](TCustomIniFile &ini) {
        StudyColor = ini.ReadInteger(keys_.section, keys_.colourKey, 65280);
        Period = ReadPeriod(ini, keys_.section, "Period", keys_.period);
        LineColor = ini.ReadInteger(keys_.section, "LineColor", 255);
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        // The stored flag counts only while FirstShow is set; otherwise Global keeps the value it
        // has.
        if (FirstShow)
            Global = ini.ReadBool(s, Key("Global"), true);
        // Only the period can differ from chart to chart; both colours stay as read from the
        // settings.
        if (!Global)
            Period = ReadPeriod(ini, s, Key("Period"), keys_.period);
    });
    Panel1->SetColor(StudyColor);
    Panel2->SetColor(LineColor);
    SetGlobalBox(Global);
    OvcNumberEdit1->SetText(Whole(Period));
}

void PeriodPaneSetupDialog::Button1Click()
{
    RunOk([this] {
        StudyColor = Panel1->Color();
        LineColor = Panel2->Color();
        Period = OvcNumberEdit1->AsInteger();
        OvcNumberEdit1->SetText(Whole(Period));
        Global = CheckBox3->isChecked();
        WriteSettings([this](TCustomIniFile &ini) {
            // The colour key comes from the table because the two studies name it differently:
            // Color1 for momentum, Color for money flow.
            ini.WriteInteger(keys_.section, keys_.colourKey, StudyColor);
            ini.WriteInteger(keys_.section, "LineColor", LineColor);
            if (Global)
                ini.WriteInteger(keys_.section, "Period", static_cast<int>(Period));
        });
        WriteChart([this](TCustomIniFile &ini, const std::string &s) {
            // The flag is written in both cases, as FormShow uses it to choose between the two
            // periods.
            ini.WriteBool(s, Key("Global"), Global);
            if (!Global)
                ini.WriteInteger(s, Key("Period"), static_cast<int>(Period));
        });
    });
}

void PeriodPaneSetupDialog::Button2Click()
{
    SetGlobalBox(true);
    StudyColor = 65280;
    // The default comes from the table, 13 for momentum and 14 for money flow, and is the same
    // fallback FormShow uses.
    Period = keys_.period;
    LineColor = 255;
    Panel1->SetColor(StudyColor);
    Panel2->SetColor(LineColor);
    OvcNumberEdit1->SetText(Whole(Period));
}

void PeriodPaneSetupDialog::Panel1Click()
{
    ColourPanelClick(*Panel1, StudyColor);
}

void PeriodPaneSetupDialog::Panel2Click()
{
    LineColourClick(*Panel2, LineColor);
}

namespace
{
// The values are matched by position: caption, width, height, section, colour key, colour label,
// period label, default period, prompt and spinner. Section and colour key name stored entries, so
// a change to them would lose sight of saved settings.
const PeriodPaneKeys kMomentumKeys{"MOMENTUM SETUP",
                                   431,
                                   302,
                                   "MOMENTUM",
                                   "Color1",
                                   "Momentum Color",
                                   "Momentum  period",
                                   13,
                                   "Momentum Draw Trend Lines    ",
                                   false};
const PeriodPaneKeys kMoneyFlowKeys{"MFI Setup",  420,     269,
                                    "MFI",        "Color", "MFI  Color",
                                    "MFI period", 14,      "MFI Draw Trend Lines    ",
                                    true};
} // namespace

TfrmMOMsetup::TfrmMOMsetup(QWidget *Owner)
    : PeriodPaneSetupDialog(Owner, kMomentumKeys, [](TMDIChild &c) -> TDrawLineTool * {
          // The tool is offered only while the study is switched on and exists; otherwise the line
          // mode box changes no tool.
          return c.MomentumOn && c.MyMOM ? c.MyMOM->LineTool : nullptr;
      })
{
}

TfrmMFIsetup::TfrmMFIsetup(QWidget *Owner)
    : PeriodPaneSetupDialog(Owner, kMoneyFlowKeys, [](TMDIChild &c) -> TDrawLineTool * {
          // Same rule as for momentum, with the money flow study's own flag and pointer.
          return c.MFIOn && c.MyMFI ? c.MyMFI->LineTool : nullptr;
      })
{
}

} // namespace studies
