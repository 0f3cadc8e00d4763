/*
 * One form of fifteen rows edits tools of several classes. PriceKind packs what differs between
 * them (captions, INI sections, default table, how to find and remove the current tool) into a
 * LevelTableKind, and TfrmLevelTable works through that. ReadRows turns the row texts into
 * numbers, and Apply writes them to the tool as float percentages or whole bars. Both OK and Set
 * Default need ReadRows to succeed first, so one bad row leaves the tool and the default table as
 * they were. The derived dialogs supply a kind and adjust the form.
 */
#include "level_table_dialog.h"

#include "chart/TMDIChild.h"
#include "charting/Charting.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "tools/TMyFIBPRICE.h"
#include "tools/TMyFIBTIME.h"
#include "tools/TMyFibAPP.h"
#include "tools/TMyFibATP.h"
#include "tools/dialogs/color_panel.h"
#include "tools/tool_view.h"
#include "ui/application.h"
#include "ui/custom_colors.h"
#include "ui/field_error.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>
#include <memory>

namespace tools
{
namespace
{
// The largest ratio whose percentage a float holds, as the refusal names it.
constexpr const char *kMaxRatioText = "3.4E36";

template <class Dialog> QPushButton *Button(Dialog *d, const char *name, const char *text, int x)
{
    auto *b = new QPushButton(QString::fromLatin1(text), d);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 398, 75, 25);
    // Keeps Enter in a row's edit field from pressing one of the buttons.
    b->setAutoDefault(false);
    return b;
}

// The fields of a tool: percent or whole-bar levels, after the tool's level type.
void SetLevels(LevelToolFields &f, std::array<float, 15> &levels)
{
    // The type of the tool's Levels picks the overload, so one of the two pointers is set. The
    // dialog tests percent to learn which.
    f.percent = &levels;
}
void SetLevels(LevelToolFields &f, std::array<std::int32_t, 15> &levels)
{
    f.bars = &levels;
}
// Picks by the type of the table in the same way. A set barDefaults makes Edit1Change and ReadRows
// expect whole bars, while Apply goes by the tool's own level type, so a kind's tool and table
// must agree in type. The kind keeps the table's address, so the table must outlive the dialog.
void SetDefaults(LevelTableKind &k, PriceLevelTable &defaults)
{
    k.percentDefaults = &defaults;
}
void SetDefaults(LevelTableKind &k, TimeLevelTable &defaults)
{
    k.barDefaults = &defaults;
}

// A kind's dialog: the tool in the current slot of `List`.
template <class T, ToolList<T> ToolState::*List, class Table>
LevelTableKind PriceKind(const char *caption, const char *colorSection,
                         std::int32_t DrawingToolSettings::*color, const char *levelSection,
                         Table &defaults)
{
    LevelTableKind k;
    k.caption = caption;
    k.colorSection = colorSection;
    k.defaultColor = color;
    k.levelSection = levelSection;
    SetDefaults(k, defaults);
    // List is a template argument, so the lambda captures nothing and the kind holds no tool. The
    // returned pointers lead into the tool itself and are good only while it exists, which is why
    // the dialog asks again before it writes.
    k.tool = [](TMDIChild &c) {
        LevelToolFields f;
        const auto &list = c.*List;
        // With no current tool the fields are left unset; callers test color before they use the
        // others.
        if (T *t = list.Index >= 0 ? list[static_cast<size_t>(list.Index)] : nullptr) {
            f.color = &t->Color;
            f.use = &t->Use;
            SetLevels(f, t->Levels);
        }
        return f;
    };
    k.remove = [](TMDIChild &c) { RemoveCurrentTool(c, c.*List); };
    return k;
}
} // namespace

TfrmLevelTable::TfrmLevelTable(TMDIChild &chart, LevelTableKind kind, QWidget *parent)
    : QDialog(parent), chart_(chart), kind_(std::move(kind))
{
    setObjectName("frmLevelTable");
    // Uses kind_, because the parameter has already been moved from.
    setWindowTitle(charting::ToQString(kind_.caption));
    setFixedSize(688, 453);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 688, 377);
    Button1 = Button(this, "Button1", "OK", 64);
    Button4 = Button(this, "Button4", "Set Default", 226);
    Button2 = Button(this, "Button2", "Remove", 389);
    Button3 = Button(this, "Button3", "Cancel", 552);
    auto *label1 = new QLabel("Line Color", Panel1);
    label1->setObjectName("Label1");
    label1->move(144, 70);
    auto *label2 = new QLabel("Default Line Color", Panel1);
    label2->setObjectName("Label2");
    label2->move(368, 70);
    Panel2 = new ToolColorPanel(Panel1, [this] { Panel2Click(); });
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(248, 70, 17, 17);
    Panel3 = new ToolColorPanel(Panel1, [this] { Panel3Click(); });
    Panel3->setObjectName("Panel3");
    Panel3->setGeometry(480, 70, 17, 17);
    auto *group = new QGroupBox(" Select Line Values  ", Panel1);
    group->setObjectName("GroupBox1");
    group->setGeometry(104, 104, 465, 193);
    const int checkX[] = {40, 192, 328}, editX[] = {72, 224, 360};
    for (int k = 0; k < 15; ++k) {
        // Rows run down the columns, five to each: k = 7 is column 1, third from the top, so y =
        // 24 + 32 * 2 = 88, and it is named CheckBox8 and Edit8.
        const int col = k / 5, y = 24 + 32 * (k % 5);
        auto *check = new QCheckBox(group);
        check->setObjectName(QString("CheckBox%1").arg(k + 1));
        check->setGeometry(checkX[col], y, 17, 17);
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QString("Edit%1").arg(k + 1));
        edit->setGeometry(editX[col], y, 49, 21);
        // textChanged also fires for setText, so the texts loaded below pass through Edit1Change
        // too.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit1Change(edit); });
        CheckBoxes[static_cast<size_t>(k)] = check;
        Edits[static_cast<size_t>(k)] = edit;
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });

    // Loading: the kind's default colour from the settings, the tool's colour and rows.
    DefaultColor = CurrentDrawingToolSettings().*kind_.defaultColor;
    WithToolSettings([&](TIniFile &ini) {
        DefaultColor = ini.ReadInteger(kind_.colorSection, "Color", DefaultColor);
    });
    AsToolColorPanel(Panel3)->Show(DefaultColor);
    const LevelToolFields tool = kind_.tool(chart_);
    // Without a tool the rows stay blank and unchecked, and the focus is not moved to OK.
    if (!tool.color)
        return;
    LineColor = *tool.color;
    AsToolColorPanel(Panel2)->Show(LineColor);
    for (size_t k = 0; k < 15; ++k) {
        CheckBoxes[k]->setChecked((*tool.use)[k]);
        // Percentages are shown as ratios: 161.8 appears as 1.618, and ReadRows multiplies by 100
        // again. Three decimals keep tenths of a percent, so a stored 38.16 shows as .382 and OK
        // stores 38.2.
        Edits[k]->setText(charting::ToQString(
            tool.percent
                ? charting::FormatFloat(".000", static_cast<double>((*tool.percent)[k]) / 100)
                : IntToStr((*tool.bars)[k])));
    }
    Button1->setFocus();
}

void TfrmLevelTable::Edit1Change(QLineEdit *edit)
{
    // Reports the first character that is neither a digit nor (for percent levels) the point;
    // the text stays.
    const bool point = !kind_.barDefaults;
    // This is just a message at a change of the text; whether a row is accepted is decided by
    // ReadRows.
    for (QChar ch : edit->text())
        if (!(point && ch == '.') && !(ch >= '0' && ch <= '9')) {
            MessageBox("Must be numeric", ApplicationTitle());
            return;
        }
}

// Fills levels in the kind's own unit, whole bars or percent, and stops at the first row it
// refuses. The rows before that one are already filled by then, so callers use the array only
// after true. Unchecked rows are read as well and must hold a number too.
bool TfrmLevelTable::ReadRows(std::array<double, 15> &levels)
{
    for (size_t k = 0; k < 15; ++k) {
        const std::string text = charting::FromQString(Edits[k]->text());
        const std::string row = Format("Row %d", static_cast<int>(k + 1));
        if (kind_.barDefaults) {
            int bars = 0;
            if (!TryStrToInt(text, bars)) {
                RefuseField(*Edits[k], row, Format("'%s' is not a valid integer value", text));
                return false;
            }
            levels[k] = bars;
            continue;
        }
        double ratio = 0;
        if (!TryStrToFloat(text, ratio)) {
            RefuseField(*Edits[k], row, Format("'%s' is not a valid floating point value", text));
            return false;
        }
        // The level is kept in single precision: a percentage beyond a float's range would be
        // stored as INF, which draws no line and reads back as no number.
        levels[k] = ratio * 100;
        // Written as a negated comparison so that a NaN, for which <= is false, is refused too. A
        // ratio of 3.4E36 gives 3.4E38 and passes; 3.5E36 gives 3.5E38, above the float maximum of
        // about 3.403E38, and is refused.
        if (!(std::fabs(levels[k]) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            RefuseField(*Edits[k], row,
                        Format("'%s' is out of range: a level lies between -%s and %s", text,
                               kMaxRatioText, kMaxRatioText));
            return false;
        }
    }
    return true;
}

// Writes the line colour and the rows to the current tool and closes the dialog; with no current
// tool it just closes. The levels must come from a successful ReadRows, whose checks keep the
// casts below in range.
void TfrmLevelTable::Apply(const std::array<double, 15> &levels)
{
    const LevelToolFields tool = kind_.tool(chart_);
    if (tool.color) {
        *tool.color = LineColor;
        for (size_t k = 0; k < 15; ++k) {
            (*tool.use)[k] = CheckBoxes[k]->isChecked();
            if (tool.percent)
                (*tool.percent)[k] = static_cast<float>(levels[k]);
            else
                (*tool.bars)[k] = static_cast<std::int32_t>(levels[k]);
        }
    }
    accept();
}

// A refused row leaves the dialog open with the tool unchanged.
void TfrmLevelTable::Button1Click()
{
    std::array<double, 15> levels{};
    if (ReadRows(levels))
        Apply(levels);
}

// Does not read the rows, so text that ReadRows would refuse does not stand in the way of removing
// the tool.
void TfrmLevelTable::Button2Click()
{
    kind_.remove(chart_);
    chart_.Chart1->Repaint();
    accept();
}

// Drops the edited rows and LineColor. A default colour confirmed in Panel3Click has been set
// already and stays.
void TfrmLevelTable::Button3Click()
{
    reject();
}

// Makes the rows the defaults of this kind, in memory and in the INI, then gives them to the
// current tool and closes as OK does. The default colour is not part of this; Panel3Click stores
// it.
void TfrmLevelTable::Button4Click()
{
    std::array<double, 15> levels{};
    if (!ReadRows(levels))
        return;
    for (size_t k = 0; k < 15; ++k) {
        if (kind_.percentDefaults) {
            kind_.percentDefaults->use[k] = CheckBoxes[k]->isChecked();
            kind_.percentDefaults->level[k] = static_cast<float>(levels[k]);
        } else {
            kind_.barDefaults->use[k] = CheckBoxes[k]->isChecked();
            kind_.barDefaults->level[k] = static_cast<std::int32_t>(levels[k]);
        }
    }
    // The values come from the table just filled. If the file cannot be written, the table in
    // memory and the tool still get the new rows.
    WithToolSettings([&](TIniFile &ini) {
        for (size_t k = 0; k < 15; ++k) {
            // Keys count from 00 to 14 while the messages of ReadRows count from 1, so Row 1 is
            // stored under USE00 and VAL00.
            const std::string use = Format("USE%02d", static_cast<int>(k));
            const std::string val = Format("VAL%02d", static_cast<int>(k));
            if (kind_.percentDefaults) {
                ini.WriteBool(kind_.levelSection, use, kind_.percentDefaults->use[k]);
                // The percentage is stored, not the ratio typed: a row of .5 is written as 50.
                ini.WriteFloat(kind_.levelSection, val,
                               static_cast<double>(kind_.percentDefaults->level[k]));
            } else {
                ini.WriteBool(kind_.levelSection, use, kind_.barDefaults->use[k]);
                ini.WriteInteger(kind_.levelSection, val, kind_.barDefaults->level[k]);
            }
        }
    });
    Apply(levels);
}

// The confirmed colour waits in LineColor for Apply, so both OK and Set Default give it to the
// tool.
void TfrmLevelTable::Panel2Click()
{
    int colour = LineColor;
    if (ChooseColor(colour)) {
        LineColor = colour;
        AsToolColorPanel(Panel2)->Show(LineColor);
    }
}

void TfrmLevelTable::Panel3Click()
{
    int colour = DefaultColor;
    if (ChooseColor(colour)) {
        DefaultColor = colour;
        AsToolColorPanel(Panel3)->Show(DefaultColor);
        // Must come before the setting is read back below, so that the INI gets the new colour.
        SetDrawingToolColor(kind_.defaultColor, DefaultColor);
    }
    // Written whether the chooser was confirmed or not.
    const std::int32_t current = CurrentDrawingToolSettings().*kind_.defaultColor;
    WithToolSettings(
        [&](TIniFile &ini) { ini.WriteInteger(kind_.colorSection, "Color", current); });
}

// When the body of a derived constructor runs, the base has built the controls and loaded the
// tool, so what is left is to rename and rearrange.
TfrmFibPriceSetup::TfrmFibPriceSetup(TMDIChild &chart, QWidget *parent)
    : TfrmLevelTable(chart,
                     PriceKind<TMyFIBPRICE, &ToolState::FibPrices>(
                         "Fibonacci Price Retracement Setup", "FIBPRICECOLOR",
                         &DrawingToolSettings::FibPriceColor, "FIBprice", FIBprice),
                     parent)
{
    setObjectName("frmFibPriceSetup");
}

TfrmFibPriceExtSetup::TfrmFibPriceExtSetup(TMDIChild &chart, QWidget *parent)
    : TfrmLevelTable(chart,
                     PriceKind<TMyFIBPRICEext, &ToolState::FibPriceExts>(
                         "Fib Price Extension Setup", "FIBPRICEextCOLOR",
                         &DrawingToolSettings::FibPriceExtColor, "FIBpriceExt", FIBpriceExt),
                     parent)
{
    setObjectName("frmFibPriceExtSetup");
    // Finds the box by the object name the base constructor gave it. The result is used without a
    // test, so the two names must stay the same.
    findChild<QGroupBox *>("GroupBox1")->setTitle(" Select Line Values ");
    // From left to right the buttons are 1, 4, 2, 3: OK, Set Default, Remove, Cancel.
    Button1->move(79, 400);
    Button4->move(223, 400);
    Button2->move(379, 400);
    Button3->move(535, 400);
}

TfrmFibAPPSetup::TfrmFibAPPSetup(TMDIChild &chart, QWidget *parent)
    : TfrmLevelTable(chart,
                     PriceKind<TMyFibAPP, &ToolState::FibAPPs>(
                         "Fibonacci Alternate Price Projection Setup", "FIBAPPCOLOR",
                         &DrawingToolSettings::FibAppColor, "FIBAPP", FIBAPP),
                     parent)
{
    setObjectName("frmFibAPPSetup");
    // A sizeable frame; the rows come first in the tab order.
    setMinimumSize(0, 0);
    // The base's setFixedSize pinned both limits to 688 by 453; without a new maximum the resize
    // to 696 by 480 would be cut back to that.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(696, 480);
    // Takes the focus that the base constructor gives to OK when there is a tool.
    CheckBoxes[0]->setFocus();
}

namespace
{
// The time dialogs' form: other captions and places of the rows and buttons.
void TimeForm(QDialog &d, std::array<QCheckBox *, 15> &checks, std::array<QLineEdit *, 15> &edits,
              QPushButton *ok, QPushButton *setDefault, QPushButton *remove, QPushButton *cancel)
{
    d.findChild<QGroupBox *>("GroupBox1")->setTitle(" Select Values ");
    // Same order of rows as in the base constructor, with the second and third columns closer in:
    // k = 7 goes from x = 192 to 184 and keeps y = 88. move leaves the sizes alone.
    const int checkX[] = {40, 184, 312}, editX[] = {72, 216, 344};
    for (size_t k = 0; k < 15; ++k) {
        const int col = static_cast<int>(k / 5), y = 24 + 32 * static_cast<int>(k % 5);
        checks[k]->move(checkX[col], y);
        edits[k]->move(editX[col], y);
    }
    // The parameters are named by role; callers pass Button1, Button4, Button2, Button3 in that
    // order.
    ok->move(80, 400);
    setDefault->move(218, 400);
    remove->move(357, 400);
    cancel->move(496, 400);
}
} // namespace

TfrmFibTimeSetup::TfrmFibTimeSetup(TMDIChild &chart, QWidget *parent)
    : TfrmLevelTable(chart,
                     PriceKind<TMyFIBTIME, &ToolState::FibTimes>(
                         "Fibonacci Time Setup", "FIBTIMECOLOR", &DrawingToolSettings::FibTimeColor,
                         "FIBtime", FIBtime),
                     parent)
{
    setObjectName("frmFibTimeSetup");
    TimeForm(*this, CheckBoxes, Edits, Button1, Button4, Button2, Button3);
}

// Edits the same tool class as TfrmFibTimeSetup. Its own list, INI sections, colour and table keep
// these tools and their defaults apart from the first kind's.
TfrmFibTime2Setup::TfrmFibTime2Setup(TMDIChild &chart, QWidget *parent)
    : TfrmLevelTable(chart,
                     PriceKind<TMyFIBTIME, &ToolState::FibTimes2>(
                         "Fibonacci Time2 Setup", "FIBTIME2COLOR",
                         &DrawingToolSettings::FibTime2Color, "FIBtime2", FIBtime2),
                     parent)
{
    setObjectName("frmFibTime2Setup");
    TimeForm(*this, CheckBoxes, Edits, Button1, Button4, Button2, Button3);
}

TfrmFibTime3Setup::TfrmFibTime3Setup(TMDIChild &chart, QWidget *parent)
    : TfrmLevelTable(chart,
                     PriceKind<TMyFIBTIME, &ToolState::FibTimes3>(
                         "Fibonacci Time3 Setup", "FIBTIME3COLOR",
                         &DrawingToolSettings::FibTime3Color, "FIBtime3", FIBtime3),
                     parent)
{
    setObjectName("frmFibTime3Setup");
    TimeForm(*this, CheckBoxes, Edits, Button1, Button4, Button2, Button3);
}

// TMyFibATP keeps float levels, so this time tool takes ratios: 1.618 is stored as 161.8, percent
// of the swing's length in bars. The layout of the base form is kept.
TfrmFibATPSetup::TfrmFibATPSetup(TMDIChild &chart, QWidget *parent)
    : TfrmLevelTable(chart,
                     PriceKind<TMyFibATP, &ToolState::FibATPs>(
                         "Fibonacci Alternate Time Projection Setup", "FIBATPCOLOR",
                         &DrawingToolSettings::FibAtpColor, "FIBATP", FIBATP),
                     parent)
{
    setObjectName("frmFibATPSetup");
    // The rows come first in the tab order.
    CheckBoxes[0]->setFocus();
}

// Takes ratios as the projection's dialog does, since TMyFibEXT has float levels too.
TfrmFibEXTSetup::TfrmFibEXTSetup(TMDIChild &chart, QWidget *parent)
    : TfrmLevelTable(chart,
                     PriceKind<TMyFibEXT, &ToolState::FibEXTs>(
                         "Fibonacci Time Extension Setup", "FIBEXTCOLOR",
                         &DrawingToolSettings::FibExtColor, "FIBEXT", FIBEXT),
                     parent)
{
    setObjectName("frmFibEXTSetup");
    CheckBoxes[0]->setFocus();
}

// Dialog must be constructible from the chart alone. It lives on the stack, so it is destroyed as
// soon as the modal run ends.
template <class Dialog> void OpenLevelTableDialog(TMDIChild &chart)
{
    Dialog dialog(chart);
    ExecModal(dialog);
}

// The template's body is in a source file, so other files can open just the dialogs instantiated
// here. A new dialog needs its own line, or its callers fail to link.
template void OpenLevelTableDialog<TfrmFibPriceSetup>(TMDIChild &);
template void OpenLevelTableDialog<TfrmFibPriceExtSetup>(TMDIChild &);
template void OpenLevelTableDialog<TfrmFibAPPSetup>(TMDIChild &);
template void OpenLevelTableDialog<TfrmFibTimeSetup>(TMDIChild &);
template void OpenLevelTableDialog<TfrmFibTime2Setup>(TMDIChild &);
template void OpenLevelTableDialog<TfrmFibTime3Setup>(TMDIChild &);
template void OpenLevelTableDialog<TfrmFibATPSetup>(TMDIChild &);
template void OpenLevelTableDialog<TfrmFibEXTSetup>(TMDIChild &);

} // namespace tools
